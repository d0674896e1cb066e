#!/usr/bin/env bash
# Renders the screenshots we check the game's look by: the title, play with a clearing
# wave, every window, each tutorial step, a tablet-shaped and a landscape screen. Usage:
#   tools/screenshots/make.sh [OUT_DIR]   (default: build/screenshots; BLOCKS=path picks the launcher)
# Needs a built launcher (make build).
set -euo pipefail
blocks=${BLOCKS:-}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${1:-$root/build/screenshots}
mkdir -p "$out"
out=$(cd "$out" && pwd)
run() {  # SCRIPT [LAUNCHER OPTIONS...]
    local script=$1
    shift
    local data
    data=$(mktemp -d)
    (cd "$out" && "${blocks:-$root/build/blocks}" --headless --script "$here/$script" --data-dir "$data" "$@" > /dev/null)
    rm -rf "$data"
}
run title.txt
run tour.txt
run windows.txt --setting TUTORIAL=true
run wide.txt --screen 1536x2048
run landscape.txt --screen 1600x900
echo "screenshots in $out"
