#!/usr/bin/env bash
# Builds and runs every test: the warnings-as-errors build under Xvfb and a private D-Bus
# session, then the ASan+UBSan and TSan builds of the headless tests. Installs what it needs.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
jobs=$(nproc)

run_suite() {  # preset
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -j "$jobs"
  xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- \
    ctest --preset "$1" -j "$jobs" --timeout 300
}

echo "== asan: address and undefined-behaviour sanitizers =="
run_suite asan
echo "== tsan: thread sanitizer =="
run_suite tsan
echo "== fuzz: the URL and URL pattern parsers, briefly =="
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" --target fw_url_fuzz fw_url_pattern_fuzz
for fuzzer in fw_url_fuzz fw_url_pattern_fuzz; do
  bin=$(find build/fuzz -type f -name "$fuzzer" -perm -u+x | head -n 1)
  "$bin" -max_total_time="${QV_FUZZ_SECONDS:-30}" -print_final_stats=1 2>&1 | tail -n 3
done
echo "== ci: warnings as errors, every test =="
run_suite ci
