# Shared by the end-to-end run (run_e2e.sh), the demo (tools/run.sh --demo) and its test: the fake
# service at https://quorva.example, reachable and trusted only inside a private mount namespace.
# There a generated /etc/hosts sends the service's names to 127.0.0.1, and a CA bundle with a
# throw-away CA made here stands in for the system one, so WebKit trusts the service with the
# app's TLS checks as they are. Nothing outside the namespace changes.
#
# Source it from bash. Processes started here are kept in qv_pids; qv_stop_started ends them
# and removes the short folder of qv_make_short_dir.

qv_sandbox_dir=$(dirname "${BASH_SOURCE[0]}")
qv_top=$(realpath "$qv_sandbox_dir/../..")
qv_pids=()
qv_short_dir=""

# Prints, in one line, why the sandbox can't be made here; prints nothing when it can.
# The arguments name more tools that must be present.
qv_sandbox_blocker() {
  if [[ $(id -u) -ne 0 ]]; then
    echo "needs root for a private mount namespace"
    return
  fi
  command -v unshare >/dev/null || { echo "unshare is missing (util-linux)"; return; }
  unshare --mount --propagation private true 2>/dev/null || { echo "unshare --mount fails here"; return; }
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$tool is missing"; return; }
  done
}

# Ends a test that can't run here with 77, which CTest reports as skipped. On CI (CI=true) it
# fails instead, whatever the reason (no root, no namespaces, a missing tool): CI runs every
# test, as root, with every tool tools/deps.sh installs.
qv_skip() {
  if [[ ${CI:-} == true ]]; then
    echo "FAIL: $1; on CI every test must run (as root, with tools/deps.sh's packages)"
    exit 1
  fi
  echo "skipped: $1"
  exit 77
}

# Polls a command every 0.1 s for at most $1 seconds.
qv_wait_for() {
  local seconds=$1
  shift
  for _ in $(seq $((seconds * 10))); do "$@" && return 0; sleep 0.1; done
  return 1
}

# TERM to a whole process group (the app and its WebKit processes), KILL after 5 s.
qv_stop_group() {
  local pgid=$1
  kill -TERM -- "-$pgid" 2>/dev/null || return 0
  for _ in $(seq 50); do pgrep -g "$pgid" >/dev/null || return 0; sleep 0.1; done
  kill -KILL -- "-$pgid" 2>/dev/null
  sleep 0.2
}

