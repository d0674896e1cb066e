#!/usr/bin/env bash
# Frames a second while a clearing wave runs in the window at 1080 x 1920 under Xvfb, on
# the window's software path (the default where the only GL is a software one, as under
# Xvfb; add -- --renderer gpu for the other), against the anchor in the same run: a plain
# SDL loop presenting a full-window texture each frame (present_anchor, paced at 60 frames
# a second as the game's loop is, and once unpaced for its most). Presents are counted by
# a preloaded library (present_counter) that notes the time of each. The wave: the title
# piece dropped onto the board completes a line; its presents are those from the drop
# until the first pause of 200 ms.
#   usage: bench/wave_fps.sh [PATH/TO/blocks] [RUNS] [-- LAUNCHER OPTIONS...]
# Needs Xvfb and xdotool; present_anchor and present_counter built beside the launcher.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
blocks=${1:-$here/../build/blocks}
runs=${2:-3}
shift $(($# < 2 ? $# : 2))
[ "${1:-}" = "--" ] && shift
extra=("$@")
dir=$(cd "$(dirname "$blocks")" && pwd)
anchor=$dir/present_anchor
counter=$dir/libpresent_counter.so
for built in "$anchor" "$counter"; do
    [ -e "$built" ] || { echo "needs $built (cmake --build --preset dev --target present_anchor present_counter)" >&2; exit 2; }
done
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 2; }
done

. "$here/../tests/desktop/xvfb_lib.sh"
xvfb_start 1920x2048
export SDL_AUDIODRIVER=dummy
width=1080
height=1920
log=$work/presents

# Frames a second of the presents in the log: from the first until the first pause of
# more than 200 ms (or the end). Prints "FPS FRAMES SECONDS LONGEST_MS".
rate() {
    awk 'NR == 1 { first = $1; last = $1; n = 1; next }
         !done && $1 - last > 0.2 { done = 1 }
         !done { if ($1 - last > most) most = $1 - last; last = $1; n++ }
         END { if (n < 2) { print "0 0 0 0"; exit }
               printf "%.1f %d %.2f %.1f\n", (n - 1) / (last - first), n, last - first, 1000 * most }' "$log"
}

# Design point (x, y up) to window pixels (the 809 x 1439 design, fixed height).
to_pixels() {  # X Y
    awk -v x="$1" -v y="$2" -v h="$height" 'BEGIN { s = h / 1439; printf "%d %d\n", x * s, (1439 - y) * s }'
}

anchor() {  # [--unpaced]
    : >"$log"
    PRESENT_LOG=$log LD_PRELOAD=$counter "$anchor" "$width" "$height" 3 "$@" >"$work/anchor.log" 2>&1
    rate
}

wave() {
    rm -rf "$work/data"
    : >"$log"
    PRESENT_LOG=$log LD_PRELOAD=$counter "$blocks" --screen "${width}x$height" --data-dir "$work/data" \
        --setting TUTORIAL=true "${extra[@]}" >"$work/game.log" 2>&1 &
    game_pid=$!
    local wid
    wid=$(timeout 60 xdotool search --sync --onlyvisible --pid "$game_pid" 2>/dev/null | head -n 1)
    sleep 5  # Past the splash, onto the title
    local visible_w px py dx dy
    visible_w=$(awk -v w="$width" -v h="$height" 'BEGIN { print 1439 * w / h }')
    read -r px py < <(to_pixels 404.5 265.5)
    read -r dx dy < <(to_pixels "$(awk -v v="$visible_w" 'BEGIN { print v / 2 - 341 + 31 + 280 }')" \
        $((409 + 31 + 69 * 4 - 170)))
    xdotool mousemove --window "$wid" "$px" "$py" && sleep 0.2 && xdotool mousedown 1
    for i in $(seq 1 10); do
        xdotool mousemove --window "$wid" $((px + (dx - px) * i / 10)) $((py + (dy - py) * i / 10))
        sleep 0.05
    done
    sleep 0.5
    : >"$log"
    xdotool mouseup 1
    sleep 4
    if [ -n "${SHOTS:-}" ]; then mkdir -p "$SHOTS" && import -window "$wid" "$SHOTS/after-wave.png"; fi
    kill "$game_pid"
    wait "$game_pid" 2>/dev/null || true
    game_pid=
    rate
}

echo "clearing wave at ${width} x ${height} (${extra[*]:-default renderer}): frames a second, frames, seconds"
for run in $(seq 1 "$runs"); do
    read -r a_fps a_n _ a_most < <(anchor)
    read -r w_fps w_n w_s w_most < <(wave)
    read -r u_fps _ < <(anchor --unpaced)
    awk -v r="$run" -v a="$a_fps" -v an="$a_n" -v am="$a_most" -v w="$w_fps" -v wn="$w_n" -v ws="$w_s" \
        -v wm="$w_most" -v u="$u_fps" 'BEGIN {
            printf "run %d: wave %5.1f fps (%d frames in %.2f s, longest %.0f ms)  plain loop %5.1f fps (%d frames, longest %.0f ms)  ratio %.3f  (plain loop unpaced: %.1f fps)\n",
                   r, w, wn, ws, wm, a, an, am, (a > 0 ? w / a : 0), u }'
done
