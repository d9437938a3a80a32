#!/usr/bin/env bash
# The fuzz targets of tests/fuzz: capture (record lines), html (hint markup), pbx_cc08 and pbx_tl9000
# (the exchanges' call-record files). They are built with clang into a tree of their own (libFuzzer,
# AddressSanitizer, UBSan; tests/fuzz/FuzzBuild.cmake) from the program's own libraries.
#
#   tests/fuzz/fuzz.sh run <target> [seconds [libFuzzer options...]]
#       builds build/fuzz (-O1) and fuzzes the target for the time given (default 300 s). The corpus grows
#       in build/fuzz/corpus-<target>, seeded from the committed seeds and the real exchange output;
#       crashes land in build/fuzz/crashes-<target>/.
#   tests/fuzz/fuzz.sh build <build folder> [optimisation 0|1]
#   tests/fuzz/fuzz.sh replay <build folder> <target>
#       the build is a step of the test build (target vexo_fuzz_targets, into fuzz/ of build/test); the
#       replay is what ctest's fuzz entries run (label fuzz): a short bounded run (fixed seed, -runs=) over
#       the committed seeds and the real exchange output; a crash or sanitizer report fails it.
#
# Without clang or its libFuzzer runtime the build is skipped (exit 77); under CI=true it fails.
# The real exchange output is read from $VEXO_REALDATA_DIR (default ../shared/realdata beside the
# repository) and never copied into the repository.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
REALDATA=${VEXO_REALDATA_DIR:-$ROOT/../shared/realdata}

# A skip ends with status 77 (ctest's skip), or with $VEXO_FUZZ_SKIP_STATUS: the build step of the test build
# sets 0, so that a build without clang goes on (the replays then skip themselves).
fail_or_skip() {
  if [ "${CI:-}" = "true" ]; then
    echo "error: $1" >&2
    exit 1
  fi
  echo "skipped: $1" >&2
  exit "${VEXO_FUZZ_SKIP_STATUS:-77}"
}

# The committed seed folder of a target, how many inputs its replay runs (the seeds, then mutations of them
# with a fixed random seed: a few seconds of the -O0 build on one core), and the longest input of a fuzzing run.
seed_dir() {
  case "$1" in
    capture) echo "$HERE/capture/corpus 2000 8192" ;;
    html) echo "$HERE/html/corpus 300 2048" ;;
    pbx_cc08) echo "$HERE/pbxfiles/corpus-cc08 400 4096" ;;
    pbx_tl9000) echo "$HERE/pbxfiles/corpus-tl9000 400 4096" ;;
    *)
      echo "error: no fuzz target $1 (capture, html, pbx_cc08, pbx_tl9000)" >&2
      exit 2
      ;;
  esac
}

