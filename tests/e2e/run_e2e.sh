#!/bin/bash
# The real quorvane binary against a fake web service over HTTPS, on a private X server and D-Bus.
# Needs root: it runs itself in a private mount namespace, where a generated /etc/hosts sends
# quorva.example to 127.0.0.1 and a CA bundle with a test CA made here replaces the system one,
# so WebKit trusts the fake service with the app's TLS checks as they are.
# Exits 77 (skipped) without root, unshare, openssl, node, Xvfb or the D-Bus tools.
#
# By hand, as root, from the top of the tree:
#   cmake --build build/e2e --target quorvane e2e_fake_notifications
#   tests/e2e/run_e2e.sh build/e2e/desktop/quorvane /tmp/qv-e2e build/e2e/tests/e2e/e2e_fake_notifications
# then look at /tmp/qv-e2e/quorvane-e2e.png and the logs in /tmp/qv-e2e/run/.
set -uo pipefail

usage="usage: run_e2e.sh QUORVANE_BINARY OUT_DIR FAKE_NOTIFICATIONS_BINARY"
app=$(realpath "${1:?$usage}")
out=$(realpath -m "${2:?$usage}")
notifier=$(realpath "${3:?$usage}")
here=$(dirname "$(realpath "$0")")
readonly SKIP=77

if [[ -z "${QV_E2E_INSIDE:-}" ]]; then
  [[ $(id -u) -eq 0 ]] || { echo "skipped: needs root for a private mount namespace"; exit $SKIP; }
  for tool in unshare mount openssl node Xvfb dbus-daemon dbus-monitor gdbus import xdotool; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit $SKIP; }
  done
  [[ -x "$app" && -x "$notifier" ]] || { echo "no binary at $app or $notifier"; exit 1; }
  unshare --mount --propagation private true 2>/dev/null || { echo "skipped: unshare --mount fails here"; exit $SKIP; }
  # No private network namespace: with only a loopback interface, name lookups that ask for
  # configured address families (GLib's do) find nothing, even in /etc/hosts.
  QV_E2E_INSIDE=1 exec unshare --mount --propagation private "$0" "$@"
fi

# ---- inside the namespaces ----
set -e
run="$out/run"
rm -rf "$run"
mkdir -p "$run"/{home,data,config,cache,runtime,tls}
chmod 700 "$run/runtime"
pids=()
app_pgid=""

cleanup() {
  set +e
  [[ -n "$app_pgid" ]] && stop_group "$app_pgid"
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[$i]}" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

# TERM to the whole process group (the app and its WebKit processes), KILL after 5 s.
stop_group() {
  local pgid=$1
  kill -TERM -- "-$pgid" 2>/dev/null || return 0
  for _ in $(seq 50); do pgrep -g "$pgid" >/dev/null || return 0; sleep 0.1; done
  kill -KILL -- "-$pgid" 2>/dev/null
  sleep 0.2
}

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

# Polls a condition every 0.1 s for at most $1 seconds.
wait_for() {
  local seconds=$1; shift
  for _ in $(seq $((seconds * 10))); do "$@" && return 0; sleep 0.1; done
  return 1
}

# ---- trust and name resolution for quorva.example ----
tls="$run/tls"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Quorvane E2E Test CA" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
  -keyout "$tls/ca.key" -out "$tls/ca.crt" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -subj "/CN=quorva.example" -keyout "$tls/service.key" \
  -out "$tls/service.csr" 2>/dev/null
printf '%s\n' "subjectAltName=DNS:quorva.example,DNS:pautan.example" "extendedKeyUsage=serverAuth" \
  "basicConstraints=CA:FALSE" "keyUsage=critical,digitalSignature,keyEncipherment" > "$tls/service.ext"
openssl x509 -req -in "$tls/service.csr" -CA "$tls/ca.crt" -CAkey "$tls/ca.key" -CAcreateserial \
  -days 2 -extfile "$tls/service.ext" -out "$tls/service.crt" 2>/dev/null
cat /etc/ssl/certs/ca-certificates.crt "$tls/ca.crt" > "$tls/ca-bundle.crt"
printf '127.0.0.1 localhost\n127.0.0.1 quorva.example\n127.0.0.1 pautan.example\n' > "$run/hosts"
mount --bind "$run/hosts" /etc/hosts
mount --bind "$tls/ca-bundle.crt" /etc/ssl/certs/ca-certificates.crt

