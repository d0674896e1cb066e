#!/usr/bin/env bash
# The window as the desktop sees it, on virtual screens of a laptop's and a large
# monitor's size: it lies inside the screen with the design's shape at 85% of the
# height, is named "Oxbow Blocks", has the icon and the desktop entry's class; it opens
# again where it was closed, fullscreen or not, and a damaged memory of it is ignored
# with one line.
#   usage: xvfb_window_test.sh PATH/TO/blocks DESKTOP-ENTRY
# Exit 77 (skipped) when Xvfb, xdotool, xprop or xwininfo is missing.
set -euo pipefail

blocks=${1:?usage: xvfb_window_test.sh PATH/TO/blocks DESKTOP-ENTRY}
entry=${2:?usage: xvfb_window_test.sh PATH/TO/blocks DESKTOP-ENTRY}
for tool in Xvfb xdotool xprop xwininfo python3; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

. "$(dirname "$0")/xvfb_lib.sh"

fail() {
    echo "FAILED: $*" >&2
    tail -n 20 "$work/game.log" >&2 || true
    exit 1
}

class=$(sed -n 's/^StartupWMClass=//p' "$entry")
[ -n "$class" ] || fail "$entry has no StartupWMClass"
[ "$class" = "$(basename "$entry" .desktop)" ] || fail "StartupWMClass $class is not the entry's id"

# Starts the game and sets wid to its window once it is mapped.
open_game() {
    XDG_CONFIG_HOME="$work/config" SDL_AUDIODRIVER=dummy "$blocks" --no-host --data-dir "$work/data" \
        >"$work/game.log" 2>&1 &
    game_pid=$!
    wid=$(timeout 60 xdotool search --sync --onlyvisible --pid "$game_pid" 2>/dev/null | tail -n 1) || true
    [ -n "$wid" ] || fail "the game's window did not appear"
    sleep 1  # Past the first frames: the window has settled where it opened
}

# Closes the window as the user does and waits for the game to end.
close_game() {
    python3 "$(dirname "$0")/xvfb_close.py" "$wid" || fail "cannot ask the window to close"
    for _ in $(seq 100); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
    local status=0
    wait "$game_pid" || status=$?
    game_pid=
    [ "$status" -eq 0 ] || fail "the game ended with status $status"
}

# Ends the game with SIGTERM, as a session that logs out does: it still keeps its window.
stop_game() {
    kill -TERM "$game_pid"
    local status=0
    wait "$game_pid" || status=$?
    game_pid=
    [ "$status" -eq 143 ] || fail "the game ended with status $status on SIGTERM"
}

# x y width height of the window.
geometry() {
    xwininfo -id "$wid" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
        /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'
}

for screen in 1366x768 2560x1440; do
    sw=${screen%x*}
    sh=${screen#*x}
    xvfb_start "$screen"
    rm -rf "$work/config"

    open_game
    read -r x y w h < <(geometry)
    echo "$screen: window ${w}x$h at ($x, $y)"
    [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le "$sw" ] && [ $((y + h)) -le "$sh" ] ||
        fail "$screen: the window ${w}x$h at ($x, $y) does not lie inside the screen"
    [ "$h" -eq $((sh * 85 / 100)) ] || fail "$screen: the window is $h high, not 85% of $sh"
    [ $((w * 1439 / 809)) -ge $((h - 2)) ] && [ $((w * 1439 / 809)) -le $((h + 2)) ] ||
        fail "$screen: ${w}x$h is not the design's shape"
    xprop -id "$wid" WM_CLASS | grep -qF "= \"$class\", \"$class\"" || fail "class: $(xprop -id "$wid" WM_CLASS)"
    xprop -id "$wid" _NET_WM_NAME | grep -qF '= "Oxbow Blocks"' || fail "name: $(xprop -id "$wid" _NET_WM_NAME)"
    # Read whole before it is searched: grep -q would stop the large icon's output early.
    icon=$(xprop -id "$wid" _NET_WM_ICON)
    case $icon in *"Icon (128 x 128)"*) ;; *) fail "the window has no icon: $(echo "$icon" | head -n 1)" ;; esac

    # Moved and resized, closed: the next run opens there.
    xdotool windowsize --sync "$wid" 400 700
    xdotool windowmove --sync "$wid" 30 40
    sleep 0.5
    close_game
    open_game
    read -r x y w h < <(geometry)
    [ "$x $y $w $h" = "30 40 400 700" ] || fail "$screen: reopened at ${w}x$h ($x, $y), not where it was closed"

    # Fullscreen when closed: fullscreen again, so that F11 then leaves fullscreen (with no
    # window manager on the virtual screen, the window's size does not show it).
    xdotool key --window "$wid" F11
    sleep 0.5
    close_game
    grep -q '"fullscreen": true' "$work/config/oxbow-blocks/window.json" || fail "fullscreen was not remembered"
    open_game
    xdotool key --window "$wid" F11
    sleep 0.5
    read -r x y w h < <(geometry)
    close_game
    grep -q '"fullscreen": false' "$work/config/oxbow-blocks/window.json" || fail "it did not reopen fullscreen"
    [ "$x $y $w $h" = "30 40 400 700" ] || fail "$screen: out of fullscreen at ${w}x$h ($x, $y), not its place"

    # A damaged file: one line, the first window, and a sound file once it ends (here on
    # SIGTERM).
    echo '{"x": 30, "y":' >"$work/config/oxbow-blocks/window.json"
    open_game
    read -r x y w h < <(geometry)
    [ "$h" -eq $((sh * 85 / 100)) ] || fail "$screen: with a damaged file the window is $h high"
    stop_game
    [ "$(grep -c 'window' "$work/game.log")" -eq 1 ] || fail "not one line about the damaged file: $(cat "$work/game.log")"
    grep -q '"fullscreen": false' "$work/config/oxbow-blocks/window.json" || fail "the damaged file was not replaced"

    kill "$xvfb_pid"
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
done
echo "passed: the window fits 1366x768 and 2560x1440 and is named, classed and remembered"
