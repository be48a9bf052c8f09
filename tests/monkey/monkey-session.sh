#!/usr/bin/env bash
# monkey-session.sh BUILD_DIR OUT_DIR MINUTES FIRST_SEED SECONDS_EACH [x11|wayland] [DRIVER OPTIONS...]
# Runs the random-input driver against BUILD_DIR's viewer on servers of its
# own (a depth-30 Xvfb, or weston with a seat, started by the driver), one seed after the other
# until MINUTES have passed, each run SECONDS_EACH long, its folder under
# OUT_DIR. Prints one line per seed; a run's own output is in OUT_DIR/SEED.out.
set -uo pipefail
build=$(realpath "$1") out=$2 minutes=$3 seed=$4 each=$5 system=${6:-x11}
shift 6 2>/dev/null || shift $#
cd "$(dirname "$0")/../.."
source .ci/xservers.sh
mkdir -p "$out"
CORVANE_XVFB_SIZE=${CORVANE_XVFB_SIZE:-1600x1200}
if [[ $system == wayland ]]; then
  # A weston of each run's own, with no panel to launch anything from.
  target=(--own-weston)
else
  start_xvfb display 30
  target=(--x11 "$display")
fi
end=$((SECONDS + minutes * 60))
while ((SECONDS < end)); do
  left=$((end - SECONDS))
  ((left < each)) && each=$left
  /usr/bin/python3 tests/monkey/monkey.py --viewer "$build/bin/corvane" "${target[@]}" --seed "$seed" \
    --seconds "$each" --forms forms --files tests/files --corpus-maker "$build/bin/make_corpus" \
    --xgrab "$build/bin/corvane_xgrab" --out "$out/$seed" "$@" >"$out/$seed.out" 2>&1
  echo "seed $seed: exit $? $(grep -m1 'MONKEY FAULT\|^monkey: [0-9]' "$out/$seed.out")"
  seed=$((seed + 1))
done
