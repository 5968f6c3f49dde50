#!/bin/sh
# The real binary's arguments: --help and --version print and end with 0
# without touching the terminal; anything else is one line on standard error
# and status 2.
#
#   arguments_test.sh MERIDUX VERSION
set -u

program="$1"
version="$2"
work="$(mktemp -d /tmp/meridux-args-XXXXXX)"
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Run from an empty directory with no terminal: a program that started
# instead would report the missing MERIDUX.CFG or the terminal.
run() {
  (cd "$work" && "$program" "$@" >"$work/out" 2>"$work/err" </dev/null)
  status=$?
}

run --help
[ "$status" -eq 0 ] || fail "--help ended with $status"
[ -s "$work/err" ] && fail "--help wrote to standard error: $(cat "$work/err")"
head -n 1 "$work/out" | grep -qx 'usage: meridux \[--help | --version\]' || fail "--help: $(cat "$work/out")"
grep -q 'MERIDUX.CFG' "$work/out" || fail "--help does not name MERIDUX.CFG"
grep -q 'man meridux' "$work/out" || fail "--help does not name the manual"

run --version
[ "$status" -eq 0 ] || fail "--version ended with $status"
[ "$(cat "$work/out")" = "meridux $version" ] || fail "--version: $(cat "$work/out")"

for args in "-h" "--bogus" "--help extra" "MAINACCT.HOM"; do
  # shellcheck disable=SC2086
  run $args
  [ "$status" -eq 2 ] || fail "'$args' ended with $status"
  [ -s "$work/out" ] && fail "'$args' wrote to standard output"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "'$args': $(cat "$work/err")"
  grep -q "^meridux: unexpected argument" "$work/err" || fail "'$args': $(cat "$work/err")"
done

[ -z "$(ls -A "$work" | grep -v -e '^out$' -e '^err$')" ] || fail "a file was written: $(ls -A "$work")"
echo "ok"
