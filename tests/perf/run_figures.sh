#!/bin/bash
# The figures a user asks for, each as a ratio against its baseline measured in the same run:
# start-up (first paint, load event), memory after an idle minute (both also against the app with
# its web sandbox off: app-unsandboxed), CPU time hidden in the tray (against the bare program
# polling as the site script does: bare-polling), memory growth over a soak, the page-to-native round trip, one access check and one set_unread that changes nothing.
#
# The real quorvane binary runs against the end-to-end run's fake service (fake_service.js
# --perf) on port 443, inside the same private mount namespace (tests/e2e/sandbox.sh) whose
# /etc/hosts and CA bundle send quorva.example to it; the baselines are a bare two-view WebKitGTK program and Chromium --app on the same
# pages. A benchmark, not a test: it prints figures and asserts nothing. Needs root, Xvfb, node,
# openssl, dbus-daemon and the targets quorvane perf_bare_two_views perf_bare_webview
# perf_app_webview acl_bench set_unread_bench; Chromium is optional. It runs in a network
# namespace of its own where it can (veth pairs); otherwise it holds /tmp/qv-e2e.lock while it
# uses port 443.
#
#   tests/perf/run_figures.sh BUILD_DIR [OUT_DIR]
#
# Environment (defaults give a run of about ten minutes):
#   PERF_ROUNDS=5          start-ups of each program (after one warm-up)
#   PERF_MEMORY_ROUNDS=1   idle-memory readings of each program
#   PERF_IDLE_SECONDS=60   idle time before the memory reading
#   PERF_RT_ROUNDS=3       round-trip runs of each program
#   PERF_CPU_SECONDS=300   adds CPU time hidden in the tray over that long (by hand: 5 minutes)
#                          (each process's share goes to OUT_DIR/cpu_processes.tsv)
#   PERF_REST_MINUTES=10   eight busy link views opened from the strip, then the window hidden
#                          that long (0 skips it): the tree's PSS against the site and strip
#                          alone, in the same run of the app. Needs xdotool and e2e_close_window.
#   PERF_SOAK_MINUTES=60   adds the soak: hidden, polling, set_links every minute (by hand);
#                          Pss and Rss each minute to OUT_DIR/soak.tsv, every process's at the
#                          start and the end to OUT_DIR/soak_processes.tsv
set -uo pipefail

here=$(dirname "$(realpath "$0")")
source "$here/../e2e/sandbox.sh"
source "$here/process_tree.sh"
usage="usage: run_figures.sh BUILD_DIR [OUT_DIR]"
build=$(realpath "${1:?$usage}")
out=$(realpath -m "${2:-$build/perf-figures}")

# ---- the access check needs neither the service nor a display ----
# Instructions do not depend on what else the machine runs: the same ratio, counted by callgrind.
ir_per_call() {  # function to count, benchmark with a fixed count (20000 calls, and one before)
  local file="$out/callgrind.$2" total
  valgrind --tool=callgrind --toggle-collect="$1" --callgrind-out-file="$file" \
    "$build/tests/bench/acl_bench" --benchmark_filter="^$2" > "$file.out" 2>> "$out/callgrind.err"
  total=$(callgrind_annotate --auto=no "$file" | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }')
  [[ $total =~ ^[0-9]+$ ]] && echo $((total / 20001))
}
access_check() {  # prints results lines
  echo "== one access check against one parse of the same URL (CPU time, 10 repetitions)" >&2
  # Repetitions interleaved at random, so a change in the machine's load falls on both alike.
  "$build/tests/bench/acl_bench" --benchmark_filter='^(admit_remote_set_links|parse_page_url)$' \
    --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true \
    --benchmark_format=json > "$out/acl_bench.json" 2> "$out/acl_bench.err"
  python3 -c '
import json, sys
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("run_type") == "iteration":
        print("access.ns", b["run_name"], round(b["cpu_time"], 1), sep="\t")
' "$out/acl_bench.json"
  command -v valgrind >/dev/null || return 0
  printf 'access.instructions\t%s\t%s\n' admit_remote_set_links \
    "$(ir_per_call 'fw::acl::admit*' admit_remote_set_links_counted)"
  printf 'access.instructions\t%s\t%s\n' parse_page_url "$(ir_per_call 'fw::parse_url*' parse_page_url_counted)"
}

