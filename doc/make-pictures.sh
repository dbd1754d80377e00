#!/usr/bin/env bash
# Makes the pictures of the examples that the README shows (doc/pictures/):
# each example runs in vxi with its screen written as SVG (VX_SCREEN), the
# menu answering 1, Ada and 3 (answers from a pipe are not echoed). Run it after changing an example
# or the way the screen is drawn, and commit the pictures.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$root/build/bin}
[ -x "$bin/vxi" ] || { echo "no vxi in $bin: build first (./build.sh)" >&2; exit 1; }
out=$root/doc/pictures
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$root"/examples/* "$work"/
cd "$work"
for example in hello count menu colors; do
  input=/dev/null
  [ "$example" = menu ] && printf '1\nAda\n3\n' >menu.answers && input=menu.answers
  VX_FAST=1 VX_SCREEN="$out/$example.svg" "$bin/vxi" "$example.vx" <"$input" >/dev/null
  echo "doc/pictures/$example.svg"
done
