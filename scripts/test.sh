#!/usr/bin/env bash
# Sets up, builds and runs every test through CTest.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh" "$here/build"
# The browser test (tests/web/run.sh, run by CI) drives the page in Chromium.
if ! command -v chromium >/dev/null; then
  echo "test: installing chromium"
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends chromium
fi
cd "$here/build"
ctest --output-on-failure -j"$(nproc)" "$@"
