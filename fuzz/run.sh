#!/usr/bin/env bash
# Runs every libFuzzer target of build-fuzz/ for a bounded time, several at once, each
# from a working copy of its seed corpus, and fails when any of them finds a crash, a
# leak or an input slower than FUZZ_TIMEOUT (the finding is kept under
# build-fuzz/fuzz-artifacts/).
#
#   FUZZ_SECONDS  seconds per target (default 60)
#   FUZZ_TIMEOUT  seconds one input may take (default 10: a loaded machine slows every
#                 input down, so a tighter bound reports slowness that is not the input's)
#   FUZZ_RUNS     stop each target after this many executions instead (0: no limit)
#   FUZZ_JOBS     targets run at the same time (default 6)
#   FUZZ_WORKERS  processes per target (default 1); keep FUZZ_JOBS x FUZZ_WORKERS <= 6
#   FUZZ_TARGETS  the targets to run, space-separated (default: all)
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-fuzz
seconds=${FUZZ_SECONDS:-60}
runs=${FUZZ_RUNS:-0}
timeout=${FUZZ_TIMEOUT:-10}
jobs=${FUZZ_JOBS:-6}
workers=${FUZZ_WORKERS:-1}
# The slowest targets first, so that the others fill the gaps.
targets=${FUZZ_TARGETS:-deal_tables zip_reader playgames_store encoded_asset scenario_checks settings_store
    png_reader text_table script_parser buffer_reader}

mkdir -p "$build/fuzz-corpus" "$build/fuzz-artifacts" "$build/fuzz-logs"

# The number after a statistic's name in every log of a target, summed.
stat_sum() {
    grep -ho "stat::$1: *[0-9]*" "$build/fuzz-logs/$2".*.log | grep -o '[0-9]*$' | paste -sd+ | bc
}

run_one() {
    local name=$1 work="$build/fuzz-corpus/$1" found="$build/fuzz-artifacts/$1/" failed=0
    mkdir -p "$work" "$found"
    rm -f "$build/fuzz-logs/$name".*.log
    cp -n fuzz/corpus/"$name"/* "$work"/
    local limit=(-max_total_time="$seconds")
    [ "$runs" != 0 ] && limit=(-runs=$((runs / workers)))
    # Each worker is one process on the shared working corpus; their executions add up.
    local pids=()
    for w in $(seq "$workers"); do
        "$build/fuzz_$name" "${limit[@]}" -timeout="$timeout" -rss_limit_mb=2048 -detect_leaks=1 \
            -print_final_stats=1 -artifact_prefix="$found" "$work" >"$build/fuzz-logs/$name.$w.log" 2>&1 &
        pids+=($!)
    done
    for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
    if [ "$failed" = 0 ]; then
        echo "$name: ok, $(stat_sum number_of_executed_units "$name") executions in $workers process(es)," \
            "slowest input $(grep -ho 'stat::slowest_unit_time_sec: *[0-9]*' "$build/fuzz-logs/$name".*.log |
                grep -o '[0-9]*$' | sort -n | tail -1) s, peak $(grep -ho 'stat::peak_rss_mb: *[0-9]*' \
                "$build/fuzz-logs/$name".*.log | grep -o '[0-9]*$' | sort -n | tail -1) MB"
    else
        echo "$name: FAILED, see $build/fuzz-logs/$name.*.log and $found"
        return 1
    fi
}
export -f run_one stat_sum
export build seconds runs timeout workers

printf '%s\n' $targets | xargs -P "$jobs" -I{} bash -c 'run_one {}'
