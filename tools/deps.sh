#!/usr/bin/env bash
# Installs every Debian package the build and the tests need. Safe to run again.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config git clang libclang-rt-14-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libglib2.0-dev libx11-dev libenchant-2-dev hunspell-en-us
  nlohmann-json3-dev libbrotli-dev libpng-dev libicu-dev libpcre2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool imagemagick dbus dbus-x11 at-spi2-core desktop-file-utils
  # the end-to-end run minimises a window: Xvfb has no window manager of its own
  openbox x11-utils
  chromium nodejs hyperfine openssl python3 valgrind iproute2
  bubblewrap xdg-dbus-proxy
  dpkg-dev debhelper dh-apparmor apparmor lintian appstream
)
# A Node.js from elsewhere may already bring npm; Debian's npm would conflict with it.
command -v npm >/dev/null || packages+=(npm)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