unread_check() {  # prints results lines
  echo "== one set_unread with the count on show against one that changes it (headless, CPU time)" >&2
  "$build/tests/bench/set_unread_bench" --benchmark_repetitions=10 \
    --benchmark_enable_random_interleaving=true --benchmark_format=json \
    > "$out/set_unread_bench.json" 2> "$out/set_unread_bench.err"
  python3 -c '
import json, sys
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("run_type") == "iteration":
        print("unread.ns", b["run_name"].removeprefix("set_unread_"), round(b["per_call"] * 1e9, 1), sep="\t")
' "$out/set_unread_bench.json"
}

if [[ -z "${QV_PERF_INSIDE:-}" ]]; then
  blocker=$(qv_sandbox_blocker mount ip ss openssl node Xvfb dbus-daemon flock python3)
  [[ -z "$blocker" ]] || { echo "run_figures.sh can't run: $blocker"; exit 1; }
  for target in desktop/quorvane tests/perf/perf_bare_two_views tests/perf/perf_bare_webview \
                tests/perf/perf_app_webview tests/bench/acl_bench tests/bench/set_unread_bench; do
    [[ -x "$build/$target" ]] || { echo "build $target first (no $build/$target)"; exit 1; }
  done
  mkdir -p "$out"
  { access_check; unread_check; } | tee "$out/access.tsv"
  # A network namespace of its own keeps port 443 private. Name lookups that ask for configured
  # address families (GLib's do) need an interface besides loopback: a veth pair stands in.
  if unshare --net sh -c 'ip link add qvperf0 type veth peer name qvperf1' 2>/dev/null; then
    QV_PERF_INSIDE=own-network exec unshare --mount --net --propagation private "$0" "$@"
  fi
  echo "waiting for /tmp/qv-e2e.lock (port 443)"
  QV_PERF_INSIDE=1 exec flock /tmp/qv-e2e.lock unshare --mount --propagation private "$0" "$@"
fi

# ---- inside the namespace ----
if [[ $QV_PERF_INSIDE == own-network ]]; then
  ip link set lo up
  ip link add qvperf0 type veth peer name qvperf1
  ip addr add 10.213.0.1/24 dev qvperf0
  ip link set qvperf0 up
  ip link set qvperf1 up
fi
app="$build/desktop/quorvane"
bare2="$build/tests/perf/perf_bare_two_views"
bare_rt="$build/tests/perf/perf_bare_webview"
app_rt="$build/tests/perf/perf_app_webview"
acl_bench="$build/tests/bench/acl_bench"
rounds=${PERF_ROUNDS:-5}
memory_rounds=${PERF_MEMORY_ROUNDS:-1}
idle_seconds=${PERF_IDLE_SECONDS:-60}
rt_rounds=${PERF_RT_ROUNDS:-3}
site="https://quorva.example/app?app=mac&appv=1.0.1"
run="$out/run"
rm -rf "$run"
mkdir -p "$run"
# Sockets and profiles in a short folder of their own: a deep build folder's path is too long.
qv_make_short_dir || exit 1
runtime="$qv_short_dir/runtime"
mkdir -m 700 "$runtime"
results="$out/results.tsv"  # figure, program, value: one line per reading
cp "$out/access.tsv" "$results"

