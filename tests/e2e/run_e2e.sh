#!/bin/bash
# The real quorvane binary against a fake web service over HTTPS, on a private X server and D-Bus,
# along the paths a user walks every day. Needs root: it runs itself in a private mount namespace
# where the fake service is reachable and trusted (sandbox.sh). Prints one line per check.
# Exits 77 (skipped) without root, unshare, openssl, node, Xvfb, ImageMagick, xdotool or the
# D-Bus tools; on CI that fails it instead.
#
# By hand, as root, from the top of the tree:
#   cmake --build build/e2e --target quorvane e2e_fake_notifications e2e_close_window
#   tests/e2e/run_e2e.sh build/e2e/desktop/quorvane /tmp/qv-e2e \
#     build/e2e/tests/e2e/e2e_fake_notifications build/e2e/tests/e2e/e2e_close_window \
#     build/e2e/tests/e2e/e2e_fake_watcher
# then look at the screenshots in /tmp/qv-e2e and the logs in /tmp/qv-e2e/run/. The app's
# profile and runtime folder, and the bus socket, live in a short folder under /tmp, removed
# at the end.
set -uo pipefail

usage="usage: run_e2e.sh QUORVANE_BINARY OUT_DIR FAKE_NOTIFICATIONS_BINARY CLOSE_WINDOW_BINARY FAKE_WATCHER_BINARY"
app=$(realpath "${1:?$usage}")
out=$(realpath -m "${2:?$usage}")
notifier=$(realpath "${3:?$usage}")
closer=$(realpath "${4:?$usage}")
tray_watcher=$(realpath "${5:?$usage}")
here=$(dirname "$(realpath "$0")")
source "$here/sandbox.sh"

if [[ -z "${QV_E2E_INSIDE:-}" ]]; then
  blocker=$(qv_sandbox_blocker mount openssl node Xvfb dbus-daemon dbus-monitor gdbus import convert xdotool openbox xprop)
  [[ -z "$blocker" ]] || qv_skip "$blocker"
  [[ -x "$app" && -x "$notifier" && -x "$closer" && -x "$tray_watcher" ]] ||
    { echo "missing binaries: $app $notifier $closer $tray_watcher"; exit 1; }
  # No private network namespace: with only a loopback interface, name lookups that ask for
  # configured address families (GLib's do) find nothing, even in /etc/hosts.
  QV_E2E_INSIDE=1 exec unshare --mount --propagation private "$0" "$@"
fi

# ---- inside the namespace ----
set -e
run="$out/run"
rm -rf "$run"
mkdir -p "$run/bin"
qv_make_short_dir
profile=$qv_short_dir
mkdir -p "$profile"/{home/Downloads,data/applications,config,cache,runtime}
chmod 700 "$profile/runtime"
rm -f "$out"/quorvane-e2e*.png
app_pgid=""

