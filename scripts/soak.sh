#!/usr/bin/env bash
# The autoplay soak: from a fresh save the bot plays stage after stage, walking through the hub and its
# shop between worlds, until at least STAGES stages have ended (cleared or lost).
#   scripts/soak.sh EXE STAGES          fails on an exit status other than 0, a signal, any sanitizer
#                                       report, or fewer stages ended than asked
#   scripts/soak.sh EXE STAGES --rss    also prints the resident memory at each stage's end and fails when
#                                       the last three stages' lowest is more than 1 MB past the first
#                                       three's (the lowest of three, as a sound being made on the worker
#                                       thread at a stage's end can lift one reading: a leak lifts them all)
#   scripts/soak.sh --sanitized TREE STAGES
#                                       the game of the clang fuzz tree (fuzz/run.sh), whose libraries all
#                                       carry AddressSanitizer and UndefinedBehaviorSanitizer; exits 77
#                                       (skipped) when the tree has not been configured
set -uo pipefail
if [ "$1" = "--sanitized" ]; then
    tree="$2"
    if [ ! -f "$tree/CMakeCache.txt" ]; then
        echo "soak: skipped, no sanitized tree at $tree (fuzz/run.sh or FuzzShort configures it)"
        exit 77
    fi
    cmake --build "$tree" --target blastgrid -j2 >"$tree.soak-build.log" 2>&1 || { tail -30 "$tree.soak-build.log"; exit 1; }
    shift
    set -- "$tree/blastgrid" "${@:2}"
fi
exe="$1"
stages="$2"
rss="${3:-}"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
# A stage ends every 2,500 frames or so on average (the win and fail screens included); the game stops
# after a generous bound and the stage count decides.
frames=$((stages * 3000 + 10000))
export ALSOFT_DRIVERS=null
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:exitcode=86}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
start=$(date +%s)
"$exe" --headless --autoplay --frames "$frames" --data-dir "$dir/data" --log-level warn \
    >"$dir/out" 2>"$dir/err" </dev/null
status=$?
end=$(date +%s)
ended=$(grep -cE '^autoplay: (level .* cleared|died on level)' "$dir/err")
grep -E '^autoplay: [0-9]+ stages cleared' "$dir/err"
echo "soak: $ended stages ended in $((end - start)) s, exit status $status"
fail=0
if [ "$status" -ne 0 ]; then echo "soak: the game exited with status $status"; fail=1; fi
if grep -qE 'AddressSanitizer|LeakSanitizer|runtime error:|UndefinedBehaviorSanitizer' "$dir/err"; then
    echo "soak: sanitizer report:"; grep -E -A30 'AddressSanitizer|LeakSanitizer|runtime error:' "$dir/err" | head -60
    fail=1
fi
if [ "$ended" -lt "$stages" ]; then echo "soak: only $ended of $stages stages ended"; fail=1; fi
if [ "$rss" = "--rss" ]; then
    curve=$(grep -oE 'rss [0-9]+ kB' "$dir/err" | awk '{print $2}')
    first=$(echo "$curve" | head -3 | sort -n | head -1)
    last=$(echo "$curve" | tail -3 | sort -n | head -1)
    max=$(echo "$curve" | sort -n | tail -1)
    echo "soak: resident memory at each stage's end (kB): $(echo $curve | tr '\n' ' ')"
    echo "soak: lowest of the first three $first kB, of the last three $last kB, largest $max kB, growth $((last - first)) kB"
    if [ $((last - first)) -gt 1024 ]; then echo "soak: memory grew more than 1 MB"; fail=1; fi
fi
exit $fail
