# Sourced by the scripts that need virtual X servers. start_xvfb DEPTH prints
# the display it started; all servers stop when the calling shell exits.
xvfb_pids=()
stop_xvfbs() { ((${#xvfb_pids[@]})) && kill "${xvfb_pids[@]}" 2>/dev/null || true; }
trap stop_xvfbs EXIT

start_xvfb() {
  local depth=$1 n
  for n in $(seq 70 140); do
    [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
    Xvfb ":$n" -screen 0 "${CORVANE_XVFB_SIZE:-1280x1024}x$depth" -nolisten tcp >/dev/null 2>&1 &
    xvfb_pids+=($!)
    for _ in $(seq 100); do
      if xdpyinfo -display ":$n" >/dev/null 2>&1; then
        echo ":$n"
        return 0
      fi
      sleep 0.1
    done
    echo "Xvfb :$n (depth $depth) did not come up" >&2
    return 1
  done
  echo "no free X display number" >&2
  return 1
}
