#!/usr/bin/env bash
# Builds the program and its tests (with AddressSanitizer and UndefinedBehaviorSanitizer), starts a
# throw-away PostgreSQL cluster on a local port, runs every test headless, and stops the server. The
# include-layer check (scripts/check-layers.py) runs first; under CI (CI=true, or VEXO_CHECK_INCLUDES=1) the
# check that the changed sources compile on their own (scripts/check-includes.py) runs after the build.
# Extra arguments go to ctest (./test.sh -L db, ./test.sh -R platform). VEXO_BUILD_BENCH=ON builds the
# benchmarks of bench/ in the same tree as well (.ci/run does). VEXO_BUILD_DIR=build/x builds and tests in
# another tree, beside the first.
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$(pwd)
scripts/install-deps.sh

# Every include keeps to the layers of ARCHITECTURE.md (fails before the build when one does not).
python3 scripts/check-layers.py

# VEXO_BUILD_DIR gives another tree (several checkouts' or helpers' builds beside each other).
BUILD=${VEXO_BUILD_DIR:-build/test}
# One compile more than there are cores: one waiting for its files leaves no core idle (each takes up to
# 1.7 GB of memory in a whole-target unit).
JOBS=${VEXO_JOBS:-$(($(nproc) + 1))}
# Test programs wait much of their time (for the PostgreSQL server, sockets, the display, a child they
# killed): twice as many as there are cores keep the cores busy. VEXO_TEST_JOBS sets it, else VEXO_JOBS.
TEST_JOBS=${VEXO_TEST_JOBS:-${VEXO_JOBS:-$(($(nproc) * 2))}}
# Line tables only (-g1): the sanitizers' reports keep their file:line and the build takes a sixth less time.
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1 \
  -DVEXO_SANITIZE=ON -DVEXO_BUILD_TESTS=ON -DVEXO_UNITY=ON -DVEXO_UNITY_BATCH="${VEXO_UNITY_BATCH:-16}" \
  -DVEXO_BUILD_BENCH="${VEXO_BUILD_BENCH:-OFF}" >/dev/null
cmake --build "$BUILD" -j "$JOBS"

# The batches above hide a source that compiles only beside its batch mates; the build without batches
# (CMake's default) stops at it. Under CI (or VEXO_CHECK_INCLUDES=1) every source and header that a change
# since the last commit of scripts/check-includes.base can break compiles on its own (fails naming it).
CHECK_INCLUDES=${VEXO_CHECK_INCLUDES:-${CI:-0}}
if [ "$CHECK_INCLUDES" = "1" ] || [ "$CHECK_INCLUDES" = "true" ]; then
  python3 scripts/check-includes.py --build "$BUILD" --jobs "$JOBS"
fi

# --- the throw-away PostgreSQL cluster -------------------------------------------------------------
PGBIN=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
PGDATA_DIR="$ROOT/$BUILD/pgdata"
PGPORT_USED=""
as_pg() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}
PGDATA_TMP=""
stop_pg() {
  if [ -n "$PGPORT_USED" ]; then
    as_pg "$PGBIN/pg_ctl" -D "$PGDATA_DIR" -m immediate stop >/dev/null 2>&1 || true
  fi
  if [ -n "$PGDATA_TMP" ]; then
    rm -rf "$PGDATA_TMP"
  fi
}
trap stop_pg EXIT

free_port() {
  local p
  for p in $(seq "$1" $(($1 + 100))); do
    if ! (exec 3<>/dev/tcp/127.0.0.1/$p) 2>/dev/null; then
      echo "$p"
      return
    fi
  done
  echo "$1"
}

if [ -n "$PGBIN" ] && [ -x "$PGBIN/initdb" ]; then
  rm -rf "$PGDATA_DIR"
  mkdir -p "$PGDATA_DIR"
  if [ "$(id -u)" -eq 0 ]; then
    chown postgres:postgres "$PGDATA_DIR"
    # A checkout in a folder that the postgres user cannot enter (root's home, for one): the cluster
    # goes to a temporary folder instead, removed when the tests end.
    if ! runuser -u postgres -- test -w "$PGDATA_DIR"; then
      PGDATA_DIR=$(mktemp -d /tmp/vexo-pgdata.XXXXXX)
      PGDATA_TMP=$PGDATA_DIR
      chown postgres:postgres "$PGDATA_DIR"
    fi
  fi
  if ! as_pg "$PGBIN/initdb" -D "$PGDATA_DIR" -U postgres -A trust -E UTF8 --locale=C.UTF-8 \
      >"$ROOT/$BUILD/initdb.log" 2>&1; then
    echo "warning: initdb failed; see $ROOT/$BUILD/initdb.log" >&2
  fi
  # Several checkouts may test at once: take the first port that is free and starts.
  for attempt in 1 2 3 4 5; do
    PORT=$(free_port $((55432 + (RANDOM % 400))))
    if as_pg "$PGBIN/pg_ctl" -D "$PGDATA_DIR" -l "$PGDATA_DIR/server.log" -w \
        -o "-p $PORT -k $PGDATA_DIR -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200" start >/dev/null; then
      PGPORT_USED=$PORT
      export VEXO_TEST_PGHOST=127.0.0.1 VEXO_TEST_PGPORT=$PORT VEXO_TEST_PGUSER=postgres
      # The outage tests (PgOutage…, run alone) stop this server and start it again.
      export VEXO_TEST_PGCTL="$PGBIN/pg_ctl" VEXO_TEST_PGDATA="$PGDATA_DIR"
      export VEXO_TEST_PGOPTS="-p $PORT -k $PGDATA_DIR -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200"
      if [ "$(id -u)" -eq 0 ]; then export VEXO_TEST_PGRUNAS=postgres; fi
      echo "PostgreSQL test server on 127.0.0.1:$PORT"
      break
    fi
  done
  if [ -z "$PGPORT_USED" ]; then
    echo "warning: the PostgreSQL test server did not start; see $PGDATA_DIR/server.log" >&2
  fi
else
  echo "warning: no PostgreSQL server binaries found; pg tests are skipped (they fail under CI=true)" >&2
fi

# --- the tests --------------------------------------------------------------------------------------
export QT_QPA_PLATFORM=offscreen
# The local time zone named once, as the program's main names it: otherwise the C library looks at
# /etc/localtime again at every local-time conversion.
if [ -z "${TZ+set}" ] && [ -e /etc/localtime ]; then
  export TZ=:/etc/localtime
fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$ROOT/tests/support/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd "$BUILD"
# The longest entries start first: ctest orders them by each entry's COST (cmake/VexoHelpers.cmake and
# tests/journey/CMakeLists.txt), which wins over the times ctest keeps from earlier runs.
ctest --output-on-failure -j "$TEST_JOBS" "$@"
