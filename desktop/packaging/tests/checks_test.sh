#!/usr/bin/env bash
# The package checks fail where they must: on packages with a fault (small fixtures made here
# with dpkg-deb), and when a tool they run is missing from PATH or fails.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"

# DIR NAME [CONTROL_LINES]: builds DIR (a tree, with DEBIAN/ scripts if any) as package NAME into
# DIR's parent, and prints its path.
build_deb() {
  local dir=$1 name=$2
  mkdir -p "$dir/DEBIAN"
  {
    printf 'Package: %s\nVersion: 1.0.1\nArchitecture: all\n' "$name"
    printf 'Maintainer: Fixture <fixture@brellwick.example>\nDescription: fixture\n'
    [[ -z "${3:-}" ]] || printf '%s\n' "$3"
  } >"$dir/DEBIAN/control"
  dpkg-deb --root-owner-group --build "$dir" "$dir.deb" >/dev/null
  echo "$dir.deb"
}

# --- check_contents.sh: a fixture with the real desktop entry, metainfo and profile ---------
# OUT [EXTRA_PATH]: a fixture set in OUT, with EXTRA_PATH (relative to /) added to the program's
# package.
contents_fixture() {
  local out=$1 tree="$work/tree-${1##*/}"
  mkdir -p "$out" "$tree/usr/share/applications" "$tree/usr/share/metainfo" "$tree/etc/apparmor.d"
  cp "$here/com.brellwick.quorvane.desktop" "$tree/usr/share/applications/"
  cp "$here/com.brellwick.quorvane.metainfo.xml" "$tree/usr/share/metainfo/"
  "$src/debian/apparmor/fit-to-parser" "$src/debian/apparmor/quorvane" \
    "$tree/etc/apparmor.d/quorvane" 2>/dev/null
  if [[ -n "${2:-}" ]]; then
    mkdir -p "$tree/$(dirname "$2")"
    echo stray >"$tree/$2"
  fi
  mv "$(build_deb "$tree" quorvane)" "$out/quorvane_1.0.1_all.deb"
  mkdir -p "$work/dbg-${1##*/}/usr/lib/debug/.build-id/00"
  echo debug >"$work/dbg-${1##*/}/usr/lib/debug/.build-id/00/1.debug"
  mv "$(build_deb "$work/dbg-${1##*/}" quorvane-dbgsym)" "$out/quorvane-dbgsym_1.0.1_all.deb"
  mkdir -p "$work/srctree/quorvane-1.0.1/debian"
  echo "quorvane (1.0.1) unstable; urgency=medium" >"$work/srctree/quorvane-1.0.1/debian/changelog"
  tar -C "$work/srctree" -cJf "$out/quorvane_1.0.1.tar.xz" quorvane-1.0.1
}
contents="$here/check_contents.sh"
contents_fixture "$work/good"
expect_pass "contents: a sound package set" bash "$contents" "$work/good"
contents_fixture "$work/opt" opt/quorvane/stray
expect_fail "contents: a file under /opt" "files where it may not.*|\./opt/quorvane/stray" \
  bash "$contents" "$work/opt"
contents_fixture "$work/etc" etc/quorvane.conf
expect_fail "contents: a file in /etc beside the profile" "\./etc/quorvane\.conf" bash "$contents" "$work/etc"
contents_fixture "$work/junk"
mkdir -p "$work/srctree/quorvane-1.0.1/build/ci"
echo object >"$work/srctree/quorvane-1.0.1/build/ci/a.o"
tar -C "$work/srctree" -cJf "$work/junk/quorvane_1.0.1.tar.xz" quorvane-1.0.1
expect_fail "contents: build output in the source package" "build output" bash "$contents" "$work/junk"
for tool in dpkg-deb tar appstreamcli desktop-file-validate apparmor_parser; do
  expect_fail "contents: $tool fails" "$tool: broken stand-in" \
    env PATH="$(stub_dir "$tool"):$PATH" bash "$contents" "$work/good"
  expect_fail "contents: $tool is missing" "$tool is missing" \
    env PATH="$(path_without "$tool")" bash "$contents" "$work/good"
done

# --- check_lintian.sh: lintian stand-ins, each reporting one outcome -------------------------
lintian_check="$here/check_lintian.sh"
mkdir -p "$work/changes"
touch "$work/changes/quorvane_1.0.1_amd64.changes"
expect_pass "lintian: only an informational tag" env PATH="$(stub_dir lintian \
  'echo "I: quorvane: some-info-tag"')":"$PATH" bash "$lintian_check" "$work/changes"
expect_fail "lintian: a warning" "W: quorvane: some-warning-tag" env PATH="$(stub_dir lintian \
  'echo "W: quorvane: some-warning-tag"')":"$PATH" bash "$lintian_check" "$work/changes"
expect_fail "lintian: an error it also exits for" "E: quorvane source: some-error-tag" \
  env PATH="$(stub_dir lintian 'echo "E: quorvane source: some-error-tag"; exit 1')":"$PATH" \
  bash "$lintian_check" "$work/changes"
expect_fail "lintian: fails with no tag" "lintian ended with 2" \
  env PATH="$(stub_dir lintian)":"$PATH" bash "$lintian_check" "$work/changes"
expect_fail "lintian: missing" "lintian is missing" \
  env PATH="$(path_without lintian)" bash "$lintian_check" "$work/changes"
mkdir -p "$work/no-changes"
expect_fail "lintian: nothing to check" "no \.changes" bash "$lintian_check" "$work/no-changes"

# --- check_install.sh: fixture packages in a throw-away root --------------------------------
install_check="$here/check_install.sh"
if ((EUID != 0)) && [[ "${CI:-}" != true ]]; then
  echo "SKIP: the install cases need root"
  finish
  exit 77
fi
# NAME [CONTROL_LINES] [POSTINST]: a one-file package NAME alone in a folder; prints the folder.
install_fixture() {
  local dir="$work/install-$1"
  mkdir -p "$dir/tree/usr/share/$1"
  echo data >"$dir/tree/usr/share/$1/data"
  if [[ -n "${3:-}" ]]; then
    mkdir -p "$dir/tree/DEBIAN"
    printf '#!/bin/sh\nset -e\n%s\n' "$3" >"$dir/tree/DEBIAN/postinst"
    chmod 0755 "$dir/tree/DEBIAN/postinst"
  fi
  build_deb "$dir/tree" "$1" "${2:-}" >/dev/null
  mkdir -p "$dir/out"
  mv "$dir/tree.deb" "$dir/out/$1_1.0.1_all.deb"
  echo "$dir/out"
}
clean=$(install_fixture qvfixture-clean)
# Its smoke command sees the package installed, runs in the checkout, and can make a user
# namespace (as WebKitGTK's sandbox does).
expect_pass "install: a clean package" bash "$install_check" "$clean" sh -c \
  'test -f /usr/share/qvfixture-clean/data && test -f debian/tests/control && unshare --user true'
[[ ! -e /usr/share/qvfixture-clean ]] || report "install: the package reached this system"
! grep -q throwaway /proc/self/mounts || report "install: its mounts reached this system"
expect_fail "install: a file a maintainer script leaves" "left behind:.*|/etc/qvfixture-left" \
  bash "$install_check" "$(install_fixture qvfixture-left '' 'touch /etc/qvfixture-left')"
expect_fail "install: an unmet dependency" "qvfixture-no-such-package" \
  bash "$install_check" "$(install_fixture qvfixture-dep 'Depends: qvfixture-no-such-package')"
expect_fail "install: a failing smoke command" "smoke command ended with 1" \
  bash "$install_check" "$clean" false
expect_fail "install: dpkg fails" "dpkg: broken stand-in" \
  env PATH="$(stub_dir dpkg):$PATH" bash "$install_check" "$clean"
expect_fail "install: dpkg is missing" "dpkg is missing" \
  env PATH="$(path_without dpkg)" bash "$install_check" "$clean"
finish