cleanup() {
  set +e
  [[ -n "${current:-}" ]] && stop_tree "$current"
  qv_stop_started
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

# ---- trust and names: a throw-away CA that only this namespace sees ----
qv_trust_sample_service "$run" || { echo "the service's name and CA could not be set up"; exit 1; }
tls="$run/tls"
# X sockets of its own: others' servers and clean-ups on this machine cannot take its display.
mkdir -p /tmp/.X11-unix
mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix
# Chromium keeps its own trust store: it is told this one key instead.
spki=$(openssl x509 -in "$tls/service.crt" -pubkey -noout | openssl pkey -pubin -outform der |
  openssl dgst -sha256 -binary | base64)

log="$run/service.log"
start_service() {  # [fake_service.js options]
  if [[ -n "${qv_service_pid:-}" ]]; then
    kill "$qv_service_pid"
    wait "$qv_service_pid" 2>/dev/null
  fi
  qv_start_sample_service "$run" "$log" --perf "$@" || exit 1
}
start_service

qv_start_xvfb "$run" || exit 1
qv_start_session_bus "$run" "$runtime" || exit 1
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY
export GDK_BACKEND=x11 NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory XDG_RUNTIME_DIR="$runtime"

# ---- the programs ----
in_home() {  # name: this program's home, kept across its runs (a warm start)
  local home="$qv_short_dir/home-$1"
  mkdir -p "$home"/{data,config,cache}
  export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
    XDG_CACHE_HOME="$home/cache"
}
set_command() {  # name [hidden]: the program's command line, into cmd
  local hidden=${2:+1}
  case $1 in
    app) cmd=("$app" ${hidden:+--hidden}) ;;
    # The engine's own switch turns its web sandbox off: the app's cost of the sandbox.
    app-unsandboxed) cmd=(env WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1 "$app" ${hidden:+--hidden}) ;;
    bare) cmd=(env ${hidden:+PERF_HIDDEN=1} "$bare2" "$qv_top/dist" rail.html "$site") ;;
    bare-polling) cmd=(env PERF_POLL=1 ${hidden:+PERF_HIDDEN=1} "$bare2" "$qv_top/dist" rail.html "$site") ;;
    bare-hw-never) cmd=(env PERF_HW=never ${hidden:+PERF_HIDDEN=1} "$bare2" "$qv_top/dist" rail.html "$site") ;;
    # The engine's cache models, each under the app's acceleration policy.
    bare-hw-never-document) cmd=(env PERF_HW=never PERF_CACHE=document ${hidden:+PERF_HIDDEN=1} "$bare2" "$qv_top/dist" rail.html "$site") ;;
    bare-hw-never-viewer) cmd=(env PERF_HW=never PERF_CACHE=viewer ${hidden:+PERF_HIDDEN=1} "$bare2" "$qv_top/dist" rail.html "$site") ;;
    chromium) cmd=(chromium "--app=$site" "--user-data-dir=$qv_short_dir/home-chromium/profile" --no-first-run
      --no-sandbox --disable-gpu --disable-background-networking --disable-component-update
      --disable-sync --window-size=1280,820 "--ignore-certificate-errors-spki-list=$spki") ;;
  esac
}

process_ticks() {  # one line per live process of the tree: pid, name, user + system clock ticks
  for pid in $(tree_pids "$1"); do
    awk -v pid="$pid" '{ name = $0; sub(/^[^(]*\(/, "", name); sub(/\) .*$/, "", name)
      sub(/^.*\) /, ""); print pid, name, $12 + $13 }' /proc/"$pid"/stat 2>/dev/null
  done
}
cpu_ticks() {  # user + system clock ticks of the tree's live processes
  local total=0 t
  for pid in $(tree_pids "$1"); do
    t=$(awk '{ sub(/^.*\) /, ""); print $12 + $13 }' /proc/"$pid"/stat 2>/dev/null)
    total=$((total + ${t:-0}))
  done
  echo "$total"
}
stop_tree() {
  local pids
  pids=$(tree_pids "$1")
  kill -TERM $pids 2>/dev/null
  for _ in $(seq 50); do
    local alive=0
    for pid in $pids; do kill -0 "$pid" 2>/dev/null && alive=1; done
    ((alive)) || break
    sleep 0.1
  done
  kill -KILL $pids 2>/dev/null
  wait "$1" 2>/dev/null
  current=""
}

