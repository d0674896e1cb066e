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
. "$here/../tests/desktop/xvfb_lib.sh"
xvfb_start 1920x2048
SDL_RENDER_VSYNC=0 SDL_AUDIODRIVER=dummy \
    "$bench" --benchmark_min_time=2 --benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true \
    --benchmark_format=json >"$work/out.json"
/usr/bin/python3 - "$work/out.json" <<'PY'
import json, sys
benchmarks = json.load(open(sys.argv[1]))["benchmarks"]
# The median of the repetitions, or the one run when there was only one.
runs = {b["run_name"]: b for b in benchmarks if b.get("aggregate_name", "median") == "median"}
gpu = runs["BM_WindowDrawsThePlayScreen/real_time"]
plain = runs["BM_PlainSdlLoopDrawsTheSameTextures/real_time"]
print(f"renderer: {gpu.get('label', '?')}")
print(f"window's GPU path: {gpu['real_time']:.2f} ms a frame (median of {gpu.get('repetitions', 1)})")
print(f"plain SDL loop:    {plain['real_time']:.2f} ms a frame")
print(f"ratio: {gpu['real_time'] / plain['real_time']:.2f} (at most 1.3 asked)")
PY
