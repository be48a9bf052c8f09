#!/usr/bin/env bash
# Installs what is missing (Debian 12), configures and builds: everything,
# or only the targets named as arguments.
#   (default)   the viewer's packages and every tool the tests, the
#               compositors, the benchmarks and the package need; tests and
#               benchmarks on, warnings fatal; into ./build
#   --viewer    only what building and running the viewer needs; no tests,
#               no benchmarks, warnings shown but not fatal, so that a newer
#               compiler's new warning does not stop someone who only wants
#               to look at an image; into ./build-viewer, so that it and the
#               full build never reconfigure each other's folder
# CORVANE_BUILD_DIR, CORVANE_BUILD_TYPE and CORVANE_CMAKE_ARGS override.
# Safe to run again: it installs only what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

viewer_only=
if [[ ${1:-} == --viewer ]]; then
  viewer_only=yes
  shift
fi

# Building the viewer, and running it on a virtual screen where there is none.
viewer_packages=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-base-private-dev qt6-image-formats-plugins qt6-wayland
  libopenexr-dev libdevil-dev libepoxy-dev libseccomp-dev
  libgl1-mesa-dev libgl1-mesa-dri libx11-dev libxcb1-dev libwayland-dev libegl-dev libegl1-mesa-dev
  xvfb x11-utils
)
# The test suite, its compositors, the benchmarks and the package's checks;
# feh and nsxiv are the start-up floors load_bench times the viewer against.
tool_packages=(
  libgtest-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev
  x11-apps xdotool imagemagick locales
  python3-xlib gdb
  weston wayland-utils
  dpkg-dev file lintian desktop-file-utils appstream
  feh nsxiv
)
packages=("${viewer_packages[@]}")
[[ -n $viewer_only ]] || packages+=("${tool_packages[@]}")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  # sudo resets the environment: the variable goes through env, or debconf
  # may stop to ask a question nobody is there to answer.
  apt_cmd=(env DEBIAN_FRONTEND=noninteractive apt-get)
  [[ $(id -u) -eq 0 ]] || apt_cmd=(sudo "${apt_cmd[@]}")
  echo "Installing: ${missing[*]}"
  "${apt_cmd[@]}" update -qq
  "${apt_cmd[@]}" install -y -qq --no-install-recommends "${missing[@]}"
fi

if [[ -n $viewer_only ]]; then
  build_dir=${CORVANE_BUILD_DIR:-build-viewer}
  options=(-DCORVANE_WERROR=OFF -DCORVANE_BUILD_TESTS=OFF -DCORVANE_BUILD_BENCH=OFF)
else
  build_dir=${CORVANE_BUILD_DIR:-build}
  options=(-DCORVANE_WERROR=ON -DCORVANE_BUILD_TESTS=ON)
fi
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE="${CORVANE_BUILD_TYPE:-RelWithDebInfo}" \
  "${options[@]}" ${CORVANE_CMAKE_ARGS:-} >/dev/null
targets=()
(($#)) && targets=(--target "$@")
cmake --build "$build_dir" -j"$(nproc)" ${targets[@]+"${targets[@]}"}
