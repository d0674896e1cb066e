#!/usr/bin/env bash
# Runs bench/gpu_draw_bench.cpp under Xvfb (a 1080 x 1920 window) with vsync off, so
# that the drawing and not the display's rate is timed, and prints the GPU path's time
# against the plain SDL loop's: the ratio the issue bounds at 1.3.
#   usage: bench/gpu_draw.sh [PATH/TO/gpu_draw_bench] [REPETITIONS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bench=${1:-$here/../build/gpu_draw_bench}
repetitions=${2:-5}
command -v Xvfb >/dev/null || { echo "needs Xvfb" >&2; exit 2; }
work=$(mktemp -d)
xvfb_pid=
cleanup() {
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1920x2048x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
DISPLAY=":$(tr -d '[:space:]' <"$work/display")" SDL_RENDER_VSYNC=0 SDL_AUDIODRIVER=dummy \
    "$bench" --benchmark_min_time=2 --benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true \
    --benchmark_format=json >"$work/out.json"
/usr/bin/python3 - "$work/out.json" <<'PY'
import json, sys
runs = {b["run_name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("aggregate_name") == "median"}
gpu = runs["BM_WindowDrawsThePlayScreen/real_time"]
plain = runs["BM_PlainSdlLoopDrawsTheSameTextures/real_time"]
print(f"renderer: {gpu.get('label', '?')}")
print(f"window's GPU path: {gpu['real_time']:.2f} ms a frame (median of {gpu['repetitions']})")
print(f"plain SDL loop:    {plain['real_time']:.2f} ms a frame")
print(f"ratio: {gpu['real_time'] / plain['real_time']:.2f} (at most 1.3 asked)")
PY
