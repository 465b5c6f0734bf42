#!/usr/bin/env bash
# A second start of the real binary with no display, while a first copy runs on this test's
# display: it must hand over, end with 0, and never load GTK or WebKit.
#   second_start_test.sh APP [MODULE]   MODULE: the GTK module the first copy must have mapped
set -euo pipefail
app="$1"
module="${2:-}"
work="$(mktemp -d)"
first=""
cleanup() {
  if [[ -n "$first" ]]; then
    kill "$first" 2>/dev/null || true
    wait "$first" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

export HOME="$work/home" XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config"
export XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
mkdir -p -m 0700 "$HOME" "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"

"$app" &
first=$!
# The window is made only after the first copy listens for later ones.
# xdotool's search fails outright when a window goes while it walks the tree; ask again.
for _ in $(seq 60); do
  xdotool search --onlyvisible --class '^com\.brellwick\.quorvane$' >/dev/null 2>&1 && break
  kill -0 "$first" 2>/dev/null || fail "the first copy ended before it showed a window"
  sleep 2
done
xdotool search --onlyvisible --class '^com\.brellwick\.quorvane$' >/dev/null 2>&1 ||
  fail "the first copy showed no window"
if [[ -n "$module" ]]; then
  awk -v m="$(realpath "$module")" '$6 == m { found = 1 } END { exit !found }' "/proc/$first/maps" ||
    fail "the first copy did not map $module"
fi

status=0
env -u DISPLAY -u WAYLAND_DISPLAY LD_DEBUG=libs LD_DEBUG_OUTPUT="$work/loader" "$app" || status=$?
[[ $status -eq 0 ]] || fail "the second copy ended with $status"
kill -0 "$first" 2>/dev/null || fail "the first copy ended"

cat "$work"/loader.* >"$work/loaded"
grep -q 'calling init: .*libc\.so' "$work/loaded" || fail "no loader trace from the second copy"
if grep -E 'calling init: .*(libgtk-3|libgdk-3|libwebkit2gtk|libjavascriptcoregtk)' "$work/loaded"; then
  fail "the second copy loaded the toolkit"
fi
echo "PASS"
