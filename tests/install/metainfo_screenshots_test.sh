#!/bin/sh
# Every screenshot the AppStream metadata names is a picture that the screenshot tool
# makes (tools/screenshots/make.sh), at the size the metadata gives.
#   usage: metainfo_screenshots_test.sh PATH/TO/blocks METAINFO
set -eu
blocks=$1
metainfo=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
BLOCKS=$blocks "$(dirname "$0")/../../tools/screenshots/make.sh" "$out" >/dev/null
grep -o '<image type="source" width="[0-9]*" height="[0-9]*">[^<]*' "$metainfo" |
    sed 's/.*width="\([0-9]*\)" height="\([0-9]*\)">.*\/\([^/]*\)$/\3 \1 \2/' >"$out/named"
[ -s "$out/named" ] || { echo "FAIL: the metadata names no screenshot"; exit 1; }
while read -r name width height; do
    file "$out/$name" | grep -q "PNG image data, $width x $height," ||
        { echo "FAIL: $name is not a $width x $height picture of the screenshot tool"; exit 1; }
done <"$out/named"
echo "ok: $(wc -l <"$out/named") screenshots"
