#!/usr/bin/env bash
# Builds the program and starts it on the embedded SQLite database. Arguments pass through (./run.sh RUVO).
# Needs a display; on a headless machine: xvfb-run ./run.sh
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
BUILD=build/run
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXO_BUILD_TESTS=OFF >/dev/null
cmake --build "$BUILD" --target vexo
exec "$BUILD/bin/vexo" "$@"