# Seeds made from the real exchange output (record lines of the capture target only) into folder $2:
# every sample file in pieces of 12 lines, with either line end and various read sizes.
real_seeds() {
  local target=$1 out=$2 smdr=$REALDATA/smdr n=0 f piece
  [ "$target" = capture ] || return 0
  if [ ! -d "$smdr" ]; then
    if [ "${CI:-}" = "true" ]; then
      echo "error: the real exchange output is missing ($smdr)" >&2
      exit 1
    fi
    echo "warning: no real exchange output in $smdr; the committed seeds only" >&2
    return 0
  fi
  mkdir -p "$out"
  for f in "$smdr"/*.txt; do
    { grep -v '^#' "$f" || true; } | split -l 12 - "$out/piece-"
    for piece in "$out"/piece-*; do
      [ -e "$piece" ] || continue
      n=$((n + 1))
      if [ $((n % 2)) -eq 0 ]; then
        { printf '\001'; printf "\\$(printf '%03o' $((n % 64)))"; cat "$piece"; } >"$out/$(basename "$f" .txt)-$n-lf"
      else
        { printf '\000'; printf "\\$(printf '%03o' $((n % 64)))"; tr '\n' '\r' <"$piece"; } \
          >"$out/$(basename "$f" .txt)-$n-cr"
      fi
      rm "$piece"
    done
  done
}

build() {
  local dir=$1 opt=${2:-1}
  command -v clang++ >/dev/null 2>&1 || fail_or_skip "clang++ is not installed (Debian: clang libclang-rt-14-dev)"
  local probe
  probe=$(mktemp -d)
  if ! printf '#include <cstddef>\n#include <cstdint>\nextern "C" int LLVMFuzzerTestOneInput(const uint8_t *, size_t) { return 0; }\n' |
    clang++ -fsanitize=fuzzer,address,undefined -x c++ - -o "$probe/probe" >"$probe/log" 2>&1; then
    cat "$probe/log" >&2
    rm -rf "$probe"
    fail_or_skip "clang++ cannot link a libFuzzer target (Debian: libclang-rt-14-dev)"
  fi
  rm -rf "$probe"
  mkdir -p "$dir"
  # One build at a time in a folder (two timed runs may start together); one unit per library: the least
  # compile time for a build that is made from scratch. A tree configured before is only built: the build
  # configures itself again when a CMakeLists.txt changed.
  (
    flock 9
    if [ ! -f "$dir/build.ninja" ] || ! grep -qx "VEXO_FUZZ_OPT:STRING=$opt" "$dir/CMakeCache.txt" 2>/dev/null; then
      cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE= \
        -DVEXO_FUZZ=ON -DVEXO_FUZZ_OPT="$opt" -DVEXO_BUILD_TESTS=OFF -DVEXO_UNITY=ON -DVEXO_UNITY_BATCH=0 >/dev/null
    fi
    cmake --build "$dir" -j "${VEXO_FUZZ_JOBS:-${VEXO_JOBS:-$(nproc)}}" --target vexo_fuzz
  ) 9>"$dir/.build-lock"
}

fuzzer_env() {
  export QT_QPA_PLATFORM=offscreen
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
  # Leaks are looked for after every input; what Qt keeps until the process ends (font caches) is not one.
  export LSAN_OPTIONS=suppressions=$ROOT/tests/support/lsan.supp:print_suppressions=0:leak_check_at_exit=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
}

replay() {
  local dir=$1 target=$2 spec seeds runs maxlen exe=$1/bin/fuzz_$2
  spec=$(seed_dir "$target")
  read -r seeds runs maxlen <<<"$spec"
  [ -x "$exe" ] || fail_or_skip "$exe is not built"
  local work=$dir/replay-$target
  rm -rf "$work"
  mkdir -p "$work/new" "$work/crashes"
  real_seeds "$target" "$work/real"
  local corpora=("$seeds")
  [ -d "$work/real" ] && corpora+=("$work/real")
  fuzzer_env
  # The first folder takes what the run finds new; the seed folders are only read.
  if ! "$exe" -seed=1 -runs="${VEXO_FUZZ_REPLAY_RUNS:-$runs}" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/crashes/" "$work/new" "${corpora[@]}"; then
    echo "error: fuzz_$target failed on an input kept in $work/crashes/" >&2
    ls -l "$work/crashes" >&2
    exit 1
  fi
}

run() {
  local target=$1 seconds=${2:-300} spec seeds runs maxlen
  shift $(($# > 1 ? 2 : 1))
  spec=$(seed_dir "$target")
  read -r seeds runs maxlen <<<"$spec"
  local dir=$ROOT/build/fuzz
  build "$dir" 1
  local corpus=$dir/corpus-$target
  mkdir -p "$corpus" "$dir/crashes-$target"
  cp -n "$seeds"/* "$corpus/" 2>/dev/null || true
  real_seeds "$target" "$corpus"
  fuzzer_env
  "$dir/bin/fuzz_$target" -max_total_time="$seconds" -max_len="$maxlen" -timeout=20 -rss_limit_mb=2048 \
    -artifact_prefix="$dir/crashes-$target/" -print_final_stats=1 "$@" "$corpus"
}

case "${1:-}" in
  build) build "${2:?build folder}" "${3:-1}" ;;
  replay) replay "${2:?build folder}" "${3:?target}" ;;
  run) run "${2:?target}" "${@:3}" ;;
  *)
    sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
    ;;
esac
