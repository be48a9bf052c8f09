#!/usr/bin/env bash
# The Debian package, made and used as a user would: built by CPack from the
# configured build folder, checked by lintian, desktop-file-validate and
# appstreamcli, installed with dpkg on this machine, the installed viewer
# started on a virtual screen with an image, and removed again, leaving
# nothing of its own behind in the prefix. Needs root or sudo.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${CORVANE_BUILD_DIR:-build}
sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)

source .ci/xservers.sh
work=$(mktemp -d)
viewer_pid=
installed=
finish() {
  local status=$?
  [[ -z $viewer_pid ]] || kill "$viewer_pid" 2>/dev/null || true
  stop_servers
  # A failure with the package still on the machine would make every later
  # run fail at its first check: it goes, whatever failed.
  if [[ -n $installed ]]; then
    echo "removing the package after the failure" >&2
    "${sudo_cmd[@]}" dpkg --purge corvane >/dev/null || true
  fi
  rm -rf "$work"
  exit "$status"
}
trap finish EXIT

if dpkg-query -W -f='${Status}' corvane 2>/dev/null | grep -q "install ok installed"; then
  echo "corvane is installed already: this check installs and removes it itself" >&2
  exit 1
fi

echo "== Building the package"
cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$work/package" >/dev/null
deb=$(echo "$work"/package/corvane_*.deb)
[[ -f $deb ]] || { echo "no package was built" >&2; exit 1; }
dpkg-deb --field "$deb" Package Version Architecture Depends Recommends

echo "== lintian"
lintian --fail-on error --display-level ">=warning" "$deb"
echo "lintian: no errors"

echo "== Desktop entry and AppStream metadata, as packaged"
dpkg-deb -x "$deb" "$work/unpacked"
desktop-file-validate "$work"/unpacked/usr/share/applications/*.desktop
appstreamcli validate --no-net --strict "$work"/unpacked/usr/share/metainfo/*.metainfo.xml

echo "== Installing"
# From here on a failure removes it again; a half-done install as well.
installed=yes
if ! "${sudo_cmd[@]}" dpkg -i "$deb"; then
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -f install -y -qq
fi
dpkg-query -W -f='${Status}\n' corvane | grep -q "install ok installed"
# What the package put there, and which of its folders are its own.
mapfile -t owned < <(dpkg -L corvane)
own_dirs=()
for path in "${owned[@]}"; do
  [[ -d $path ]] && [[ $(dpkg -S "$path" 2>/dev/null) == "corvane: $path" ]] && own_dirs+=("$path")
done

echo "== Starting the installed viewer with an image"
start_xvfb DISPLAY 30
export DISPLAY LIBGL_ALWAYS_SOFTWARE=1
convert -size 64x32 xc:'#ff0000' "$work/red.png"
corvane "$work/red.png" &
viewer_pid=$!
# The picture fills the middle of both panes once it is shown, a quarter and
# three quarters across the window.
shown=
for _ in $(seq 300); do
  if geometry=$(xwininfo -name "Veltra Corvane" 2>/dev/null); then
    width=$(awk '/Width:/ {print $2}' <<<"$geometry")
    height=$(awk '/Height:/ {print $2}' <<<"$geometry")
    left=$(convert x:root -crop "1x1+$((width / 4))+$((height / 2))" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}')
    right=$(convert x:root -crop "1x1+$((width * 3 / 4))+$((height / 2))" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}')
    if [[ $left == "#FF0000" && $right == "#FF0000" ]]; then
      shown=yes
      break
    fi
  fi
  sleep 0.1
done
[[ -n $shown ]] || { echo "the installed viewer did not show the image (panes: ${left:-?} ${right:-?})" >&2; exit 1; }
echo "the installed viewer shows the image in both panes"
kill "$viewer_pid"
wait "$viewer_pid" 2>/dev/null || true
viewer_pid=

echo "== Removing"
"${sudo_cmd[@]}" dpkg --purge corvane
installed=
left_behind=0
for path in "${owned[@]}" "${own_dirs[@]}"; do
  if [[ -d $path ]]; then
    for dir in "${own_dirs[@]}"; do
      [[ $path == "$dir" ]] && { echo "left behind: $path/" >&2; left_behind=1; }
    done
  elif [[ -e $path || -L $path ]]; then
    echo "left behind: $path" >&2
    left_behind=1
  fi
done
((left_behind == 0))
echo "package round trip: built, checked, installed, shown, removed, nothing left"
