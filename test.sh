#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh --test --web
# The browser build's libraries and test driver, built and fetched once into a cache outside the tree.
scripts/web.sh deps
# A new tree is made for Ninja, which starts a library's compiles before the libraries it links are
# archived; a tree that exists keeps the generator it was made with.
generator=()
[ -f build/CMakeCache.txt ] || generator=(-G Ninja)
cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=Release >/dev/null
# Beside the desktop build, and independent of it: the browser build that the test labelled web plays,
# and the clang tree (sanitizers, coverage) that FuzzShort and SoakSanitized use. Run together they keep
# every core busy while one of them waits on a link or a configure step.
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true' EXIT
scripts/web.sh build --test >build/web-test-build.log 2>&1 &
pids+=($!)
fuzz/run.sh --build "$PWD/build/fuzz-clang" >build/fuzz-clang-prebuild.log 2>&1 &
pids+=($!)
cmake --build build -j"$(nproc)"
wait "${pids[0]}" || { tail -n 40 build/web-test-build.log; echo "test: the browser build failed" >&2; exit 1; }
# A clang tree that did not build (or no clang: status 77) is FuzzShort's to report, with the build's end.
wait "${pids[1]}" || true
pids=()
cd build
ctest --output-on-failure -j"$(nproc)" "$@"
