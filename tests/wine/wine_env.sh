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
wine_graphics() {
  wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d "$1" /f >/dev/null 2>&1
}

# Ends this prefix's Wine processes and removes it, if this run made it.
wine_cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  if [ "${LE_OWN_PREFIX:-}" = 1 ]; then rm -rf "$WINEPREFIX"; fi
}
