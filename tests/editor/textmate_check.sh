#!/usr/bin/env bash
# The TextMate grammar (textmate_check.sh SOURCE_DIR WORK_DIR), tokenized in
# Node with vscode-textmate and vscode-oniguruma, installed from
# package-lock.json into WORK_DIR (a folder of the build) when they are not
# there yet or the lock file changed since.
# Exit status 77: skipped (the reason on stdout).
set -u
src=$(cd "$1" && pwd)
here=$src/tests/editor
mkdir -p "$2" && work=$(cd "$2" && pwd)
command -v node >/dev/null || { echo "SKIP: node is not installed"; exit 77; }
if ! cmp -s "$here/package-lock.json" "$work/package-lock.json" ||
   [ ! -d "$work/node_modules/vscode-textmate" ] || [ ! -d "$work/node_modules/vscode-oniguruma" ]; then
  command -v npm >/dev/null || { echo "SKIP: npm is not installed"; exit 77; }
  cp "$here/package.json" "$here/package-lock.json" "$work/" &&
    (cd "$work" && timeout 240 npm ci --no-audit --no-fund >/dev/null 2>&1) ||
    { rm -f "$work/package-lock.json"; echo "SKIP: npm ci could not install the tokenizer packages"; exit 77; }
fi
node "$here/textmate_check.mjs" "$src/editors/textmate/vorlix.tmLanguage.json" "$work"
