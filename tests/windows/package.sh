#!/usr/bin/env bash
# package.sh BUILD WINE_RUN: the Windows download. `--target package` makes
# the zip (the five programs as built, README, licence, examples, the manual
# pages as HTML) and the installer; under Wine the installer, run silently
# (/S), puts the programs into Program Files and their folder on the user's
# PATH (after what was there, once however often it runs), so that a new cmd
# finds vxc, which compiles and links hello.vx; .vx is associated with vxi
# (Open) and Notepad (Edit); the uninstaller takes all of it away again and
# leaves the rest of PATH as it was.
set -u
build=$(cd "$1" && pwd)
wine=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL $*"; failed=1; }
for tool in makensis mandoc; do
  command -v "$tool" >/dev/null || { echo "SKIPPED: the Windows package needs $tool (Debian: nsis, mandoc)"; exit 77; }
done
cmake --build "$build" --target package >"$work/package.log" 2>&1 || { cat "$work/package.log"; exit 1; }
name=$(cd "$build" && ls vorlix-*-windows.zip | sed 's/\.zip$//')
zip=$build/$name.zip setup=$build/$name-setup.exe
[ -f "$setup" ] || { echo "FAIL: no installer"; exit 1; }

# ---- the zip ----
python3 - "$zip" "$name" "$build/bin" <<'PY' || failed=1
import sys, zipfile
zip_name, top, bin_dir = sys.argv[1:]
archive = zipfile.ZipFile(zip_name)
names = {n[len(top) + 1:] for n in archive.namelist() if not n.endswith("/")}
programs = ["bin/vxi.exe", "bin/vxc.exe", "bin/vxlk.exe", "bin/bat2vx.exe", "lib/vorlix/vxrun10.lib"]
wanted = programs + ["README.md", "LICENSE.txt", "examples/hello.vx", "examples/colors.vx"]
wanted += [f"doc/{page}.html" for page in ("vxi.1", "vxc.1", "vxlk.1", "bat2vx.1", "vorlix.7", "vorlix-diagnostics.7")]
missing = [n for n in wanted if n not in names]
for n in missing:
    print(f"FAIL zip: no {n}")
for n in programs:
    if n in names and archive.read(f"{top}/{n}") != open(f"{bin_dir}/{n.split('/')[-1]}", "rb").read():
        print(f"FAIL zip: {n} is not the built file")
        missing.append(n)
page = f"{top}/doc/vxi.1.html"
if "doc/vxi.1.html" in names and b"VXI(1)" not in archive.read(page):
    print("FAIL zip: doc/vxi.1.html is no rendered manual page")
    missing.append("doc")
print("ok zip" if not missing else "FAIL zip", flush=True)
sys.exit(1 if missing else 0)
PY

# ---- the installer, under Wine ----
reg_value() {  # reg_value KEY VALUE: the value's data, or nothing
  "$wine" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | awk -v v="$2" '$1 == v { $1 = ""; $2 = ""; sub(/^  */, ""); print }'
}
reg_default() {
  "$wine" reg query "$1" /ve 2>/dev/null | tr -d '\r' | awk '/REG_SZ/ { sub(/^.*REG_SZ +/, ""); print }'
}
key_exists() { "$wine" reg query "$1" >/dev/null 2>&1; }
folder="C:\\Program Files\\Vorlix PL"
unix_folder=$("$wine" winepath -u "$folder" 2>/dev/null | tr -d '\r')
old_path=$(reg_value 'HKCU\Environment' Path)
"$wine" reg add 'HKCU\Environment' /v Path /t REG_EXPAND_SZ /d 'C:\tools;C:\other' /f >/dev/null 2>&1
"$wine" "$setup" /S || fail "the installer's status: $?"
"$wine" "$setup" /S || fail "the installer's status, run again: $?"
for file in bin/vxi.exe bin/vxc.exe bin/vxlk.exe bin/bat2vx.exe lib/vorlix/vxrun10.lib README.md LICENSE.txt \
            examples/hello.vx doc/vorlix.7.html uninstall.exe; do
  [ -f "$unix_folder/$file" ] || fail "not installed: $file"
done
path=$(reg_value 'HKCU\Environment' Path)
[ "$path" = "C:\\tools;C:\\other;$folder\\bin" ] && echo "ok PATH: $path" || fail "PATH after installing: $path"
[ "$(reg_default 'HKCU\Software\Classes\.vx')" = VorlixPL.Script ] && echo "ok .vx associated" ||
  fail ".vx is $(reg_default 'HKCU\Software\Classes\.vx')"
open=$(reg_default 'HKCU\Software\Classes\VorlixPL.Script\shell\open\command')
[ "$open" = "\"$folder\\bin\\vxi.exe\" \"%1\"" ] && echo "ok Open: $open" || fail "Open: $open"
edit=$(reg_default 'HKCU\Software\Classes\VorlixPL.Script\shell\edit\command')
case $edit in *notepad.exe\"\ \"%1\") echo "ok Edit: $edit" ;; *) fail "Edit: $edit" ;; esac
key_exists 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\VorlixPL' || fail "no uninstall entry"

# A new command interpreter finds the programs on PATH.
cp "$here/../../examples/hello.vx" "$work/"
(cd "$work" && VX_FAST=1 "$wine" cmd /c 'vxc hello.vx >compile.txt && hello.exe' >run.txt 2>&1)
if tr -d '\r' <"$work/run.txt" | grep -qx 'Hello, world!' && [ -f "$work/hello.exe" ]; then
  echo "ok a new cmd: vxc hello.vx, hello.exe"
else
  fail "a new cmd could not compile and run hello.vx:"; cat "$work/compile.txt" "$work/run.txt" 2>/dev/null | tail -5
fi

# ---- the uninstaller (it runs on from a copy of itself and returns) ----
"$wine" "$folder\\uninstall.exe" /S || fail "the uninstaller's status: $?"
for _ in $(seq 1 300); do [ -e "$unix_folder" ] || break; sleep 0.1; done
[ -e "$unix_folder" ] && fail "left behind: $(cd "$unix_folder" && find . | head -5 | tr '\n' ' ')"
path=$(reg_value 'HKCU\Environment' Path)
[ "$path" = 'C:\tools;C:\other' ] && echo "ok PATH after uninstalling: $path" || fail "PATH after uninstalling: $path"
for key in 'HKCU\Software\Classes\.vx' 'HKCU\Software\Classes\VorlixPL.Script' \
           'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\VorlixPL'; do
  key_exists "$key" && fail "left in the registry: $key"
done
[ "$failed" = 0 ] && echo "ok uninstalled"

# The prefix's PATH as it was.
if [ -n "$old_path" ]; then
  "$wine" reg add 'HKCU\Environment' /v Path /t REG_EXPAND_SZ /d "$old_path" /f >/dev/null 2>&1
else
  "$wine" reg delete 'HKCU\Environment' /v Path /f >/dev/null 2>&1
fi
exit $failed
