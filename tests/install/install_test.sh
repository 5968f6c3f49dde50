#!/bin/sh
# Installs the build into a fresh prefix, then checks that the program, the
# manual page and the sample configuration are where a user looks for them,
# and that the installed page renders without a single warning.
#
#   install_test.sh BUILD_DIR SOURCE_DIR [CMAKE]
#
# Exits 77 (skipped) when no manual page formatter is installed.
set -eu

build="$1"
source="$2"
cmake="${3:-cmake}"
prefix="$(mktemp -d /tmp/meridux-install-XXXXXX)"
trap 'rm -rf "$prefix"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

"$cmake" --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1 || {
  cat "$prefix.log" >&2
  rm -f "$prefix.log"
  fail "cmake --install failed"
}
rm -f "$prefix.log"

program="$prefix/bin/meridux"
page="$prefix/share/man/man1/meridux.1"
config="$prefix/share/meridux/MERIDUX.CFG"

{ [ -f "$program" ] && [ -x "$program" ]; } || fail "no executable bin/meridux"
[ -f "$page" ] || fail "no share/man/man1/meridux.1"
[ -f "$config" ] || fail "no share/meridux/MERIDUX.CFG"
cmp -s "$page" "$source/doc/meridux.1" || fail "the installed page differs from doc/meridux.1"
cmp -s "$config" "$source/demo/MERIDUX.CFG" || fail "the installed configuration differs from demo/MERIDUX.CFG"
# Each companion command beside the program, with its page.
companions=""
for doc_page in "$source"/doc/meridux-*.1; do
  tool=$(basename "$doc_page" .1)
  companions="$companions $tool"
  [ -x "$prefix/bin/$tool" ] || fail "no executable bin/$tool"
  cmp -s "$prefix/share/man/man1/$tool.1" "$doc_page" || fail "no share/man/man1/$tool.1 as in doc/"
done
# None of the companion commands may go missing with its page.
for tool in meridux-export meridux-import meridux-report meridux-reconcile meridux-close meridux-assign; do
  case " $companions " in *" $tool "*) ;; *) fail "no doc/$tool.1 for $tool" ;; esac
done
# The rules that read the export's CSV back.
cmp -s "$prefix/share/meridux/meridux-export.rules" "$source/tools/export/meridux-export.rules" ||
  fail "no share/meridux/meridux-export.rules as in tools/export/"

# The sample configuration holds the 18 items the program reads.
lines=$(tr -d '\r' <"$config" | grep -c .)
[ "$lines" -eq 18 ] || fail "the sample configuration has $lines items, not 18"

# Rendering: every warning the formatter can give counts as a failure.
rendered="$prefix/rendered.txt"
warnings="$prefix/warnings.txt"
if command -v man >/dev/null 2>&1; then
  MANWIDTH=80 man --warnings=all -l "$page" >"$rendered" 2>"$warnings" || fail "man -l failed: $(cat "$warnings")"
  formatter="man -l"
elif command -v groff >/dev/null 2>&1; then
  groff -man -Tutf8 -wall -rLL=78n -P-cbou "$page" >"$rendered" 2>"$warnings" || fail "groff failed: $(cat "$warnings")"
  formatter="groff"
elif command -v mandoc >/dev/null 2>&1; then
  mandoc -Tlint -W warning "$page" >"$warnings" 2>&1 || fail "mandoc reports: $(cat "$warnings")"
  # Bold and underline come as overstrikes: a character, a backspace, a character.
  mandoc -Tutf8 "$page" | sed "s/.$(printf '\b')//g" >"$rendered"
  formatter="mandoc"
else
  echo "SKIP: neither man, groff nor mandoc is installed" >&2
  exit 77
fi
[ ! -s "$warnings" ] || fail "$formatter warns: $(cat "$warnings")"
if [ "$formatter" = "man -l" ]; then
  for tool in $companions; do
    MANWIDTH=80 man --warnings=all -l "$prefix/share/man/man1/$tool.1" >/dev/null 2>"$warnings" ||
      fail "man -l failed on the $tool page"
    [ ! -s "$warnings" ] || fail "man warns on the $tool page: $(cat "$warnings")"
  done
  # What a user of the import must not miss: a register loaded in meridux is refused.
  MANWIDTH=80 man --warnings=all -l "$prefix/share/man/man1/meridux-import.1" 2>/dev/null |
    tr -s ' \n' ' ' | grep -q "A register loaded in meridux is not imported into" ||
    fail "the import page does not say that a register loaded in meridux is refused"
fi
# mandoc's checker is stricter than groff; where it is installed, it has its say too.
if [ "$formatter" != mandoc ] && command -v mandoc >/dev/null 2>&1; then
  mandoc -Tlint -W warning "$page" >"$warnings" 2>&1 || fail "mandoc reports: $(cat "$warnings")"
fi

# The sections a reader of this page needs, each a heading of its own.
for section in NAME SYNOPSIS DESCRIPTION "MAIN MENU" "ENTRY SCREEN" PRINTING "RESCUE FILE" \
  FILES "CONFIGURATION FILE" "EXIT STATUS"; do
  grep -q "^$section\$" "$rendered" || fail "the rendered page has no $section section"
done
# No line runs past the 80 columns it was rendered for (wc -L counts
# characters, not the bytes of the UTF-8 hyphens).
width=$(wc -L <"$rendered")
[ "$width" -le 80 ] || fail "a rendered line is $width columns wide"

# whatis and apropos find the page by its NAME line.
if command -v lexgrog >/dev/null 2>&1; then
  lexgrog "$page" | grep -q 'meridux - checkbook register' || fail "lexgrog cannot read the NAME line"
fi

echo "installed and rendered with $formatter: $program, $page, $config"
