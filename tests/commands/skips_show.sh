#!/usr/bin/env bash
# Tests that cannot run on a machine are reported as skipped, not passed:
# without tmux every terminal test exits with 77, an end-to-end case whose
# cmd exits with 77 does too, CTest counts 77 as skipped for all of them, and
# the corpus tests (GTEST_SKIP without the corpus) are marked the same way.
set -u
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# A PATH without tmux (the scripts find their helpers with dirname).
mkdir "$work/path" && ln -s "$(command -v dirname)" "$work/path/dirname"
for script in "$here"/terminal/*.sh; do
  PATH="$work/path" "$BASH" "$script" "$build/bin" >"$work/out" 2>&1
  status=$?
  [ "$status" = 77 ] || fail "$(basename "$script") without tmux: status $status: $(head -3 "$work/out")"
done

mkdir "$work/case" && echo 'echo "no device nodes here"; exit 77' >"$work/case/cmd" && touch "$work/case/expected.out"
bash "$here/e2e/run_case.sh" "$build/bin" "$work/case" >"$work/out" 2>&1
status=$?
[ "$status" = 77 ] || fail "a case that cannot run: status $status: $(cat "$work/out")"

ctest --test-dir "$build" -N --show-only=json-v1 >"$work/tests.json" || fail "ctest cannot list the tests"
unmarked=$(python3 - "$work/tests.json" <<'PY'
import json, sys
tests = json.load(open(sys.argv[1]))["tests"]
for t in tests:
    if t["name"].startswith(("e2e/", "terminal/")):
        props = {p["name"]: p["value"] for p in t.get("properties", [])}
        if props.get("SKIP_RETURN_CODE") != 77:
            print(t["name"])
PY
) || fail "cannot read the test list"
[ -z "$unmarked" ] || fail "these case and terminal tests do not count status 77 as skipped: $unmarked"
grep -A40 '"name" : "BatchCorpus' "$work/tests.json" | grep -q SKIP_REGULAR_EXPRESSION ||
  fail "the corpus tests do not count GTEST_SKIP as skipped"
echo PASS
