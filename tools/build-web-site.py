#!/usr/bin/python3
"""Makes the browser build's site from the linker's page: what a static server gives out.

    tools/build-web-site.py PAGE SITE ASSETS SHELL_DIR

PAGE holds the linker's index.html, index.js, index.wasm and index.data; ASSETS is the
repository's assets/ (the web icons in assets/web/, the font's licence); SHELL_DIR is
web/ (the service worker's source, sw.js). SITE is emptied and filled with:
- index.html, which names the program, its wasm and its data by content-hashed names
  (index.<hash>.js and so on): a cached old file can never meet a new one, and a
  changed file is a new name;
- the web app manifest, the icons it names and the favicon;
- sw.js, the service worker, with the site's version and its list of files, so that
  the game starts with no network once visited, and a new version is picked up on the
  next visit;
- beside each file that compresses, its .br (brotli) and .gz (gzip) copy for a server
  that sends them to a browser that accepts them.
Prints one line with the site's sizes. The same input gives the same site.
"""

import gzip
import hashlib
import json
import os
import shutil
import sys

import brotli

# The linker's output that gets a content-hashed name, and how the page asks for it.
HASHED = ["index.js", "index.wasm", "index.data"]
ICONS = ["icon-192.png", "icon-512.png", "icon-maskable-512.png", "favicon.ico"]
LICENCE = "ZawgyiOne2008-OFL.txt"
MANIFEST = "manifest.webmanifest"
SERVICE_WORKER = "sw.js"
# Pictures are compressed already; everything else is worth a compressed copy.
UNCOMPRESSED = (".png", ".ico")
# The shell's placeholder for the map from the linker's names to the site's.
SITE_FILES_PLACEHOLDER = "{} /* site files */"

NAME = "Oxbow Blocks"
SHORT_NAME = "Blocks"
THEME_COLOUR = "#5c70de"  # The name bar's blue
BACKGROUND_COLOUR = "#ffffff"  # The splash's white


def hashed_name(name, data):
    stem, ext = os.path.splitext(name)
    return "%s.%s%s" % (stem, hashlib.sha256(data).hexdigest()[:16], ext)


def manifest():
    icons = [
        {"src": "icon-192.png", "sizes": "192x192", "type": "image/png", "purpose": "any"},
        {"src": "icon-512.png", "sizes": "512x512", "type": "image/png", "purpose": "any"},
        {"src": "icon-maskable-512.png", "sizes": "512x512", "type": "image/png", "purpose": "maskable"},
    ]
    doc = {
        "name": NAME,
        "short_name": SHORT_NAME,
        "start_url": "./",
        "scope": "./",
        "display": "standalone",
        "orientation": "portrait",
        "theme_color": THEME_COLOUR,
        "background_color": BACKGROUND_COLOUR,
        "icons": icons,
    }
    return (json.dumps(doc, indent=2) + "\n").encode("utf-8")


def page_html(html, names):
    """The linker's page with the hashed names: the loader's script tag and the map the
    loader's locateFile reads; and the program's data asked for at once, while the page
    is read, instead of once the loader has arrived and run (the loader's own request
    then takes what has come; the page's shell fetches and compiles the wasm itself)."""
    script = 'src="index.js"'
    if html.count(script) != 1 or html.count(SITE_FILES_PLACEHOLDER) != 1 or html.count("</head>") != 1:
        raise SystemExit("build-web-site: the page lacks its head, its script tag or the site files placeholder")
    html = html.replace(script, 'src="%s"' % names["index.js"])
    early = "".join(
        '<link rel="preload" href="%s" as="fetch" type="%s" crossorigin>\n' % (names[name], kind)
        for name, kind in (("index.data", "application/octet-stream"),)
    )
    html = html.replace("</head>", early + "</head>")
    return html.replace(SITE_FILES_PLACEHOLDER, json.dumps(names, sort_keys=True))


def service_worker(template, version, files):
    for placeholder in ("@VERSION@", "@FILES@"):
        if template.count(placeholder) != 1:
            raise SystemExit("build-web-site: sw.js lacks " + placeholder)
    return template.replace("@VERSION@", version).replace("@FILES@", json.dumps(files)).encode("utf-8")


def write(site, name, data):
    with open(os.path.join(site, name), "wb") as f:
        f.write(data)


def compressed_copies(site, name, data):
    """Writes NAME.br and NAME.gz; returns their sizes."""
    br = brotli.compress(data, quality=11)
    gz = gzip.compress(data, compresslevel=9, mtime=0)
    write(site, name + ".br", br)
    write(site, name + ".gz", gz)
    return len(br), len(gz)


def main():
    if len(sys.argv) != 5:
        raise SystemExit(__doc__)
    page, site, assets, shell_dir = sys.argv[1:]
    files = {}  # Site name -> bytes, in the order the service worker lists them
    names = {}
    for name in HASHED:
        with open(os.path.join(page, name), "rb") as f:
            data = f.read()
        names[name] = hashed_name(name, data)
        files[names[name]] = data
    with open(os.path.join(page, "index.html"), encoding="utf-8") as f:
        files["index.html"] = page_html(f.read(), names).encode("utf-8")
    files[MANIFEST] = manifest()
    for icon in ICONS:
        with open(os.path.join(assets, "web", icon), "rb") as f:
            files[icon] = f.read()
    with open(os.path.join(assets, LICENCE), "rb") as f:
        files[LICENCE] = f.read()

    # The version: every file's name and content.
    digest = hashlib.sha256()
    for name in sorted(files):
        digest.update(name.encode() + b"\0" + hashlib.sha256(files[name]).digest())
    version = digest.hexdigest()[:16]
    with open(os.path.join(shell_dir, SERVICE_WORKER), encoding="utf-8") as f:
        files[SERVICE_WORKER] = service_worker(f.read(), version, ["./"] + sorted(files))

    if os.path.isdir(site):
        shutil.rmtree(site)
    os.makedirs(site)
    raw = br_total = gz_total = 0
    for name, data in files.items():
        write(site, name, data)
        raw += len(data)
        if name.endswith(UNCOMPRESSED):
            br_total += len(data)
            gz_total += len(data)
        else:
            br, gz = compressed_copies(site, name, data)
            br_total += br
            gz_total += gz
    print(
        "build-web-site: version %s, %d files: %.2f MB, %.2f MB brotli, %.2f MB gzip"
        % (version, len(files), raw / 1e6, br_total / 1e6, gz_total / 1e6)
    )


if __name__ == "__main__":
    main()
