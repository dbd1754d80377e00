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
targets=(to_number field_scanner interpreter translator script_check linker_header runtime_records converter)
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

while IFS= read -r f; do
  add interpreter <"$f"
  add translator <"$f"
  add script_check <"$f"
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

while IFS= read -r f; do add converter <"$f"; done < <(fixtures '*.bat')
if [ -d "$root/../shared/corpus/bat" ]; then
  for f in "$root/../shared/corpus/bat"/*.bat; do [ -f "$f" ] && add converter <"$f"; done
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
