#!/usr/bin/env bash
# Builds the Debian packages with dpkg-buildpackage from a copy of this tree's own files
# (tracked, or new and not ignored: no build folders), and leaves in OUT_DIR (build/package):
#   quorvane_<version>_<arch>.deb            the program
#   quorvane-dbgsym_<version>_<arch>.deb    its debug symbols
#   quorvane_<version>.dsc and .tar.xz       the source package
#   a .changes and .buildinfo for the source build and for the binary build
# Installs what it needs. Then: apt install ./build/package/quorvane_*.deb
#
#   tools/package.sh [OUT_DIR]
# The build uses every core unless DEB_BUILD_OPTIONS already names parallel=N.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-$here/build/package}")
cd "$here"
fail() {
  echo "package.sh: $*" >&2
  exit 1
}
tools/deps.sh
git rev-parse --is-inside-work-tree >/dev/null 2>&1 ||
  fail "not a git checkout; in an unpacked source package, run dpkg-buildpackage -us -uc -b"
version=$(dpkg-parsechangelog -S Version)
[[ -n "$version" ]] || fail "no version in debian/changelog"

# Products of an earlier run go first, so a failed build can't leave them to be checked.
mkdir -p "$out"
rm -rf "$out"/quorvane[-_]*
src="$out/quorvane-$version"
mkdir "$src"
# Files deleted but not yet committed are still listed as tracked: they are left out.
git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' f; do
    if [[ -e "$f" || -L "$f" ]]; then printf '%s\0' "$f"; fi
  done |
  tar --null -T - -cf - | tar -xf - -C "$src"

if [[ "${DEB_BUILD_OPTIONS:-}" != *parallel=* ]]; then
  jobs=$(nproc)
  export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }parallel=$jobs"
fi
cd "$src"
dpkg-buildpackage -us -uc -S
dpkg-buildpackage -us -uc -b
cd "$out"
arch=$(dpkg --print-architecture)
for made in "quorvane_$version.dsc" "quorvane_${version}_source.changes" "quorvane_${version}_$arch.deb" \
  "quorvane-dbgsym_${version}_$arch.deb" "quorvane_${version}_$arch.changes"; do
  [[ -f "$made" ]] || fail "dpkg-buildpackage made no $made"
done
# The copy and its build folder go; the packages stay.
rm -rf "$src"
find "$out" -maxdepth 1 -type f -name 'quorvane*' | sort
