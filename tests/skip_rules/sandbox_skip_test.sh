#!/bin/bash
# The end-to-end tests' rule for a machine where they can't run (sandbox.sh): each reason the
# sandbox gives is a skip (77) outside CI, and on CI (CI=true) a failure that names the reason.
# The reasons are made here with stand-ins for id and unshare, so the checks run anywhere.
set -uo pipefail
source "$(dirname "$(realpath "$0")")/../e2e/sandbox.sh"

failures=0
# What a test that starts like run_e2e.sh does, given stand-ins for the machine.
#   blocked_run CI SETUP [TOOLS...]
blocked_run() {
  local ci=$1 setup=$2
  shift 2
  (
    eval "$setup"
    export CI=$ci
    blocker=$(qv_sandbox_blocker "$@")
    [[ -z "$blocker" ]] || qv_skip "$blocker"
    echo "ran"
  )
}

# check WHAT CI SETUP TOOL STATUS TEXT
check() {
  local what=$1 ci=$2 setup=$3 tool=$4 status=$5 text=$6 out got
  out=$(blocked_run "$ci" "$setup" $tool 2>&1)
  got=$?
  if [[ $got -ne $status ]] || ! grep -qF -- "$text" <<< "$out"; then
    echo "FAIL: $what, CI=$ci: exit $got, said \"$out\"; wanted exit $status saying \"$text\""
    failures=$((failures + 1))
  else
    echo "ok: $what, CI=$ci: exit $status"
  fi
}

not_root='id() { echo 1000; }'
root='id() { echo 0; }'
no_unshare="$root; PATH=/nonexistent"
unshare_fails="$root; unshare() { return 1; }"
namespaces="$root; unshare() { return 0; }"
cases=(
  "not root|$not_root||needs root for a private mount namespace"
  "no unshare|$no_unshare||unshare is missing (util-linux)"
  "no namespaces|$unshare_fails||unshare --mount fails here"
  "a missing tool|$namespaces|qv-no-such-tool|qv-no-such-tool is missing"
)
for row in "${cases[@]}"; do
  IFS='|' read -r what setup tool reason <<< "$row"
  check "$what" "" "$setup" "$tool" 77 "skipped: $reason"
  check "$what" false "$setup" "$tool" 77 "skipped: $reason"
  check "$what" true "$setup" "$tool" 1 "FAIL: $reason; on CI every test must run"
done
# Nothing in the way: the test runs, on CI too.
check "all there" true "$namespaces" bash 0 "ran"

# The real scripts, started as a user other than root (an `id` that says so comes first on the
# PATH): each ends before it starts anything.
fake_bin=$(mktemp -d)
trap 'rm -rf "$fake_bin"' EXIT
printf '#!/bin/sh\necho 1000\n' > "$fake_bin/id"
chmod +x "$fake_bin/id"
e2e=$(dirname "$(realpath "$0")")/../e2e
scripts=(
  "run_e2e.sh /bin/true /tmp/qv-skip-test-unused /bin/true /bin/true /bin/true|needs root for a private mount namespace"
  "demo_test.sh /bin/true /tmp/qv-skip-test-unused|needs root for a private mount namespace"
  "port_in_use_test.sh|needs root to listen on port 443"
)
for row in "${scripts[@]}"; do
  IFS='|' read -r command reason <<< "$row"
  read -r -a words <<< "$command"
  for ci in "" true; do
    out=$(PATH="$fake_bin:$PATH" CI=$ci bash "$e2e/${words[0]}" "${words[@]:1}" 2>&1)
    got=$?
    if [[ $ci == true ]]; then want=1 text="FAIL: $reason; on CI every test must run"; else want=77 text="skipped: $reason"; fi
    if [[ $got -ne $want || $out != "$text"* ]]; then
      echo "FAIL: ${words[0]} without root, CI=$ci: exit $got, said \"$out\"; wanted exit $want saying \"$text\""
      failures=$((failures + 1))
    else
      echo "ok: ${words[0]} without root, CI=$ci: exit $want"
    fi
  done
done

[[ $failures -eq 0 ]]
