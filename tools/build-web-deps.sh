#!/usr/bin/env bash
# Builds the C libraries the browser build links against from Debian's source packages
# with emscripten, and installs them as static libraries into one prefix:
#   zlib and minizip (package zlib), libpng (libpng1.6), FreeType (freetype),
#   SDL2 (libsdl2), SDL2_mixer (libsdl2-mixer).
# emscripten's own ports would download these, which this build must not do. Nothing is
# built for threads: the page runs on any static server, and a threaded program would
# need shared memory, which a browser grants only to pages served cross-origin isolated.
#
# Usage: tools/build-web-deps.sh [OUT]   (OUT defaults to build-web/deps)
# Result: OUT/prefix/{include,lib}. Each library is rebuilt only when its Debian
# source version or its recipe here changes (a stamp per both under OUT/stamps); logs
# go to OUT/logs.
# JOBS sets the parallelism (default 6). Needs emscripten, dpkg-dev and a deb-src
# entry for the archive (tools/install-deps.sh adds both when run as root).
set -euo pipefail

out=$(realpath -m "${1:-build-web/deps}")
jobs=${JOBS:-6}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
# For size: what the page downloads and compiles before its first frame.
cflags="-Os"
src=$out/src prefix=$out/prefix stamps=$out/stamps logs=$out/logs
mkdir -p "$src" "$prefix/include" "$prefix/lib" "$stamps" "$logs"

for tool in emcc emcmake emar apt-get dpkg-source cmake; do
  command -v "$tool" >/dev/null || {
    echo "build-web-deps: '$tool' is missing; run tools/install-deps.sh" >&2
    exit 1
  }
done

