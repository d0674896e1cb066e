#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the player need. As root it
# runs apt-get; otherwise it prints the one apt-get line that is still missing.
set -euo pipefail
packages=(
  build-essential cmake pkg-config git clang
  libgtest-dev libbenchmark-dev
  zlib1g-dev libpng-dev libfreetype-dev libminizip-dev nlohmann-json3-dev libcli11-dev
  libsdl2-dev libsdl2-mixer-dev
  openjdk-17-jdk-headless
  clang libclang-rt-14-dev
  xvfb xauth xdotool imagemagick python3 python3-pil python3-fonttools fonts-nanum lame
  appstream desktop-file-utils dpkg-dev fakeroot file
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "Missing packages; run: sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
