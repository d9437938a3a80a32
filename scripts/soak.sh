#!/usr/bin/env bash
# A long soak of many desks at once on one PostgreSQL account set (tests/soak/, tests/README.md):
#     scripts/soak.sh [seconds] [desks] [seed]          e.g. scripts/soak.sh 180 12
# Runs the soak's ctest entry through ./test.sh (the build and a throw-away PostgreSQL server of its own)
# and prints its report: the seed, the throughput (operations and calls a second), the outcomes of every
# kind and the invariants with examples of what broke them. A failing seed runs the same way again as far
# as scheduling allows: scripts/soak.sh 180 12 <seed>.
# More knobs through the environment: VEXO_SOAK_ROOMS (rooms the desks share; default: desks - 2, at
# least 6), VEXO_SOAK_CALLS (calls a second, default 60), VEXO_SOAK_THINK_MS, VEXO_SOAK_STAY_SECONDS
# (default 3), VEXO_SOAK_LOGS (a folder that keeps the processes' logs).
set -euo pipefail
cd "$(dirname "$0")/.."

SECONDS_TO_RUN=${1:-180}
DESKS=${2:-12}
export VEXO_SOAK_SECONDS=$SECONDS_TO_RUN
export VEXO_SOAK_DESKS=$DESKS
export VEXO_SOAK_SEED=${3:-${VEXO_SOAK_SEED:-0}}
rooms=$((DESKS - 2))
if [ "$rooms" -lt 6 ]; then rooms=6; fi
export VEXO_SOAK_ROOMS=${VEXO_SOAK_ROOMS:-$rooms}
export VEXO_SOAK_CALLS=${VEXO_SOAK_CALLS:-60}
export VEXO_SOAK_STAY_SECONDS=${VEXO_SOAK_STAY_SECONDS:-3}

# The entry has no time-out of its own; the soak ends itself after its seconds and a grace time.
exec ./test.sh -R '^soak\.pg$' -V --timeout $((SECONDS_TO_RUN + 1800))
