#!/usr/bin/env bash
# pack.sh OUT_DIR: makes the VS Code extension in OUT_DIR (a build folder,
# never the source tree): the extension's files and the TextMate grammar in
# OUT_DIR/extension, its npm packages installed there (package-lock.json),
# the client bundled with esbuild into out/extension.js, and the package
# OUT_DIR/vorlix-pl.vsix made by vsce. Exit status 77 when npm is missing or
# cannot install the packages (the reason on stdout).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=$(mkdir -p "$1" && cd "$1" && pwd)
command -v npm >/dev/null || { echo "SKIP: npm is not installed"; exit 77; }
folder=$out/extension
mkdir -p "$folder/syntaxes"
cp "$here"/package.json "$here"/package-lock.json "$here"/extension.js "$here"/language-configuration.json \
   "$here"/README.md "$here"/LICENSE.txt "$here"/.vscodeignore "$folder"/
cp "$here"/../textmate/vorlix.tmLanguage.json "$folder/syntaxes/"
cd "$folder"
# Installed once; again when the lock file changed.
if ! cmp -s package-lock.json node_modules/.package-lock.source 2>/dev/null; then
  npm ci --no-audit --no-fund --loglevel=error >/dev/null 2>npm.log ||
    { echo "SKIP: npm ci could not install the extension's packages: $(tail -1 npm.log)"; exit 77; }
  cp package-lock.json node_modules/.package-lock.source
fi
npm run --silent bundle >bundle.log 2>&1 || { cat bundle.log; exit 1; }
npx --no-install vsce package --no-dependencies --allow-missing-repository --out "$out/vorlix-pl.vsix" >vsce.log 2>&1 ||
  { cat vsce.log; exit 1; }
