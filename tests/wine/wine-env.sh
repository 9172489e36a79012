# Shared by the Wine session scripts: where Wine is and the environment every
# Windows executable of the project runs in.
# shellcheck shell=bash
#
# A session folder is made for one architecture and one system locale, kept in
# <dir>/arch and <dir>/locale from its first use on:
#   VELMORA_WINE_ARCH  win32 (the shipped 32-bit tree: a 32-bit prefix and the
#                      32-bit loader) or win64 (the 64-bit ones); default win64
#   VELMORA_LOCALE     zh_CN (code page 936) or en_US (code page 1252); default zh_CN

# velmora_session_setting <dir> <name> <default>: the folder's recorded value,
# recorded now from the environment (or the default) when there is none yet.
velmora_session_setting() {
  local dir=$1 name=$2 value=$3
  if [ -f "$dir/$name" ]; then
    cat "$dir/$name"
  else
    mkdir -p "$dir"
    echo "$value" >"$dir/$name"
    echo "$value"
  fi
}

# velmora_wine_env <session dir>: exports the session's prefix, display, loader
# (VELMORA_WINE_LOADER), server (VELMORA_WINESERVER) and locale.
velmora_wine_env() {
  local dir=$1 arch locale
  arch=$(velmora_session_setting "$dir" arch "${VELMORA_WINE_ARCH:-win64}")
  locale=$(velmora_session_setting "$dir" locale "${VELMORA_LOCALE:-zh_CN}")
  case $arch in
    # Debian installs no `wine` launcher on PATH for a 64-bit-only system; the
    # loaders themselves are the reliable entry points.
    win32) VELMORA_WINE_LOADER=/usr/lib/wine/wine VELMORA_WINESERVER=/usr/lib/wine/wineserver32 ;;
    win64) VELMORA_WINE_LOADER=/usr/lib/wine/wine64 VELMORA_WINESERVER=/usr/lib/wine/wineserver64 ;;
    *) echo "wine: unknown architecture '$arch' (win32, win64)" >&2; return 1 ;;
  esac
  case $locale in
    zh_CN|en_US) ;;
    *) echo "wine: unknown locale '$locale' (zh_CN, en_US)" >&2; return 1 ;;
  esac
  export VELMORA_WINE_LOADER VELMORA_WINESERVER VELMORA_LOCALE=$locale
  export WINEPREFIX=$dir/prefix
  export WINEARCH=$arch
  # The system locale decides the ANSI code page Windows programs see.
  export LANG=$locale.UTF-8 LC_ALL=$locale.UTF-8
  export WINEDEBUG=-all
  # No Mono or Gecko installer prompts on a machine without network.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  if [ -f "$dir/display" ]; then
    DISPLAY=$(cat "$dir/display")
    export DISPLAY
  fi
}

# An English Windows draws Chinese in its UI fonts through font linking to a
# CJK font; a fresh Wine prefix has no such link and draws empty boxes.
velmora_link_cjk_font() {
  local key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' face
  for face in "Tahoma" "MS Shell Dlg" "MS Shell Dlg 2" "Microsoft Sans Serif"; do
    "$VELMORA_WINE_LOADER" reg add "$key" /v "$face" /t REG_MULTI_SZ \
      /d "wqy-microhei.ttc,WenQuanYi Micro Hei" /f >/dev/null 2>&1 || return 1
  done
}

# velmora_init_prefix: makes $WINEPREFIX once; concurrent callers wait for it.
velmora_init_prefix() {
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 8
    if [ ! -f "$WINEPREFIX/.velmora-ready" ]; then
      rm -rf "$WINEPREFIX"
      "$VELMORA_WINE_LOADER" wineboot -i >/dev/null 2>&1 || true
      if [ "$VELMORA_LOCALE" = en_US ]; then
        velmora_link_cjk_font || { echo "wine: could not link the UI fonts to a CJK font" >&2; exit 1; }
      fi
      "$VELMORA_WINESERVER" -w
      [ -f "$WINEPREFIX/system.reg" ] || { echo "wine: prefix set-up failed" >&2; exit 1; }
      touch "$WINEPREFIX/.velmora-ready"
    fi
  ) 8>"$WINEPREFIX.lock"
}

# velmora_start_services: brings up Wine's own background processes with their
# output on /dev/null. Started by a test's wine instead, they would inherit its
# output pipe and keep whoever reads it (ctest, a pipeline) waiting for good.
velmora_start_services() {
  "$VELMORA_WINE_LOADER" wineboot </dev/null >/dev/null 2>&1 || true
}
