#!/bin/bash
# Starts `tools/run.sh --demo` with an app already built, on an X server and session bus of its
# own, and checks that the window shows the sample service: the strip of sample links beside
# the site page. Then ends it as Ctrl+C in its terminal would, and checks that nothing it
# started is left. Prints one line per check. Exits 77 (skipped) where the demo can't run; on
# CI that fails it instead.
#
#   demo_test.sh QUORVANE_BINARY OUT_DIR
set -uo pipefail

usage="usage: demo_test.sh QUORVANE_BINARY OUT_DIR"
app=$(realpath "${1:?$usage}")
out=$(realpath -m "${2:?$usage}")
source "$(dirname "$(realpath "$0")")/sandbox.sh"

blocker=$(qv_sandbox_blocker mount openssl node Xvfb dbus-daemon import convert xdotool)
[[ -z "$blocker" ]] || qv_skip "$blocker"
[[ -x "$app" ]] || { echo "no app at $app"; exit 1; }

rm -rf "$out"
mkdir -p "$out"
demo_pid=""
demo_dir=""
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

# Processes that belong to the demo: the app and its WebKit processes carry its profile as HOME,
# the service its certificate's path. Read from /proc, so nothing here matches itself: the list
# of files is made before grep starts. One grep each, as a busy machine has many processes.
demo_processes() {
  [[ -n "$demo_dir" ]] || return 0
  { grep -lzxF "HOME=$demo_dir/home" /proc/[0-9]*/environ
    grep -lzF "$demo_dir/tls/" /proc/[0-9]*/cmdline; } 2>/dev/null | cut -d / -f 3 | sort -u
  return 0
}
cleanup() {
  [[ -n "$demo_pid" ]] && qv_stop_group "$demo_pid"
  local pid
  for pid in $(demo_processes); do kill -KILL "$pid" 2>/dev/null; done
  qv_stop_started
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

qv_start_xvfb "$out" || exit 1
qv_make_short_dir || exit 1
qv_start_session_bus "$out" "$qv_short_dir/bus" || exit 1
unset WAYLAND_DISPLAY

# As from a terminal: the demo in a process group of its own, where Ctrl+C would reach it.
set -m
"$qv_top/tools/run.sh" --demo --binary "$app" > "$out/demo.out" 2>&1 &
demo_pid=$!
set +m

said_dir() {
  demo_dir=$(sed -n 's|.*(files in \(/tmp/quorvane-demo\.[A-Za-z0-9]*\)).*|\1|p' "$out/demo.out" | head -n 1)
  [[ -n "$demo_dir" ]]
}
if qv_wait_for 30 said_dir; then
  pass "the demo started its sample service ($demo_dir)"
else
  fail "the demo did not start: $(head -c 600 "$out/demo.out")"
  exit 1
fi

shot="$out/demo.png"
X=0 Y=0
colours() {  # unique colours of a WxH+X+Y rectangle of the screenshot, relative to the window
  /usr/bin/convert "$shot" -crop "$1x$2+$((X + $3))+$((Y + $4))" -depth 8 txt:- |
    grep -o '#[0-9A-F]\{6\}' | sort -u
}
window_shows_demo() {
  local window column
  window=$(xdotool search --onlyvisible --name '^Quorvane$' 2>/dev/null | head -n 1)
  [[ -n "$window" ]] || return 1
  eval "$(xdotool getwindowgeometry --shell "$window")"
  import -window root "$shot" 2>/dev/null || return 1
  column=$(colours 1 500 21 0)
  for c in 0EA5E9 F97316 22C55E E11D48; do grep -q "#$c" <<< "$column" || return 1; done
  [[ $(colours 1 1 2 700) == '#1F2937' && $(colours 1 1 700 700) == '#ECFDF5' ]]
}
if qv_wait_for 60 window_shows_demo; then
  pass "the window shows the strip of four sample links beside the sample site"
else
  fail "the window does not show the sample service (see $shot); demo said: $(tail -n 5 "$out/demo.out")"
fi
log="$demo_dir/requests.log"
grep -q '^quorva.example /links/feed' "$log" 2>/dev/null && pass "the site page fetched the sample links" \
  || fail "no link feed request: $(head -n 5 "$log" 2>/dev/null | tr '\n' ' ')"

# Ctrl+C: SIGINT to the demo's process group, as the terminal sends it.
kill -INT -- "-$demo_pid"
status=0
ended() { ! kill -0 "$demo_pid" 2>/dev/null; }
if qv_wait_for 20 ended; then
  wait "$demo_pid" || status=$?
  pass "Ctrl+C ended the demo (exit status $status)"
  demo_pid=""
else
  fail "the demo still runs 20 s after Ctrl+C"
fi
left=$(demo_processes)
[[ -z "$left" ]] && pass "nothing the demo started is left running" \
  || fail "left running: $(for p in $left; do tr '\0' ' ' < "/proc/$p/cmdline"; echo; done 2>/dev/null)"
[[ ! -e "$demo_dir" ]] && pass "its profile and certificates are removed" || fail "$demo_dir is still there"

if ((failures)); then
  echo "$failures check(s) failed; output in $out"
  exit 1
fi
echo "all checks passed"
