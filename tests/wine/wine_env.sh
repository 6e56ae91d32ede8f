# wine_env.sh -- sourced by the Wine tests: one fresh Wine prefix for the
# whole run, no Mono or Gecko installer, no Wine debug output.
#
#   source tests/wine/wine_env.sh    (sets WINEPREFIX; wine_graphics null|x11)
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ -z "${WINEPREFIX:-}" ]; then
  WINEPREFIX="$(mktemp -d "${TMPDIR:-/tmp}/leveledit-wine.XXXXXX")"
  export WINEPREFIX
  LE_OWN_PREFIX=1
fi

# The display driver Wine uses: "null" draws without any X server (the
# renderer and the unit tests), "x11" shows windows on $DISPLAY.
# The desktop keeps the driver it started with: end the prefix's processes
# so that the next program starts a desktop on the driver asked for.
wine_graphics() {
  wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d "$1" /f >/dev/null 2>&1
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
}

# Ends this prefix's Wine processes and removes it, if this script made it.
wine_cleanup() {
  if [ "${LE_OWN_PREFIX:-}" = 1 ]; then
    wineserver -k >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
  fi
}
trap wine_cleanup EXIT
