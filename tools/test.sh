#!/usr/bin/env bash
# Builds and runs every test: an ASan+UBSan build (GTK and desktop services included), a TSan
# build of the headless tests, brief fuzzing, then the warnings-as-errors build with the GTK
# backend, under Xvfb. Installs what it needs. Ends with CTest's summary line.
set -euo pipefail
cd "$(dirname "$0")/.."
# On CI (CI=true) every test must run, and some need root: the end-to-end run's private mount
# namespace, the single-instance tests' second user. Say so now rather than after the builds.
if [[ ${CI:-} == true ]]; then
  if [[ $(id -u) -ne 0 ]]; then
    echo "FAIL: on CI every test must run, and some need root (a private mount namespace for the" \
      "end-to-end run, a second user for the single-instance tests): run this as root" >&2
    exit 1
  fi
  if ! unshare --mount --propagation private true 2>/dev/null; then
    echo "FAIL: on CI every test must run, and the end-to-end run needs a private mount" \
      "namespace, which unshare --mount can't make here" >&2
    exit 1
  fi
fi
tools/deps.sh
jobs=$(nproc)

run_suite() {  # preset
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -j "$jobs"
  # Tests that need a desktop start their own display and private session bus.
  xvfb-run -a -s "-screen 0 1920x1080x24" ctest --preset "$1" -j "$jobs" --timeout 300
}

echo "== asan: address and undefined-behaviour sanitizers, GTK and desktop services included =="
run_suite asan
echo "== tsan: thread sanitizer =="
run_suite tsan
echo "== fuzz: the URL and URL pattern parsers and the command bridge, briefly =="
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" --target fw_url_fuzz fw_url_pattern_fuzz fw_bridge_fuzz
# One core each, side by side; each prints its last lines when it ends.
pids=()
for fuzzer in fw_url_fuzz fw_url_pattern_fuzz fw_bridge_fuzz; do
  bin=$(find build/fuzz -type f -name "$fuzzer" -perm -u+x | head -n 1)
  dict=$(find framework/fuzz -name "$fuzzer.dict" | head -n 1)
  (
    out=$("$bin" ${dict:+-dict="$dict"} -max_total_time="${QV_FUZZ_SECONDS:-30}" \
      -print_final_stats=1 2>&1) && status=0 || status=$?
    # A finding gets its whole report; a clean run its final figures.
    printf '%s:\n%s\n' "$fuzzer" "$(tail -n "$([[ $status == 0 ]] && echo 3 || echo 80)" <<<"$out")"
    exit "$status"
  ) &
  pids+=("$!")
done
for pid in "${pids[@]}"; do wait "$pid"; done
echo "== ci: warnings as errors, every test =="
run_suite ci
