#!/usr/bin/env bash
# The window's CPU use while nothing or little moves, counting every thread of the game's
# process: on the title screen (only the guide under the title piece fades in and out)
# and at rest on a play board (pieces offered, nothing moving), each for SECONDS under
# Xvfb, at 450 x 800 and at 1080 x 1920, with the anchors at each size in the same run
# (window_anchor, built beside the launcher): a bare SDL program blocked in SDL_WaitEvent,
# the floor at rest; and one that repaints and sends a square the size of the guide's
# changed region 60 times a second, the floor of the title's fade. Prints one line per
# case with the share of one core, from the time the scheduler counts for each of the
# process's threads (exact, not sampled by clock ticks).
#   usage: bench/window_cpu.sh [PATH/TO/blocks] [SECONDS] [-- LAUNCHER OPTIONS...]
#   e.g.   bench/window_cpu.sh build/blocks 10 -- --renderer gpu
# SCENES="title play" measures only those scenes (and the resting anchor). SHOTS=FOLDER keeps a picture of each scene as it was measured. THREADS=1 adds, under each
# line, the threads that took any time, by name.
# Needs Xvfb and xdotool.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
blocks=${1:-$here/../build/blocks}
anchor=$(dirname "$blocks")/window_anchor
seconds=${2:-10}
shift $(($# < 2 ? $# : 2))
[ "${1:-}" = "--" ] && shift
extra=("$@")
[ -x "$anchor" ] || { echo "needs $anchor (cmake --build --preset dev --target window_anchor)" >&2; exit 2; }
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 2; }
done

. "$here/../tests/desktop/xvfb_lib.sh"
. "$here/window_lib.sh"
xvfb_start 1920x2048
export SDL_AUDIODRIVER=dummy

# Each thread's name and its user and system time so far, in clock ticks.
thread_ticks() {
    local t
    for t in /proc/"$1"/task/*; do
        [ -r "$t/stat" ] && printf '%s %s\n' "${t##*/}" "$(sed 's/^[0-9]* (\(.*\)) /\1\t/' "$t/stat" |
            awk -F'\t' '{ split($2, f, " "); gsub(/ /, "_", $1); print $1, f[12] + f[13] }')"
    done
}

measure() {  # WIDTH HEIGHT SCENE
    local width=$1 height=$2 scene=$3
    case " anchor ${SCENES:-fade title play} " in *" $scene "*) ;; *) return 0 ;; esac
    rm -rf "$work/data"
    if [ "$scene" = anchor ]; then
        "$anchor" "$width" "$height" >"$work/game.log" 2>&1 &
    elif [ "$scene" = fade ]; then
        # The guide is 64 design points square (1439 to the window's height), and a changed
        # region takes a pixel more on each side.
        "$anchor" "$width" "$height" "$(awk -v h="$height" 'BEGIN { printf "%d", 64 * h / 1439 + 3 }')" \
            >"$work/game.log" 2>&1 &
    else
        "$blocks" --screen "${width}x${height}" --data-dir "$work/data" --setting TUTORIAL=true "${extra[@]}" \
            >"$work/game.log" 2>&1 &
    fi
    game_pid=$!
    local wid
    wid=$(window_of "$game_pid")
    case "$scene" in anchor | fade) ;; *) sleep 5 ;; esac  # Past the splash, onto the title
    if [ "$scene" = play ]; then
        # Drop the title piece onto the centre of the board: a game starts, pieces are offered.
        carry_title_piece "$wid" "$width" "$height"
        xdotool mouseup 1
        sleep 4  # The clear and the new deal settle
        xdotool mousemove --window "$wid" 5 5
        sleep 1
    fi
    # SCENES="title play" measures only those scenes (and the resting anchor). SHOTS=FOLDER keeps a picture of each measured scene (ImageMagick's import).
    if [ -n "${SHOTS:-}" ]; then mkdir -p "$SHOTS" && import -window "$wid" "$SHOTS/$scene-${width}x$height.png"; fi
    local before after
    before=$(cpu_ns "$game_pid")
    [ -z "${THREADS:-}" ] || thread_ticks "$game_pid" >"$work/threads.before"
    sleep "$seconds"
    after=$(cpu_ns "$game_pid")
    [ -z "${THREADS:-}" ] || thread_ticks "$game_pid" >"$work/threads.after"
    kill "$game_pid"
    wait "$game_pid" 2>/dev/null || true
    game_pid=
    awk -v d=$((after - before)) -v s="$seconds" -v n="$scene" -v w="$width" -v h="$height" \
        'BEGIN { printf "%-6s %4dx%-4d  %6.2f%% of one core over %d s\n", n, w, h, 100 * d / 1e9 / s, s }'
    if [ -n "${THREADS:-}" ]; then
        # Threads that started during the measure count from zero.
        awk -v t="$ticks" -v s="$seconds" 'NR == FNR { was[$1] = $3; next }
            { d = $3 - was[$1]; if (d > 0) printf "         %-16s %5.1f%%\n", $2, 100 * d / t / s }' \
            "$work/threads.before" "$work/threads.after"
    fi
}

echo "window CPU, every thread of the process (${extra[*]:-default renderer})"
for size in "450 800" "1080 1920"; do
    for scene in anchor fade title play; do measure $size $scene; done
done
