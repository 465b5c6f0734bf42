#!/bin/bash
# Start-to-load-event time (hyperfine) and memory (summed Pss of the process tree, from
# /proc/*/smaps_rollup) of the framework's view against a bare WebKitGTK program and, when
# installed, Chromium's --app mode. Needs hyperfine and Xvfb; runs itself under xvfb-run.
# The user-facing figures (the real app over HTTPS, ratios against their baselines) come from
# run_figures.sh next to this script.
#
#   tests/perf/run_benchmarks.sh BUILD_DIR [OUT_DIR]
set -euo pipefail

build=$(realpath "${1:?usage: run_benchmarks.sh BUILD_DIR [OUT_DIR]}")
out=$(realpath -m "${2:-$build/perf-results}")
here=$(dirname "$(realpath "$0")")
source "$here/process_tree.sh"
if [[ -z "${DISPLAY:-}" ]]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- "$0" "$build" "$out"
fi
mkdir -p "$out"
bare="$build/tests/perf/perf_bare_webview"
app="$build/tests/perf/perf_app_webview"
runs=${PERF_RUNS:-15}

work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
mkdir -p "$work/site"
cat > "$work/site/index.html" <<'HTML'
<!doctype html>
<html lang="ms"><head><meta charset="utf-8"><title>loading</title>
<style>body{font:16px sans-serif;margin:2em} li{padding:.3em}</style></head>
<body><h1>Notifikasi</h1><ul id="list"></ul>
<script>
  const list = document.getElementById('list');
  for (let i = 0; i < 200; i++) {
    const li = document.createElement('li');
    li.textContent = 'Item ' + i;
    list.appendChild(li);
  }
  addEventListener('load', () => {
    document.title = 'loaded';
    fetch('/loaded?' + Date.now()).catch(() => {});
  });
</script></body></html>
HTML
: > "$work/site/loaded"
cp "$here/round_trip.html" "$work/site/rt.html"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$work/site" 2> "$work/http.log" &
url="http://127.0.0.1:$port/index.html"
for _ in $(seq 50); do curl -sf "$url" > /dev/null 2>&1 && break; sleep 0.1; done

echo "== start to load event (hyperfine, $runs runs)"
hyperfine --warmup 2 --runs "$runs" --export-json "$out/startup.json" --export-markdown "$out/startup.md" \
  -n "bare (default policy)" "$bare $url" \
  -n "bare (acceleration never)" "PERF_HW=never $bare $url" \
  -n "bare (acceleration always)" "PERF_HW=always $bare $url" \
  -n "framework app" "$app $url"

# Starts a holding program, waits for its load event, settles, reads Pss, ends it.
measure_hold() {
  local name=$1; shift
  local log="$work/$RANDOM.out"
  env PERF_HOLD=1 "$@" > "$log" 2>/dev/null &
  local pid=$!
  for _ in $(seq 200); do grep -q loaded "$log" && break; sleep 0.05; done
  sleep 3
  echo "$name: $(sum_smaps Pss "$pid") KiB Pss ($(tree_pids "$pid" | wc -w) processes)" | tee -a "$out/memory.txt"
  kill -- "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  sleep 1
}

echo "== page-to-native round trip (mean of 1000 sequential calls)" | tee "$out/roundtrip.txt"
for round in 1 2 3; do
  echo "bare script message handler #$round: $("$bare" "http://127.0.0.1:$port/rt.html")" | tee -a "$out/roundtrip.txt"
  echo "framework command #$round: $("$app" "http://127.0.0.1:$port/rt.html")" | tee -a "$out/roundtrip.txt"
done

echo "== memory after the load event (summed Pss of the process tree)"
: > "$out/memory.txt"
for round in 1 2 3; do
  measure_hold "bare (default policy) #$round" "$bare" "$url"
  measure_hold "bare (acceleration never) #$round" env PERF_HW=never "$bare" "$url"
  measure_hold "framework app #$round" "$app" "$url"
done

if command -v chromium > /dev/null; then
  echo "== chromium --app"
  for round in 1 2 3; do
    profile="$work/chromium-$round"
    : > "$work/http.log"
    start=$(date +%s%N)
    chromium --app="$url" --user-data-dir="$profile" --no-first-run --no-sandbox --disable-gpu \
      --disable-background-networking --disable-component-update --disable-sync \
      --window-size=800,600 > /dev/null 2>&1 &
    pid=$!
    for _ in $(seq 400); do grep -q 'GET /loaded' "$work/http.log" && break; sleep 0.025; done
    loaded=$(date +%s%N)
    sleep 3
    echo "chromium --app #$round: load beacon after $(( (loaded - start) / 1000000 )) ms," \
         "$(sum_smaps Pss "$pid") KiB Pss ($(tree_pids "$pid" | wc -w) processes)" | tee -a "$out/memory.txt"
    kill -- "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    sleep 1
  done
fi
echo "results in $out"
