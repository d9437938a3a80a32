#!/usr/bin/env bash
# Builds the program and starts it on the embedded SQLite database. Arguments pass through (./run.sh RUVO).
# Needs a display; on a headless machine: xvfb-run ./run.sh
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
BUILD=build/run
# Only the program, its libraries compiled in batches of 16 sources (a first build in minutes, a change
# rebuilds one batch), optimised, with line tables for a crash's backtrace.
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  -DVEXO_BUILD_TESTS=OFF -DVEXO_UNITY=ON -DVEXO_UNITY_BATCH=16 >/dev/null
cmake --build "$BUILD" --target vexo
exec "$BUILD/bin/vexo" "$@"
