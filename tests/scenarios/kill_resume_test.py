#!/usr/bin/env python3
"""A run killed with SIGKILL at a random moment of play comes back to its game.

The launcher's scripted mode plays a game move by move (first fit, the same game every
time: the clock is fixed). A reference run prints the state after every move. Then, again
and again, the same script runs on a fresh data folder and is killed at a random moment; a
second run on that folder must show, paused, exactly the board, score and offers of the
last move whose dump the killed run printed (or of the move after it, when the kill came
after that move was kept but before its dump was printed). Resumed, the game must go on
as the reference did: the next move gives the reference's next board and deal.

usage: kill_resume_test.py PATH/TO/blocks [TRIALS]
"""
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

ARGS = ["--headless", "--no-host", "--time", "1767225600", "--tz", "UTC"]
START = "wait 3.4\nplace 1 3 3\nuntil-state 2\ndump\n"
MOVES = 24


def run(blocks, script, data, extra=()):
    path = os.path.join(os.path.dirname(data), "run.txt")
    with open(path, "w") as f:
        f.write(script)
    out = subprocess.run([blocks, *ARGS, *extra, "--script", path, "--data-dir", data],
                         capture_output=True, text=True, check=False)
    if out.returncode != 0:
        sys.exit(f"the launcher failed ({out.returncode}): {out.stderr}")
    return [json.loads(line) for line in out.stdout.splitlines()]


def first_fit(d):
    """The first slot and square (bottom-left corner, row by row) where an offered piece fits."""
    for slot, piece in enumerate(d["tray"]):
        if not piece["available"]:
            continue
        cells = [(x, 4 - i) for i, line in enumerate(piece["cells"]) for x, c in enumerate(line) if c != "."]
        lx, ly = min(x for x, _ in cells), min(y for _, y in cells)
        for row in range(10):
            for col in range(10):
                if all(0 <= col + x - lx < 10 and 0 <= row + y - ly < 10 and d["board"][9 - (row + y - ly)][col + x - lx] == "."
                       for x, y in cells):
                    return slot, col, row
    return None


def move(slot, col, row):
    # The move, the frame that keeps it, its dump, then the board settles.
    return f"place {slot} {col} {row}\nframes 1\ndump\nwait 1\n"


def game_of(d):
    """What a resumed game must show: the board, the score, the offered pieces."""
    tray = [p["cells"] if p["available"] else None for p in d["tray"]]
    return d["board"], d["score"], tray


def main():
    blocks = sys.argv[1]
    trials = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    work = tempfile.mkdtemp(prefix="kill_resume_")
    try:
        # The game, move by move: each run is the same game so far plus one move.
        script = START
        data = os.path.join(work, "data")
        for _ in range(MOVES):
            shutil.rmtree(data, ignore_errors=True)
            last = run(blocks, script + "dump\n", data, ["--setting", "TUTORIAL=true"])[-1]
            if last["gameState"] != 2:
                break
            fit = first_fit(last)
            if not fit:
                break
            script += move(*fit)
        shutil.rmtree(data, ignore_errors=True)
        began = time.monotonic()
        reference = run(blocks, script, data, ["--setting", "TUTORIAL=true"])
        length = time.monotonic() - began
        moves = script.count("place ") - 1
        print(f"reference: {moves} moves in {length:.2f} s, final score {reference[-1]['score']}")

        outcomes = {"last dumped": 0, "one after": 0, "before the game": 0}
        rng = random.Random(os.environ.get("OX_KILL_SEED", "kill"))
        for trial in range(trials):
            shutil.rmtree(data, ignore_errors=True)
            os.makedirs(data)
            path = os.path.join(work, "script.txt")
            with open(path, "w") as f:
                f.write(script)
            with open(os.path.join(work, "killed.out"), "w") as out:
                child = subprocess.Popen([blocks, *ARGS, "--setting", "TUTORIAL=true", "--script", path,
                                          "--data-dir", data], stdout=out, stderr=subprocess.DEVNULL)
                time.sleep(rng.uniform(0.0, length))
                child.send_signal(signal.SIGKILL)
                child.wait()
            with open(os.path.join(work, "killed.out")) as f:
                printed = sum(1 for line in f if line.endswith("\n"))
            # The next run, after its splash.
            resumed = run(blocks, "wait 3.4\ndump\n", data)[0]
            if resumed["gameState"] == 0 and printed == 0:
                outcomes["before the game"] += 1
                continue
            if resumed["gameState"] != 10 or resumed["savedState"] != 6:
                sys.exit(f"trial {trial}: killed after {printed} dumps, the next run is in state "
                         f"{resumed['gameState']} (saved {resumed['savedState']}), not a resumed game")
            candidates = {"last dumped": printed - 1, "one after": printed}
            found = [name for name, i in candidates.items()
                     if 0 <= i < len(reference) and game_of(reference[i]) == game_of(resumed)]
            if not found:
                sys.exit(f"trial {trial}: killed after {printed} dumps, the next run shows score "
                         f"{resumed['score']}, board {resumed['board']} and offers {game_of(resumed)[2]}, "
                         "which is neither the last dumped move nor the one after it")
            outcomes[found[0]] += 1
            index = candidates[found[0]]
            if index + 1 >= len(reference):
                continue
            # Resumed, the game goes on as it would have: the reference's next move.
            lines = script.split("\n")
            nexts = [l for l in lines if l.startswith("place ")][1:]
            goon = run(blocks, "wait 3.4\nback\nuntil-state 2\n" + move(*nexts[index].split()[1:]), data)[-1]
            if game_of(goon) != game_of(reference[index + 1]):
                sys.exit(f"trial {trial}: after resuming at move {index}, the next move gives score "
                         f"{goon['score']} where the uninterrupted game had {reference[index + 1]['score']}")
        print(f"{trials} kills: " + ", ".join(f"{n} {name}" for name, n in outcomes.items()))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
