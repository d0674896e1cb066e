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
for needed in "$anchor" "$counter" Xvfb xdotool; do
    [ -e "$needed" ] || command -v "$needed" >/dev/null ||
        { echo "needs $needed (built by: cmake --build --preset dev --target present_anchor present_counter)" >&2; exit 2; }
done

. "$here/../tests/desktop/xvfb_lib.sh"
. "$here/window_lib.sh"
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
    wid=$(window_of "$game_pid")
    sleep 5  # Past the splash, onto the title
    carry_title_piece "$wid" "$width" "$height"
    sleep 0.5
    : >"$log"
    local before after seen=-1 count
    before=$(cpu_ticks "$game_pid")
    xdotool mouseup 1
    # The CPU the game takes from the drop until its presents pause.
    for _ in $(seq 1 100); do
        sleep 0.1
        count=$(wc -l <"$log")
        [ "$count" -gt 1 ] && [ "$count" -eq "$seen" ] && break
        seen=$count
    done
    after=$(cpu_ticks "$game_pid")
    sleep 2
    if [ -n "${SHOTS:-}" ]; then mkdir -p "$SHOTS" && import -window "$wid" "$SHOTS/after-wave.png"; fi
    kill "$game_pid"
    wait "$game_pid" 2>/dev/null || true
    game_pid=
    echo "$(rate) $((after - before))"
}

echo "clearing wave at ${width} x ${height} (${extra[*]:-default renderer}) against a plain SDL loop"
total_frames=0
total_seconds=0
total_ticks=0
anchor_rates=()
for run in $(seq 1 "$runs"); do
    read -r a_fps a_n _ a_most < <(anchor)
    read -r w_fps w_n w_s w_most w_ticks < <(wave)
    read -r u_fps _ < <(anchor --unpaced)
    anchor_rates+=("$a_fps")
    total_frames=$((total_frames + w_n - 1))
    total_seconds=$(awk -v a="$total_seconds" -v b="$w_s" 'BEGIN { print a + b }')
    total_ticks=$((total_ticks + w_ticks))
    awk -v r="$run" -v a="$a_fps" -v an="$a_n" -v am="$a_most" -v w="$w_fps" -v wn="$w_n" -v ws="$w_s" \
        -v wm="$w_most" -v u="$u_fps" -v c="$w_ticks" -v t="$ticks" 'BEGIN {
            printf "run %d: wave %5.1f fps (%d frames in %.2f s, longest %.0f ms, %.1f ms CPU a frame)  plain loop %5.1f fps (%d frames, longest %.0f ms; unpaced %.0f fps)\n",
                   r, w, wn, ws, wm, 1000 * c / t / (wn > 0 ? wn : 1), a, an, am, u }'
done
anchor_mean=$(printf '%s\n' "${anchor_rates[@]}" | awk '{ s += $1 } END { print s / NR }')
awk -v f="$total_frames" -v s="$total_seconds" -v a="$anchor_mean" -v c="$total_ticks" -v t="$ticks" 'BEGIN {
    w = s > 0 ? f / s : 0
    printf "all runs: wave %.1f fps, %.1f ms CPU a frame; plain loop %.1f fps; ratio %.3f (at least 0.95 asked)\n",
           w, 1000 * c / t / (f > 0 ? f : 1), a, (a > 0 ? w / a : 0) }'
