#!/usr/bin/env bash
# Builds the fuzz targets of the call-record file readers with clang (libFuzzer, AddressSanitizer, UBSan) and
# runs one of them.
#   tests/fuzz/pbxfiles/run.sh cc08|tl9000 [seconds [libFuzzer options...]]     default 300 seconds
# The corpus grows in build/fuzz-pbxfiles/corpus-<layout>, seeded with a few well-formed records; crashes
# land in build/fuzz-pbxfiles/crashes-<layout>.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../../.." && pwd)
BUILD=$ROOT/build/fuzz-pbxfiles
LAYOUT=${1:?cc08 or tl9000}
shift
SECONDS_TO_RUN=${1:-300}
shift || true
CC=clang CXX=clang++ cmake -S "$HERE" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j "${VEXO_JOBS:-3}" --target "fuzz_pbx_$LAYOUT"
CORPUS=$BUILD/corpus-$LAYOUT
mkdir -p "$CORPUS" "$BUILD/crashes-$LAYOUT"
# Seeds: the target writes a few well-formed files of its layout when asked.
VEXO_FUZZ_SEEDS="$CORPUS" "$BUILD/fuzz_pbx_$LAYOUT" -runs=0 "$CORPUS" >/dev/null 2>&1 || true
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
"$BUILD/fuzz_pbx_$LAYOUT" -max_total_time="$SECONDS_TO_RUN" -max_len=4096 -rss_limit_mb=2048 -timeout=20 \
  -artifact_prefix="$BUILD/crashes-$LAYOUT/" -print_final_stats=1 "$@" "$CORPUS"
