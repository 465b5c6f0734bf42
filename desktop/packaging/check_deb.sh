#!/usr/bin/env bash
# Makes the Debian package from a built tree and checks it the way Debian checks packages, then
# runs it from where it unpacks: a first copy under Xvfb maps the installed GTK module, and the
# installed binary hands over to it as a second copy with no display.
#
#   desktop/packaging/check_deb.sh BUILD_DIR OUT_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

deb=$("$here/make_deb.sh" "$1" "$2")
echo "$deb: $(stat -c %s "$deb") bytes"
echo "Depends: $(dpkg-deb --field "$deb" Depends)"

outside=$(dpkg-deb --contents "$deb" | awk '{ print $6 }' | grep -Ev '^\./(usr/.*)?$' || true)
[[ -z "$outside" ]] || fail "files outside /usr: $outside"

# No error, and no warning but these, each kept for the reason given.
kept_warnings=(
  # A desktop app started from its launcher; its one option, --hidden, is for the autostart entry.
  no-manual-page
)
lintian --tag-display-limit 0 "$deb" >"$work/lintian" 2>&1 || true
cat "$work/lintian"
unexpected=$(grep -E '^[EW]: ' "$work/lintian" | grep -vE "^W: quorvane: ($(
  IFS='|'
  echo "${kept_warnings[*]}"
)) " || true)
[[ -z "$unexpected" ]] || fail "lintian: $unexpected"

root="$work/root"
dpkg-deb --extract "$deb" "$root"
# The metainfo as installed, with the desktop entry its <launchable> names.
appstreamcli validate-tree --no-net --strict "$root"
desktop-file-validate "$root/usr/share/applications/com.brellwick.quorvane.desktop"

xvfb-run -a dbus-run-session -- bash "$here/../tests/gtk/second_start_test.sh" \
  "$root/usr/bin/quorvane" "$root/usr/lib/quorvane/quorvane-gtk.so"
