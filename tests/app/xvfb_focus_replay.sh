#!/usr/bin/env bash
# A run recorded in a window under Xvfb loses its focus to another window for a while (the game pauses),
# then gets it back; the recording, replayed headless, must end in the very scene the window ended in.
# Usage: xvfb_focus_replay.sh <blastgrid> <fixtures dir>. Exit 77 (skipped) without Xvfb, xdotool or xclock.
set -u
exe=$1
fixtures=$2
source "$(dirname "$0")/xvfb_common.sh"
command -v xclock >/dev/null || { echo "skip: xclock is missing"; exit 77; }

frames=480
ALSOFT_DRIVERS=null "$exe" --data-dir "$work/data" --size 540x960 --frames $frames --quality software \
    --autoplay --record "$work/run.txt" --dump-scene "$work/window.json" >/dev/null 2>"$work/log.txt" &
game=$!

find_window
xdotool windowfocus --sync "$window" 2>/dev/null
sleep 3
xclock >/dev/null 2>&1 &
clock=$!
other=""
for _ in $(seq 50); do
    other=$(xdotool search --class xclock 2>/dev/null | head -n 1)
    [ -n "$other" ] && break
    sleep 0.1
done
[ -n "$other" ] || { kill "$clock"; echo "no xclock window"; exit 1; }
xdotool windowfocus --sync "$other" 2>/dev/null
sleep 1.5
xdotool windowfocus --sync "$window" 2>/dev/null
kill "$clock" 2>/dev/null

wait "$game"
status=$?
game=""
[ "$status" -eq 0 ] || { echo "the window run exited with $status"; cat "$work/log.txt"; exit 1; }
grep -q "window: paused" "$work/log.txt" || { echo "the window never paused"; cat "$work/log.txt"; exit 1; }

mkdir -p "$work/replay"
"$exe" --headless --data-dir "$work/replay" --size 540x960 --frames $frames --input "$work/run.txt" \
    --dump-scene "$work/replay.json" 2>"$work/replay.log" || { cat "$work/replay.log"; exit 1; }
# Harvest times are the wall clock's, the one thing a replay cannot repeat.
if ! diff <(grep -v HarvestTime "$work/window.json") <(grep -v HarvestTime "$work/replay.json") >"$work/diff.txt"; then
    echo "the replay ended in another scene than the window:"
    head -n 20 "$work/diff.txt"
    exit 1
fi
echo "paused and resumed while recording; the replay ends in the same scene"
