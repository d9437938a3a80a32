#!/usr/bin/env bash
# Builds the record-line fuzz target with clang (libFuzzer, AddressSanitizer, UBSan) and runs it.
#   tests/fuzz/capture/run.sh [seconds [libFuzzer options...]]     default 300 seconds
# The corpus grows in build/fuzz-capture/corpus, seeded from the real exchange output of ../shared/realdata/smdr; crashes land in
# build/fuzz-capture/crashes.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../../.." && pwd)
BUILD=$ROOT/build/fuzz-capture
SECONDS_TO_RUN=${1:-300}
shift || true
CC=clang CXX=clang++ cmake -S "$HERE" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j "${VEXO_JOBS:-3}"
mkdir -p "$BUILD/corpus" "$BUILD/crashes"
# Seeds: pieces of the real exchange output in ../shared/realdata/smdr (never copied into the repository).
SMDR=$ROOT/../shared/realdata/smdr
if [ -d "$SMDR" ]; then
  for f in "$SMDR"/avaya-ip-office.txt "$SMDR"/panasonic-kx-tda-tde-ns-pattern-b.txt; do
    base=$(basename "$f" .txt)
    grep -v '^#' "$f" | split -l 12 - "$BUILD/corpus/seed-$base-"
    for s in "$BUILD/corpus/seed-$base-"*; do
      { printf '\001\020'; sed 's/$/\r/' "$s"; } > "$s.in" && rm "$s"
    done
  done
fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
"$BUILD/fuzz_capture" -max_total_time="$SECONDS_TO_RUN" -max_len=8192 -rss_limit_mb=2048 -timeout=20 \
  -artifact_prefix="$BUILD/crashes/" -print_final_stats=1 "$@" "$BUILD/corpus"
