#!/usr/bin/env bash
# Sets everything up, starts a depth-30 and a depth-24 virtual X server and
# two Wayland compositors (with and without 10-bit buffers) and runs the
# whole test suite against them.
#   --sanitizers   build it with AddressSanitizer and UndefinedBehaviorSanitizer
#                  (leaks included) and run the tests labelled "sanitize":
#                  all that need no display, and the GUI tests once per
#                  window system
# A test that fails once fails the run: nothing is repeated.
set -euo pipefail
cd "$(dirname "$0")/.."

ctest_selection=()
if [[ ${1:-} == --sanitizers ]]; then
  export CORVANE_BUILD_DIR=${CORVANE_BUILD_DIR:-build-sanitizers}
  export CORVANE_CMAKE_ARGS="-DCORVANE_SANITIZE=ON -DCORVANE_BUILD_BENCH=OFF ${CORVANE_CMAKE_ARGS:-}"
  # A sanitizer runtime reserves far more address space than any limit the
  # decoder would set on itself.
  export CORVANE_DECODE_MEMORY_LIMIT=0
  # intercept_tls_get_addr=0: GCC 12's runtime takes a dynamic TLS block that
  # happens to start 16 bytes into a page for one with the header glibc 2.19
  # to 2.24 put there, reads the two words before it as the block's start
  # and size, and LeakSanitizer's tracer later faults scanning that made-up
  # range ("Tracer caught signal 11") after every test has passed. Threads
  # of Mesa's and the Wayland client's dlopened libraries make such blocks;
  # where one lands is chance, hence a fault now and then. The blocks are
  # ordinary heap chunks that the thread's own TLS points to, so the leak
  # check still finds what they hold. Fixed in GCC 14's runtime.
  export ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0
  export LSAN_OPTIONS=suppressions=$PWD/.ci/lsan.supp:print_suppressions=0
  export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
  ctest_selection=(-L sanitize)
fi
bash .ci/setup.sh

# The value-format tests need a locale whose decimal separator is a comma.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi

source .ci/xservers.sh
# Room for the main window at a screen scale of 2.
CORVANE_XVFB_SIZE=${CORVANE_XVFB_SIZE:-2560x1600}
start_xvfb CORVANE_DISPLAY_30 30
start_xvfb CORVANE_DISPLAY_24 24
# A server that asks for 144 dpi, from which the toolkit derives a scale of
# 1.5 by itself, as on a desktop set to 150 %.
start_xvfb CORVANE_DISPLAY_30_DPI144 30
xprop -display "$CORVANE_DISPLAY_30_DPI144" -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER $'Xft.dpi:\t144\n'
export CORVANE_DISPLAY_30 CORVANE_DISPLAY_24 CORVANE_DISPLAY_30_DPI144
source .ci/compositors.sh
start_compositors
# Mesa's software rasteriser on the virtual servers; nothing here may talk to
# a real display or wait for a person.
unset DISPLAY WAYLAND_DISPLAY
export LIBGL_ALWAYS_SOFTWARE=1
# Nor on a session bus. With no address the bus library forks to start a bus
# for the toolkit's accessibility and menus, from a process with threads;
# under the sanitizers the forked copy can hang for good on a lock another
# thread held as it forked, and the program with it. An address that names
# no bus fails at once.
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/corvane-tests-have-no-session-bus

ctest --test-dir "${CORVANE_BUILD_DIR:-build}" --output-on-failure -j"$(nproc)" --timeout 1200 \
  ${ctest_selection[@]+"${ctest_selection[@]}"}
