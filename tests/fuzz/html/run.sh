#!/usr/bin/env bash
# Builds the hint-markup fuzz target with clang (libFuzzer, AddressSanitizer, UBSan) and runs it.
#   tests/fuzz/html/run.sh [seconds [libFuzzer options...]]     default 300 seconds
# The corpus grows in build/fuzz-html/corpus, seeded from tests/fuzz/html/corpus; crashes land in
# build/fuzz-html/crashes.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../../.." && pwd)
BUILD=$ROOT/build/fuzz-html
SECONDS_TO_RUN=${1:-300}
shift || true
CC=clang CXX=clang++ cmake -S "$HERE" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j "${VEXO_JOBS:-3}"
mkdir -p "$BUILD/corpus" "$BUILD/crashes"
cp -n "$HERE"/corpus/* "$BUILD/corpus/" 2>/dev/null || true
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
"$BUILD/fuzz_html" -max_total_time="$SECONDS_TO_RUN" -max_len=4096 -rss_limit_mb=2048 -timeout=20 \
  -artifact_prefix="$BUILD/crashes/" -print_final_stats=1 "$@" "$BUILD/corpus"
