#!/usr/bin/env bash
# The browser tests (tests/web/run.sh [NATIVE_BIN_DIR]): builds the playground
# page with the web preset, linking with the runtime module of the native
# build (build/bin unless given), installs puppeteer-core from
# package-lock.json into build-web/browser-test, and runs browser_test.js in headless Chromium against the
# page served on 127.0.0.1. Skipped, and says so, when Emscripten, Chromium,
# node, npm or tmux is missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
bindir=$(cd "${1:-$root/build/bin}" && pwd)
chromium=${VX_CHROMIUM:-/usr/bin/chromium}
missing=()
command -v emcc >/dev/null || missing+=(emscripten)
[ -x "$chromium" ] || missing+=(chromium)
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
command -v tmux >/dev/null || missing+=(tmux)
if [ ${#missing[@]} -gt 0 ]; then
  echo "SKIPPED: the browser tests need ${missing[*]}"
  exit 0
fi
cd "$root"
cmake --preset web -DVX_NATIVE_BIN="$bindir" >/dev/null
cmake --build --preset web -j "${VX_JOBS:-$(nproc 2>/dev/null || echo 2)}"
# puppeteer-core goes into the web build's folder, never into the tree.
packages=build-web/browser-test
if ! cmp -s tests/web/package-lock.json "$packages/package-lock.json" || [ ! -d "$packages/node_modules/puppeteer-core" ]; then
  mkdir -p "$packages"
  cp tests/web/package.json tests/web/package-lock.json "$packages/"
  (cd "$packages" && npm ci --no-audit --no-fund --loglevel=error >/dev/null) || { rm -f "$packages/package-lock.json"; exit 1; }
fi
NODE_PATH=$root/$packages/node_modules timeout 600 node tests/web/browser_test.js build-web/site "$bindir" "$chromium"
