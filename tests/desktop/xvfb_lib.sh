# Shared by the scripts that run the game on a virtual display (source it): a scratch
# folder, a private Xvfb on a display it picks itself, and the clean-up of both and of
# the game when the script ends.
#   xvfb_start WIDTHxHEIGHT   starts Xvfb and exports DISPLAY; exits 1 when it cannot
# The script sets game_pid to the game it starts, so that the clean-up ends it.
work=$(mktemp -d)
xvfb_pid=
game_pid=
xvfb_cleanup() {
    if [ -n "$game_pid" ]; then kill "$game_pid" 2>/dev/null || true; fi
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap xvfb_cleanup EXIT

xvfb_start() {
    # Xvfb writes the number of the display it chose to descriptor 3.
    Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    [ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; echo "FAILED: Xvfb did not start" >&2; exit 1; }
    DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
    export DISPLAY
}
