# Shared by the Xvfb tests: sourced after `exe` and `fixtures` are set. Skips (exit 77) without the tools,
# starts a private X server, and cleans up the game and the server on exit. Each test then starts the game
# in the background (its pid in `game`) and calls find_window.
for tool in Xvfb xdotool import; do
    command -v "$tool" >/dev/null || { echo "skip: $tool is missing"; exit 77; }
done

work=$(mktemp -d)
cleanup() {
    [ -n "${game:-}" ] && kill "$game" 2>/dev/null
    [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# The server picks a free display itself and writes its number: suites running side by side, or another
# X server on the machine, never share one. It must not reset when its last client leaves: a reset closes
# every connection, and the game's, arriving just after the probe below left, was closed with them on a
# busy machine (the game then drew into SDL's offscreen driver, and no window ever showed).
Xvfb -displayfd 3 -screen 0 720x1100x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"
answered=0
for _ in $(seq 100); do xdotool getmouselocation >/dev/null 2>&1 && { answered=1; break; }; sleep 0.1; done
[ "$answered" -eq 1 ] || { echo "Xvfb on $DISPLAY did not answer"; exit 1; }
mkdir -p "$work/data"
# Only X: a game that cannot reach the server must fail here, not draw somewhere no one looks.
export SDL_VIDEODRIVER=x11

# Sets `window` to the game's window, or fails the test. The window is looked for by its title and, should
# that miss, by the game's process id: a search that found nothing twice in a day here, with the game
# running, fails with what the server held, so the next time says why.
find_window() {
    window=""
    for _ in $(seq 100); do
        window=$(xdotool search --name Blastgrid 2>/dev/null | head -n 1)
        [ -n "$window" ] || window=$(xdotool search --pid "$game" 2>/dev/null | head -n 1)
        [ -n "$window" ] && return 0
        sleep 0.2
    done
    echo "no game window (the game is $(kill -0 "$game" 2>/dev/null && echo running || echo gone))"
    command -v xwininfo >/dev/null && xwininfo -root -tree 2>&1 | head -n 20
    cat "$work/log.txt"
    exit 1
}

# The colour at window pixel (x, y) of the last capture in $work/frame.png, as "r g b".
rgb() { convert "$work/frame.png" -depth 8 -format "%[fx:int(255*p{$1,$2}.r)] %[fx:int(255*p{$1,$2}.g)] %[fx:int(255*p{$1,$2}.b)]" info: 2>/dev/null; }
