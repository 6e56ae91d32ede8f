#!/usr/bin/env bash
# option_spellings.sh -- levelrender and levelconvert take their options in
# every spelling GNU tools take, and refuse a bad one with status 1 and a
# message naming it:
#   --output=FILE, --output FILE, -o FILE, -oFILE, a long name cut short;
#   options after the files; "-" as a file (standard input); "--" before a
#   file whose name starts with "-"; an unknown option, an ambiguous one, a
#   value missing, a value given to an option that takes none.
#
#   tests/option_spellings.sh LEVELRENDER LEVELCONVERT WORKDIR [wine]
# With "wine", the two are Windows programs run under Wine.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
render="$(realpath "$1")"; convert="$(realpath "$2")"; work="$(realpath -m "$3")"
runner=()
rm -rf "$work"
mkdir -p "$work"
if [ "${4:-}" = wine ]; then
  source "$root/tests/wine/wine_env.sh"
  wine_graphics null
  runner=(wine)
  # A Windows program finds its art beside it.
  cp -r "$root/images" "$root/res" "$work/"
  cp "$render" "$convert" "$work/"
  render="$work/$(basename "$render")"; convert="$work/$(basename "$convert")"
fi
cp "$root/examples/demo_tiles.bmp" "$root/examples/demo_tiles_mask.bmp" "$root/examples/demo.til" "$work/"
{ printf 'demo_tiles.bmp demo_tiles_mask.bmp\r\n'; tail -n +2 "$root/examples/demo.lvl"; } > "$work/demo.lvl"
cp "$work/demo.lvl" "$work/-x.lvl"

status=0
fail() { echo "FAIL: $*"; status=1; }

# program | arguments | exit status | what shows it: "file NAME" written, or
# text the output holds.  Standard input is the demo level.
cases=(
  "render|--tiles demo.til --output=eq.png demo.lvl|0|file eq.png"
  "render|--tiles demo.til --output apart.png demo.lvl|0|file apart.png"
  "render|-t demo.til -o short.png demo.lvl|0|file short.png"
  "render|-tdemo.til -ojoined.png demo.lvl|0|file joined.png"
  "render|demo.lvl --tiles=demo.til -o after.png|0|file after.png"
  "render|-s --output-d=cut demo.lvl|0|file cut/demo.png"
  "render|-o stdin.png -|0|file stdin.png"
  "render|-o dash.png -- -x.lvl|0|file dash.png"
  "render|-o nodash.png -x.lvl|1|unknown option -x (see --help)"
  "render|--bogus=1 demo.lvl|1|unknown option --bogus (see --help)"
  "render|demo.lvl --output|1|--output needs a file name"
  "render|demo.lvl -d|1|-d needs a folder"
  "render|--output= demo.lvl|1|--output needs a file name"
  "render|--out x.png demo.lvl|1|option --out is ambiguous"
  "render|--strict=yes demo.lvl|1|--strict takes no value"
  "render|-V|0|levelrender "
  "render|demo.lvl -h|0|Usage: levelrender"
  "convert|demo.lvl --output=eq.tmx|0|file eq.tmx"
  "convert|demo.lvl --output apart.json|0|file apart.json"
  "convert|demo.lvl -t demo.til -o short.tmx|0|file short.tmx"
  "convert|-fjson -o - demo.lvl|0|\"layers\""
  "convert|--strict -d batch eq.tmx|0|file batch/eq.lvl"
  "convert|- -o stdin.tmx|0|file stdin.tmx"
  "convert|-o dash.tmx -- -x.lvl|0|file dash.tmx"
  "convert|-x.lvl -o nodash.tmx|1|unknown option -x (see --help)"
  "convert|--bogus demo.lvl -o x.tmx|1|unknown option --bogus (see --help)"
  "convert|demo.lvl --output|1|--output needs a file name"
  "convert|demo.lvl -o x.tmx -f|1|-f needs a format (tmx, json or lvl)"
  "convert|--out x.tmx demo.lvl|1|option --out is ambiguous"
  "convert|-s=yes eq.tmx -o x.lvl|1|unknown option -="
  "convert|-V|0|levelconvert "
  "convert|-o x.tmx --help demo.lvl|0|Usage: levelconvert"
)
for c in "${cases[@]}"; do
  IFS='|' read -r program args expected_status expected <<< "$c"
  read -r -a words <<< "$args"
  tool=$render
  [ "$program" = convert ] && tool=$convert
  (cd "$work" && timeout 60 "${runner[@]}" "$tool" "${words[@]}" < demo.lvl > out.txt 2>&1); code=$?
  said="$(tr -d '\r' < "$work/out.txt")"
  [ "$code" = "$expected_status" ] || fail "level$program $args: exit status $code, not $expected_status: $said"
  if [ "${expected#file }" != "$expected" ]; then
    [ -s "$work/${expected#file }" ] || fail "level$program $args: no ${expected#file }: $said"
  else
    grep -qF -- "$expected" <<< "$said" || fail "level$program $args: the output does not say '$expected': $said"
  fi
done
[ $status = 0 ] && echo "option spellings: both tools take --opt=value, --opt value, -o value, -- and refuse the rest"
exit $status