beacons() { grep -c '^beacon' "$log"; }
more_beacons_than() { (($(beacons) > $1)); }
# Starts a program; returns once its site page sent its beacon. Sets current and t_start (ns).
launch() {  # name [hidden]
  local before
  before=$(beacons)
  t_start=$(date +%s%N)
  set_command "$@"
  # The subshell becomes the program: nothing of this script is counted in its tree.
  (in_home "$1"; exec setsid "${cmd[@]}") >> "$run/$1.out" 2>> "$run/$1.err" &
  current=$!
  if ! qv_wait_for 60 more_beacons_than "$before"; then
    echo "$1 sent no beacon within 60 s; see $run/$1.err" >&2
    stop_tree "$current"
    return 1
  fi
  beacon=$(grep '^beacon' "$log" | sed -n "$((before + 1))p")
}
record() { printf '%s\t%s\t%s\n' "$1" "$2" "$3" | tee -a "$results"; }
# Other work on the machine shows in every figure: the 1-minute load average after each part.
record_load() { record load.1min "$1" "$(cut -d' ' -f1 /proc/loadavg)"; }

programs=(app app-unsandboxed bare bare-hw-never bare-hw-never-document bare-hw-never-viewer)
command -v chromium >/dev/null && programs+=(chromium)

echo "== start to first paint and load event ($rounds runs each, after a warm-up)"
if ((rounds > 0)); then
  for name in "${programs[@]}"; do launch "$name" && stop_tree "$current"; done
fi
for ((round = 1; round <= rounds; round++)); do
  for name in "${programs[@]}"; do
    launch "$name" || continue
    read -r _ fcp load how <<< "$beacon"
    record startup.paint_ms "$name" "$(python3 -c "print(round($fcp - $t_start / 1e6, 1))")"
    record startup.load_ms "$name" "$(python3 -c "print(round($load - $t_start / 1e6, 1))")"
    [[ $how == fcp ]] || echo "($name: no paint timing; first frame after parsing used)"
    stop_tree "$current"
  done
done
((rounds > 0)) && record_load startup

echo "== memory after $idle_seconds s idle (summed PSS of the process tree)"
for ((round = 1; round <= memory_rounds; round++)); do
  for name in "${programs[@]}"; do
    launch "$name" || continue
    sleep "$idle_seconds"
    record idle.pss_kib "$name" "$(sum_smaps Pss "$current")"
    record idle.processes "$name" "$(tree_pids "$current" | wc -w)"
    stop_tree "$current"
  done
done
((memory_rounds > 0)) && record_load idle

echo "== page-to-native round trip (mean of 1000 sequential calls)"
for ((round = 1; round <= rt_rounds; round++)); do
  for name in bare app; do
    binary=$bare_rt
    [[ $name == app ]] && binary=$app_rt
    line=$(in_home "rt-$name"; timeout 120 "$binary" "https://quorva.example/rt.html" 2>> "$run/rt.err")
    [[ $line =~ ^rt\ ([0-9.]+)\ us$ ]] && record roundtrip.us "$name" "${BASH_REMATCH[1]}"
  done
done
((rt_rounds > 0)) && record_load roundtrip

if [[ -n "${PERF_CPU_SECONDS:-}" ]]; then
  echo "== CPU time over $PERF_CPU_SECONDS s, hidden (the app in its tray, polling)"
  for name in app bare-polling bare; do
    launch "$name" hidden || continue
    sleep 5
    before=$(cpu_ticks "$current")
    process_ticks "$current" > "$run/cpu-$name.before"
    sleep "$PERF_CPU_SECONDS"
    after=$(cpu_ticks "$current")
    # Each process's share, to show which one differs (UI, network, one web process per view).
    process_ticks "$current" | awk -v program="$name" -v hz="$(getconf CLK_TCK)" '
      NR == FNR { start[$1] = $NF; next }
      { printf "%s\t%s\t%s\t%.2f\n", program, $1, $2, ($NF - start[$1]) / hz }' \
      "$run/cpu-$name.before" - | tee -a "$out/cpu_processes.tsv"
    record cpu.seconds "$name" "$(python3 -c "print(round(($after - $before) / $(getconf CLK_TCK), 2))")"
    record_load "cpu-$name"
    stop_tree "$current"
  done
