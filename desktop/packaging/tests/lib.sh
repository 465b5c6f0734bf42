# shellcheck shell=bash
# Shared by the package check tests: a table runner, failing stand-ins for tools, and a PATH
# without a tool. Sourced; sets `here` (desktop/packaging), `src` (the checkout) and `work` (a
# folder removed at exit).

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck disable=SC2034 # for the tests that source this
src=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# LABEL WANT COMMAND...: COMMAND must fail, printing WANT (an extended regex).
expect_fail() {
  local label=$1 want=$2 status=0
  shift 2
  "$@" >"$work/output" 2>&1 || status=$?
  if ((status == 0)); then
    report "$label: passed, but should have failed"
  elif ((status == 77)); then
    report "$label: skipped (77), but should have failed"
  elif ! grep -Eq -- "$want" "$work/output"; then
    report "$label: failed ($status) without saying /$want/"
  else
    echo "ok: $label"
  fi
}

# LABEL COMMAND...: COMMAND must pass.
expect_pass() {
  local label=$1 status=0
  shift
  "$@" >"$work/output" 2>&1 || status=$?
  if ((status != 0)); then report "$label: ended with $status, should have passed"; else echo "ok: $label"; fi
}

report() {
  echo "FAIL: $*" >&2
  sed 's/^/    | /' "$work/output" >&2
  failures=$((failures + 1))
}

# NAME [SCRIPT]: a folder whose NAME stands in for the tool; by default it fails the way a
# broken tool does, with a message and status 2.
stub_dir() {
  local dir="$work/stub-$1"
  mkdir -p "$dir"
  printf '#!/bin/sh\n%s\n' "${2:-echo "$1: broken stand-in" >&2; exit 2}" >"$dir/$1"
  chmod +x "$dir/$1"
  echo "$dir"
}

# NAME: a PATH on which every command of the current PATH is found except NAME.
path_without() {
  local dir="$work/path-without-$1" d f
  local -A seen=()
  local targets=()
  if [[ ! -d "$dir" ]]; then
    mkdir -p "$dir"
    IFS=: read -ra dirs <<<"$PATH"
    for d in "${dirs[@]}"; do
      for f in "$d"/*; do
        [[ -x "$f" && -z "${seen[${f##*/}]:-}" && "${f##*/}" != "$1" ]] || continue
        seen[${f##*/}]=1
        targets+=("$f")
      done
    done
    ln -s -t "$dir" "${targets[@]}"
  fi
  echo "$dir"
}

finish() {
  if ((failures)); then
    echo "$failures case(s) failed" >&2
    exit 1
  fi
  echo "PASS"
}
