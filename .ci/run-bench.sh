#!/usr/bin/env bash
# Builds and runs the benchmarks on a virtual depth-30 X server large enough
# for two 1920 x 1080 panes. Figures on a shared machine are indicative only.
set -euo pipefail
cd "$(dirname "$0")/.."
CORVANE_BUILD_TYPE=Release CORVANE_BUILD_DIR=${CORVANE_BUILD_DIR:-build-release} bash .ci/setup.sh
source .ci/xservers.sh
CORVANE_XVFB_SIZE=4000x1200 start_xvfb DISPLAY 30
export DISPLAY LIBGL_ALWAYS_SOFTWARE=1
for bench in "${CORVANE_BUILD_DIR:-build-release}"/bin/*_bench; do
  "$bench" "$@"
done
