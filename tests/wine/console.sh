#!/usr/bin/env bash
# console.sh -- the three Windows programs on the command line as a cmd user
# types them, under Wine: a wildcard reaches the program unexpanded (cmd
# expands none) and the tools expand it, sorted, beside a folder or not;
# one that matches nothing is left as written and named in the failure;
# "/?" shows each program's help; and output sent to a file is UTF-8,
# names beyond ASCII included.
#
#   tests/wine/console.sh LEVELEDIT.exe LEVELRENDER.exe LEVELCONVERT.exe WORKDIR
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
editor="$(realpath "$1")"; render="$(realpath "$2")"; convert="$(realpath "$3")"; work="$(realpath -m "$4")"
source "$root/tests/wine/wine_env.sh"
wine_graphics null

rm -rf "$work"
mkdir -p "$work/sub"
cp -r "$root/images" "$root/res" "$work/"
cp "$editor" "$render" "$convert" "$work/"
cp "$root/examples/demo_tiles.bmp" "$root/examples/demo_tiles_mask.bmp" "$root/examples/demo.til" "$work/"
level() { { printf 'demo_tiles.bmp demo_tiles_mask.bmp\r\n'; tail -n +2 "$root/examples/demo.lvl"; } > "$1"; }
level "$work/b.lvl"; level "$work/a.lvl"; level "$work/Höhle.lvl"; level "$work/sub/deep.lvl"
mkdir "$work/folder.lvl"   # a folder is no file: left out

status=0
fail() { echo "FAIL: $*"; status=1; }
# run NAME COMMAND...: runs a program in WORKDIR, its output (both streams,
# as bytes) in NAME.out and its exit status in $code.
run() {
  local name=$1; shift
  # (timeout: an editor that took "/?" for a level would open its window.)
  (cd "$work" && timeout 60 wine "$@" > "$name.out" 2>&1); code=$?
  tr -d '\r' < "$work/$name.out" > "$work/$name.txt"
}

# Wildcards, in a table: the arguments, the exit status, and the output
# (the whole of it when the status is 0, else a part).
cases=(
  "levelrender.exe --tiles demo.til --output-dir out *.lvl|0|out/a.png
out/b.png
out/Höhle.png"
  "levelrender.exe --output-dir deep sub\\*.l?l|0|deep/deep.png"
  "levelconvert.exe H*.lvl --output map.tmx|0|"
  "levelrender.exe none*.lvl|1|none*.lvl"
)
n=0
for c in "${cases[@]}"; do
  n=$((n + 1))
  IFS='|' read -r -d '' command expected_status expected <<< "$c" || true
  expected=${expected%$'\n'}
  read -r -a words <<< "$command"
  run "wildcard$n" "${words[@]}"
  [ "$code" = "$expected_status" ] || fail "$command: exit status $code, not $expected_status: $(cat "$work/wildcard$n.txt")"
  if [ "$expected_status" = 0 ]; then
    [ "$(cat "$work/wildcard$n.txt")" = "$expected" ] ||
      fail "$command: the output is '$(cat "$work/wildcard$n.txt")', not '$expected'"
  else
    grep -qF -- "$expected" "$work/wildcard$n.txt" ||
      fail "$command: the output does not name '$expected': $(cat "$work/wildcard$n.txt")"
  fi
done
for picture in out/a.png out/b.png out/Höhle.png deep/deep.png map.tmx; do
  [ -s "$work/$picture" ] || fail "no $picture"
done
[ ! -e "$work/out/folder.png" ] || fail "a folder was taken for a level"
# Redirected output is UTF-8, as the program holds its names.
grep -q $'H\xc3\xb6hle' "$work/wildcard1.out" || fail "the output is not UTF-8: $(od -c "$work/wildcard1.out" | head -5)"

# "/?" is the help of each program.
for program in leveledit levelrender levelconvert; do
  run "help_$program" "$program.exe" "/?"
  [ "$code" = 0 ] || fail "$program.exe /? ended with status $code"
  head -n 1 "$work/help_$program.txt" | grep -q "^Usage: $program" ||
    fail "$program.exe /? shows no help: $(head -n 3 "$work/help_$program.txt")"
done

[ $status = 0 ] && echo "console: wildcards, /? and UTF-8 output as a cmd user expects"
exit $status
