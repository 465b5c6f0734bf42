#!/usr/bin/env bash
# Builds the release preset and makes the Debian package build/package/quorvane_<version>_<arch>.deb.
# Installs what it needs. Then: apt install ./build/package/quorvane_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
# What ships gets Debian's hardening flags (fortified functions, stack protector, RELRO); the
# release preset's own optimisation flags come after them and win.
cmake --preset release -DCMAKE_C_FLAGS="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  -DCMAKE_MODULE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build --preset release --target quorvane
desktop/packaging/make_deb.sh build/release build/package
