#!/bin/sh
# read-only-root.sh DIR COMMAND...: runs COMMAND in a mount namespace of its
# own where every file system is read-only but DIR (and /dev, /proc, /sys).
# Random input reaches the open dialog's new-folder, rename and delete
# commands; under it they cannot change a file outside the run's folder.
set -eu
dir=$1
shift
if [ "$(id -u)" -ne 0 ]; then
  exec unshare --map-root-user --mount --propagation private -- "$0" "$dir" "$@"
fi
if [ -z "${CORVANE_READ_ONLY_ROOT:-}" ]; then
  CORVANE_READ_ONLY_ROOT=1 exec unshare --mount --propagation private -- "$0" "$dir" "$@"
fi
awk '{ print $2 }' /proc/self/mounts | sort -u | while read -r point; do
  case $point in
    /dev | /dev/* | /proc | /proc/* | /sys | /sys/*) ;;
    *) mount -o remount,bind,ro "$point" 2>/dev/null || true ;;
  esac
done
mount --bind "$dir" "$dir"
mount -o remount,bind,rw "$dir"
# The working folder was taken before the writable mount went over it.
cd "$dir"
unset CORVANE_READ_ONLY_ROOT
exec "$@"
