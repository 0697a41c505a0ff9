#!/usr/bin/env bash
# The browser test: builds the browser version (scripts/web.sh --no-serve), gets puppeteer-core from
# npm into the cache folder once, and drives the page in headless Chromium.
#   tests/web/run.sh [SCREENSHOT.png]
#   tests/web/run.sh --bench [RUNS]   the first frame over a 10 Mbit/s line, instead of the test
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
cache=${TD_WEB_CACHE:-"$HOME/.cache/tetherdrift-web"}
command -v chromium >/dev/null || { echo "browser test: no chromium on PATH (scripts/test.sh installs it)"; exit 1; }
bash "$here/scripts/web.sh" --no-serve >"$cache/web-build.log" 2>&1 ||
  { echo "browser test: the browser build failed:"; tail -n 20 "$cache/web-build.log"; exit 1; }
if [ ! -d "$cache/node/node_modules/puppeteer-core" ]; then
  mkdir -p "$cache/node"
  (cd "$cache/node" && npm install --silent --no-audit --no-fund puppeteer-core@22)
fi
if [ "${1:-}" = "--bench" ]; then
  shift
  exec env NODE_PATH="$cache/node/node_modules" node "$here/tests/web/first_frame_bench.cjs" "$here/build-web" "$@"
fi
NODE_PATH="$cache/node/node_modules" node "$here/tests/web/browser_test.cjs" "$here/build-web" "$@"
# The page on a game server: the native server (it re-simulates runs with the native game beside it).
server=${TD_SERVER_PROGRAM:-"$here/build/tetherdrift-server"}
if [ -x "$server" ]; then
  NODE_PATH="$cache/node/node_modules" node "$here/tests/web/online_test.cjs" "$here/build-web" "$server"
else
  echo "browser test: the online case needs $server (cmake --build build builds it); not run"
fi