# Prints the version of a Debian source package, or fails with a clear message when
# apt has no deb-src entry for it.
source_version() {
  local v
  v=$(apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/ { print $2; exit }')
  if [ -z "$v" ]; then
    echo "build-web-deps: no source package '$1'; add a deb-src entry (tools/install-deps.sh does, as root) and run apt-get update" >&2
    return 1
  fi
  echo "$v"
}

# Unpacks a source package once per version and prints the folder it unpacked into.
unpack() {
  local pkg=$1 ver dir
  ver=$(source_version "$pkg")
  dir=$src/$pkg/$ver
  if [ ! -f "$dir/.unpacked" ]; then
    rm -rf "$dir" && mkdir -p "$dir"
    (cd "$dir" && apt-get source -qq "$pkg=$ver" >"$logs/$pkg-source.log" 2>&1) || {
      echo "build-web-deps: apt-get source $pkg failed; see $logs/$pkg-source.log" >&2
      return 1
    }
    touch "$dir/.unpacked"
  fi
  find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n 1
}

# Runs one library's build when its stamp for this source version is missing. The build
# function gets the source folder as $1; its output goes to the library's log.
build() {
  local name=$1 pkg=$2 fn=$3 dir ver recipe
  ver=$(source_version "$pkg")
  # The recipe: the build function's own text with the helpers and flags it uses.
  recipe=$({ declare -f "$fn" cmake_lib; echo "$cflags"; } | sha1sum | cut -c1-12)
  local stamp=$stamps/$name-$ver-$recipe
  [ -f "$stamp" ] && return 0
  dir=$(unpack "$pkg")
  echo "build-web-deps: building $name $ver"
  local start=$SECONDS
  if ! "$fn" "$dir" >"$logs/$name.log" 2>&1; then
    echo "build-web-deps: $name failed; the end of $logs/$name.log:" >&2
    tail -n 30 "$logs/$name.log" >&2
    return 1
  fi
  touch "$stamp"
  echo "build-web-deps: built $name in $((SECONDS - start)) s"
}

# Common CMake arguments: a static release build that finds earlier results in the prefix.
cmake_lib() {
  local dir=$1 bdir=$2 njobs=$3
  shift 3
  rm -rf "$bdir"
  emcmake cmake -S "$dir" -B "$bdir" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_C_FLAGS="$cflags" -DCMAKE_CXX_FLAGS="$cflags" "$@"
  cmake --build "$bdir" -j "$njobs"
  cmake --install "$bdir"
}

# zlib's own CMake file always builds a shared library as well, which emscripten cannot
# make, so zlib and minizip's unzip/zip are compiled here directly: a handful of C files.
build_zlib() {
  local dir=$1 b=$out/build/zlib
  rm -rf "$b" && mkdir -p "$b"
  local files=(adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback
    inffast inflate inftrees trees uncompr zutil)
  local objs=()
  for f in "${files[@]}"; do
    emcc $cflags -DHAVE_UNISTD_H -c "$dir/$f.c" -o "$b/$f.o" &
    objs+=("$b/$f.o")
  done
  wait
  rm -f "$prefix/lib/libz.a" && emar rcs "$prefix/lib/libz.a" "${objs[@]}"
  cp "$dir/zlib.h" "$dir/zconf.h" "$prefix/include/"
  local mz=$dir/contrib/minizip mobjs=()
  for f in ioapi unzip zip; do
    emcc $cflags -I"$dir" -c "$mz/$f.c" -o "$b/mz_$f.o" &
    mobjs+=("$b/mz_$f.o")
  done
  wait
  mkdir -p "$prefix/include/minizip"
  rm -f "$prefix/lib/libminizip.a" && emar rcs "$prefix/lib/libminizip.a" "${mobjs[@]}"
  cp "$mz/ioapi.h" "$mz/unzip.h" "$mz/zip.h" "$prefix/include/minizip/"
}

build_png() {
  cmake_lib "$1" "$out/build/png" 2 -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF -DZLIB_ROOT="$prefix" -DZLIB_LIBRARY="$prefix/lib/libz.a" \
    -DZLIB_INCLUDE_DIR="$prefix/include" -DPNG_HARDWARE_OPTIMIZATIONS=OFF
}

# FreeType reads gzip-compressed fonts with the zlib above (else it would compile in its
# own copy, whose names clash with it). It registers only the modules a TrueType font
# needs (its driver and tables, the glyph names, the auto-hinter for a font without
# hints, the anti-aliasing renderer), so that the linker leaves the other drivers out.
build_freetype() {
  cat >"$1/include/freetype/config/ftmodule.h" <<'MODULES'
/* The modules of the browser build (tools/build-web-deps.sh writes this file). */
FT_USE_MODULE( FT_Module_Class, autofit_module_class )
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, psnames_module_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
MODULES
  cmake_lib "$1" "$out/build/freetype" 2 -DFT_REQUIRE_ZLIB=ON -DZLIB_LIBRARY="$prefix/lib/libz.a" \
    -DZLIB_INCLUDE_DIR="$prefix/include" -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

build_sdl2() {
  cmake_lib "$1" "$out/build/sdl2" "$jobs" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF
}

# Only what the game plays: MP3 through the bundled dr_mp3, and WAVE.
build_sdl2_mixer() {
  cmake_lib "$1" "$out/build/sdl2_mixer" "$jobs" -DSDL2MIXER_SAMPLES=OFF \
    -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_CMD=OFF \
    -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF \
    -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON \
    -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_WAVE=ON
}

start=$SECONDS
# SDL2 is the long one: the small libraries build beside it, SDL2_mixer after it.
(build sdl2 libsdl2 build_sdl2 && build sdl2_mixer libsdl2-mixer build_sdl2_mixer) &
sdl=$!
(build zlib zlib build_zlib && build png libpng1.6 build_png &&
  build freetype freetype build_freetype) &
small=$!
status=0
wait "$sdl" || status=1
wait "$small" || status=1
[ "$status" -eq 0 ] || exit 1
echo "build-web-deps: libraries ready in $prefix ($((SECONDS - start)) s)"
