#!/usr/bin/env bash
# Runs the save-file tests built in the clang tree under both sanitizers:
#   fuzz/sanitized_tests.sh TREE [GoogleTest options]
# Exits 77 (skipped) where the tree has no such program (no clang, or no GoogleTest when it was made).
set -euo pipefail
tree="${1:?usage: fuzz/sanitized_tests.sh TREE [options]}"
shift
if [ ! -x "$tree/tests_save_sanitized" ]; then
    echo "sanitized tests: skipped, $tree/tests_save_sanitized is not built (fuzz/run.sh --build makes it)"
    exit 77
fi
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
exec "$tree/tests_save_sanitized" "$@"
