#!/bin/sh
# A stand-in editor: records its arguments, one a line, and a copy of the
# file it was given (the last argument).
printf '%s\n' "$@" > editor-args
for file; do :; done
cp -- "$file" seen.vx
