#!/usr/bin/env bash
# Runs one browser test file with node's test runner. Exits 77 (skipped) with one line
# saying why when something it needs is missing.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${OX_WEB_BUILD:-$here/../../build-web}
chromium=${OX_CHROMIUM:-/usr/bin/chromium}
skip() {
  echo "skipped: $1"
  exit 77
}
command -v node >/dev/null || skip "node is not installed (tools/install-deps.sh)"
[ -x "$chromium" ] || skip "no chromium at $chromium (tools/install-deps.sh)"
[ -d "$here/../node_modules/playwright-core" ] || skip "web/node_modules is missing (tools/install-deps.sh runs npm ci)"
[ -f "$build/site/index.html" ] || skip "no browser build in $build (make web)"
cd "$here" && exec node --test --test-reporter=tap "$1"
