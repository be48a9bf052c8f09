# Sourced by the scripts that need Wayland compositors, after xservers.sh.
# start_compositors exports CORVANE_WAYLAND_30 (weston taking 10-bit buffers,
# on its X11 backend inside a virtual X server, so it has a seat that
# CORVANE_WAYLAND_30_X_DISPLAY drives with xdotool) and CORVANE_WAYLAND_24
# (weston with no renderer, so no 10-bit buffer format). All of them stop
# when the calling shell exits.
weston_pids=()
weston_runtime_dir=
stop_compositors() {
  ((${#weston_pids[@]})) && kill "${weston_pids[@]}" 2>/dev/null || true
  [[ -n $weston_runtime_dir ]] && rm -rf "$weston_runtime_dir"
  return 0
}
# Runs after whatever the sourcing shell already stops on exit.
trap "stop_compositors; $(trap -p EXIT | sed -E "s/^trap -- '(.*)' EXIT$/\1/")" EXIT

# start_weston SOCKET WESTON-ARGS...: waits until the compositor answers.
start_weston() {
  local socket=$1
  shift
  weston --socket="$socket" --idle-time=0 --no-config "$@" \
    >"$XDG_RUNTIME_DIR/$socket.log" 2>&1 &
  weston_pids+=($!)
  for _ in $(seq 100); do
    WAYLAND_DISPLAY=$socket wayland-info >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "weston on $socket did not come up:" >&2
  cat "$XDG_RUNTIME_DIR/$socket.log" >&2
  return 1
}

start_compositors() {
  # A Wayland socket lives in the session's runtime folder; CI has no session.
  if [[ -z ${XDG_RUNTIME_DIR:-} || ! -d $XDG_RUNTIME_DIR ]]; then
    weston_runtime_dir=$(mktemp -d /tmp/corvane-runtime.XXXXXX)
    export XDG_RUNTIME_DIR=$weston_runtime_dir
  fi
  local tag=${CORVANE_WAYLAND_TAG:-$$} seat_x
  # Called in this shell, not in a command substitution, so that the server
  # is stopped with the others.
  CORVANE_XVFB_SIZE=1400x1100 start_xvfb 24 >"$XDG_RUNTIME_DIR/seat-display"
  seat_x=$(<"$XDG_RUNTIME_DIR/seat-display")
  DISPLAY=$seat_x start_weston "corvane-$tag-30" --backend=x11-backend.so --use-pixman \
    --width=1280 --height=1024
  start_weston "corvane-$tag-24" --backend=headless-backend.so --width=1280 --height=1024
  export CORVANE_WAYLAND_30=corvane-$tag-30 CORVANE_WAYLAND_24=corvane-$tag-24
  export CORVANE_WAYLAND_30_X_DISPLAY=$seat_x
}
