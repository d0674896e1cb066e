#!/usr/bin/env bash
# Self-play with the Java host under ThreadSanitizer (build-tsan/blocks) for TSAN_SECONDS
# (default 180): one game of the first-fit player a run (short games: many starts and
# ends of the VM and the stand-ins' threads), each with a fresh start time, and after
# each run a check of its stderr. Fails on any ThreadSanitizer report (tools/tsan.supp holds the
# Java VM's own), a crash or a run that does not end with its totals.
set -uo pipefail
cd "$(dirname "$0")/.."
blocks=${TSAN_BLOCKS:-build-tsan/blocks}
seconds=${TSAN_SECONDS:-180}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TSAN_OPTIONS="suppressions=$PWD/tools/tsan.supp:halt_on_error=1:exitcode=66:second_deadlock_stack=1"

[ -x "$blocks" ] || { echo "tsan: no $blocks (make tsan builds it)" >&2; exit 1; }

started=$SECONDS run=0 games=0
while [ $((SECONDS - started)) -lt "$seconds" ]; do
    run=$((run + 1))
    out="$work/$run.out" err="$work/$run.err"
    timeout 900 "$blocks" --headless --games 1 --time $((1735689600 + run * 86400)) \
        --data-dir "$work/data" >"$out" 2>"$err"
    code=$?
    if [ $code -ne 0 ] || grep -q "ThreadSanitizer" "$err" || ! grep -q "^self-play: 1 games" "$out"; then
        echo "tsan: run $run failed with exit $code; its stderr:" >&2
        head -c 8000 "$err" >&2
        exit 1
    fi
    games=$((games + 1))
done
echo "tsan: $games self-play games with the Java host in $((SECONDS - started)) s; no ThreadSanitizer report"