# Ends what the functions below started, newest first.
qv_stop_started() {
  local i
  for ((i = ${#qv_pids[@]} - 1; i >= 0; i--)); do kill "${qv_pids[$i]}" 2>/dev/null; done
  for pid in "${qv_pids[@]}"; do wait "$pid" 2>/dev/null; done
  qv_pids=()
  [[ -n "$qv_short_dir" ]] && rm -rf "$qv_short_dir"
  qv_short_dir=""
}

# Makes qv_short_dir, a private folder under /tmp for sockets and profiles: below a deep
# checkout's build folder a socket's path would pass its length limit (108 bytes).
qv_make_short_dir() {
  qv_short_dir=$(mktemp -d /tmp/qv.XXXXXX) || return 1
}

# Prints, in one line, what listens on local TCP port $1 ("port 443 is in use by node (pid 12)");
# prints nothing when the port is free.
qv_port_user() {
  local port=$1 lines users
  lines=$(ss -Hltnp "sport = :$port" 2>/dev/null)
  [[ -n "$lines" ]] || return 0
  users=$(grep -o '"[^"]*",pid=[0-9]*' <<< "$lines" | sed 's/^"\(.*\)",pid=\(.*\)$/\1 (pid \2)/' |
    sort -u | paste -sd ',' - | sed 's/,/, /g')
  echo "port $port is in use${users:+ by $users}"
}

# Inside the mount namespace: makes a CA and the service's certificate in DIR/tls, then binds a
# hosts file and a CA bundle that know them over the system's.
qv_trust_sample_service() {
  local dir=$1 tls=$1/tls
  mkdir -p "$tls"
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Quorvane Sample Service CA" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
    -keyout "$tls/ca.key" -out "$tls/ca.crt" 2>/dev/null || return 1
  openssl req -newkey rsa:2048 -nodes -subj "/CN=quorva.example" -keyout "$tls/service.key" \
    -out "$tls/service.csr" 2>/dev/null || return 1
  printf '%s\n' "subjectAltName=DNS:quorva.example,DNS:pautan.example" "extendedKeyUsage=serverAuth" \
    "basicConstraints=CA:FALSE" "keyUsage=critical,digitalSignature,keyEncipherment" > "$tls/service.ext"
  openssl x509 -req -in "$tls/service.csr" -CA "$tls/ca.crt" -CAkey "$tls/ca.key" -CAcreateserial \
    -days 2 -extfile "$tls/service.ext" -out "$tls/service.crt" 2>/dev/null || return 1
  cat /etc/ssl/certs/ca-certificates.crt "$tls/ca.crt" > "$tls/ca-bundle.crt"
  # The machine's own name stays resolvable: X and D-Bus clients may look it up.
  printf '127.0.0.1 localhost\n127.0.1.1 %s\n127.0.0.1 quorva.example\n127.0.0.1 pautan.example\n' \
    "$(hostname)" > "$dir/hosts"
  mount --bind "$dir/hosts" /etc/hosts &&
    mount --bind "$tls/ca-bundle.crt" /etc/ssl/certs/ca-certificates.crt
}

# Starts the fake service on port 443 with the certificate from qv_trust_sample_service, and
# sets qv_service_pid. OPTIONS go to fake_service.js.
#   qv_start_sample_service DIR LOG [OPTIONS...]
qv_start_sample_service() {
  local dir=$1 log=$2 busy
  busy=$(qv_port_user 443)
  [[ -z "$busy" ]] || { echo "the sample service can't start: $busy"; return 1; }
  : > "$log"
  node "$qv_sandbox_dir/fake_service.js" "${@:3}" "$dir/tls/service.key" "$dir/tls/service.crt" \
    "$log" 443 127.0.0.1 2> "$dir/service.err" &
  qv_service_pid=$!
  qv_pids+=($!)
  qv_wait_for 10 grep -q '^listening$' "$log" && return 0
  busy=$(qv_port_user 443)
  echo "the sample service did not start: ${busy:-$(head -c 300 "$dir/service.err")}"
  return 1
}

# Starts an X server of its own and exports DISPLAY.
qv_start_xvfb() {
  local dir=$1
  Xvfb -displayfd 3 -screen 0 1400x900x24 -nolisten tcp 3> "$dir/display" 2> "$dir/xvfb.err" &
  qv_pids+=($!)
  qv_wait_for 10 test -s "$dir/display" || { echo "Xvfb did not start"; return 1; }
  export DISPLAY=":$(head -n 1 "$dir/display")"
}

# Starts a session bus of its own, without the system's activatable services (so nothing starts
# behind the test), and exports DBUS_SESSION_BUS_ADDRESS. Its socket goes in SOCKET_DIR (keep
# that path short), its configuration and log in DIR.
#   qv_start_session_bus DIR SOCKET_DIR
qv_start_session_bus() {
  local dir=$1 sockets=$2
  mkdir -p "$sockets"
  chmod 700 "$sockets"
  cat > "$dir/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$sockets</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
  dbus-daemon --config-file="$dir/bus.conf" --nofork --print-address=3 3> "$dir/bus" 2> "$dir/dbus.err" &
  qv_pids+=($!)
  qv_wait_for 10 test -s "$dir/bus" || { echo "dbus-daemon did not start"; return 1; }
  DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$dir/bus")
  export DBUS_SESSION_BUS_ADDRESS
}
