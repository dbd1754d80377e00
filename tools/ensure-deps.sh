#!/usr/bin/env bash
# Makes sure the build tools are there, and with --test the test tools too
# (GoogleTest, tmux, clang for the fuzz targets): installs what is missing
# with apt-get when run as root, else says what to install.
set -u
missing=()
command -v cmake >/dev/null || missing+=(cmake)
command -v c++ >/dev/null || command -v g++ >/dev/null || missing+=(g++)
# The checker's JSON output (header-only).
[ -f /usr/include/nlohmann/json.hpp ] || missing+=(nlohmann-json3-dev)
if [ "${1:-}" = --test ]; then
  [ -f /usr/include/gtest/gtest.h ] || missing+=(libgtest-dev)
  command -v tmux >/dev/null || missing+=(tmux)
  # The Windows build and its tests under Wine (tests/windows/).
  command -v x86_64-w64-mingw32-g++-posix >/dev/null || missing+=(g++-mingw-w64-x86-64-posix)
  [ -x /usr/lib/wine/wine64 ] || command -v wine64 >/dev/null || missing+=(wine64)
  # The Windows installer (packaging/windows/installer.nsi).
  command -v makensis >/dev/null || missing+=(nsis)
  command -v clang++ >/dev/null || missing+=(clang libclang-rt-dev)
  # The installation's tests: manual pages, package, completion, editors,
  # screen pictures.
  command -v mandoc >/dev/null || missing+=(mandoc)
  command -v man >/dev/null || missing+=(man-db)
  command -v lintian >/dev/null || missing+=(lintian)
  [ -f /usr/share/bash-completion/bash_completion ] || missing+=(bash-completion)
  command -v vim >/dev/null || missing+=(vim)
  command -v nano >/dev/null || missing+=(nano)
  command -v nvim >/dev/null || missing+=(neovim)
  command -v node >/dev/null || missing+=(nodejs)
  command -v npm >/dev/null || missing+=(npm)
  command -v rsvg-convert >/dev/null || missing+=(librsvg2-bin)
  command -v python3 >/dev/null || missing+=(python3)
  [ -f /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf ] || missing+=(fonts-dejavu-core)
  # The playground page: its WebAssembly build and the browser it is tested in.
  command -v emcc >/dev/null || missing+=(emscripten)
  [ -x /usr/bin/chromium ] || missing+=(chromium)
fi
command -v ninja >/dev/null || missing+=(ninja-build)
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  if apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null; then
    exit 0
  fi
  echo "apt-get could not install: ${missing[*]}" >&2
  exit 1
fi
echo "Please install these packages first: ${missing[*]}" >&2
exit 1