cleanup() {
  set +e
  [[ -n "$app_pgid" ]] && qv_stop_group "$app_pgid"
  qv_stop_started
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
check() {  # check DESCRIPTION DETAIL COMMAND...; DETAIL is a snippet whose output explains a failure
  local what=$1 detail=$2
  shift 2
  if "$@"; then pass "$what"; else fail "$what: $(eval "$detail" 2>&1)"; fi
}
wait_for() { qv_wait_for "$@"; }

# ---- the service, X server, session bus and notification server ----
qv_trust_sample_service "$run"
requests="$run/requests.log"
qv_start_sample_service "$run" "$requests"
qv_start_xvfb "$run"
qv_start_session_bus "$run" "$qv_short_dir/bus"

monitor="$run/dbus-monitor.log"
dbus-monitor --session "type='signal',interface='com.canonical.Unity.LauncherEntry'" \
  "type='method_call',interface='org.freedesktop.Notifications',member='Notify'" > "$monitor" 2>&1 &
qv_pids+=($!)
wait_for 5 test -s "$monitor" || true
notifications="$run/notifications.log"
"$notifier" "$notifications" 2> "$run/notifications.err" &
notifier_pid=$!
qv_pids+=($notifier_pid)
wait_for 10 grep -qs '^ready$' "$notifications" || { echo "fake notification server did not start"; exit 1; }
# A panel that shows tray icons; the last checks take it away.
watcher_log="$run/watcher.log"
start_tray_watcher() {
  : > "$watcher_log"
  "$tray_watcher" "$watcher_log" 2>> "$run/watcher.err" &
  watcher_pid=$!
  qv_pids+=($watcher_pid)
  wait_for 10 grep -qs '^ready$' "$watcher_log"
}
start_tray_watcher || { echo "fake tray watcher did not start"; exit 1; }

# ---- a fake browser and PDF reader: the defaults for https and PDF in the app's data dirs ----
opened="$run/opened.log"
: > "$opened"
cat > "$run/bin/record-open" <<SH
#!/bin/sh
printf '%s %s\n' "\$1" "\$2" >> '$opened'
SH
chmod +x "$run/bin/record-open"
desktop_entry() {  # desktop_entry NAME KIND FIELD_CODE MIME_TYPES
  printf '%s\n' "[Desktop Entry]" "Type=Application" "Name=E2E $2" "NoDisplay=true" \
    "Exec=\"$run/bin/record-open\" $2 $3" "MimeType=$4" > "$profile/data/applications/$1.desktop"
}
desktop_entry qv-e2e-browser browser %u "x-scheme-handler/http;x-scheme-handler/https;"
desktop_entry qv-e2e-reader reader %f "application/pdf;"
printf '%s\n' "[Default Applications]" "x-scheme-handler/http=qv-e2e-browser.desktop" \
  "x-scheme-handler/https=qv-e2e-browser.desktop" "application/pdf=qv-e2e-reader.desktop" \
  > "$profile/config/mimeapps.list"

unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY

app_env=(env HOME="$profile/home" XDG_DATA_HOME="$profile/data" XDG_CONFIG_HOME="$profile/config"
  XDG_CACHE_HOME="$profile/cache" XDG_RUNTIME_DIR="$profile/runtime" GDK_BACKEND=x11 NO_AT_BRIDGE=1
  GSETTINGS_BACKEND=memory)
start_app() {  # start_app NAME [ARGUMENTS...]
  local name=$1
  shift
  # A plain command, so that $! is setsid's own process: the app, leading its new group.
  "${app_env[@]}" setsid "$app" "$@" > "$run/app-$name.out" 2> "$run/app-$name.err" &
  app_pgid=$!
  requests_from=$(($(wc -l < "$requests") + 1))
}
# A second copy, run to its end: it hands over to the running one and exits.
second_start_status() {
  local status=0
  "${app_env[@]}" timeout 30 "$app" "$@" > "$run/app-second-start.out" 2> "$run/app-second-start.err" || status=$?
  echo "$status"
}
app_name=$(basename "$app" | cut -c 1-15)
app_alive() { pgrep -g "$app_pgid" -x "$app_name" >/dev/null; }
stop_app() {
  qv_stop_group "$app_pgid"
  check "app and WebKit processes gone" 'echo "left: $(pgrep -g "$app_pgid" -a | tr "\n" " ")"' \
    eval '! pgrep -g "$app_pgid" >/dev/null'
  app_pgid=""
}

# Requests since the app was last started.
this_run() { tail -n "+$requests_from" "$requests"; }
logged() { this_run | grep -qF "quorva.example $1"; }
count_logged() { this_run | grep -cF "quorva.example $1" || true; }
all_fetched() { logged "/app?" && logged /links/feed && logged "/notifications/feed?after=$1"; }
launcher_count() {  # the count of the app's newest LauncherEntry Update that shows one, or nothing [in $1]
  awk '/member=Update/ { getline; u = ($0 ~ /"application:\/\/com\.brellwick\.quorvane\.desktop"$/) }
       u && /"count"/ { getline; c = $NF }
       u && /"count-visible"/ { getline; if ($NF == "true") last = c; u = 0 } END { print last }' "${1:-$monitor}"
}
tray_tooltip() {
  local name
  name=$(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.ListNames | grep -o 'org\.kde\.StatusNotifierItem-[0-9-]*' | head -n 1)
  [[ -n "$name" ]] && gdbus call --session --dest "$name" --object-path /StatusNotifierItem \
    --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem ToolTip 2>/dev/null
}
tooltip_shows() { tray_tooltip | grep -qF "$1"; }
notified() { grep -q "	$1	" "$notifications"; }
window_visible() { xdotool search --onlyvisible --name '^Quorvane$' >/dev/null 2>&1; }

# ---- screenshots, read relative to the window ----
shot="$out/quorvane-e2e.png"
X=0 Y=0
find_window() {
  window=$(xdotool search --name '^Quorvane$' | head -n 1 || true)
  [[ -n "$window" ]] && eval "$(xdotool getwindowgeometry --shell "$window")"
  [[ -n "$window" ]]
}
colours() {  # unique colours of a WxH+X+Y rectangle of the screenshot, relative to the window
  /usr/bin/convert "$shot" -crop "$1x$2+$((X + $3))+$((Y + $4))" -depth 8 txt:- |
    grep -o '#[0-9A-F]\{6\}' | sort -u
}
screenshot() { import -window root "$shot" 2>/dev/null; }
strip_ready() {
  screenshot || return 1
  local column
  column=$(colours 1 500 21 0)
  for c in 0EA5E9 F97316 22C55E E11D48; do grep -q "#$c" <<< "$column" || return 1; done
  colours 64 40 0 0 | grep -q '#EF4444'
}
content_is() { screenshot && [[ $(colours 1 1 700 700) == "#$1" ]]; }
button_top() {  # the first row of the strip button with colour $1, relative to the window
  /usr/bin/convert "$shot" -crop "1x500+$((X + 21))+$Y" +repage -depth 8 txt:- |
    awk -v c="#$1" 'index($0, c) { split($1, p, /[,:]/); print p[2]; exit }'
}
click() { xdotool mousemove --sync "$1" "$2" click 1; }
# The start page's action buttons: fake_service.js places them 360 x 48 at x 32 of the page,
# with their tops at y 300 (PDF), 364 (external link) and 428 (print); the page starts right
# of the 64-pixel strip.
click_action() { click $((X + 64 + 32 + 180)) $((Y + $1 + 24)); }

# From here on a failed step is a failed check, and the run goes on to the others.
set +e

# ---- first run: nothing stored yet ----
start_app first
check "the site view fetched the start page and both feeds" 'echo "the service saw only: $(tr "\n" " " < "$requests")"' \
  wait_for 40 all_fetched 0
check "start address /app?app=mac&appv=1.0.1" 'echo no such request' logged "/app?app=mac&appv=1.0.1"
check "the unread count 3 reached the launcher badge" 'echo "last count shown: $(launcher_count)"' \
  wait_for 10 eval '[[ $(launcher_count) == 3 ]]'
# A dock that starts after the count was sent: it hears the count within a minute.
late_dock="$run/late-dock.log"
dbus-monitor --session "type='signal',interface='com.canonical.Unity.LauncherEntry'" > "$late_dock" 2>&1 &
qv_pids+=($!)
late_dock_from=$(date +%s)
check "tray tooltip Quorvane (3)" 'echo "tooltip is $(tray_tooltip || echo unreadable)"' wait_for 5 tooltip_shows "Quorvane (3)"
check "no notifications on first use" 'echo "replayed: $(grep -v "^ready$" "$notifications" | tr "\n" "|")"' \
  eval '[[ $(grep -vc "^ready$" "$notifications") == 0 ]]'

# The strip with its four link buttons beside the site page.
window=""
check "a window titled Quorvane" 'echo none found' wait_for 10 find_window
wait_for 10 strip_ready || true
[[ -s "$shot" ]] || screenshot
check "strip background #1f2937 at the window's left edge" 'echo "left edge is $(colours 1 1 2 700)"' \
  eval '[[ $(colours 1 1 2 700) == "#1F2937" ]]'
check "site page background right of the strip" 'echo "site area is $(colours 1 1 700 700)"' \
  eval '[[ $(colours 1 1 700 700) == "#ECFDF5" ]]'
check "the strip is 64 pixels wide" 'echo "strip edge: $(colours 6 1 61 700 | tr "\n" " ")"' \
  eval '[[ $(colours 1 1 62 700) == "#1F2937" && $(colours 1 1 66 700) == "#ECFDF5" ]]'
column=$(colours 1 500 21 0)
for c in 0EA5E9 F97316 22C55E E11D48; do
  check "link button #$c in the strip" 'echo "$(count_logged favicon) favicon requests"' grep -q "#$c" <<< "$column"
done
check "unread badge on the site button" 'echo no red badge' eval 'colours 64 40 0 0 | grep -q "#EF4444"'
cp "$shot" "$out/quorvane-e2e-start.png"

# An external link goes to the default browser; the site stays on its page. The PDF clicks
# below are the barrier: they need the start page, and come after.
external=https://pautan.example/berita
click_action 364
check "the external link went to the default browser" 'echo "opened: $(tr "\n" "|" < "$opened")"' \
  wait_for 15 grep -qxF "browser $external" "$opened"

# The site's PDF link, clicked twice: two files, two notifications naming them, nothing lost.
downloads="$profile/home/Downloads"
download_notes() { grep -c '	Quorvane · Muat turun	' "$notifications" || true; }
saved_note() { grep -qxF "Quorvane	Quorvane · Muat turun	Disimpan: $downloads/$1" "$notifications"; }
click_action 300
wait_for 20 eval '(($(download_notes) >= 1))' || true
click_action 300
wait_for 20 eval '(($(download_notes) >= 2))' || true
download_log() { grep '· Muat turun' "$notifications" | cut -f 3 | tr '\n' '|'; }
check "the PDF link was fetched as a download twice" 'echo "$(count_logged /laporan/report.pdf?dl=1) requests"' \
  eval '[[ $(count_logged /laporan/report.pdf?dl=1) == 2 ]]'
check "first download notified as Disimpan: …/report.pdf" 'echo "notifications: $(download_log)"' saved_note report.pdf
check "second download notified as Disimpan: …/report (1).pdf" 'echo "notifications: $(download_log)"' saved_note "report (1).pdf"
whole_pdf() { [[ -s "$1" ]] && head -c 8 "$1" | grep -q '^%PDF-1.4' && tail -c 6 "$1" | grep -q '%%EOF'; }
check "Downloads holds report.pdf and report (1).pdf, both whole" \
  'echo "Downloads holds: $(ls -A "$downloads" | tr "\n" "|")"' \
  eval '[[ $(ls -A "$downloads" | tr "\n" "|") == "report (1).pdf|report.pdf|" ]] &&
        whole_pdf "$downloads/report.pdf" && cmp -s "$downloads/report.pdf" "$downloads/report (1).pdf"'
check "both files were handed to the default PDF reader" 'echo "opened: $(tr "\n" "|" < "$opened")"' \
  wait_for 10 eval 'grep -qxF "reader $downloads/report.pdf" "$opened" &&
                    grep -qxF "reader $downloads/report (1).pdf" "$opened"'
check "the site stayed on its page after the external link" \
  'echo "requests: $(this_run | grep -F -e "pautan.example /berita" -e "/app?" | tr "\n" " ")"' \
  eval '[[ $(count_logged "/app?") == 1 ]] && ! this_run | grep -q "^pautan.example /berita"'

# A link view opened from the strip; the command its page sends is refused.
screenshot
top=$(button_top 0EA5E9)
if [[ -n "$top" ]]; then
  click $((X + 32)) $((Y + top + 21))
  probe_line="probe /kalendar refused: Command set_unread not allowed by ACL"
  check "the strip's Kalendar button opened its link view" 'echo no request for /kalendar' wait_for 15 logged /kalendar
  check "the link view's set_unread was refused: Command set_unread not allowed by ACL" \
    'echo "probe said: $(grep "^probe " "$requests" | tr "\n" "|")"' wait_for 15 grep -qxF "$probe_line" "$requests"
  check "the link view is on show right of the strip" 'echo "content area is $(colours 1 1 700 700)"' \
    wait_for 10 content_is E0F2FE
  check "its title's count (2) shows as a badge on its strip button" 'echo no red badge' \
    wait_for 10 eval 'screenshot && colours 64 44 0 $((top - 6)) | grep -q "#EF4444"'
  cp "$shot" "$out/quorvane-e2e-link-view.png"
  check "the refused call left the badge at 3" 'echo "launcher shows $(launcher_count), tooltip $(tray_tooltip)"' \
    eval '[[ $(launcher_count) == 3 ]] && tooltip_shows "Quorvane (3)"'
else
  fail "no Kalendar button found in the strip"
fi

# Halfway: every web process of the app is killed, as the out-of-memory killer would. The views
# load again by themselves and the strip's buttons work again.
now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f", b - a }'; }
web_pids=$(pgrep -g "$app_pgid" -x WebKitWebProces | tr '\n' ' ')
feeds_before=$(count_logged /links/feed)
kalendar_before=$(count_logged /kalendar)
if [[ -n "$web_pids" ]]; then
  killed_at=$(now)
  kill -KILL $web_pids
  if wait_for 30 eval '(($(count_logged /links/feed) > feeds_before))'; then
    pass "the site page loaded again by itself and ran its script ($(since "$killed_at") s after the kill)"
  else
    fail "the site page did not load again after its web process was killed"
  fi
  check "the Kalendar link view loaded its address again" 'echo "$(count_logged /kalendar) requests"' \
    wait_for 20 eval '(($(count_logged /kalendar) > kalendar_before))'
  # The strip's own process was killed too: click only once it is drawn again.
  check "the strip was drawn again with its buttons and badge" 'echo "strip column: $(colours 1 500 21 0 | tr "\n" " ")"' \
    wait_for 20 strip_ready
  click $((X + 32)) $((Y + 33))
  check "the strip's site button works again: the site is on show" 'echo "content area is $(colours 1 1 700 700)"' \
    wait_for 15 content_is ECFDF5
  check "app still running after its web processes were killed" 'tail -n 5 "$run/app-first.err"' app_alive
else
  fail "no web process of the app found"
fi

# A close request hides the window; the app keeps running and answers on the bus.
"$closer" "$window" || fail "could not send the close request"
check "a close request hid the window" 'echo still shown' wait_for 10 eval '! window_visible'
check "the app keeps running in the tray after the close" 'tail -n 5 "$run/app-first.err"' \
  eval 'tooltip_shows "Quorvane (3)" && app_alive'
status=$(second_start_status)
check "a second start exited 0" 'echo "exit status $status; $(tail -n 3 "$run/app-second-start.err")"' \
  eval '[[ $status == 0 ]]'
check "the second start showed the hidden window" 'echo not shown' wait_for 10 window_visible
check "app still running" 'echo "app died: $(tail -n 5 "$run/app-first.err")"' app_alive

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
late_wait=$((70 - ($(date +%s) - late_dock_from)))
check "a dock started after the count was sent shows 3 within 70 s" 'echo "it heard: $(launcher_count "$late_dock")"' \
  wait_for $((late_wait > 1 ? late_wait : 1)) eval '[[ $(launcher_count "$late_dock") == 3 ]]'
# WebKit writes local storage a little later; the second run needs the number on disk.
stored() { grep -aqs quorva-desktop-last "$profile"/data/*/localstorage/*quorva.example*; }
check "the last number seen reached local storage on disk" 'echo never written' wait_for 10 stored
stop_app

# ---- second run, with --hidden, started 10 s before the service is up (a start at login before
# the network): the site view retries by itself; then the stored last number brings only the
# newer notification ----
kill "$qv_service_pid"
wait "$qv_service_pid" 2>/dev/null
start_app second --hidden
sleep 10
check "app running while the service was down" 'tail -n 5 "$run/app-second.err"' app_alive
qv_start_sample_service "$run" "$requests" || fail "the service did not start again"
service_up_at=$(now)
requests_from=1
kill -USR2 "$qv_service_pid"
wait_for 10 grep -qx 'published 6' "$requests" || fail "the service did not publish notification 6"
if wait_for 60 logged /links/feed; then
  pass "the site loaded by itself once the service was up ($(since "$service_up_at") s after)"
else
  fail "the site did not load once the service was up: $(this_run | tr "\n" " ")"
fi
check "second run polled after the stored number 5" 'this_run | tr "\n" " "' wait_for 40 all_fetched 5
check "the new item reached the notification server with its title and body" \
  'echo "notifications: $(tr "\n" "|" < "$notifications")"' \
  wait_for 10 grep -qx "Quorvane	Peringatan	Hantar dokumen kepada pelanggan hari ini" "$notifications"
check "old notifications not replayed" 'echo replayed' eval '! notified "Dokumen dikongsi"'
# The poll and its notification came well after set-up made the window: it stayed hidden.
check "a start with --hidden showed no window" 'echo a Quorvane window is shown' eval '! window_visible'
status=$(second_start_status --hidden)
check "a second start with --hidden exited 0" 'echo "exit status $status; $(tail -n 3 "$run/app-second-start.err")"' \
  eval '[[ $status == 0 ]]'
check "the second start showed the window" 'echo not shown' wait_for 10 window_visible
check "app still running" 'echo "app died: $(tail -n 5 "$run/app-second.err")"' app_alive

# A click on the notification opens the window at the notifications page.
notes_page() { this_run | grep -cx "quorva.example /notifications" || true; }
check "the notification offered a click (the default action)" 'cat "$notifications.actions"' \
  grep -qP '\tPeringatan\tdefault,' "$notifications.actions"
find_window
"$closer" "$window" || fail "could not send the close request"
check "with a tray host a close request hid the window" 'echo still shown' wait_for 10 eval '! window_visible'
kill -USR1 "$notifier_pid"
check "a click on the notification showed the window" 'echo not shown' wait_for 10 window_visible
check "… at the notifications page" 'this_run | tail -n 5 | tr "\n" " "' wait_for 10 eval '(($(notes_page) == 1))'

# No tray host (GNOME Shell without an extension): a close request minimises the window, which
# stays with the window manager and in the taskbar; once a host appears a close hides it again.
openbox --sm-disable > "$run/openbox.log" 2>&1 &
qv_pids+=($!)
wait_for 10 eval 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "openbox did not start"
wm_state() { xprop -id "$window" WM_STATE 2>/dev/null | awk '/window state:/ { print $3 }'; }
in_taskbar() { xprop -root _NET_CLIENT_LIST | grep -qi "$(printf '0x%x' "$window")"; }
kill "$watcher_pid"
wait "$watcher_pid" 2>/dev/null
sleep 1  # the bus tells the app the watcher went
"$closer" "$window" || fail "could not send the close request"
check "without a tray host a close request minimised the window (WM_STATE Iconic)" 'echo "WM_STATE $(wm_state)"' \
  wait_for 10 eval '[[ $(wm_state) == Iconic ]]'
check "… and it stayed in the taskbar" 'xprop -root _NET_CLIENT_LIST' in_taskbar
status=$(second_start_status)
check "a second start raised the minimised window" 'echo "WM_STATE $(wm_state), exit status $status"' \
  wait_for 10 eval '[[ $(wm_state) == Normal ]] && window_visible'
start_tray_watcher || fail "fake tray watcher did not start again"
sleep 1
"$closer" "$window" || fail "could not send the close request"
check "with a tray host again a close request hid the window" 'echo "WM_STATE $(wm_state)"' \
  wait_for 10 eval '! window_visible && ! in_taskbar'
check "app still running" 'echo "app died: $(tail -n 5 "$run/app-second.err")"' app_alive
stop_app

# ---- third run: the service is in maintenance, its start page answering 503 for the first 20 s;
# the app shows its own page meanwhile and loads the site by itself once the service is back ----
kill "$qv_service_pid"
wait "$qv_service_pid" 2>/dev/null
qv_start_sample_service "$run" "$requests" --start-page-503-for 20 || fail "the service did not start again"
back_at=$(awk -v a="$(now)" 'BEGIN { printf "%.3f", a + 20 }')
requests_from=1
start_app third
answers_503() { grep -cx 'start page 503' "$requests" || true; }
check "the start page answered 503 at first" 'this_run | tr "\n" " "' wait_for 15 eval '(($(answers_503) >= 1))'
window=""
check "a window titled Quorvane" 'echo none found' wait_for 10 find_window
# The app's page is known by its button's colour; the 503 page is dark red.
apps_page() { screenshot && colours 600 500 200 100 | grep -q '#4338CA'; }
check "the app's own page, with its button, stands in for the 503 page" \
  'echo "site area is $(colours 1 1 700 700)"' wait_for 15 apps_page
cp "$shot" "$out/quorvane-e2e-503.png"
check "the start page was asked again by itself while it answered 503" 'echo "$(answers_503) answers 503"' \
  wait_for 20 eval '(($(answers_503) >= 2))'
# After 20 s of 503 the retries wait 16 s at most; the longest wait of all is a minute.
if wait_for 70 content_is ECFDF5; then
  pass "the site loaded by itself after $(answers_503) answers 503 ($(since "$back_at") s after the service answered again)"
else
  fail "the site did not load after the service answered again: $(this_run | tr "\n" " ")"
fi
check "app still running" 'echo "app died: $(tail -n 5 "$run/app-third.err")"' app_alive
stop_app

echo "screenshots: $out/quorvane-e2e-start.png $out/quorvane-e2e-link-view.png $out/quorvane-e2e-503.png"
if ((failures)); then
  echo "$failures check(s) failed; logs in $run"
  exit 1
fi
echo "all checks passed"
