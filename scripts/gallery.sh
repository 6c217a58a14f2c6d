#!/usr/bin/env bash
# Renders the look of the game into OUT_DIR at the reference 720x1280 and at a tall 1080x2400:
# a stage of each of the six themes, a boss stage, the hub, the screen transition mid-wipe and an
# explosion at its peak. Each picture starts from a save at the wanted level in its own data folder.
#
#     scripts/gallery.sh OUT_DIR [BLASTGRID]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="${1:?usage: gallery.sh OUT_DIR [BLASTGRID]}"
exe="${2:-$here/../build/blastgrid}"
save="$here/../tests/fixtures/save/level13.dat"
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A save at LEVEL in folder DIR: the level-13 fixture with its dungeon level rewritten.
save_at() {
    mkdir -p "$1"
    python3 - "$save" "$1/Save.dat" "$2" <<'PY'
import struct, sys
data = bytearray(open(sys.argv[1], 'rb').read())
at = 434  # DungeonLevel's int32 in this fixture
assert struct.unpack_from('<i', data, at)[0] == 13, 'gallery: the level-13 save fixture changed'
struct.pack_into('<i', data, at, int(sys.argv[3]))
open(sys.argv[2], 'wb').write(data)
PY
}

# shot NAME LEVEL FRAMES [TIMELINE]
shot() {
    local name="$1" level="$2" frames="$3" timeline="${4:-}"
    for size in 720x1280 1080x2400; do
        local dir="$work/$name-$size"
        save_at "$dir" "$level"
        local extra=()
        [[ -n "$timeline" ]] && extra=(--input "$timeline")
        ALSOFT_DRIVERS=null SDL_VIDEODRIVER=offscreen "$exe" --data-dir "$dir" --size "$size" --fixed-dt 0.0166667 \
            --frames "$frames" --log-level error "${extra[@]}" --screenshot "$out/${name}_$size.png"
        echo "$out/${name}_$size.png"
    done
}

timelines="$here/../tests/fixtures/timelines"
shot meadow 2 40
shot desert 9 40
shot frost 20 40
shot volcano 27 40
shot swamp 35 40
shot candy 44 40
shot boss 7 40
shot hub 8 40
shot transition 3 7
shot explosion 3 218 "$timelines/tap_start_cell.txt"
