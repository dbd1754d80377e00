#!/usr/bin/env bash
# The Debian package, in three steps (each one CTest test):
#   deb.sh make    BUILD_DIR SOURCE_DIR  makes it with CPack from the build
#   deb.sh run     BUILD_DIR SOURCE_DIR  unpacks it into a scratch folder and
#                  compiles and runs an example with the unpacked programs only
#   deb.sh lintian BUILD_DIR SOURCE_DIR  checks it with lintian: no errors
# Exit status 77: skipped (the reason on stdout).
set -u
step=$1 build=$(cd "$2" && pwd) source=$(cd "$3" && pwd)
out=$build/package-test
skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*"; exit 1; }

case $step in
make)
  rm -rf "$out"
  command -v cpack >/dev/null || skip "cpack is not installed"
  command -v dpkg-deb >/dev/null || skip "dpkg-deb is not installed"
  grep -q '^VX_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" &&
    skip "the package is made from a build without sanitizers"
  cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$build/package-test.log" 2>&1 ||
    { cat "$build/package-test.log"; fail "cpack failed"; }
  ls "$out"/vorlix_*.deb >/dev/null || fail "no package made"
  echo "made $(basename "$out"/vorlix_*.deb)"
  ;;
run)
  deb=$(ls "$out"/vorlix_*.deb 2>/dev/null) || skip "no package was made"
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  dpkg-deb -x "$deb" "$work/root" || fail "dpkg-deb -x failed"
  root=$work/root
  for f in usr/bin/vxi usr/bin/vxc usr/bin/vxlk usr/bin/bat2vx usr/bin/vxls usr/lib/vorlix/vxrun10.lib; do
    [ -f "$root/$f" ] && [ -x "$root/$f" ] || fail "$f is missing or not executable"
  done
  [ -e "$root/usr/bin/vxrun10.lib" ] && fail "the runtime module is in /usr/bin"
  for f in usr/share/man/man1/vxi.1.gz usr/share/man/man1/vxc.1.gz usr/share/man/man1/vxlk.1.gz \
           usr/share/man/man1/bat2vx.1.gz usr/share/man/man1/vxls.1.gz usr/share/man/man7/vorlix.7.gz \
           usr/share/doc/vorlix/diagnostics.html usr/share/nvim/site/plugin/vorlix.lua \
           usr/share/nvim/site/lua/vorlix.lua usr/share/nvim/site/syntax/vorlix.vim \
           usr/share/doc/vorlix/copyright usr/share/doc/vorlix/changelog.gz \
           usr/share/doc/vorlix/examples/count.vx \
           usr/share/bash-completion/completions/vxi usr/share/bash-completion/completions/bat2vx \
           usr/share/vim/vimfiles/syntax/vorlix.vim usr/share/vim/vimfiles/ftdetect/vorlix.vim \
           usr/share/vim/vimfiles/compiler/vxc.vim usr/share/man/man7/vorlix-diagnostics.7.gz \
           usr/share/nano/vorlix.nanorc usr/share/vorlix/textmate/vorlix.tmLanguage.json \
           usr/share/vorlix/vscode-vorlix/package.json; do
    [ -f "$root/$f" ] || fail "$f is missing"
  done
  # The VS Code extension folder finds its grammar.
  extension=$root/usr/share/vorlix/vscode-vorlix
  grammar=$(sed -n 's/.*"path": *"\.\/\([^"]*\)".*/\1/p' "$extension/package.json")
  [ -n "$grammar" ] && [ -f "$extension/$grammar" ] || fail "the VS Code extension's grammar is missing"
  # The stripped module is sealed again: its code start is its length + 1.
  module=$root/usr/lib/vorlix/vxrun10.lib
  slot=$(grep -obUa 'VX.CODE.START.AT' "$module" | cut -d: -f1)
  position=$(od -An -t u1 -j $((slot + 16)) -N 8 "$module" |
    awk '{ p = 0; for (i = NF; i >= 1; i--) p = p * 256 + $i; print p }')
  [ "$position" = $(( $(stat -c %s "$module") + 1 )) ] || fail "the installed module is not sealed"
  # Compile and run an example with the unpacked programs only.
  mkdir "$work/run" && cd "$work/run" || exit 1
  cp "$root/usr/share/doc/vorlix/examples/count.vx" .
  export PATH="$root/usr/bin:/usr/bin:/bin" VX_FAST=1
  unset VX_LINKER VX_SCREEN VX_TRACE
  vxc count.vx >vxc.out 2>&1 || { cat vxc.out; fail "vxc failed"; }
  ./count.exe >exe.out 2>&1 || fail "count.exe failed"
  vxi count.vx | tail -n +5 >vxi.out
  cmp -s exe.out vxi.out || { diff vxi.out exe.out; fail "the compiled example differs from vxi"; }
  tail -1 exe.out | grep -qx 'Done.' || fail "count.exe did not count"
  echo "count.vx compiled and run with the unpacked programs: $(wc -l <exe.out) lines"
  ;;
lintian)
  deb=$(ls "$out"/vorlix_*.deb 2>/dev/null) || skip "no package was made"
  command -v lintian >/dev/null || skip "lintian is not installed"
  report=$(lintian --allow-root "$deb" 2>&1)
  echo "$report"
  ! grep -q '^E:' <<<"$report" || fail "lintian reports errors"
  echo "lintian: no errors"
  ;;
*) fail "unknown step $step" ;;
esac
