#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a bounded time on its committed corpus:
#   fuzz/run.sh SECONDS [BUILD_DIR] [TARGET...]     (default build/fuzz-clang, all three targets)
#   fuzz/run.sh --build [BUILD_DIR]                 only builds the tree: the three targets, the game
#                                                   that scripts/soak.sh --sanitized plays and the save
#                                                   tests fuzz/sanitized_tests.sh runs (./test.sh builds
#                                                   it beside the desktop build)
# New inputs that reach new code are merged into the committed corpus (commit them); FUZZ_MERGE=0 leaves
# the corpus as it is, so a test run does not dirty the checkout. A crash, a leak or a sanitizer report
# fails the run and its input is kept in fuzz/findings/. Exits 77 (skipped) without clang.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
seconds="${1:?usage: fuzz/run.sh SECONDS|--build [BUILD_DIR] [TARGET...]}"
build="${2:-$root/build/fuzz-clang}"
shift $(( $# >= 2 ? 2 : 1 ))
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(nrbf_fuzz timeline_fuzz content_fuzz)
# With the default targets the whole tree is kept up to date, so the suite's other sanitized tests that
# run after this one (SoakSanitized, SaveSanitized) do not play a stale build.
build_targets=(fuzz_tree)
[ $# -eq 0 ] || build_targets=("${targets[@]}")

if ! command -v clang++ >/dev/null; then
    echo "fuzz: skipped, clang++ is not installed (./test.sh installs it)"
    exit 77
fi

corpus_of() {
    case "$1" in
        nrbf_fuzz) echo "$here/corpus" ;;
        timeline_fuzz) echo "$here/timeline_corpus" ;;
        content_fuzz) echo "$here/content_corpus" ;;
    esac
}

# Here a batch's compile time goes mostly to instrumenting the code of the templates it instantiates, so
# one batch per library (each template instantiated once) costs ~15 % less processor time than batches of
# eight. -O1 stays: at -O0 the sanitized game runs five times slower, which the soak and the fuzzers' runs
# would pay back many times over.
cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Fuzz -DCMAKE_CXX_FLAGS_FUZZ=-O1 -DBLASTGRID_FUZZ=ON \
    -DBLASTGRID_TESTS=OFF -DBLASTGRID_WERROR=OFF -DBLASTGRID_UNITY_BATCH=64 >"$build.configure.log" 2>&1 \
    || { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j"$(nproc)" --target "${build_targets[@]}" >"$build.build.log" 2>&1 \
    || { tail -40 "$build.build.log"; exit 1; }
[ "$seconds" != --build ] || exit 0

mkdir -p "$here/findings"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
pids=()
for t in "${targets[@]}"; do
    mkdir -p "$scratch/$t"
    # New inputs go to the scratch folder; the committed corpus is read as seeds.
    (cd "$scratch" && ASAN_OPTIONS=detect_leaks=1 "$build/$t" -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$here/findings/$t-" \
        "$scratch/$t" "$(corpus_of "$t")" >"$scratch/$t.log" 2>&1) &
    pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
    t="${targets[$i]}"
    if wait "${pids[$i]}"; then
        runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$scratch/$t.log" | grep -o '[0-9]*$' || echo '?')"
        cov="$(grep -o 'cov: [0-9]*' "$scratch/$t.log" | tail -1 || true)"
        before=$(ls "$(corpus_of "$t")" | wc -l)
        if [ "${FUZZ_MERGE:-1}" = 1 ]; then
            # Only inputs that reach code the corpus does not are kept.
            "$build/$t" -merge=1 "$(corpus_of "$t")" "$scratch/$t" >"$scratch/$t.merge.log" 2>&1 || true
        fi
        after=$(ls "$(corpus_of "$t")" | wc -l)
        echo "fuzz: $t: $runs executions in ${seconds} s, $cov, nothing found; corpus $before -> $after"
    else
        failed=1
        echo "fuzz: $t FOUND A FAULT (input kept in fuzz/findings/):"
        grep -E "ERROR|SUMMARY|Test unit written|#0 |#1 |#2 |#3 " "$scratch/$t.log" | head -20
    fi
done
exit $failed