fi

rest_minutes=${PERF_REST_MINUTES:-10}
closer="$build/tests/e2e/e2e_close_window"
if ((rest_minutes > 0)) && command -v xdotool >/dev/null && [[ -x $closer ]]; then
  echo "== eight busy link views opened, then the window hidden for $rest_minutes min (summed PSS)"
  start_service --busy-links 8
  if launch app; then
    sleep "$idle_seconds"
    record rest.pss_kib site-and-strip "$(sum_smaps Pss "$current")"
    window=$(xdotool search --name '^Quorvane$' | head -n 1)
    X=0 Y=0
    eval "$(xdotool getwindowgeometry --shell "$window")"
    # rail.html's link buttons: 42 px high and 10 apart, the first with its top at y 75.
    # A click while the page before is still busy can go unseen: up to three tries each.
    for i in 0 1 2 3 4 5 6 7; do
      for _ in 1 2 3; do
        xdotool mousemove --sync $((X + 32)) $((Y + 75 + i * 52 + 21)) click 1
        qv_wait_for 20 grep -q "/perf/busy/$((i + 1))\$" "$log" && break
      done
      grep -q "/perf/busy/$((i + 1))\$" "$log" || echo "link $((i + 1)) did not open"
      sleep 15
    done
    record rest.pss_kib busy-views-open "$(sum_smaps Pss "$current")"
    record rest.processes busy-views-open "$(tree_pids "$current" | wc -w)"
    "$closer" "$window"
    sleep $((rest_minutes * 60 + 30))
    record rest.pss_kib hidden-after-rest "$(sum_smaps Pss "$current")"
    record rest.processes hidden-after-rest "$(tree_pids "$current" | wc -w)"
    process_memory "$current" > "$out/rest_processes.tsv"
    record_load rest
    stop_tree "$current"
  fi
  start_service
elif ((rest_minutes > 0)); then
  echo "(link views that rest: skipped, xdotool or $closer missing)"
fi

if [[ -n "${PERF_SOAK_MINUTES:-}" ]]; then
  echo "== soak: $PERF_SOAK_MINUTES minutes hidden, polling, set_links every minute"
  start_service --set-links-every 60000
  if launch app hidden; then
    : > "$out/soak.tsv"
    : > "$out/soak_processes.tsv"
    sleep 60  # the start: after the first poll and the first set_links
    for ((minute = 0; minute <= PERF_SOAK_MINUTES; minute++)); do
      ((minute > 0)) && sleep 60
      printf '%s\t%s\t%s\t%s\n' "$minute" "$(sum_smaps Pss "$current")" "$(sum_smaps Rss "$current")" \
        "$(cut -d' ' -f1 /proc/loadavg)" >> "$out/soak.tsv"
      # Every process at the start and at the end: which one grows.
      if ((minute == 0 || minute == PERF_SOAK_MINUTES)); then
        process_memory "$current" | sed "s/^/$minute\t/" >> "$out/soak_processes.tsv"
      fi
    done
    echo "set_links calls: $(grep -c '^set_links ok' "$log") answered, $(grep -c '^set_links refused' "$log") refused"
    python3 "$here/soak_growth.py" "$out/soak.tsv" | tee -a "$results"
    record_load soak
    column -t "$out/soak_processes.tsv"
    stop_tree "$current"
  fi
  start_service
fi

python3 "$here/summarize_figures.py" "$results" | tee "$out/figures.md"
echo "results in $out"
