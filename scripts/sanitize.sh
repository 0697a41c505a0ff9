#!/usr/bin/env bash
# Builds with AddressSanitizer and UndefinedBehaviorSanitizer (clang, halting on the first finding),
# then runs every test, a 3 000-frame autopilot run that draws every frame, and each sandbox scene.
#   scripts/sanitize.sh     build into build-asan/ (SANITIZE_BUILD moves it; SANITIZE_JOBS: 6)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${SANITIZE_BUILD:-$root/build-asan}"
jobs="${SANITIZE_JOBS:-6}"
cxx=$(command -v clang++-14 || command -v clang++)
mkdir -p "$out"
if [ ! -f "$out/build.ninja" ]; then
  cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTD_WERROR=ON -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" -DTD_BUILD_BENCH=OFF >"$out/configure.log" 2>&1 ||
    { tail -n 20 "$out/configure.log"; exit 1; }
fi
cmake --build "$out" -j"$jobs" >"$out/build.log" 2>&1 || { grep -m10 -E 'error|FAILED' "$out/build.log"; exit 1; }
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:abort_on_error=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
echo "== every test"
# The window test opens a real SDL window: the system libraries SDL loads and unloads for it keep
# allocations the leak checker cannot name (their module is gone when it reports). It runs with
# every check but the leak one.
(cd "$out" && ctest -j"$jobs" --output-on-failure -E '^WindowFit[.]')
(cd "$out" && ASAN_OPTIONS="${ASAN_OPTIONS/detect_leaks=1/detect_leaks=0}" ctest --output-on-failure -R '^WindowFit[.]')
game="$out/tetherdrift"
data=$(mktemp -d /tmp/td-sanitize.XXXXXX)
trap 'rm -rf "$data"' EXIT
echo "== a 3000-frame autopilot run, drawing every frame"
"$game" --headless --draw --autopilot --frames 3000 --seed 1 --data-dir "$data/run" --report "$data/run.json" >"$data/run.out" 2>&1 ||
  { tail -n 30 "$data/run.out"; echo "Failed: the drawn autopilot run"; exit 1; }
for scene in Sandbox UiSandbox CoinSandbox; do
  echo "== the $scene scene"
  "$game" --headless --draw --frames 300 --seed 1 --scene "$scene" --data-dir "$data/$scene" >"$data/$scene.out" 2>&1 ||
    { tail -n 30 "$data/$scene.out"; echo "Failed: the $scene scene"; exit 1; }
done
echo "sanitizers: every test, the drawn autopilot run and the sandbox scenes ran clean"
