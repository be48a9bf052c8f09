#!/usr/bin/env bash
# Sets everything up and starts the viewer on $WAYLAND_DISPLAY or $DISPLAY.
# Without a display it starts a virtual depth-30 one, runs the viewer there,
# saves a screenshot and prints its path.
set -euo pipefail
cd "$(dirname "$0")/.."
# Only the viewer, its decoder and the screenshot tool, in a folder of their
# own: none of the test suite's tools, and a build that does not stop at a
# warning.
bash .ci/setup.sh --viewer corvane corvane-decode corvane_xgrab
bin=${CORVANE_BUILD_DIR:-build-viewer}/bin
viewer=$bin/corvane

# A Wayland session runs it as a Wayland client, an X session on X11.
if [[ -n ${WAYLAND_DISPLAY:-} && -S ${XDG_RUNTIME_DIR:-/nonexistent}/$WAYLAND_DISPLAY ]] \
  || { [[ -n ${DISPLAY:-} ]] && xdpyinfo >/dev/null 2>&1; }; then
  exec "$viewer" "$@"
fi

source .ci/xservers.sh
start_xvfb DISPLAY 30
export DISPLAY LIBGL_ALWAYS_SOFTWARE=1
"$viewer" "$@" &
viewer_pid=$!
for _ in $(seq 100); do
  xwininfo -name "Veltra Corvane" >/dev/null 2>&1 && break
  sleep 0.1
done
sleep 1
shot=${CORVANE_SCREENSHOT:-$PWD/corvane-screenshot.png}
# A 16-bit PNG straight from XGetImage: xwd would cut the depth-30 screen to 8 bits.
"$bin/corvane_xgrab" "$shot" >/dev/null
kill "$viewer_pid" 2>/dev/null || true
wait "$viewer_pid" 2>/dev/null || true
echo "No display: the viewer ran on a virtual depth-30 screen; screenshot: $shot"