# ---- the fake service, X server and session bus ----
requests="$run/requests.log"
: > "$requests"
node "$here/fake_service.js" "$tls/service.key" "$tls/service.crt" "$requests" 443 127.0.0.1 \
  2> "$run/service.err" &
pids+=($!)
wait_for 10 grep -q '^listening$' "$requests" || { cat "$run/service.err"; echo "fake service did not start"; exit 1; }

Xvfb -displayfd 3 -screen 0 1400x900x24 -nolisten tcp 3> "$run/display" 2> "$run/xvfb.err" &
pids+=($!)
wait_for 10 test -s "$run/display" || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -n 1 "$run/display")"

# A bus of its own, without the system's activatable services: nothing starts behind the test.
cat > "$run/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$run/runtime</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
dbus-daemon --config-file="$run/bus.conf" --nofork --print-address=3 3> "$run/bus" 2> "$run/dbus.err" &
pids+=($!)
wait_for 10 test -s "$run/bus" || { echo "dbus-daemon did not start"; exit 1; }
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$run/bus")
export DBUS_SESSION_BUS_ADDRESS

monitor="$run/dbus-monitor.log"
dbus-monitor --session "type='signal',interface='com.canonical.Unity.LauncherEntry'" \
  "type='method_call',interface='org.freedesktop.Notifications',member='Notify'" > "$monitor" 2>&1 &
pids+=($!)
wait_for 5 test -s "$monitor" || true
notifications="$run/notifications.log"
"$notifier" "$notifications" 2> "$run/notifications.err" &
pids+=($!)
wait_for 10 grep -qs '^ready$' "$notifications" || { echo "fake notification server did not start"; exit 1; }

unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY

start_app() {
  HOME="$run/home" XDG_DATA_HOME="$run/data" XDG_CONFIG_HOME="$run/config" XDG_CACHE_HOME="$run/cache" \
    XDG_RUNTIME_DIR="$run/runtime" GDK_BACKEND=x11 NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory \
    setsid "$app" > "$run/app-$1.out" 2> "$run/app-$1.err" &
  app_pgid=$!
}

logged() { grep -qF "quorva.example $1" "$requests"; }
all_fetched() { logged "/app?" && logged /links/feed && logged "/notifications/feed?after=$1"; }
launcher_count() {  # the count of the app's newest LauncherEntry Update that shows one, or nothing
  awk '/member=Update/ { getline; u = ($0 ~ /"application:\/\/com\.brellwick\.quorvane\.desktop"$/) }
       u && /"count"/ { getline; c = $NF }
       u && /"count-visible"/ { getline; if ($NF == "true") last = c; u = 0 } END { print last }' "$monitor"
}

# ---- first run: nothing stored yet ----
start_app first
if wait_for 40 all_fetched 0; then
  pass "the site view fetched the start page and both feeds"
else
  fail "the service saw only: $(tr '\n' ' ' < "$requests")"
fi
logged "/app?app=mac&appv=1.0.1" && pass "start address /app?app=mac&appv=1.0.1" \
  || fail "no start page request with app=mac&appv=1.0.1"

if wait_for 10 test "$(launcher_count)" = 3; then
  pass "the unread count 3 reached the launcher badge"
else
  fail "no LauncherEntry Update with count 3 (last: '$(launcher_count)')"
fi
tray_tooltip() {
  local name
  name=$(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.ListNames | grep -o 'org\.kde\.StatusNotifierItem-[0-9-]*' | head -n 1)
  [[ -n "$name" ]] && gdbus call --session --dest "$name" --object-path /StatusNotifierItem \
    --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem ToolTip 2>/dev/null
}
if wait_for 5 eval 'tray_tooltip | grep -qF "Quorvane (3)"'; then
  pass "tray tooltip Quorvane (3)"
else
  fail "tray tooltip is $(tray_tooltip || echo unreadable)"
fi
notified() { grep -q "	$1	" "$notifications"; }
[[ $(grep -vc '^ready$' "$notifications") == 0 ]] && pass "no notifications on first use" \
  || fail "first use replayed old notifications: $(grep -v '^ready$' "$notifications")"

