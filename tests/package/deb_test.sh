#!/usr/bin/env bash
# Builds the Debian package from a build folder, unpacks it in a scratch root and runs the game from
# there: it must start with the packaged content, and must be reading that content (a broken packaged
# data file stops it), not the source tree's.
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
dpkg-deb -c "$deb" >"$tmp/list"
for f in ./usr/bin/tetherdrift ./usr/share/applications/tetherdrift.desktop \
  ./usr/share/icons/hicolor/256x256/apps/tetherdrift.png ./usr/share/tetherdrift/assets/data/cars.json; do
  grep -q " $f\$" "$tmp/list" || { echo "the package lacks $f"; exit 1; }
done
dpkg -x "$deb" "$tmp/root"
game="$tmp/root/usr/bin/tetherdrift"
"$game" --headless --frames 60 --data-dir "$tmp/data" >"$tmp/run.out" 2>&1 || { cat "$tmp/run.out"; exit 1; }
echo '{"broken":' >"$tmp/root/usr/share/tetherdrift/assets/data/cars.json"
set +e
"$game" --headless --frames 60 --data-dir "$tmp/data" >"$tmp/broken.out" 2>&1
rc=$?
set -e
[ "$rc" -eq 2 ] || { echo "a broken packaged cars.json gave exit $rc, not 2: the game read other content"; cat "$tmp/broken.out"; exit 1; }
grep -q cars.json "$tmp/broken.out" || { echo "the message does not name cars.json"; cat "$tmp/broken.out"; exit 1; }
echo "ok: runs from the unpacked root on its packaged content"
