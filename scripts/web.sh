#!/usr/bin/env bash
# The browser build: installs what this machine lacks (Debian 12), builds SDL2, SDL2_mixer, SDL2_ttf,
# SDL2_image, FreeType, Box2D and SQLite for WebAssembly from their Debian source packages once (cached
# in $TD_WEB_CACHE, default ~/.cache/tetherdrift-web), builds build-web/tetherdrift.html/js/wasm/data
# with the installable app's files beside it (manifest, service worker, icons, precompressed copies)
# and serves it on 127.0.0.1, each file compressed as the browser accepts it.
# Usage: scripts/web.sh [--no-serve] [--port N]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
serve=1
port=8022
usage() {
  [ -n "${1:-}" ] && echo "web.sh: $1" >&2
  echo "usage: scripts/web.sh [--no-serve] [--port N]   (N: 1024 to 65535)" >&2
  exit 2
}
while [ $# -gt 0 ]; do
  case "$1" in
  --no-serve) serve=0 ;;
  --port)
    [ $# -ge 2 ] || usage "--port needs a number"
    port=$2
    shift
    ;;
  *) usage "unknown option $1" ;;
  esac
  shift
done
# Checked before anything is built: a bad port would otherwise fail only after the build.
[[ "$port" =~ ^[0-9]{1,5}$ ]] && [ "$port" -ge 1024 ] && [ "$port" -le 65535 ] ||
  usage "--port $port is not a port number from 1024 to 65535"
cache=${TD_WEB_CACHE:-"$HOME/.cache/tetherdrift-web"}
out="$here/build-web"
jobs=${TD_WEB_JOBS:-6}
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export NODE_PATH=/usr/share/nodejs

packages=(emscripten cmake ninja-build python3 dpkg-dev tcl nlohmann-json3-dev
  fonts-dejavu-core fonts-league-spartan fonts-inter python3-fonttools brotli)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "web: installing ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# --- the libraries, built once from Debian's sources ---
# Built for size (-Oz): the page downloads every byte before its first frame. The flags are part of
# the cache's names, so a change of them builds the libraries afresh.
libflags="-Oz -DNDEBUG"
flavour=oz
src="$cache/src" prefix="$cache/prefix-$flavour" work="$cache/build-$flavour" stamps="$cache/stamps-$flavour"
mkdir -p "$src" "$prefix" "$work" "$stamps"

source_dir() { # source_dir PACKAGE: the unpacked Debian source, fetched when missing
  local d
  d=$(find "$src" -maxdepth 1 -mindepth 1 -type d -name "$1-[0-9]*" | head -n 1)
  if [ -z "$d" ]; then
    if ! apt-get source --print-uris -qq "$1" >/dev/null 2>&1 || [ -z "$(apt-get source --print-uris -qq "$1" 2>/dev/null)" ]; then
      echo "web: adding deb-src lines to the apt sources" >&2
      add_deb_src
    fi
    (cd "$src" && apt-get source -qq "$1" >"$work/source-$1.log" 2>&1) ||
      { echo "web: apt-get source $1 failed:" >&2; tail -n 5 "$work/source-$1.log" >&2; exit 1; }
    d=$(find "$src" -maxdepth 1 -mindepth 1 -type d -name "$1-[0-9]*" | head -n 1)
  fi
  echo "$d"
}

add_deb_src() {
  local list=/etc/apt/sources.list.d/tetherdrift-src.sources
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | "${sudo[@]}" tee "$list" >/dev/null
  else
    grep -h '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
      "${sudo[@]}" tee /etc/apt/sources.list.d/tetherdrift-src.list >/dev/null
  fi
  "${sudo[@]}" apt-get update -qq
}

cmake_common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix"
  -DCMAKE_PREFIX_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF -DCMAKE_C_FLAGS_RELEASE="$libflags"
  -DCMAKE_CXX_FLAGS_RELEASE="$libflags")

