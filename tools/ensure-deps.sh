#!/usr/bin/env bash
# Makes sure the build tools are there, and with --test the test tools too
# (GoogleTest, tmux, clang for the fuzz targets): installs what is missing
# with apt-get when run as root, else says what to install.
set -u
missing=()
command -v cmake >/dev/null || missing+=(cmake)
command -v c++ >/dev/null || command -v g++ >/dev/null || missing+=(g++)
if [ "${1:-}" = --test ]; then
  [ -f /usr/include/gtest/gtest.h ] || missing+=(libgtest-dev)
  command -v tmux >/dev/null || missing+=(tmux)
  command -v clang++ >/dev/null || missing+=(clang libclang-rt-dev)
fi
command -v ninja >/dev/null || missing+=(ninja-build)
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq && apt-get install -y -qq "${missing[@]}" >/dev/null && exit 0
  echo "apt-get could not install: ${missing[*]}" >&2
  exit 1
fi
echo "Please install these packages first: ${missing[*]}" >&2
exit 1
