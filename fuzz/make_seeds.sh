#!/usr/bin/env bash
# make_seeds.sh BUILD: the seed corpora of the fuzz targets, in BUILD/seeds/
# <target>/, from the examples, the test fixtures (.vx, .coc, .bat, the
# runtime module's record listings), the shared corpus of batch files beside
# the source tree (when it is there), the hand-made seeds under fuzz/seeds/
# and the regression inputs under fuzz/regressions/. BUILD is the fuzz
# project's build folder: its seed helpers turn scripts and listings into
# code sections. Each seed is named by its contents, so copies collapse.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=$(cd "${1:?usage: make_seeds.sh BUILD}" && pwd)
seeds=$build/seeds
targets=(to_number field_scanner interpreter translator script_check linker_header runtime_records converter
  batch_translation language_server script_edits)
rm -rf "$seeds"
for t in "${targets[@]}"; do mkdir -p "$seeds/$t"; done

# add TARGET: stdin becomes one seed of TARGET (an empty one is dropped).
add() {
  local tmp
  tmp=$(mktemp "$seeds/.seed.XXXXXX")
  cat >"$tmp"
  if [ -s "$tmp" ]; then mv "$tmp" "$seeds/$1/$(sha1sum <"$tmp" | cut -c1-40)"; else rm -f "$tmp"; fi
}

# Fixtures, found wherever they lie under these folders (build folders aside).
fixtures() {
  find "$root/examples" "$root/tests" "$root/converter" -type f -name "$1" \
    -not -path '*/build*' -size -64k 2>/dev/null | sort
}

# The language server: sessions of framed messages, as editors send them.
frame() { printf 'Content-Length: %d\r\n\r\n%s' "${#1}" "$1"; }
lsp_at() { echo '{"jsonrpc":"2.0","id":'"$1"',"method":"'"$2"'","params":{"textDocument":{"uri":"file:///f.vx"},"position":{"line":'"$3"',"character":'"$4"'}'"${5:-}"'}}'; }
{
  frame '{"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":"file:///f.vx","version":2},"contentChanges":[{"range":{"start":{"line":2,"character":3},"end":{"line":2,"character":3}},"text":"X\n[b"}]}}'
  frame "$(lsp_at 1 textDocument/completion 2 8)"
  frame "$(lsp_at 2 textDocument/hover 4 6)"
  frame "$(lsp_at 3 textDocument/definition 3 6)"
  frame "$(lsp_at 4 textDocument/rename 0 5 ',"newName":"b"')"
  frame '{"jsonrpc":"2.0","id":5,"method":"textDocument/codeAction","params":{"textDocument":{"uri":"file:///f.vx"},"range":{"start":{"line":0,"character":0},"end":{"line":9,"character":0}},"context":{"diagnostics":[]}}}'
  frame '{"jsonrpc":"2.0","id":6,"method":"textDocument/foldingRange","params":{"textDocument":{"uri":"file:///f.vx"}}}'
  frame '{"jsonrpc":"2.0","id":7,"method":"shutdown"}'
  frame '{"jsonrpc":"2.0","method":"exit"}'
} | add language_server

while IFS= read -r f; do
  add interpreter <"$f"
  add translator <"$f"
  add script_check <"$f"
  add script_edits <"$f"
  "$build/bin/vx_fuzz_seed_code" "$f" 2>/dev/null | add runtime_records || true
done < <(fixtures '*.vx')

while IFS= read -r f; do
  add linker_header <"$f"
  tail -n +7 "$f" | add runtime_records  # the code section behind the header
done < <(fixtures '*.coc')

if [ -x "$build/bin/vx_fuzz_make_code" ]; then
  while IFS= read -r f; do
    "$build/bin/vx_fuzz_make_code" <"$f" 2>/dev/null | add runtime_records || true
  done < <(find "$root/tests/e2e/runtime" -type f -name '*.txt' 2>/dev/null | sort)
fi

while IFS= read -r f; do add converter <"$f"; add batch_translation <"$f"; done < <(fixtures '*.bat')
if [ -d "$root/../shared/corpus/bat" ]; then
  for f in "$root/../shared/corpus/bat"/*.bat; do
    [ -f "$f" ] && { add converter <"$f"; add batch_translation <"$f"; }
  done
fi

for t in "${targets[@]}"; do
  for dir in "$here/seeds/$t" "$here/regressions/$t"; do
    [ -d "$dir" ] || continue
    for f in "$dir"/*; do [ -f "$f" ] && add "$t" <"$f"; done
  done
done

for t in "${targets[@]}"; do
  printf '%-16s %4d seeds\n' "$t" "$(find "$seeds/$t" -type f | wc -l)"
done
