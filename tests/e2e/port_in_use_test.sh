#!/bin/bash
# With port 443 held by another process, starting the fake service names that process instead
# of only failing. Exits 77 (skipped) without root (needed to listen on 443), node or ss; on CI
# that fails it instead.
set -uo pipefail
source "$(dirname "$(realpath "$0")")/sandbox.sh"

[[ $(id -u) -eq 0 ]] || qv_skip "needs root to listen on port 443"
for tool in node ss; do
  command -v "$tool" >/dev/null || qv_skip "$tool is missing"
done

qv_make_short_dir || exit 1
trap qv_stop_started EXIT
dir=$qv_short_dir
node -e 'require("node:net").createServer().listen(443, "127.0.0.1", () => console.log("held"))' \
  > "$dir/holder.out" 2>&1 &
holder=$!
qv_pids+=("$holder")
qv_wait_for 10 grep -q '^held$' "$dir/holder.out" ||
  { echo "FAIL: could not listen on port 443 to hold it: $(head -c 300 "$dir/holder.out")"; exit 1; }

said=$(qv_start_sample_service "$dir" "$dir/requests.log")
status=$?
expected="the sample service can't start: port 443 is in use by node (pid $holder)"
if ((status != 0)) && [[ $said == "$expected" ]]; then
  echo "ok: $said"
  exit 0
fi
echo "FAIL: exit status $status, said: $said"
echo "expected: $expected"
exit 1
