#!/usr/bin/env bash
# Builds Quorvane and starts it. Installs what it needs.
#
#   tools/run.sh [--hidden]               the app; --hidden starts it in the tray
#   tools/run.sh --demo [--binary FILE]   the app against the bundled sample service
#
# The demo needs root and a display. It starts the sample service (tests/e2e/fake_service.js)
# at https://quorva.example and the app on this display, both inside a private mount namespace
# where alone that name and a throw-away CA are known (tests/e2e/sandbox.sh): nothing on the
# system changes, and the app checks TLS as always. The app gets a fresh profile in /tmp.
# Ctrl+C, or quitting the app, ends everything the demo started and removes the profile.
# --binary FILE runs that build of the app instead of building one (and installs nothing).
set -euo pipefail
cd "$(dirname "$0")/.."

build() {
  tools/deps.sh
  cmake --preset release >/dev/null
  cmake --build --preset release -j "$(nproc)" --target quorvane
}

if [[ "${1:-}" != --demo ]]; then
  build
  exec build/release/desktop/quorvane "$@"
fi

source tests/e2e/sandbox.sh
say() { echo "Quorvane demo: $*"; }
shift
binary=""
while (($#)); do
  case $1 in
    --binary) binary=$(realpath "${2:?--binary needs a file}") && shift 2 ;;
    *) say "unknown option $1 (usage: tools/run.sh --demo [--binary FILE])"; exit 2 ;;
  esac
done

if [[ -z "${QV_DEMO_INSIDE:-}" ]]; then
  [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]] || { say "can't run: no display (DISPLAY is not set)"; exit 1; }
  blocker=$(qv_sandbox_blocker)
  [[ -z "$blocker" ]] || { say "can't run: $blocker"; exit 1; }
  if [[ -z "$binary" ]]; then
    build
    binary=$PWD/build/release/desktop/quorvane
  fi
  blocker=$(qv_sandbox_blocker mount openssl node)
  [[ -z "$blocker" ]] || { say "can't run: $blocker"; exit 1; }
  [[ -x "$binary" ]] || { say "can't run: no app at $binary"; exit 1; }
  QV_DEMO_INSIDE=1 exec unshare --mount --propagation private "$PWD/tools/run.sh" --demo --binary "$binary"
fi

# ---- inside the namespace ----
dir=$(mktemp -d /tmp/quorvane-demo.XXXXXX)
app_pgid=""
finish() {
  set +e
  [[ -n "$app_pgid" ]] && qv_stop_group "$app_pgid"
  qv_stop_started
  rm -rf "$dir"
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

mkdir -p "$dir"/{home/Downloads,data,config,cache,runtime}
chmod 700 "$dir/runtime"
qv_trust_sample_service "$dir" || { say "can't run: the sample service's name and CA could not be set up"; exit 1; }
qv_start_sample_service "$dir" "$dir/requests.log" --demo || exit 1

# The app gets runtime and data folders of its own, so an installed Quorvane that runs already
# neither takes this start as its second one nor shares its site data. Keep the user's session
# bus and Wayland socket, which may have been found through the old runtime folder.
if [[ -z "${DBUS_SESSION_BUS_ADDRESS:-}" && -S "${XDG_RUNTIME_DIR:-/nonexistent}/bus" ]]; then
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus"
fi
if [[ -n "${WAYLAND_DISPLAY:-}" && "$WAYLAND_DISPLAY" != /* && -n "${XDG_RUNTIME_DIR:-}" ]]; then
  export WAYLAND_DISPLAY="$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY"
fi
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY
say "the sample service is at https://quorva.example, seen only by this demo (files in $dir)"
say "a new notification comes every minute; Ctrl+C or Keluar in the tray menu ends the demo"
HOME="$dir/home" XDG_DATA_HOME="$dir/data" XDG_CONFIG_HOME="$dir/config" XDG_CACHE_HOME="$dir/cache" \
  XDG_RUNTIME_DIR="$dir/runtime" setsid "$binary" &
app_pgid=$!
status=0
wait "$app_pgid" || status=$?
exit "$status"
