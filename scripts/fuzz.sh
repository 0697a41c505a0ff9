#!/usr/bin/env bash
# Fuzzes one parser of outside data with libFuzzer (clang, AddressSanitizer and UBSan).
#   scripts/fuzz.sh --list          the target names, one a line
#   scripts/fuzz.sh NAME SECONDS    build fuzz/NAME.cpp into build-fuzz/ and run it that long,
#                                   starting from fuzz/corpus/NAME/ (new finds go to build-fuzz/corpus/NAME/)
# A crash leaves its input in build-fuzz/crashes/NAME/ and exits non-zero. FUZZ_BUILD moves the build
# folder; FUZZ_JOBS sets the build's parallelism (6).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ "${1:-}" = "--list" ]; then
  for f in "$root"/fuzz/*.cpp; do basename "$f" .cpp; done
  exit 0
fi
[ $# -eq 2 ] || { echo "usage: $0 --list | NAME SECONDS" >&2; exit 2; }
name=$1 seconds=$2
[ -f "$root/fuzz/$name.cpp" ] || { echo "no fuzz target \"$name\" (see --list)" >&2; exit 2; }
[[ "$seconds" =~ ^[0-9]+$ ]] || { echo "SECONDS must be a whole number, got \"$seconds\"" >&2; exit 2; }
out="${FUZZ_BUILD:-$root/build-fuzz}"
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined -g"
cxx=$(command -v clang++-14 || command -v clang++)
mkdir -p "$out"
if [ ! -f "$out/build.ninja" ]; then
  cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DTD_BUILD_FUZZ=ON -DTD_BUILD_TESTS=OFF -DTD_BUILD_BENCH=OFF >"$out/configure.log" 2>&1 ||
    { tail -n 20 "$out/configure.log" >&2; exit 1; }
fi
cmake --build "$out" -j"${FUZZ_JOBS:-6}" --target "fuzz_$name" >"$out/build-$name.log" 2>&1 ||
  { grep -m5 -E 'error' "$out/build-$name.log" >&2; exit 1; }
mkdir -p "$out/corpus/$name" "$out/crashes/$name" "$root/fuzz/corpus/$name"
dict=()
[ -f "$root/fuzz/$name.dict" ] && dict=(-dict="$root/fuzz/$name.dict")
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
"$out/fuzz_$name" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$out/crashes/$name/" "${dict[@]}" "$out/corpus/$name" "$root/fuzz/corpus/$name"
