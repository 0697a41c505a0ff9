#!/usr/bin/env bash
# Builds the Debian package from a build folder, unpacks it in a scratch root and runs the game from
# there: it must start with the packaged content, and must be reading that content (a broken packaged
# data file stops it), not the source tree's. The package carries its manual page (listing every
# option of --help), copyright, changelog, icons and metadata, and lintian finds no error in it.
#   deb_test.sh BUILD_DIR
set -euo pipefail
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
(cd "$build" && cpack -G DEB -B "$tmp/pkg" >"$tmp/cpack.log" 2>&1) || { cat "$tmp/cpack.log"; exit 1; }
deb=$(ls "$tmp"/pkg/*.deb)
echo "package: $(basename "$deb") $(stat -c %s "$deb") bytes"
dpkg-deb -f "$deb" Depends >"$tmp/depends"
grep -q libsdl2 "$tmp/depends" || { echo "no library dependencies declared"; exit 1; }
# The game opens libcurl and SDL_mixer by name (online, sound): the package must bring them.
for d in libcurl4 libsdl2-mixer-2.0-0; do
  grep -Eq "(^|, )$d( |,|\$)" "$tmp/depends" || { echo "the package does not depend on $d"; exit 1; }
done
dpkg-deb -c "$deb" >"$tmp/list"
for f in ./usr/games/tetherdrift ./usr/share/applications/tetherdrift.desktop \
  ./usr/share/icons/hicolor/{48x48,64x64,128x128,256x256,512x512}/apps/tetherdrift.png \
  ./usr/share/tetherdrift/assets/data/cars.json ./usr/share/man/man6/tetherdrift.6.gz \
  ./usr/share/doc/tetherdrift/copyright ./usr/share/doc/tetherdrift/changelog.gz \
  ./usr/share/metainfo/example.tetherdrift.TetherDrift.metainfo.xml; do
  grep -q " $f\$" "$tmp/list" || { echo "the package lacks $f"; exit 1; }
done
dpkg-deb -f "$deb" Maintainer | grep -qv 'localhost' || { echo "the maintainer's address is not a real one"; exit 1; }
dpkg -x "$deb" "$tmp/root"
game="$tmp/root/usr/games/tetherdrift"
# Every option the game takes is on its manual page.
zcat "$tmp/root/usr/share/man/man6/tetherdrift.6.gz" | sed 's/\\-/-/g' >"$tmp/man"
for o in $("$game" --help | grep -o -- '^  --[a-z0-9-]*'); do
  grep -Eq -- "^\.BI? \"?$o( |\"|\$)" "$tmp/man" || { echo "the manual page does not list $o"; exit 1; }
done
for size in 48 128 512; do
  file "$tmp/root/usr/share/icons/hicolor/${size}x$size/apps/tetherdrift.png" | grep -q "$size x $size" ||
    { echo "the ${size}x$size icon is not that size"; exit 1; }
done
if command -v lintian >/dev/null; then
  lintian "$deb" >"$tmp/lintian.out" 2>&1 || true
  if grep -q '^E:' "$tmp/lintian.out"; then
    echo "lintian finds errors:"
    grep '^E:' "$tmp/lintian.out"
    exit 1
  fi
fi
"$game" --headless --frames 60 --data-dir "$tmp/data" >"$tmp/run.out" 2>&1 || { cat "$tmp/run.out"; exit 1; }
echo '{"broken":' >"$tmp/root/usr/share/tetherdrift/assets/data/cars.json"
set +e
"$game" --headless --frames 60 --data-dir "$tmp/data" >"$tmp/broken.out" 2>&1
rc=$?
set -e
[ "$rc" -eq 2 ] || { echo "a broken packaged cars.json gave exit $rc, not 2: the game read other content"; cat "$tmp/broken.out"; exit 1; }
grep -q cars.json "$tmp/broken.out" || { echo "the message does not name cars.json"; cat "$tmp/broken.out"; exit 1; }
echo "ok: runs from the unpacked root on its packaged content"
