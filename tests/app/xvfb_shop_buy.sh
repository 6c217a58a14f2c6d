#!/usr/bin/env bash
# A rendered run under Xvfb, driven by real X mouse events: the player walks into the shop by a held
# drag, the mouse then drags the character carousel one hero to the left and presses Buy; the save file
# must hold the purchase (credits down by the price, the hero owned and chosen).
# Usage: xvfb_shop_buy.sh <blastgrid> <fixtures dir>. Exit 77 (skipped) without Xvfb or xdotool.
set -u
exe=$1
fixtures=$2
source "$(dirname "$0")/xvfb_common.sh"

# The window is 540 x 960: 0.75 window pixels per reference pixel, y from the top for X.
ALSOFT_DRIVERS=null "$exe" --data-dir "$work/data" --size 540x960 --fixed-dt 0.0166666667 --frames 100000 \
    --quality software --input "$fixtures/timelines/walk_into_shop.txt" >/dev/null \
    2>"$work/log.txt" &
game=$!

find_window

# Wait for the open shop: the gold open tab over the cream panel, then drag and buy.
bought=0
for _ in $(seq 600); do
    kill -0 "$game" 2>/dev/null || break
    if import -window "$window" "$work/frame.png" 2>/dev/null; then
        read -r tr tg tb <<<"$(rgb 60 240)"
        read -r pr pg pb <<<"$(rgb 60 870)"
        [ -n "${XVFB_DEBUG:-}" ] && echo "tab $tr $tg $tb panel $pr $pg $pb" >>"$XVFB_DEBUG.log"
        if [ "${tr:-0}" -gt 220 ] && [ "${tg:-0}" -gt 150 ] && [ "${tb:-255}" -lt 120 ] &&
           [ "${pr:-0}" -gt 220 ] && [ "${pg:-0}" -gt 210 ] && [ "${pb:-0}" -gt 180 ]; then
            sleep 1
            # The stage's centre is (360, 640) on the reference screen: (270, 480) in the window. A drag
            # of 50 window pixels to the left moves the row 50 x 12.8 / 540 = 1.19 units: hero 1 (spacing
            # 1.5) comes to the centre. Held still before the release, so the row does not coast on.
            # Each step is held long enough for the game to draw a frame even on a loaded machine, so the
            # press, the moves and the release reach it in separate frames.
            xdotool mousemove --window "$window" 330 480
            sleep 0.5
            xdotool mousedown 1
            for x in 320 310 300 290 280; do
                sleep 0.3
                xdotool mousemove --window "$window" "$x" 480
            done
            sleep 1.5
            xdotool mouseup 1
            # Let the row glide and settle, then press Buy at (360, 200) reference: (270, 810) from the top.
            sleep 3
            xdotool mousemove --window "$window" 270 810
            sleep 0.5
            xdotool mousedown 1
            sleep 0.5
            xdotool mouseup 1
            bought=1
            break
        fi
    fi
    sleep 0.1
done
[ "$bought" -eq 1 ] || { echo "the shop never opened"; cat "$work/log.txt"; exit 1; }
# What the save file holds, read back by a headless run that only loads it, until the purchase shows (the
# game saves at the moment of the purchase) or a minute has passed; then the game is closed.
for _ in $(seq 30); do
    saved=$(ALSOFT_DRIVERS=null "$exe" --headless --data-dir "$work/data" --frames 1 --print-state 2>/dev/null)
    echo "$saved" | grep -q '"Credit":0,' && break
    kill -0 "$game" 2>/dev/null || break
    sleep 2
done
echo "$saved" | grep -q '"Credit":0,' || { echo "credits not 100 - 100 in the save: $saved"; exit 1; }
echo "$saved" | grep -q '"Character":1' || { echo "hero 1 not chosen in the save: $saved"; exit 1; }
echo "$saved" | grep -q '"Characters":\[true,true,false' || { echo "hero 1 not owned in the save: $saved"; exit 1; }
echo "bought hero 1 through X: credits 100 -> 0, owned and chosen in the save"
