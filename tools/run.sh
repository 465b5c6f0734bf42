#!/usr/bin/env bash
# Builds Quorvane and starts it. Installs what it needs. Pass --hidden to start in the tray.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target quorvane
exec build/release/desktop/quorvane "$@"