# ---- screenshot: the strip with its four link buttons beside the site page ----
shot="$out/quorvane-e2e.png"
window=$(xdotool search --name '^Quorvane$' | head -n 1 || true)
[[ -n "$window" ]] || fail "no window titled Quorvane"
X=0 Y=0
[[ -n "$window" ]] && eval "$(xdotool getwindowgeometry --shell "$window")"
colours() {  # unique colours of a WxH+X+Y rectangle of the screenshot, relative to the window
  /usr/bin/convert "$shot" -crop "$1x$2+$((X + $3))+$((Y + $4))" -depth 8 txt:- |
    grep -o '#[0-9A-F]\{6\}' | sort -u
}
strip_ready() {
  import -window root "$shot" 2>/dev/null || return 1
  local column
  column=$(colours 1 500 21 0)
  for c in 0EA5E9 F97316 22C55E E11D48; do grep -q "#$c" <<< "$column" || return 1; done
  colours 64 40 0 0 | grep -q '#EF4444'
}
wait_for 10 strip_ready || true
[[ -s "$shot" ]] || import -window root "$shot"
colours 1 1 2 700 | grep -q '#1F2937' && pass "strip background #1f2937 at the window's left edge" \
  || fail "left edge is $(colours 1 1 2 700)"
colours 1 1 700 700 | grep -q '#ECFDF5' && pass "site page background right of the strip" \
  || fail "site area is $(colours 1 1 700 700)"
[[ $(colours 1 1 62 700) == '#1F2937' && $(colours 1 1 66 700) == '#ECFDF5' ]] \
  && pass "the strip is 64 pixels wide" || fail "strip edge: $(colours 6 1 61 700 | tr '\n' ' ')"
column=$(colours 1 500 21 0)
for c in 0EA5E9 F97316 22C55E E11D48; do
  grep -q "#$c" <<< "$column" && pass "link button #$c in the strip" \
    || fail "no link button #$c in the strip ($(grep -c favicon "$requests") favicon requests)"
done
colours 64 40 0 0 | grep -q '#EF4444' && pass "unread badge on the site button" \
  || fail "no red unread badge on the strip's site button"
pgrep -g "$app_pgid" -x quorvane >/dev/null && pass "app still running" || fail "app died: $(tail -n 5 "$run/app-first.err")"
# Measurement only: QV_E2E_IDLE_SECONDS=60 reports the process tree's PSS after that long idle.
if [[ -n "${QV_E2E_IDLE_SECONDS:-}" ]]; then
  sleep "$QV_E2E_IDLE_SECONDS"
  pss=0
  for pid in $(pgrep -g "$app_pgid"); do
    kb=$(awk '/^Pss:/ { print $2 }' "/proc/$pid/smaps_rollup" 2>/dev/null || true)
    pss=$((pss + ${kb:-0}))
  done
  echo "PSS after ${QV_E2E_IDLE_SECONDS} s idle: ${pss} KiB ($(pgrep -g "$app_pgid" | wc -l) processes)"
fi
# WebKit writes local storage a little later; the second run needs the number on disk.
stored() { grep -aqs quorva-desktop-last "$run"/data/*/localstorage/*quorva.example*; }
wait_for 10 stored || fail "the last number seen never reached local storage on disk"
stop_group "$app_pgid"
pgrep -g "$app_pgid" >/dev/null && fail "processes left: $(pgrep -g "$app_pgid" -a)" || pass "app and WebKit processes gone"
app_pgid=""

# ---- second run: the stored last number brings only the newer notification ----
start_app second
if wait_for 40 all_fetched 5; then
  pass "second run polled after the stored number 5"
else
  fail "second run did not poll with after=5: $(tr '\n' ' ' < "$requests")"
fi
if wait_for 10 grep -qx "Quorvane	Peringatan	Hantar dokumen kepada pelanggan hari ini" "$notifications"; then
  pass "the new item reached the notification server with its title and body"
else
  fail "no notification for the new item: $(tr '\n' '|' < "$notifications")"
fi
notified 'Dokumen dikongsi' && fail "an old notification was replayed" || pass "old notifications not replayed"
stop_group "$app_pgid"
pgrep -g "$app_pgid" >/dev/null && fail "processes left: $(pgrep -g "$app_pgid" -a)" || pass "app and WebKit processes gone"
app_pgid=""

echo "screenshot: $shot"
if ((failures)); then
  echo "$failures check(s) failed; logs in $run"
  exit 1
fi
echo "all checks passed"
