#!/usr/bin/env bash
# Installs what this machine lacks (Debian 12), then configures and builds.
# Usage: scripts/setup.sh [build-dir]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$here/build"}

packages=(g++ cmake ninja-build pkg-config
  libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libsdl2-image-dev libbox2d-dev libsqlite3-dev
  nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev libstb-dev
  fonts-dejavu-core fonts-league-spartan fonts-inter xvfb dpkg-dev file lintian
  libcpp-httplib-dev libpqxx-dev libssl-dev libcurl4-openssl-dev postgresql curl)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# CI builds what ships (Release, the build of the package and the checks) with warnings as errors;
# a developer gets debug information. TD_BUILD_TYPE picks another.
werror=OFF type=RelWithDebInfo
[ "${CI:-}" = "true" ] && werror=ON type=Release
type=${TD_BUILD_TYPE:-$type}
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DTD_WERROR=$werror >/dev/null
cmake --build "$build" -j"$(nproc)"
