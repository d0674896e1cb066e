#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the player need, the deb-src
# entry the browser build's libraries come from, and the browser tests' npm packages
# (web/package-lock.json). As root it runs apt-get; otherwise it prints the one apt-get
# line that is still missing.
#   install-deps.sh --package   only what the Debian package's build needs (make package):
#                               no deb-src entry, no npm packages
set -euo pipefail
cd "$(dirname "$0")/.."
# What the package's build needs (the desktop game, its man page and CPack's tools).
package_build=(
  build-essential cmake pkg-config
  zlib1g-dev libpng-dev libfreetype-dev libminizip-dev nlohmann-json3-dev libcli11-dev
  libsdl2-dev libsdl2-mixer-dev
  openjdk-17-jdk-headless
  dpkg-dev fakeroot file
)
if [ "${1:-}" = --package ]; then
  missing=()
  for p in "${package_build[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && exit 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages; run: sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq -o DPkg::Lock::Timeout=600 --no-install-recommends "${missing[@]}"
  exit 0
fi
# x11-utils (xprop, xwininfo) checks the window; lintian the package; xdg-user-dirs
# finds the album's pictures folder; pngquant makes the browser build's palette pictures.
packages=(
  "${package_build[@]}"
  git clang
  libgtest-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth xdotool x11-utils imagemagick python3 python3-pil python3-fonttools fonts-nanum lame
  appstream desktop-file-utils lintian xdg-user-dirs xdg-utils
  emscripten pngquant chromium
)
# Node's own package manager comes with some node builds; Debian ships it apart.
command -v npm >/dev/null || packages+=(npm)

# The browser tests drive Debian's chromium with playwright-core (no browser download).
npm_packages() {
  if ! command -v npm >/dev/null; then
    echo "npm is missing: the browser tests will be skipped" >&2
    return 0
  fi
  [ -d web/node_modules/playwright-core ] && [ web/node_modules/.package-lock.json -nt web/package-lock.json ] && return 0
  (cd web && npm ci --no-audit --no-fund --loglevel=error)
}

# The browser build compiles libraries from Debian's source packages: apt needs a
# deb-src entry for the archive the binary packages come from.
have_sources() {
  apt-cache showsrc libsdl2 2>/dev/null | grep -q '^Version:'
}
add_sources() {
  local list=/etc/apt/sources.list.d/oxbow-deb-src.sources
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources >"$list"
  elif [ -f /etc/apt/sources.list ] && grep -q '^deb ' /etc/apt/sources.list; then
    # The same archives as the binary packages, in the one-line format.
    grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' >"${list%.sources}.list"
  else
    echo "No Debian archive found in apt's sources: add a deb-src entry by hand" >&2
  fi
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -ne 0 ] || ! have_sources; then
  if [ "$(id -u)" -eq 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    have_sources || add_sources
    apt-get update -qq
    [ ${#missing[@]} -eq 0 ] || apt-get install -y -qq --no-install-recommends "${missing[@]}"
  else
    have_sources || echo "No deb-src entry for the browser build's libraries; run this script as root once" >&2
    if [ ${#missing[@]} -ne 0 ]; then
      echo "Missing packages; run: sudo apt-get install -y ${missing[*]}" >&2
      exit 1
    fi
  fi
fi
npm_packages
