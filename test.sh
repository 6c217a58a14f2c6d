#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh --test --web
# The browser build's libraries and test driver, built and fetched once into a cache outside the tree.
scripts/web.sh deps
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)"
# The browser build that the test labelled web plays.
scripts/web.sh build --test
cd build
ctest --output-on-failure -j"$(nproc)" "$@"
