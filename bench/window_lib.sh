# What the window benchmarks share: sourced after tests/desktop/xvfb_lib.sh.

ticks=$(getconf CLK_TCK)

# User and system time of every thread of the process so far, in clock ticks.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# The time every live thread of the process has run so far, in nanoseconds, as the
# scheduler counts it (/proc/PID/task/*/schedstat): exact where the clock ticks only
# sample (a process that runs 100 us a frame is charged a tick when one falls in its run).
# A thread that ends takes its time with it; one that starts counts from zero.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%d\n", s }'; }

# Design point (x, y up) to window pixels at width x height (the 809 x 1439 design, fixed height).
to_pixels() {  # X Y WIDTH HEIGHT
    awk -v x="$1" -v y="$2" -v h="$4" 'BEGIN { s = h / 1439; printf "%d %d\n", x * s, (1439 - y) * s }'
}

# The window of the process, once it shows.
window_of() {  # PID
    timeout 60 xdotool search --sync --onlyvisible --pid "$1" 2>/dev/null | head -n 1
}

# Takes the title piece and carries it over the centre of the board with the button still
# held: releasing it there starts a game, and the piece completes a line.
carry_title_piece() {  # WINDOW WIDTH HEIGHT
    local wid=$1 width=$2 height=$3 visible_w px py dx dy i
    visible_w=$(awk -v w="$width" -v h="$height" 'BEGIN { print 1439 * w / h }')
    read -r px py < <(to_pixels 404.5 265.5 "$width" "$height")
    read -r dx dy < <(to_pixels "$(awk -v v="$visible_w" 'BEGIN { print v / 2 - 341 + 31 + 280 }')" \
        $((409 + 31 + 69 * 4 - 170)) "$width" "$height")
    xdotool mousemove --window "$wid" "$px" "$py" && sleep 0.2 && xdotool mousedown 1
    for i in $(seq 1 10); do
        xdotool mousemove --window "$wid" $((px + (dx - px) * i / 10)) $((py + (dy - py) * i / 10))
        sleep 0.05
    done
}
