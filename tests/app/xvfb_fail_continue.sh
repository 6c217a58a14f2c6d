#!/usr/bin/env bash
# A rendered run under Xvfb, pressed by real X mouse events: the player dies on the bomb it lays at the
# start, the fail screen comes up, and a click on Continue brings back the same stage.
# Usage: xvfb_fail_continue.sh <blastgrid> <fixtures dir>. Exit 77 (skipped) without Xvfb or xdotool.
set -u
exe=$1
fixtures=$2
source "$(dirname "$0")/xvfb_common.sh"

cp "$fixtures/save/level13.dat" "$work/data/Save.dat"
ALSOFT_DRIVERS=null "$exe" --data-dir "$work/data" --size 540x960 --fixed-dt 0.0166666667 --frames 1000 \
    --input "$fixtures/timelines/tap_start_cell.txt" --print-state >"$work/state.json" 2>"$work/log.txt" &
game=$!

find_window

# Wait until the fail screen shows: the Continue button's green over the panel's cream, then click it.
clicked=0
for _ in $(seq 600); do
    kill -0 "$game" 2>/dev/null || break
    if import -window "$window" "$work/frame.png" 2>/dev/null; then
        read -r br bg bb <<<"$(rgb 415 560)"
        read -r pr pg pb <<<"$(rgb 60 470)"
        [ -n "${XVFB_DEBUG:-}" ] && echo "button $br $bg $bb panel $pr $pg $pb" >>"$XVFB_DEBUG.log"
        if [ "${bg:-0}" -gt 150 ] && [ "${br:-255}" -lt 150 ] && [ "${bb:-255}" -lt 120 ] &&
           [ "${pr:-0}" -gt 200 ] && [ "${pg:-0}" -gt 190 ] && [ "${pb:-0}" -gt 170 ]; then
            # Let the panel finish popping in and the buttons wake before pressing.
            sleep 1
            xdotool mousemove --window "$window" 260 570
            sleep 0.2
            xdotool mousedown 1
            sleep 0.15
            xdotool mouseup 1
            clicked=1
            break
        fi
    fi
    sleep 0.1
done
wait "$game"
status=$?
game=""
[ "$status" -eq 0 ] || { echo "the game exited with $status"; cat "$work/log.txt"; exit 1; }
[ "$clicked" -eq 1 ] || { echo "the fail screen's Continue button never showed"; exit 1; }
state=$(cat "$work/state.json")
echo "$state" | grep -q '"GameTypeIndex":"Dungeon"' || { echo "not back in the dungeon: $state"; exit 1; }
echo "$state" | grep -q '"GameStateIndex":"Play"' || { echo "not in play: $state"; exit 1; }
echo "$state" | grep -q '"DungeonLevel":13' || { echo "the level changed: $state"; exit 1; }
echo "continue pressed through X: same stage, in play"
