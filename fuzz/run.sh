#!/usr/bin/env bash
# Runs every libFuzzer target of build-fuzz/ for a bounded time, several at once, each
# from a working copy of its seed corpus, and fails when any of them finds a crash, a
# leak or an input slower than 1 s (the finding is kept under build-fuzz/fuzz-artifacts/).
#
#   FUZZ_SECONDS  seconds per target (default 60)
#   FUZZ_RUNS     stop each target after this many executions instead (0: no limit)
#   FUZZ_JOBS     targets run at the same time (default 6)
#   FUZZ_TARGETS  the targets to run, space-separated (default: all)
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-fuzz
seconds=${FUZZ_SECONDS:-60}
runs=${FUZZ_RUNS:-0}
jobs=${FUZZ_JOBS:-6}
targets=${FUZZ_TARGETS:-$(ls fuzz/corpus)}

mkdir -p "$build/fuzz-corpus" "$build/fuzz-artifacts" "$build/fuzz-logs"

run_one() {
    local name=$1 work="$build/fuzz-corpus/$1" found="$build/fuzz-artifacts/$1/"
    mkdir -p "$work" "$found"
    cp -n fuzz/corpus/"$name"/* "$work"/
    local limit=(-max_total_time="$seconds")
    [ "$runs" != 0 ] && limit=(-runs="$runs")
    if "$build/fuzz_$name" "${limit[@]}" -timeout=1 -rss_limit_mb=2048 -detect_leaks=1 \
        -print_final_stats=1 -artifact_prefix="$found" "$work" >"$build/fuzz-logs/$name.log" 2>&1; then
        echo "$name: ok, $(grep -o 'stat::number_of_executed_units: [0-9]*' "$build/fuzz-logs/$name.log" |
            grep -o '[0-9]*$') executions, $(grep -o 'stat::peak_rss_mb: [0-9]*' "$build/fuzz-logs/$name.log" |
            grep -o '[0-9]*$') MB peak"
    else
        echo "$name: FAILED, see $build/fuzz-logs/$name.log and $found"
        return 1
    fi
}
export -f run_one
export build seconds runs

printf '%s\n' $targets | xargs -P "$jobs" -I{} bash -c 'run_one {}'
