#!/usr/bin/env bash
# Plays the title move in a real window: starts Xvfb, runs the launcher's windowed mode
# with a fresh data folder, drags the title piece onto the centre of the board with
# xdotool and reads the window's pixels back with ImageMagick.
#   usage: xvfb_play_test.sh PATH/TO/blocks [ASSETS-FOLDER]
# Exit 77 (skipped) when Xvfb, xdotool, ImageMagick or Python's PIL is missing.
set -euo pipefail

blocks=${1:?usage: xvfb_play_test.sh PATH/TO/blocks [ASSETS-FOLDER]}
assets=()
if [ $# -ge 2 ]; then assets=(--assets "$2"); fi
for tool in Xvfb xdotool import; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
# Debian's python3 has PIL (python3-pil); another python3 on the PATH may not.
python=
for candidate in /usr/bin/python3 python3; do
    if "$candidate" -c 'import PIL' 2>/dev/null; then python=$candidate && break; fi
done
[ -n "$python" ] || { echo "skipped: no python3 with PIL (python3-pil)"; exit 77; }
[ -x "$blocks" ] || { echo "no launcher at $blocks" >&2; exit 1; }

. "$(dirname "$0")/xvfb_lib.sh"

fail() {
    echo "FAILED: $*" >&2
    # Keep the screenshots for a look at what the window showed.
    keep="${TMPDIR:-/tmp}/xvfb_play_test_failure"
    rm -rf "$keep" && mkdir -p "$keep"
    cp "$work"/*.png "$work"/game.log "$keep"/ 2>/dev/null || true
    echo "screenshots and the game's log: $keep" >&2
    tail -n 20 "$work/game.log" >&2 || true
    exit 1
}

# The pixel checks, in design points of the 809 x 1439 fixed-height layout.
cat >"$work/probe.py" <<'PY'
import sys
from PIL import Image

DESIGN_H = 1439.0

def load(path):
    img = Image.open(path).convert("RGB")
    return img, img.size[1] / DESIGN_H  # Pixels per design point

def to_pixel(img, s, x, y):
    return x * s, (DESIGN_H - y) * s

def square(img, s, cx, cy):
    # Centre of board square (cx, cy): boardOriginX = W/2 - 341, rows from y = 409.
    w = img.size[0] / s
    return to_pixel(img, s, w / 2 - 341 + 31 + 70 * cx, 409 + 31 + 69 * cy)

def colour(img, s, cx, cy):
    # The mean of a 5 x 5 patch in the left part of the square, beside the symbol that
    # a block shows in its middle.
    px, py = square(img, s, cx, cy)
    px -= 21 * s
    pts = [img.getpixel((int(px) + dx, int(py) + dy)) for dx in range(-2, 3) for dy in range(-2, 3)]
    return tuple(sum(p[i] for p in pts) // len(pts) for i in range(3))

def distance(a, b):
    return sum(abs(x - y) for x, y in zip(a, b))

DIFFERENT = 45  # A block colour stands this far from the empty square at least
SAME = 30

def report(name, img, s, squares, ref, want_different):
    ok = True
    for sq in squares:
        c = colour(img, s, *sq)
        d = distance(c, ref)
        good = d > DIFFERENT if want_different else d <= SAME
        ok &= good
        print(f"{name}: square {sq} colour {c} empty {ref} distance {d} {'ok' if good else 'WRONG'}")
    return ok

BAND = [(0, 4), (9, 4), (4, 0), (4, 9), (3, 1), (5, 8)]   # The title pattern's plus band
CENTRE = [(x, y) for x in range(3, 6) for y in range(3, 6) if (x, y) not in ((4, 4), (5, 5))]

mode, path = sys.argv[1], sys.argv[2]
img, s = load(path)
empty = colour(img, s, 0, 0)  # A corner square is empty on the title board
if mode == "points":
    # Where to press (the title piece in the middle tray slot) and where to let go: the
    # held piece's centre floats 100 + 70 points above the finger, onto square (4, 4).
    w = img.size[0] / s
    press = to_pixel(img, s, 404.5, 265.5)
    drop = to_pixel(img, s, w / 2 - 341 + 31 + 70 * 4, 409 + 31 + 69 * 4 - 170)
    print(" ".join(str(int(round(v))) for v in press + drop))
elif mode == "title":
    shown = report("title band", img, s, BAND, empty, True) and report("title centre", img, s, CENTRE, empty, False)
    sys.exit(0 if shown else 1)
elif mode == "held":
    sys.exit(0 if report("held piece", img, s, CENTRE, empty, True) else 1)
elif mode == "cleared":
    sys.exit(0 if report("cleared", img, s, BAND + CENTRE + [(4, 4)], empty, False) else 1)
PY
probe() { "$python" "$work/probe.py" "$@"; }
shot() { import -window "$wid" "$work/$1.png"; }

xvfb_start 1280x1024

# A fresh player who has done the tutorial, so the first drop starts a game.
XDG_CONFIG_HOME="$work/config" SDL_AUDIODRIVER=dummy "$blocks" "${assets[@]}" --data-dir "$work/data" --setting TUTORIAL=true \
    >"$work/game.log" 2>&1 &
game_pid=$!
wid=$(timeout 60 xdotool search --sync --onlyvisible --pid "$game_pid" 2>/dev/null | head -n 1) || true
[ -n "$wid" ] || fail "the game's window did not appear"

# Past the splash, the board shows the title pattern.
for _ in $(seq 60); do
    sleep 0.5
    shot title
    probe title "$work/title.png" >"$work/title.txt" && break
done
probe title "$work/title.png" || fail "the title board is not on screen"

read -r press_x press_y drop_x drop_y < <(probe points "$work/title.png")
echo "press at ($press_x, $press_y), let go at ($drop_x, $drop_y) in window pixels"
xdotool mousemove --window "$wid" "$press_x" "$press_y"
sleep 0.3
xdotool mousedown 1
sleep 0.3
for i in $(seq 1 10); do
    xdotool mousemove --window "$wid" $((press_x + (drop_x - press_x) * i / 10)) $((press_y + (drop_y - press_y) * i / 10))
    sleep 0.05
done
sleep 0.5
shot held
probe held "$work/held.png" || fail "the held piece does not cover the centre of the board"
xdotool mouseup 1

# The drop fills the centre, the band's rows and columns clear, and a game begins.
sleep 3
shot after
probe cleared "$work/after.png" || fail "the title piece was not placed and its lines not cleared"

# Closing the window ends the game cleanly.
"$python" "$(dirname "$0")/xvfb_close.py" "$wid" || fail "cannot ask the window to close"
for _ in $(seq 100); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$game_pid" 2>/dev/null; then fail "the game did not end when its window was closed"; fi
status=0
wait "$game_pid" || status=$?
game_pid=
[ "$status" -eq 0 ] || fail "the game ended with status $status after its window was closed"
echo "passed: the title piece was played in a real window"
