# Sourced by the scripts that need virtual X servers.
#
#   start_xvfb VAR DEPTH   starts a server of that depth and sets VAR to its
#                          display, in the calling shell itself
#
# It must not run inside a command substitution: a subshell's record of the
# server never reaches the exit trap, and the server outlives the script.
# Every server started here stops, and is waited for, when the calling shell
# exits. With CORVANE_SERVER_PID_FILE set, each server is also noted there
# ("PID NAME" a line), so that CI can check afterwards that none is left.
server_pids=()
stop_servers() {
  ((${#server_pids[@]})) || return 0
  kill "${server_pids[@]}" 2>/dev/null || true
  wait "${server_pids[@]}" 2>/dev/null || true
  server_pids=()
}
trap stop_servers EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Notes a server process this shell started, for stop_servers and for CI.
note_server() {
  local pid=$1 name=$2
  server_pids+=("$pid")
  if [[ -n ${CORVANE_SERVER_PID_FILE:-} ]]; then
    echo "$pid $name" >>"$CORVANE_SERVER_PID_FILE"
  fi
}

start_xvfb() {
  local var=$1 depth=$2 fifo pid n=
  # The server picks a free display number itself and writes it to the pipe
  # once it accepts connections; nothing to search for, no race to lose.
  fifo=$(mktemp -u /tmp/corvane-xvfb.XXXXXX)
  mkfifo -m 600 "$fifo"
  # -noreset: a server resets when its last client leaves, and a client that
  # connects during the reset is turned away.
  Xvfb -displayfd 3 -screen 0 "${CORVANE_XVFB_SIZE:-1280x1024}x$depth" -nolisten tcp -noreset \
    3>"$fifo" >/dev/null 2>&1 &
  pid=$!
  note_server "$pid" Xvfb
  # Ends with nothing read when the server quits or never writes.
  read -r -t 30 n <"$fifo" || true
  rm -f "$fifo"
  if [[ ! $n =~ ^[0-9]+$ ]]; then
    echo "Xvfb (depth $depth) did not come up" >&2
    return 1
  fi
  printf -v "$var" ':%s' "$n"
}

# Run by CI after the scripts: every server noted in CORVANE_SERVER_PID_FILE
# must be gone. Prints the ones still running and fails if there are any.
check_no_server_left() {
  local pid name left=0
  [[ -f ${CORVANE_SERVER_PID_FILE:-} ]] || return 0
  while read -r pid name; do
    if [[ -r /proc/$pid/comm && $(</proc/$pid/comm) == "$name"* ]]; then
      echo "left running: $name (pid $pid)" >&2
      left=1
    fi
  done <"$CORVANE_SERVER_PID_FILE"
  return "$left"
}
