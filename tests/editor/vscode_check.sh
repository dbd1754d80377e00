#!/usr/bin/env bash
# The VS Code extension (vscode_check.sh SOURCE_DIR BUILD_DIR): made and
# packed with vsce into BUILD_DIR/vscode (editors/vscode/pack.sh), the
# package checked to hold the bundled client, the grammar and the manifest
# that declares language, grammar and server; then vxls driven with the
# messages VS Code's client sends (vscode_client.cjs, over the client's own
# protocol library). Exit status 77: skipped (the reason on stdout).
set -u
source_dir=$(cd "$1" && pwd)
build_dir=$(cd "$2" && pwd)
"$source_dir/editors/vscode/pack.sh" "$build_dir/vscode"
status=$?
[ $status = 0 ] || exit $status
python3 - "$build_dir/vscode/vorlix-pl.vsix" <<'PY' || exit 1
import json, sys, zipfile
names = set(zipfile.ZipFile(sys.argv[1]).namelist())
wanted = {"extension/package.json", "extension/out/extension.js", "extension/syntaxes/vorlix.tmLanguage.json",
          "extension/language-configuration.json", "extension.vsixmanifest"}
missing = wanted - names
extra = [n for n in names if "node_modules" in n or n.endswith(".log") or n == "extension/extension.js"]
manifest = json.loads(zipfile.ZipFile(sys.argv[1]).read("extension/package.json"))
ok = not missing and not extra and manifest["main"] == "./out/extension.js" and \
     manifest["contributes"]["languages"][0]["id"] == "vorlix" and manifest["contributes"]["grammars"]
print("ok package" if ok else f"FAIL package: missing {missing}, extra {extra}")
sys.exit(0 if ok else 1)
PY
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$source_dir/tests/lsp/mistakes.vx" "$work/"
NODE_PATH=$build_dir/vscode/extension/node_modules timeout 60 \
  node "$source_dir/tests/editor/vscode_client.cjs" "$build_dir/bin/vxls" "$work/mistakes.vx"
