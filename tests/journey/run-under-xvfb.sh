#!/usr/bin/env bash
# Runs a program under a virtual X display of its own with a window manager, as a user's desktop would be:
# Xvfb on the first free display number, openbox on it, then the program with QT_QPA_PLATFORM=xcb and
# DISPLAY set; both are stopped afterwards. HOME and the XDG folders point into a temporary folder, so
# that neither the window manager nor the program writes outside it.
#   run-under-xvfb.sh <program> [arguments...]
# Without Xvfb or openbox the run is skipped (exit 77), under CI=true it fails.
set -u

missing=""
for tool in Xvfb openbox; do
  command -v "$tool" >/dev/null 2>&1 || missing="$missing $tool"
done
if [ -n "$missing" ]; then
  echo "journey: missing$missing (scripts/install-deps.sh installs them)" >&2
  [ "${CI:-}" = "true" ] && exit 1
  exit 77
fi

WORK=$(mktemp -d "${TMPDIR:-/tmp}/vexo-journey.XXXXXX")
XVFB_PID=""
WM_PID=""
cleanup() {
  [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null && wait "$WM_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

# Xvfb picks a free display number itself and writes it to the descriptor.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$WORK/display" 2>"$WORK/xvfb.log" &
XVFB_PID=$!
for _ in $(seq 1 100); do
  [ -s "$WORK/display" ] && break
  if ! kill -0 "$XVFB_PID" 2>/dev/null; then
    echo "journey: Xvfb did not start:" >&2
    cat "$WORK/xvfb.log" >&2
    exit 1
  fi
  sleep 0.1
done
if [ ! -s "$WORK/display" ]; then
  echo "journey: Xvfb gave no display number" >&2
  exit 1
fi
export DISPLAY=":$(head -n 1 "$WORK/display")"

export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config" XDG_CACHE_HOME="$WORK/home/.cache"
export XDG_DATA_HOME="$WORK/home/.local/share" XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
WM_PID=$!

# The program waits for the window manager itself (the root window's _NET_SUPPORTING_WM_CHECK).
export QT_QPA_PLATFORM=xcb
export VEXO_JOURNEY_WM_LOG="$WORK/openbox.log"
unset WAYLAND_DISPLAY
"$@"
status=$?
exit $status
