#!/bin/sh
# Runs one page-test file under node's test runner. Exit 77 tells CTest the test was skipped:
# no node, no Chromium, or no npm to fetch playwright-core with. CI installs all three, so there
# (CI=true) a missing one fails the test instead.
set -u
dir=$(cd "$(dirname "$0")" && pwd)
chromium=${QV_CHROMIUM:-/usr/bin/chromium}
skip() {
  if [ "${CI:-}" = true ]; then
    echo "FAIL: $1 (CI installs it: tools/deps.sh)"
    exit 1
  fi
  echo "skipped: $1"
  exit 77
}
if ! command -v node >/dev/null 2>&1 || [ ! -x "$chromium" ]; then
  skip "node or $chromium is missing"
fi
if [ ! -d "$dir/node_modules/playwright-core" ] && ! command -v npm >/dev/null 2>&1; then
  skip "npm is missing and playwright-core is not installed"
fi
# Both test files may start at once: one installs, the other waits on the lock until it is done
# (the folder appears long before the install ends, so it is looked at only under the lock).
flock "$dir/package-lock.json" sh -c \
  '[ -f "$1/node_modules/.package-lock.json" ] || npm ci --prefix "$1" --no-audit --no-fund' sh "$dir" || exit 1
cd "$dir" && exec node --test "$@"
