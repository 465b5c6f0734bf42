#!/bin/bash
# Builds a GoogleTest program the way every test program here is built and registered, runs it
# under CTest, and checks what CTest reports: a skip is a skip outside CI and a failure on CI
# (with the skip's reason), and a program that skipped and then failed at exit is a failure.
#
#   gtest_status_test.sh CMAKE CTEST CXX_COMPILER WORK_DIR
set -uo pipefail
cmake=${1:?} ctest=${2:?} cxx=${3:?} work=${4:?}
here=$(dirname "$(realpath "$0")")

rm -rf "$work"
"$cmake" -S "$here/probe" -B "$work" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" > "$work.log" 2>&1 &&
  "$cmake" --build "$work" >> "$work.log" 2>&1 ||
  { echo "FAIL: the probe did not build:"; tail -n 30 "$work.log"; exit 1; }

failures=0
# check CI TEST STATUS [TEXT]: with CI=$CI, CTest reports TEST as STATUS and prints TEXT.
check() {
  local ci=$1 test=$2 status=$3 text=${4:-} out
  out=$(cd "$work" && CI=$ci "$ctest" -R "^Probe\.$test\$" --output-on-failure 2>&1)
  if ! grep -Eq "Test +#[0-9]+: Probe\.$test \.*[ *]*$status " <<< "$out"; then
    echo "FAIL: CI=$ci: Probe.$test is not reported $status:"
    echo "$out"
    failures=$((failures + 1))
  elif [[ -n "$text" ]] && ! grep -qF -- "$text" <<< "$out"; then
    echo "FAIL: CI=$ci: Probe.$test does not say \"$text\":"
    echo "$out"
    failures=$((failures + 1))
  else
    echo "ok: CI=$ci: Probe.$test is reported $status"
  fi
}

for ci in "" false; do
  check "$ci" Passes Passed
  check "$ci" Fails Failed
  check "$ci" Skips Skipped "Probe.Skips (Skipped)"
  check "$ci" SkipsThenFailsAtExit Failed
done
check true Passes Passed
check true Fails Failed
check true Skips Failed \
  "FAIL: Probe.Skips can't run here, and on CI every test must run: the probe's tool is missing"
check true SkipsThenFailsAtExit Failed

rm -rf "$work" "$work.log"
[[ $failures -eq 0 ]]
