#!/usr/bin/env bash
# debian/apparmor/fit-to-parser: the profile as the package installs it, for a parser that
# knows the userns rule, one that doesn't, this machine's, and none.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
fit="$src/debian/apparmor/fit-to-parser"
profile="$src/debian/apparmor/quorvane"

# A parser of 4.0 or later takes everything; one before it refuses the rule and the abi.
# (Called with three options it reads a profile on standard input, else the file in $4.)
mv "$(stub_dir apparmor_parser 'cat >/dev/null; exit 0')" "$work/new-parser"
mv "$(stub_dir apparmor_parser \
  'if [ $# -eq 3 ]; then ! grep -q userns; else ! grep -Eq "^ *userns,|abi/4" "$4"; fi')" \
  "$work/old-parser"
expect_pass "a parser that knows userns" env PATH="$work/new-parser:$PATH" "$fit" "$profile" "$work/new"
cmp -s "$profile" "$work/new" || report "a parser that knows userns: the profile changed"
expect_pass "a parser before userns" env PATH="$work/old-parser:$PATH" "$fit" "$profile" "$work/old"
want_diff="< abi <abi/4.0>,
---
> abi <abi/3.0>,
<   userns,"
diff "$profile" "$work/old" | grep -E '^[<>-]' >"$work/diff" || true
[[ "$(cat "$work/diff")" == "$want_diff" ]] ||
  report "a parser before userns: changed"$'\n'"$(cat "$work/diff")"$'\n'"not"$'\n'"$want_diff"

expect_pass "this machine's parser" "$fit" "$profile" "$work/here"
expect_pass "this machine's parser reads it" apparmor_parser -Q -K "$work/here"
grep -q '^profile quorvane /usr/bin/quorvane flags=(unconfined) {$' "$work/here" ||
  report "this machine's parser: the profile no longer attaches to the program, unconfined"
grep -q '^  include if exists <local/quorvane>$' "$work/here" ||
  report "this machine's parser: the local include is gone"

expect_fail "a parser that refuses the profile" "broken stand-in" \
  env PATH="$(stub_dir apparmor_parser)":"$PATH" "$fit" "$profile" "$work/refused"
expect_fail "no parser" "apparmor_parser is missing" \
  env PATH="$(path_without apparmor_parser)" "$fit" "$profile" "$work/none"
finish
