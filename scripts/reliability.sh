#!/usr/bin/env bash
# The long forms of the reliability checks, on a tree built by ./test.sh (build/):
#   scripts/reliability.sh [kills]      1,000 hard kills by default
# The short forms run in ./test.sh under the CTest label 'reliability'.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build
kills="${1:-1000}"
echo "== hard kills: $kills"
"$build/tests/hard_kill" --exe "$build/blastgrid" --kills "$kills" --seed "$(date +%s)"
