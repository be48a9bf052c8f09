#!/usr/bin/env bash
# Sets everything up, starts a depth-30 and a depth-24 virtual X server and
# runs the whole test suite against them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash .ci/setup.sh

# The value-format tests need a locale whose decimal separator is a comma.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi

source .ci/xservers.sh
CORVANE_DISPLAY_30=$(start_xvfb 30)
CORVANE_DISPLAY_24=$(start_xvfb 24)
export CORVANE_DISPLAY_30 CORVANE_DISPLAY_24
# Mesa's software rasteriser on the virtual servers; nothing here may talk to
# a real display or wait for a person.
unset DISPLAY
export LIBGL_ALWAYS_SOFTWARE=1

ctest --test-dir "${CORVANE_BUILD_DIR:-build}" --output-on-failure -j"$(nproc)"
