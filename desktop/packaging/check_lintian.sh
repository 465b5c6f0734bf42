#!/usr/bin/env bash
# lintian on every .changes in OUT_DIR (so on the source package and the binary packages it
# lists): any error or warning fails, and so does lintian failing or missing.
#
#   desktop/packaging/check_lintian.sh OUT_DIR
set -euo pipefail
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
command -v lintian >/dev/null || fail "lintian is missing (package lintian)"
shopt -s nullglob
changes=("$1"/*.changes)
((${#changes[@]})) || fail "no .changes in $1"
report=$(mktemp)
trap 'rm -f "$report"' EXIT

status=0
lintian --fail-on error,warning --tag-display-limit 0 "${changes[@]}" >"$report" 2>&1 || status=$?
cat "$report"
# grep finding nothing ends with 1; anything above is its own failure.
tags=$(grep -E '^[EW]: ' "$report") || (($? == 1)) || fail "grep failed"
[[ -z "$tags" ]] || fail "lintian reports:"$'\n'"$tags"
((status == 0)) || fail "lintian ended with $status"
echo "PASS: lintian on ${changes[*]##*/}"
