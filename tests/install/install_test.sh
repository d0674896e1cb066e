#!/bin/sh
# The installed game, as a user or a packager gets it.
#   install_test.sh relocated BUILD_DIR  install to a prefix, move the prefix, run the game there
#   install_test.sh package BUILD_DIR    make the Debian package, unpack it into a scratch root, run it
# Each run checks the installed file list, --version and one scripted run with the Java host;
# the package is checked by lintian too.
set -eu
mode=$1
build=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The files every install has, below the prefix.
check_files() {
    prefix=$1
    for f in games/oxbow-blocks lib/games/oxbow-blocks/libblocks.so lib/games/oxbow-blocks/libblocks-game.so \
        lib/games/oxbow-blocks/liboxengine.so lib/games/oxbow-blocks/liboxrender.so \
        share/games/oxbow-blocks/oxbow-host.jar share/games/oxbow-blocks/assets/BlockTable.txt \
        share/applications/com.tolvane.oxbow.desktop share/metainfo/com.tolvane.oxbow.metainfo.xml \
        share/man/man6/oxbow-blocks.6.gz share/doc/oxbow-blocks/copyright share/doc/oxbow-blocks/changelog.gz; do
        [ -f "$prefix/$f" ] || fail "$f is not installed"
    done
    # The game's one font under its two names: a file once, the second name a link.
    fonts=$prefix/share/games/oxbow-blocks/assets
    [ -L "$fonts/fonts/system.ttf" ] || fail "the font's second name is not a link"
    cmp -s "$fonts/fonts/system.ttf" "$fonts/ZawgyiOne2008.ttf" || fail "the font's two names differ"
    for size in 16 24 32 48 64 128 256; do
        [ -f "$prefix/share/icons/hicolor/${size}x$size/apps/com.tolvane.oxbow.png" ] || fail "no ${size}px icon"
    done
    [ ! -e "$prefix/share/oxbow-blocks/assets/desktop" ] || fail "the desktop icons are installed as game assets"
    # No run path leads back into the build folder.
    for elf in "$prefix/games/oxbow-blocks" "$prefix"/lib/games/oxbow-blocks/*.so; do
        runpath=$(readelf -d "$elf" | grep -E 'R(UN)?PATH' || true)
        case $runpath in *"$build"*) fail "$elf keeps a run path into the build folder: $runpath" ;; esac
        case $runpath in *jvm* | *jdk* | *java*) fail "$elf keeps a run path into a Java: $runpath" ;; esac
        ! readelf -d "$elf" | grep -q 'NEEDED.*libjvm' || fail "$elf links the Java VM"
    done
}

# --version, and a scripted run with the Java host: the game library, the host jar and
# the assets are all found from the executable's own place.
run_game() {
    exe=$1
    "$exe" --version | grep -qx "oxbow-blocks [0-9.]*" || fail "--version says: $("$exe" --version)"
    # The assets it offers by default are its own, not the build's.
    assets=$(cd "$(dirname "$exe")/.." && pwd)/share/games/oxbow-blocks/assets
    "$exe" --help | grep -qF -- "$assets)" || fail "the default assets are not $assets"
    printf 'wait 3.4\nplace 1 3 3\nuntil-state 2\ndump\n' >"$scratch/play.txt"
    out=$(cd / && "$exe" --headless --script "$scratch/play.txt" --data-dir "$scratch/data" --setting TUTORIAL=true) ||
        fail "the scripted run failed"
    echo "$out" | grep -q '"gameState":2' || fail "the scripted run did not reach the game: $out"
}

case $mode in
relocated)
    cmake --install "$build" --prefix "$scratch/first" >/dev/null
    mv "$scratch/first" "$scratch/moved"
    check_files "$scratch/moved"
    run_game "$scratch/moved/games/oxbow-blocks"
    ;;
package)
    (cd "$scratch" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >/dev/null) ||
        fail "cpack failed"
    deb=$(ls "$scratch"/out/oxbow-blocks_*.deb)
    # What a distribution asks of a package: not one error or warning, pedantic included.
    command -v lintian >/dev/null || fail "lintian is not installed (tools/install-deps.sh installs it)"
    status=0
    report=$(lintian --pedantic --fail-on error,warning,pedantic "$deb" 2>&1) || status=$?
    report=$(printf '%s\n' "$report" | grep -v '^running with root' || true)
    [ "$status" -eq 0 ] && [ -z "$report" ] || fail "lintian on the package (status $status): $report"
    [ -f "$(ls "$scratch"/out/oxbow-blocks-dbgsym_*.ddeb)" ] || fail "no -dbgsym package beside the package"
    depends=$(dpkg-deb -f "$deb" Depends)
    for need in libsdl2-2.0-0 libsdl2-mixer-2.0-0 libfreetype6 libpng16-16 \
        "default-jre-headless (>= 2:1.17) | java17-runtime-headless"; do
        echo "$depends" | grep -q "$need" || fail "the package does not depend on $need: $depends"
    done
    dpkg-deb -x "$deb" "$scratch/root"
    # The font is fonts-nanum's, which the package depends on: linked, and found there.
    nanum=usr/share/fonts/truetype/nanum/NanumSquareRoundB.ttf
    echo "$depends" | grep -q fonts-nanum || fail "the package does not depend on fonts-nanum: $depends"
    font=$scratch/root/usr/share/games/oxbow-blocks/assets/ZawgyiOne2008.ttf
    case $(readlink "$font") in ../*/fonts/truetype/nanum/NanumSquareRoundB.ttf) ;; *) fail "the font is not a link to fonts-nanum's: $(ls -l "$font")" ;; esac
    mkdir -p "$(dirname "$scratch/root/$nanum")"
    ln -s "/$nanum" "$scratch/root/$nanum"
    check_files "$scratch/root/usr"
    run_game "$scratch/root/usr/games/oxbow-blocks"
    ;;
*)
    fail "unknown mode $mode"
    ;;
esac
echo "ok: $mode"
