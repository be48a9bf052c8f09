#!/usr/bin/env bash
# Installs what the build, the tests and the package need (Debian 12) and
# builds into ./build: everything, or only the targets named as arguments.
# Safe to run again: it installs only what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-image-formats-plugins libopenexr-dev
  libdevil-dev libglew-dev
  libgl1-mesa-dev libgl1-mesa-dri libx11-dev libxcb1-dev
  libgtest-dev libbenchmark-dev
  xvfb xauth x11-utils x11-apps xdotool imagemagick locales
  qt6-base-private-dev qt6-wayland libwayland-dev libegl-dev libegl1-mesa-dev
  weston wayland-utils
  dpkg-dev file lintian desktop-file-utils appstream
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

build_dir=${CORVANE_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=${CORVANE_BUILD_TYPE:-RelWithDebInfo} \
  -DCORVANE_WERROR=ON ${CORVANE_CMAKE_ARGS:-} >/dev/null
targets=()
(($#)) && targets=(--target "$@")
cmake --build "$build_dir" -j"$(nproc)" "${targets[@]}"
