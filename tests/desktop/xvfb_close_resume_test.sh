#!/usr/bin/env bash
# Closing the window keeps the game on the board: the next run resumes it. A scripted run
# leaves a game in progress in a data folder; the window opens it (behind the pause
# window), resumes it with P, plays one move with the keys (1, then Return: the first
# piece dropped over the middle of the board) and is closed as the user closes it. The
# next run on that folder must show, paused, the board, score and offers that the same
# keys give in the scripted mode on a copy of the folder.
#   usage: xvfb_close_resume_test.sh PATH/TO/blocks
# Exit 77 (skipped) when Xvfb or xdotool is missing.
set -euo pipefail

blocks=${1:?usage: xvfb_close_resume_test.sh PATH/TO/blocks}
for tool in Xvfb xdotool python3; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
[ -x "$blocks" ] || { echo "no launcher at $blocks" >&2; exit 1; }

. "$(dirname "$0")/xvfb_lib.sh"

fail() {
    echo "FAILED: $*" >&2
    tail -n 20 "$work/game.log" >&2 || true
    exit 1
}

args=(--no-host --time 1767225600 --tz UTC --setting TUTORIAL=true)
scripted() {  # scripted DATA-FOLDER SCRIPT-TEXT: the run's dumps, one a line
    printf '%s' "$2" >"$work/script.txt"
    "$blocks" --headless "${args[@]}" --script "$work/script.txt" --data-dir "$1"
}

# The game so far: the title move, then play; the script's end keeps it in game.json.
mkdir -p "$work/data"
scripted "$work/data" $'wait 3.4\nplace 1 3 3\nuntil-state 2\n' >/dev/null
[ -s "$work/data/game.json" ] || fail "the scripted run left no game.json"
cp -r "$work/data" "$work/expected"

# What the keys do to that game: resume, take the first piece, drop it, let it settle.
scripted "$work/expected" $'wait 3.4\nkey P\nuntil-state 2\nkey 1\nkey Return\nwait 1\ndump\n' \
    >"$work/expected.json"

xvfb_start 1280x1024
XDG_CONFIG_HOME="$work/config" SDL_AUDIODRIVER=dummy "$blocks" "${args[@]}" --data-dir "$work/data" \
    >"$work/game.log" 2>&1 &
game_pid=$!
wid=$(timeout 60 xdotool search --sync --onlyvisible --pid "$game_pid" 2>/dev/null | head -n 1) || true
[ -n "$wid" ] || fail "the game's window did not appear"
sleep 5  # Past the splash: the kept game behind the pause window
xdotool windowfocus --sync "$wid" 2>/dev/null || true
for key in p 1 Return; do
    xdotool key --delay 200 "$key"
    sleep 0.5
done
sleep 1.5  # The move settles

python3 "$(dirname "$0")/xvfb_close.py" "$wid" || fail "cannot ask the window to close"
for _ in $(seq 100); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
status=0
wait "$game_pid" || status=$?
game_pid=
[ "$status" -eq 0 ] || fail "the game ended with status $status after its window was closed"
[ -s "$work/data/game.json" ] || fail "closing the window left no game.json"

scripted "$work/data" $'wait 3.4\ndump\n' >"$work/resumed.json"
python3 - "$work/expected.json" "$work/resumed.json" <<'PY' || fail "the next run did not resume the closed window's game"
import json, sys
expected = json.loads(open(sys.argv[1]).read().splitlines()[-1])
resumed = json.loads(open(sys.argv[2]).read().splitlines()[-1])
def game(d):
    return d["board"], d["score"], [p["cells"] if p["available"] else None for p in d["tray"]]
print(f"expected score {expected['score']}, resumed state {resumed['gameState']} score {resumed['score']}")
if resumed["gameState"] != 10:
    sys.exit(f"the next run is in state {resumed['gameState']}, not paused on a resumed game")
if expected["score"] == 0:
    sys.exit("the keys made no move: the test proves nothing")
if game(expected) != game(resumed):
    sys.exit(f"resumed {game(resumed)}\nexpected {game(expected)}")
PY
echo "passed: the closed window's game came back with its last move"
