#!/bin/bash
# Where the user may make no user namespace, the web sandbox can't start: the app starts
# without it, says why in one line on standard error, shows its window and loads the site.
# Run as root, it runs the app as another user (uid 1000) in a user namespace of its own whose
# user.max_user_namespaces is 0; root itself could start bubblewrap anyway. The fake service is
# reached and trusted as in the end-to-end run (sandbox.sh). Exits 77 (skipped) where it can't
# run; on CI a missing tool fails it.
#
#   tests/e2e/no_user_namespace_test.sh QUORVANE_BINARY OUT_DIR
set -uo pipefail

usage="usage: no_user_namespace_test.sh QUORVANE_BINARY OUT_DIR"
app=$(realpath "${1:?$usage}")
out=$(realpath -m "${2:?$usage}")
here=$(dirname "$(realpath "$0")")
source "$here/sandbox.sh"
user_id=1000
notice="quorvane: web pages run without a sandbox: this user may not create user namespaces"

case "${QV_NOUSERNS_STAGE:-}" in
"")
  blocker=$(qv_sandbox_blocker mount openssl node Xvfb dbus-daemon setpriv xdotool import)
  [[ -z "$blocker" ]] || qv_skip "$blocker"
  [[ -x "$app" ]] || { echo "missing binary: $app"; exit 1; }
  QV_NOUSERNS_STAGE=mounts exec unshare --mount --propagation private "$0" "$@"
  ;;

mounts)  # root, in a private mount namespace: the service and its trust, then the user's part
  run="$out/run"
  rm -rf "$run"
  mkdir -p "$run"
  qv_make_short_dir || exit 1
  chmod 755 "$qv_short_dir" "$out" "$run"
  profile="$qv_short_dir/user"
  mkdir -p "$profile"/{home,data,config,cache,runtime,sockets}
  chmod 700 "$profile/runtime"
  chown -R "$user_id:$user_id" "$profile"
  trap qv_stop_started EXIT
  trap 'exit 143' TERM INT HUP
  qv_trust_sample_service "$run" || { echo "the service's name and CA could not be set up"; exit 1; }
  qv_start_sample_service "$run" "$run/requests.log" || exit 1
  # A user namespace mapping ids 0-65535 to themselves. Root writes its maps from outside, which
  # needs no /etc/subuid range; the waiting child then runs the next stage as its root.
  gate="$run/gate"
  mkfifo "$gate"
  QV_NOUSERNS_STAGE=namespace QV_PROFILE="$profile" QV_RUN="$run" \
    unshare --user bash -c 'read -r _ < "$0"; exec "$@"' "$gate" "$0" "$@" &
  child=$!
  own=$(readlink /proc/self/ns/user)
  qv_wait_for 10 eval '[[ $(readlink /proc/$child/ns/user) != "$own" ]]' ||
    { echo "no user namespace made"; exit 1; }
  echo "0 0 65536" > "/proc/$child/uid_map" && echo "0 0 65536" > "/proc/$child/gid_map" ||
    { echo "could not map the namespace's ids"; exit 1; }
  echo go > "$gate"
  wait "$child"
  status=$?
  cp "$profile"/*.png "$out/" 2>/dev/null
  exit "$status"
  ;;

namespace)  # root of the user namespace: no more user namespaces in it, then the user
  echo 0 > /proc/sys/user/max_user_namespaces || { echo "could not cap user namespaces"; exit 1; }
  QV_NOUSERNS_STAGE=user exec setpriv --reuid="$user_id" --regid="$user_id" --clear-groups \
    --inh-caps=-all "$0" "$@"
  ;;

user)  # uid 1000, no capabilities, no user namespaces: a display, a bus and the app
  profile=$QV_PROFILE
  requests="$QV_RUN/requests.log"
  app_pgid=""
  cleanup() {
    [[ -n "$app_pgid" ]] && qv_stop_group "$app_pgid"
    qv_stop_started
  }
  trap cleanup EXIT
  trap 'exit 143' TERM INT HUP
  qv_start_xvfb "$profile" || exit 1
  qv_start_session_bus "$profile" "$profile/sockets" || exit 1
  unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY
  env HOME="$profile/home" XDG_DATA_HOME="$profile/data" XDG_CONFIG_HOME="$profile/config" \
    XDG_CACHE_HOME="$profile/cache" XDG_RUNTIME_DIR="$profile/runtime" GDK_BACKEND=x11 \
    NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory setsid "$app" > "$profile/app.out" 2> "$profile/app.err" &
  app_pgid=$!

  failures=0
  check() {  # DESCRIPTION DETAIL COMMAND...
    local what=$1 detail=$2
    shift 2
    if "$@"; then echo "ok: $what"; else echo "FAIL: $what: $(eval "$detail" 2>&1)"; failures=$((failures + 1)); fi
  }
  running_as() { [[ $(stat -c %u "/proc/$app_pgid") == "$user_id" ]]; }
  site_loaded() { grep -qF "quorva.example /links/feed" "$requests"; }
  window_shown() { xdotool search --onlyvisible --name '^Quorvane$' >/dev/null 2>&1; }
  app_alive() { kill -0 "$app_pgid" 2>/dev/null; }
  check "the app runs as uid $user_id" 'stat -c %u "/proc/$app_pgid"' running_as
  check "the site loaded and ran its script" 'echo "the service saw: $(tr "\n" " " < "$requests"); $(tail -n 5 "$profile/app.err")"' \
    qv_wait_for 60 site_loaded
  check "the window shows" 'echo no Quorvane window on show' qv_wait_for 15 window_shown
  sleep 1
  import -window root "$profile/quorvane-no-sandbox.png" 2>/dev/null
  check "the app still runs" 'tail -n 5 "$profile/app.err"' app_alive
  check "one line on standard error says why the sandbox is off" 'cat "$profile/app.err"' \
    eval '[[ $(grep -c "^$notice (No space left on device); an administrator can " "$profile/app.err") == 1 ]]'
  ((failures)) && { echo "$failures check(s) failed"; exit 1; }
  echo "all checks passed"
  ;;
esac
