#!/usr/bin/env bash
# The editor's web build in chromium, against the Linux editor: builds the
# hostable folder with tools/web_build.sh and runs tests/web/web_test.mjs.
#   bash tests/web/run.sh WEB_REPLAY OUT_DIR [WEB_BUILD_DIR]    (from the source root)
# puppeteer-core comes from tests/web/package-lock.json; it drives the
# system's chromium and downloads no browser.
set -euo pipefail
replay=$1 out=$2 web=${3:-build-web}
if [ ! -d tests/web/node_modules ]; then
  (cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund)
fi
bash tools/web_build.sh "$web"
exec node tests/web/web_test.mjs "$web/leveledit-web" "$replay" "$out"
