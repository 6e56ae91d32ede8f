#!/usr/bin/env bash
# The editor's web build in chromium, against the Linux editor: builds the
# hostable folder with tools/web_build.sh and runs tests/web/web_test.mjs.
#   bash tests/web/run.sh WEB_REPLAY OUT_DIR [WEB_BUILD_DIR]    (from the source root)
set -euo pipefail
replay=$1 out=$2 web=${3:-build-web}
bash tests/web/setup.sh
bash tools/web_build.sh "$web"
exec node tests/web/web_test.mjs "$web/leveledit-web" "$replay" "$out"
