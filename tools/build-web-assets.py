#!/usr/bin/python3
"""Makes the browser build's copy of the assets: what the page's data file holds.

    tools/build-web-assets.py ASSETS OUT

Copies the files of ASSETS that the browser build loads into OUT (not the desktop's or
the site's icons, not the licence texts, the one font file once: the page links the
engine's system font to it), and leaves nothing else there. The pictures go through
pngquant as palette PNGs of at most 256 colours with alpha, at a quality (90 to 100)
where the game's pictures look the same to the eye as the originals; a picture that
cannot keep that quality, or would not get smaller, is copied as it is. The desktop's
assets are never changed. A file is made again only when its source's content or the
recipe changed (OUT.made.json records what each was made from), so a rebuild after one
changed picture costs that picture. The same input gives the same output.
"""

import concurrent.futures
import hashlib
import json
import os
import shutil
import subprocess
import sys

# What the browser never loads: the desktop's icons and fonts, the site's icons (the site
# build copies those beside the page), and the font's licence (the site carries it).
LEFT_OUT_FOLDERS = {"desktop", "web", "fonts"}
LEFT_OUT_FILES = {"ZawgyiOne2008-OFL.txt"}
PNGQUANT = "pngquant"
# pngquant's own exit codes for "kept the original": the quality could not be reached,
# or the result would have been larger.
PNGQUANT_KEPT = {98, 99}
# Changed whenever make() would make other bytes from the same source.
RECIPE = "pngquant --quality 90-100 --speed 1 --strip"


def wanted(assets):
    """The asset files the browser loads, as paths relative to assets, in a fixed order."""
    found = []
    for folder, dirs, files in os.walk(assets):
        rel = os.path.relpath(folder, assets)
        if rel == ".":
            dirs[:] = [d for d in dirs if d not in LEFT_OUT_FOLDERS]
        dirs.sort()
        for name in sorted(files):
            path = os.path.normpath(os.path.join(rel, name))
            if path not in LEFT_OUT_FILES:
                found.append(path)
    return found


def make(source, target):
    """Writes target from source: a palette PNG where that keeps the picture's look."""
    os.makedirs(os.path.dirname(target), exist_ok=True)
    partial = target + ".part"
    if source.endswith(".png"):
        done = subprocess.run(
            [PNGQUANT, "--quality", "90-100", "--speed", "1", "--strip", "--skip-if-larger", "--force",
             "--output", partial, "--", source],
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if done.returncode in PNGQUANT_KEPT:
            shutil.copyfile(source, partial)
        elif done.returncode != 0:
            raise SystemExit("build-web-assets: pngquant failed on %s (%d): %s"
                             % (source, done.returncode, done.stderr.strip()))
    else:
        shutil.copyfile(source, partial)
    os.replace(partial, target)


def main(argv):
    if len(argv) != 3:
        raise SystemExit(__doc__.strip().splitlines()[2].strip())
    assets, out = argv[1], argv[2]
    if shutil.which(PNGQUANT) is None:
        raise SystemExit("build-web-assets: pngquant is missing; run tools/install-deps.sh")
    files = wanted(assets)
    # Files left from an earlier build that the browser no longer loads go.
    keep = set(files)
    for folder, _, names in os.walk(out, topdown=False):
        for name in names:
            rel = os.path.relpath(os.path.join(folder, name), out)
            if rel not in keep:
                os.remove(os.path.join(folder, name))
        if folder != out and not os.listdir(folder):
            os.rmdir(folder)
    record = out + ".made.json"
    try:
        with open(record) as f:
            made_from = json.load(f)
    except (OSError, ValueError):
        made_from = {}
    now = {}
    due = []
    for rel in files:
        source, target = os.path.join(assets, rel), os.path.join(out, rel)
        with open(source, "rb") as f:
            now[rel] = RECIPE + " " + hashlib.sha256(f.read()).hexdigest()
        if made_from.get(rel) != now[rel] or not os.path.exists(target):
            due.append((source, target))
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        for result in [pool.submit(make, s, t) for s, t in due]:
            result.result()
    with open(record + ".part", "w") as f:
        json.dump(now, f, indent=1, sort_keys=True)
    os.replace(record + ".part", record)
    raw = sum(os.path.getsize(os.path.join(assets, rel)) for rel in files)
    made = sum(os.path.getsize(os.path.join(out, rel)) for rel in files)
    print("build-web-assets: %d files, %d bytes (%d as in assets/), %d made now" % (len(files), made, raw, len(due)))


if __name__ == "__main__":
    main(sys.argv)
