#!/usr/bin/env bash
# What the packages in OUT_DIR hold: the program's package only /usr and its AppArmor profile,
# the debug package only /usr/lib/debug, the source package no build output; the metainfo and
# desktop entry valid as installed, and the profile parsed by this machine's apparmor_parser.
#
#   desktop/packaging/check_contents.sh OUT_DIR
set -euo pipefail
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
for tool in dpkg-deb tar appstreamcli desktop-file-validate apparmor_parser; do
  command -v "$tool" >/dev/null || fail "$tool is missing"
done
out=$1
shopt -s nullglob
debs=("$out"/quorvane_*.deb)
dbgsyms=("$out"/quorvane-dbgsym_*.deb)
sources=("$out"/quorvane_*.tar.*)
((${#debs[@]} == 1)) || fail "want one quorvane .deb in $out, found ${#debs[@]}"
((${#dbgsyms[@]} == 1)) || fail "want one quorvane-dbgsym .deb in $out, found ${#dbgsyms[@]}"
((${#sources[@]} == 1)) || fail "want one source tarball in $out, found ${#sources[@]}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# PACKAGE ALLOWED_REGEX: every path in the package matches.
only_paths() {
  dpkg-deb --contents "$1" >"$work/contents"
  awk '{ print $6 }' "$work/contents" >"$work/paths"
  [[ -s "$work/paths" ]] || fail "${1##*/} is empty"
  local stray
  # grep finding nothing ends with 1; anything above is its own failure.
  stray=$(grep -Ev "$2" "$work/paths") || (($? == 1)) || fail "grep failed"
  [[ -z "$stray" ]] || fail "${1##*/} has files where it may not:"$'\n'"$stray"
}
only_paths "${debs[0]}" '^\./((usr/.*)|etc/|etc/apparmor\.d/|etc/apparmor\.d/quorvane)?$'
only_paths "${dbgsyms[0]}" '^\./((usr/|usr/lib/|usr/lib/debug/.*|usr/share/.*))?$'

tar -tf "${sources[0]}" >"$work/source"
junk=$(grep -E '^[^/]+/(build|obj-[^/]*|node_modules|\.git)(/|$)|/node_modules/' "$work/source") ||
  (($? == 1)) || fail "grep failed"
[[ -z "$junk" ]] || fail "the source package holds build output:"$'\n'"$(head -n 5 <<<"$junk")"

root="$work/root"
dpkg-deb --extract "${debs[0]}" "$root"
appstreamcli validate-tree --no-net --strict "$root"
desktop-file-validate "$root/usr/share/applications/com.brellwick.quorvane.desktop"
# Its includes (tunables, local/) resolve against this machine's /etc/apparmor.d.
apparmor_parser -Q -K "$root/etc/apparmor.d/quorvane"
echo "PASS: contents of ${debs[0]##*/}, ${dbgsyms[0]##*/}, ${sources[0]##*/}"
