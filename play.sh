#!/usr/bin/env bash
# Installs what is missing, builds Blastgrid and starts it. Arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target blastgrid
exec build/blastgrid "$@"
