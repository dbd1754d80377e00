#!/usr/bin/env bash
# The TextMate grammar (textmate_check.sh SOURCE_DIR), tokenized in Node with
# vscode-textmate and vscode-oniguruma, installed from package-lock.json into
# tests/editor/node_modules when they are not there yet.
# Exit status 77: skipped (the reason on stdout).
set -u
here=$(cd "$1/tests/editor" && pwd)
command -v node >/dev/null || { echo "SKIP: node is not installed"; exit 77; }
if [ ! -d "$here/node_modules/vscode-textmate" ] || [ ! -d "$here/node_modules/vscode-oniguruma" ]; then
  command -v npm >/dev/null || { echo "SKIP: npm is not installed"; exit 77; }
  (cd "$here" && timeout 240 npm ci --no-audit --no-fund >/dev/null 2>&1) ||
    { echo "SKIP: npm ci could not install the tokenizer packages"; exit 77; }
fi
cd "$here" && node textmate_check.mjs "$1/editors/textmate/vorlix.tmLanguage.json"
