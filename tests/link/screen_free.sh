#!/bin/sh
# screen_free.sh PROGRAM CORE_LIBRARY
# Fails when the built program holds code of the program's screen library
# (meridux_core: the console, the key chooser, the line editor, the session,
# the commands) or needs the curses library: a companion tool links the model
# and the file format only.
set -eu
program=$1
core=$2

# Functions defined in the screen library's own sources. Weak symbols are
# left out: inline functions and templates of the shared headers may stand
# in both libraries.
nm -C --defined-only -g "$core" | awk '$2 == "T" { $1 = ""; $2 = ""; print substr($0, 3) }' |
  sort -u > "${TMPDIR:-/tmp}/screen_free.$$.core"
nm -C --defined-only "$program" | awk '{ $1 = ""; $2 = ""; print substr($0, 3) }' |
  sort -u > "${TMPDIR:-/tmp}/screen_free.$$.program"
trap 'rm -f "${TMPDIR:-/tmp}/screen_free.$$".*' EXIT

# The lists must be real ones: an empty or stripped file proves nothing.
for name in 'meridux::KeyChooser::choose' 'meridux::loadDataFile' 'meridux::TextDevice::printText'; do
  if ! grep -q "^$name(" "${TMPDIR:-/tmp}/screen_free.$$.core"; then
    echo "$core: $name is not among its functions" >&2
    exit 1
  fi
done
if ! grep -q '^meridux::readDataFile(' "${TMPDIR:-/tmp}/screen_free.$$.program"; then
  echo "$program: meridux::readDataFile is not among its symbols" >&2
  exit 1
fi

status=0
screen=$(comm -12 "${TMPDIR:-/tmp}/screen_free.$$.core" "${TMPDIR:-/tmp}/screen_free.$$.program")
if [ -n "$screen" ]; then
  echo "$program holds screen code:" >&2
  echo "$screen" >&2
  status=1
fi
if readelf -d "$program" | grep NEEDED | grep -qi curses; then
  echo "$program needs the curses library" >&2
  status=1
fi
exit $status
