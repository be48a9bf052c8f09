# Sourced by the scripts that need Wayland compositors, after xservers.sh.
#
#   start_compositors   exports CORVANE_WAYLAND_30 (weston taking 10-bit
#                       buffers, on its X11 backend inside a virtual X server
#                       so that it has a seat, which xdotool drives on
#                       CORVANE_WAYLAND_30_X_DISPLAY) and CORVANE_WAYLAND_24
#                       (weston without a renderer: no 10-bit buffer format)
#                       and CORVANE_WAYLAND_30_SCALE2 (10-bit buffers, its
#                       one output at scale 2)
#
# Like start_xvfb it must run in the calling shell itself. The compositors
# are noted with the X servers and stop with them.
weston_runtime_dir=
remove_weston_runtime_dir() {
  [[ -z $weston_runtime_dir ]] || rm -rf "$weston_runtime_dir"
}
# After the servers have stopped, not before.
trap "$(trap -p EXIT | sed -E "s/^trap -- '(.*)' EXIT$/\1/"); remove_weston_runtime_dir" EXIT

# start_weston SOCKET WESTON-ARGS...: returns once the compositor answers.
start_weston() {
  local socket=$1 pid
  shift
  weston --socket="$socket" --idle-time=0 --no-config "$@" >"$XDG_RUNTIME_DIR/$socket.log" 2>&1 &
  pid=$!
  note_server "$pid" weston
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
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
  local tag=${CORVANE_WAYLAND_TAG:-$$}
  start_xvfb CORVANE_WAYLAND_30_X_DISPLAY 24
  DISPLAY=$CORVANE_WAYLAND_30_X_DISPLAY start_weston "corvane-$tag-30" --backend=x11-backend.so \
    --use-pixman --width=1280 --height=1024
  start_weston "corvane-$tag-24" --backend=headless-backend.so --width=1280 --height=1024
  # Pixman is what offers the 10-bit formats; the size is in device pixels.
  start_weston "corvane-$tag-30-scale2" --backend=headless-backend.so --use-pixman --scale=2 \
    --width=2560 --height=2048
  export CORVANE_WAYLAND_30=corvane-$tag-30 CORVANE_WAYLAND_24=corvane-$tag-24 CORVANE_WAYLAND_30_X_DISPLAY \
    CORVANE_WAYLAND_30_SCALE2=corvane-$tag-30-scale2
}
