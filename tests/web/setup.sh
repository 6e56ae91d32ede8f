#!/usr/bin/env bash
# Installs the browser tests' one npm package, puppeteer-core, at the
# version of tests/web/package-lock.json, when it is not there yet.  It
# drives the system's chromium (tools/deps.sh installs it): no browser is
# downloaded.
set -euo pipefail
cd "$(dirname "$0")"
if [ ! -d node_modules/puppeteer-core ]; then
  PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error
fi
