#!/usr/bin/env bash
# man_pages.sh -- each program's manual page says what its --help says:
#   - the options its OPTIONS section lists are the options --help lists,
#     short and long, whatever they are;
#   - what --help says the program reads and writes (pipes, standard input
#     and output, several levels) the manual page says too;
#   - a tile set's count is described as the README defines it: count + 1
#     palette entries.
#
#   tests/man_pages.sh LEVELEDIT LEVELRENDER LEVELCONVERT
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
status=0

fail() {
  echo "FAIL: $*"
  status=1
}

# The options an option list names, one a line, sorted: "-o" and "--output"
# from "  -o, --output FILE   ..." (--help) or ".BR \-o ", " \-\-output"
# (the line after .TP in the man page's OPTIONS section).
help_options() {
  grep -E '^ +-' | sed -E 's/^ +//; s/ {2,}.*//; s/ [A-Z]+$//' | grep -oE -- '--?[a-z][a-z-]*' | sort -u
}
man_options() {
  sed 's/\\-/-/g' "$1" | awk '/^\.SH /{ inside = ($2 == "OPTIONS") } inside && tag { print; tag = 0 } /^\.TP/{ tag = 1 }' |
    grep -oE -- '(^|[ "])--?[a-z][a-z-]*' | sed -E 's/^[ "]//' | sort -u
}
# The man page as man shows it, in plain text, without hyphenation or
# line breaks inside a paragraph (groff comes with man-db).
man_text() {
  groff -man -Tutf8 -rLL=3000n -rHY=0 -P-cbou "$1" | tr -s ' ' ' '
}

for program in "$@"; do
  name="$(basename "$program")"
  page="$root/docs/man/$name.1"
  [ -f "$page" ] || { fail "$name: no manual page $page"; continue; }
  help="$("$program" --help)" || { fail "$name: --help failed"; continue; }
  in_help="$(help_options <<<"$help")"
  in_man="$(man_options "$page")"
  [ -n "$in_help" ] || fail "$name: no options read from --help"
  if [ "$in_help" != "$in_man" ]; then
    fail "$name: the options of --help and of $name(1) differ (< --help, > man page):"
    diff <(echo "$in_help") <(echo "$in_man") | grep '^[<>]'
  fi
  text="$(man_text "$page")"
  for words in "pipe" "standard input" "standard output" "LEVEL.lvl..."; do
    if grep -qiwF -- "$words" <<<"$help" && ! grep -qiwF -- "$words" <<<"$text"; then
      fail "$name: --help speaks of \"$words\", $name(1) does not"
    fi
  done
  if grep -qiE 'SET\.til|TILESET\.til' <<<"$text" && grep -qi 'count' <<<"$text" &&
    ! grep -qiE 'count \+ ?1|count plus one' <<<"$text"; then
    fail "$name: $name(1) does not say that a tile set's count gives count + 1 palette entries"
  fi
done
[ $status = 0 ] && echo "man pages: every page agrees with its --help"
exit $status
