#!/usr/bin/env bash
# The long forms of the reliability checks, on a tree built by ./test.sh (build/):
#   scripts/reliability.sh [kills] [stages]   1,000 hard kills and a 500-stage bot soak by default
# The short forms run in ./test.sh under the CTest label 'reliability'.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build
kills="${1:-1000}"
echo "== hard kills: $kills"
"$build/tests/hard_kill" --exe "$build/blastgrid" --kills "$kills" --seed "$(date +%s)"
stages="${2:-500}"
echo "== soak: $stages stages under AddressSanitizer and UndefinedBehaviorSanitizer"
tree="$build/fuzz-clang"
[ -f "$tree/CMakeCache.txt" ] || fuzz/run.sh 1 "$tree" nrbf_fuzz >/dev/null
scripts/soak.sh --sanitized "$tree" "$stages"
echo "== soak: $stages stages of the Release game, resident memory"
scripts/soak.sh "$build/blastgrid" "$stages" --rss