lib() { # lib NAME PACKAGE CMAKE-OPTIONS...: configure, build and install one library unless done
  local name=$1 pkg=$2
  shift 2
  [ -f "$stamps/$name" ] && return 0
  local s
  s=$(source_dir "$pkg")
  echo "web: building $name for the browser (once)"
  rm -rf "${work:?}/$name"
  {
    emcmake cmake -S "$s" -B "$work/$name" "${cmake_common[@]}" "$@" &&
      cmake --build "$work/$name" -j"$jobs" && cmake --install "$work/$name"
  } >"$work/$name.log" 2>&1 || { echo "web: $name failed (see $work/$name.log):" >&2; tail -n 15 "$work/$name.log" >&2; exit 1; }
  touch "$stamps/$name"
}

lib sdl2 libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF
# Only the font drivers and the renderer the game uses (web/freetype-modules.inc).
lib freetype-slim2 freetype -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
  -DFT_DISABLE_BROTLI=ON -DCMAKE_C_FLAGS_RELEASE="$libflags -I$here/web -DFT_CONFIG_MODULES_H='\"freetype-modules.inc\"'"
lib box2d box2d -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF
lib sdl2_ttf libsdl2-ttf -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
lib sdl2_mixer libsdl2-mixer -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF \
  -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_OGG=OFF \
  -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_WAVPACK=OFF -DSDL2MIXER_WAVE=ON
lib sdl2_image libsdl2-image -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
  -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_JXL=OFF \
  -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF \
  -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF \
  -DSDL2IMAGE_XV=OFF

if [ ! -f "$stamps/sqlite3" ]; then
  # Debian's source is SQLite's full tree: make the one-file amalgamation natively, compile it for the web.
  s=$(source_dir sqlite3)
  echo "web: building sqlite3 for the browser (once)"
  rm -rf "${work:?}/sqlite3" && mkdir -p "$work/sqlite3"
  (
    cd "$work/sqlite3" && "$s/configure" && make -j"$jobs" sqlite3.c &&
      emcc $libflags -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_OMIT_JSON -DSQLITE_OMIT_DEPRECATED \
        -DSQLITE_OMIT_SHARED_CACHE -DSQLITE_OMIT_PROGRESS_CALLBACK -DSQLITE_DEFAULT_MEMSTATUS=0 \
        -c sqlite3.c -o sqlite3.o &&
      emar rcs libsqlite3.a sqlite3.o && mkdir -p "$prefix/lib" "$prefix/include" &&
      cp libsqlite3.a "$prefix/lib/" && cp sqlite3.h sqlite3ext.h "$prefix/include/"
  ) >"$work/sqlite3.log" 2>&1 || { echo "web: sqlite3 failed (see $work/sqlite3.log)" >&2; tail -n 15 "$work/sqlite3.log" >&2; exit 1; }
  touch "$stamps/sqlite3"
fi

if [ ! -f "$stamps/nlohmann_json" ]; then
  # Header-only: the Debian package's headers and CMake files, copied into the prefix.
  mkdir -p "$prefix/include" "$prefix/share/cmake"
  cp -r /usr/include/nlohmann "$prefix/include/"
  cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"
  touch "$stamps/nlohmann_json"
fi

# --- the game ---
# A build folder configured against another flavour of the libraries would keep linking those.
if [ -f "$out/CMakeCache.txt" ] && ! grep -q "^TD_WEB_PREFIX:INTERNAL=$prefix\$" "$out/CMakeCache.txt"; then
  rm -f "$out/CMakeCache.txt"
fi
emcmake cmake -S "$here" -B "$out" "${cmake_common[@]}" -DTD_BUILD_TESTS=OFF -DTD_BUILD_BENCH=OFF \
  -DSQLite3_INCLUDE_DIR="$prefix/include" -DSQLite3_LIBRARY="$prefix/lib/libsqlite3.a" -DTD_WEB_PREFIX:INTERNAL="$prefix" >"$out.configure.log" 2>&1 ||
  { echo "web: configuring the game failed:" >&2; tail -n 20 "$out.configure.log" >&2; exit 1; }
cmake --build "$out" -j"$jobs" --target web_app
ls -l "$out"/tetherdrift.{html,js,wasm,data,webmanifest} "$out"/{sw.js,favicon.ico}

if [ "$serve" -eq 1 ]; then
  echo "web: open http://localhost:$port/tetherdrift.html (Ctrl+C stops)"
  exec /usr/bin/python3 "$here/web/serve.py" "$out" "$port"
fi
