#!/usr/bin/env bash
# Installs the packages in OUT_DIR (every .deb) with dpkg into a throw-away copy of
# this system, runs a smoke command there, purges them, and fails on anything they leave
# behind. The copy is an overlay on / in a mount namespace of this check's own: the packages'
# dependencies are this system's, and nothing reaches it.
#
#   desktop/packaging/check_install.sh OUT_DIR [SMOKE_COMMAND...]
# The smoke command runs as root with the copy as its root, in this checkout (mounted at
# /mnt/quorvane-src).
set -euo pipefail
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
for tool in dpkg dpkg-deb dpkg-query unshare mount pivot_root find; do
  command -v "$tool" >/dev/null || fail "$tool is missing"
done
if [[ -z "${QV_THROWAWAY_NS:-}" ]]; then
  if ((EUID != 0)); then
    [[ "${CI:-}" != true ]] || fail "needs root for its mounts and dpkg; CI must run as root"
    echo "SKIP: needs root for its mounts and dpkg"
    exit 77
  fi
  QV_THROWAWAY_NS=1 exec unshare --mount --propagation private "$0" "$@"
fi

out=$(realpath "$1")
shift
src=$(cd "$(dirname "$0")/../.." && pwd)
shopt -s nullglob
debs=("$out"/*.deb)
((${#debs[@]})) || fail "no packages in $out"
names=()
for deb in "${debs[@]}"; do names+=("$(dpkg-deb --field "$deb" Package)"); done

layer=$(mktemp -d)
# The mounts end with this namespace; the empty folder under them is removed here.
trap 'umount --recursive --lazy "$layer" && rmdir "$layer"' EXIT
mount -t tmpfs throwaway "$layer"
mkdir "$layer/upper" "$layer/work" "$layer/root"
root="$layer/root"
mount -t overlay throwaway -o "lowerdir=/,upperdir=$layer/upper,workdir=$layer/work" "$root"
mount -t proc proc "$root/proc"
mount --rbind /dev "$root/dev"
mount --rbind /sys "$root/sys"
mount -t tmpfs tmp "$root/tmp"
mount -t tmpfs run "$root/run"
mkdir -p "$root/mnt/quorvane-src"
mount --bind "$src" "$root/mnt/quorvane-src"
admin=(--admindir="$root/var/lib/dpkg")

# STATE NAME: dpkg's status of NAME in the copy, "absent" when it has none.
status_of() {
  local status
  if status=$(dpkg-query "${admin[@]}" --show --showformat='${Status}' "$1" 2>/dev/null); then
    echo "${status##* }"
  else
    echo absent
  fi
}

DEBIAN_FRONTEND=noninteractive dpkg --root="$root" --install "${debs[@]}"
for name in "${names[@]}"; do
  [[ $(status_of "$name") == installed ]] || fail "$name is $(status_of "$name") after the install"
done
# What the install added, its maintainer scripts' files included; dpkg's own records aside.
(cd "$layer/upper" && find . -mindepth 1 \( -path ./var/lib/dpkg -o -path ./var/log \
  -o -path ./var/cache -o -path ./mnt \) -prune -o -print) | sort >"$layer/added"
grep -q '^\./usr/' "$layer/added" || fail "the install added nothing under /usr"

# The copy becomes the root of a mount namespace of the smoke command's own, not a chroot: in a
# chroot no user namespace can be made, so WebKitGTK's sandbox couldn't start.
if (($#)); then
  mkdir "$root/.old-root"
  unshare --mount --propagation private sh -c 'cd "$1" && pivot_root . .old-root &&
    umount -l /.old-root && cd /mnt/quorvane-src && shift && exec "$@"' smoke "$root" "$@" ||
    fail "the smoke command ended with $?: $*"
fi

DEBIAN_FRONTEND=noninteractive dpkg --root="$root" --purge "${names[@]}"
for name in "${names[@]}"; do
  case $(status_of "$name") in absent | not-installed) ;; *) fail "$name is $(status_of "$name") after the purge" ;; esac
done
# Left behind: still in the copy and not on this system (caches that triggers rewrote are).
left=()
while IFS= read -r path; do
  path=${path#.}
  if [[ -e "$root$path" || -L "$root$path" ]] && ! [[ -e "$path" || -L "$path" ]]; then
    left+=("$path")
  fi
done <"$layer/added"
((${#left[@]} == 0)) || fail "the purge left behind:"$'\n'"$(printf '%s\n' "${left[@]}")"
echo "PASS: ${names[*]} installed and purged cleanly"
