#!/usr/bin/env bash
# Holds the window's GPU drawing and the shared software rasterizer together: renders the
# look-check scenes (the title, play mid-wave with turned cells, every window, the
# tutorial, labels in English and Korean) through the scripted mode both ways, under
# Xvfb, and compares every pair of pictures.
#   usage: gpu_compare_test.sh PATH/TO/blocks SCREENSHOT-SCRIPTS-FOLDER
# Exit 77 (skipped) when Xvfb or Python's PIL is missing.
#
# Thresholds, in levels of 0..255:
# - the mean difference of each colour channel over a picture is at most 1.5. The two
#   paths filter a picture's edge texels differently (straight alpha on the GPU, with
#   premultiplied alpha in the rasterizer) and round their blends apart, which moves
#   anti-aliased edges by a few levels and leaves the mean well under 1 (0.1 to 0.5
#   measured); a wrong tint, opacity or background moves it far above;
# - no 16 x 16 block differs by more than 16 on average in any channel (5 measured at
#   worst): a missing, displaced, mirrored or wrongly tinted picture or label changes the
#   blocks it covers by tens of levels, which is the size of a visible difference.
set -euo pipefail

blocks=${1:?usage: gpu_compare_test.sh PATH/TO/blocks SCRIPTS-FOLDER}
scripts=${2:?usage: gpu_compare_test.sh PATH/TO/blocks SCRIPTS-FOLDER}
command -v Xvfb >/dev/null || { echo "skipped: Xvfb is not installed"; exit 77; }
python=
for candidate in /usr/bin/python3 python3; do
    if "$candidate" -c 'import PIL' 2>/dev/null; then python=$candidate && break; fi
done
[ -n "$python" ] || { echo "skipped: no python3 with PIL (python3-pil)"; exit 77; }

. "$(dirname "$0")/xvfb_lib.sh"
xvfb_start 1280x1024
export SDL_AUDIODRIVER=dummy

# Each scene script both ways, into gpu/ and software/.
render() {  # SCRIPT NAME [LAUNCHER OPTIONS...]
    local script=$1 name=$2
    shift 2
    for way in gpu software; do
        local out="$work/$way/$name" data="$work/data-$way-$name"
        mkdir -p "$out"
        local renderer=()
        [ "$way" = gpu ] && renderer=(--renderer gpu)
        (cd "$out" && "$blocks" --headless "${renderer[@]}" --script "$scripts/$script" --data-dir "$data" "$@" \
            >"$work/$way-$name.log" 2>&1) || {
            cat "$work/$way-$name.log" >&2
            echo "FAILED: $script ($way) did not run" >&2
            exit 1
        }
    done
}
render title.txt title
render tour.txt tour
render windows.txt windows --setting TUTORIAL=true
render windows.txt windows_ko --setting TUTORIAL=true --lang ko

"$python" - "$work/gpu" "$work/software" <<'PY'
import os, sys
from PIL import Image, ImageChops, ImageStat

MEAN_LIMIT = 1.5
BLOCK, BLOCK_LIMIT = 16, 16
gpu_dir, software_dir = sys.argv[1], sys.argv[2]
failed = False
count = 0
for folder, _, files in sorted(os.walk(software_dir)):
    for name in sorted(f for f in files if f.endswith(".png")):
        rel = os.path.relpath(os.path.join(folder, name), software_dir)
        software = Image.open(os.path.join(software_dir, rel)).convert("RGB")
        try:
            gpu = Image.open(os.path.join(gpu_dir, rel)).convert("RGB")
        except OSError:
            print(f"{rel}: no GPU picture"); failed = True; continue
        if gpu.size != software.size:
            print(f"{rel}: sizes {gpu.size} and {software.size}"); failed = True; continue
        diff = ImageChops.difference(gpu, software)
        mean = ImageStat.Stat(diff).mean
        w, h = diff.size
        blocks = diff.resize((w // BLOCK, h // BLOCK), Image.BOX)
        worst, where = 0, (0, 0)
        for y in range(blocks.size[1]):
            for x in range(blocks.size[0]):
                v = max(blocks.getpixel((x, y)))
                if v > worst:
                    worst, where = v, (x * BLOCK, y * BLOCK)
        ok = max(mean) <= MEAN_LIMIT and worst <= BLOCK_LIMIT
        failed |= not ok
        count += 1
        print(f"{rel}: mean difference {', '.join(f'{m:.2f}' for m in mean)}; worst {BLOCK}x{BLOCK} block "
              f"{worst} at {where} {'ok' if ok else 'TOO DIFFERENT'}")
if count == 0:
    print("no pictures were rendered"); failed = True
sys.exit(1 if failed else 0)
PY
echo "passed: the GPU path and the software rasterizer agree"
