#!/usr/bin/env bash
# Makes the Debian package from a built tree and prints its path:
#
#   desktop/packaging/make_deb.sh BUILD_DIR OUT_DIR   ->  OUT_DIR/quorvane_<version>_<arch>.deb
#
# The tree's own install rules lay out /usr; this adds what only a .deb has: the changelog, the
# control file with a Depends line that dpkg-shlibdeps works out from the binaries, and md5sums.
# Version and date come from the newest release in the metainfo, which the configure step holds
# to the project's version.
set -euo pipefail
umask 022
build=$(realpath "$1")
mkdir -p "$2"
out=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Staged where a source package's build would put them, which is where dpkg-shlibdeps looks.
src="$work/src"
root="$src/debian/quorvane"
maintainer="Brellwick Works <quorvane@brellwick.example>"

DESTDIR="$root" cmake --install "$build" --prefix /usr --strip >/dev/null
metainfo="$root/usr/share/metainfo/com.brellwick.quorvane.metainfo.xml"
release=$(grep -m1 -o '<release version="[^"]*" date="[^"]*"' "$metainfo")
version=$(sed -E 's/.*version="([^"]*)".*/\1/' <<<"$release")
date=$(sed -E 's/.*date="([^"]*)".*/\1/' <<<"$release")
arch=$(dpkg --print-architecture)

doc="$root/usr/share/doc/quorvane"
mkdir -p "$doc"
# A package with no Debian revision is native: its changelog is changelog.gz.
cat >"$work/changelog" <<EOF
quorvane ($version) stable; urgency=medium

  * Release $version.

 -- $maintainer  $(LC_ALL=C date -u -R -d "$date")
EOF
gzip -9n -c "$work/changelog" >"$doc/changelog.gz"
chmod 0644 "$doc/changelog.gz"

# dpkg-shlibdeps reads the package's name from a control file and finds its root by DEBIAN/.
mkdir -p "$root/DEBIAN"
printf 'Source: quorvane\n\nPackage: quorvane\nArchitecture: any\n' >"$src/debian/control"
cd "$src"
mapfile -t elves < <(find debian/quorvane/usr/bin debian/quorvane/usr/lib -type f | sort)
depends=$(dpkg-shlibdeps -O "${elves[@]/#/-e}")
depends=${depends#shlibs:Depends=}

(cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$root/DEBIAN/md5sums"
cat >"$root/DEBIAN/control" <<EOF
Package: quorvane
Version: $version
Architecture: $arch
Maintainer: $maintainer
Installed-Size: $(du -sk --exclude=DEBIAN "$root" | cut -f1)
Depends: $depends
Section: net
Priority: optional
Description: desktop companion app for the Brellwick web service
 Quorvane shows the service's web app in one window, with a strip of the
 user's own links beside it, and adds desktop notifications, an unread count,
 a tray icon with a menu, downloads that land in the Downloads folder, start
 at login and a single running copy.
EOF
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"

deb="$out/quorvane_${version}_${arch}.deb"
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
echo "$deb"
