#!/usr/bin/env bash
# The soak: the strong self-play player under AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan/blocks), one game a run with a fresh start time
# each, for SOAK_SECONDS (default 300) with the Java host and as long again without it.
# It fails on any sanitizer report, a crash, a run that does not end with its totals, or a
# game that stops making progress (the launcher says so and exits 1; a run still going after
# SOAK_GAME_LIMIT seconds, default 900, counts as stalled too). At the end it states the
# games played, the best score and how many games reached the last level of dealing.
set -uo pipefail
cd "$(dirname "$0")/.."
blocks=${SOAK_BLOCKS:-build-asan/blocks}
seconds=${SOAK_SECONDS:-300}
limit=${SOAK_GAME_LIMIT:-900}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The Java VM handles its own segmentation faults; leaks are not tracked with it loaded.
export ASAN_OPTIONS=detect_leaks=0:handle_segv=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

[ -x "$blocks" ] || { echo "soak: no $blocks (make soak builds it)" >&2; exit 1; }

failed=0
soak_mode() {
    local mode=$1 started=$SECONDS games=0 best=0 topLevel=0 run=0
    shift
    while [ $((SECONDS - started)) -lt "$seconds" ]; do
        run=$((run + 1))
        local out="$work/$mode.$run.out" err="$work/$mode.$run.err"
        timeout "$limit" "$blocks" --headless --player strong --games 1 --time $((1735689600 + run * 86400)) \
            --data-dir "$work/$mode-data" "$@" >"$out" 2>"$err"
        local code=$?
        if [ $code -ne 0 ] || grep -qE "Sanitizer|runtime error:" "$err" || ! grep -q "^self-play: 1 games" "$out"; then
            [ $code -eq 124 ] && echo "soak ($mode): run $run still going after $limit s: stalled" >&2
            echo "soak ($mode): run $run failed with exit $code; its stderr:" >&2
            head -c 4000 "$err" >&2
            failed=1
            return
        fi
        local score
        score=$(grep -o '^game 1: score [0-9]*' "$out" | grep -o '[0-9]*$')
        games=$((games + 1))
        [ "$score" -gt "$best" ] && best=$score
        # Dealing reaches its last level at 4,000 points.
        [ "$score" -ge 4000 ] && topLevel=$((topLevel + 1))
    done
    echo "soak ($mode): $games games in $(( (SECONDS - started) / 60 )) min $(( (SECONDS - started) % 60 )) s," \
        "best score $best, $topLevel of them reached the last level of dealing; no sanitizer report"
}

soak_mode host
[ $failed -eq 0 ] && soak_mode no-host --no-host
exit $failed
