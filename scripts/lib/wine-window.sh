# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Sourced by the scripts that run the Windows window under wine: a private
# wine prefix set up for windows that open and close quickly and show Chinese
# text, and a virtual X display to show them on.
#
#   wine_window_prefix <dir> [windows-fonts]
#                              create (once: a copy of SKARVEL_WINE_TEMPLATE
#                              when that is set, see wine_window_template)
#                              and configure the prefix; exports
#                              WINEPREFIX, WINEDEBUG, WINEDLLOVERRIDES, WINE
#                              (a prefix for headless programs too). With
#                              windows-fonts, the prefix sees no font of this
#                              machine: its only Chinese font is named
#                              "Microsoft YaHei", as on a Windows PC not set to
#                              Chinese, and no font links to it.
#   wine_window_display        start Xvfb at 96 dpi (scripts/lib/xvfb.sh);
#                              exports DISPLAY
#   wine_window_dpi <dpi>      set the prefix's screen resolution (dots per
#                              inch, 96 by default)
#   wine_window_server         start the wine server and its services for the
#                              whole run
#   wine_window_stop           stop the wine server and the display
#
# Needs: wine, wine64, xvfb, xauth, fonts-wqy-microhei, and python3-fonttools
# for windows-fonts (installed by the caller).

. "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"

wine_window_cjk_font=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc

wine_window_prefix() {
    local dir=$1 fonts_mode=${2:-}
    export WINEPREFIX="$dir"
    export WINEDEBUG=-all
    # No offer to install Mono or Gecko; no menu entries on the host for the
    # Start-menu shortcuts a setup program creates.
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    WINE=$(command -v wine || command -v wine64)
    export WINE
    if [ ! -f "$WINEPREFIX/system.reg" ] && [ -n "${SKARVEL_WINE_TEMPLATE:-}" ]; then
        local template=$SKARVEL_WINE_TEMPLATE
        [ "$fonts_mode" != windows-fonts ] || template+=-windows-fonts
        wine_window_template "$template" "$fonts_mode" || return 1
        echo "Creating the wine prefix $WINEPREFIX from $template"
        _wine_window_copy "$template" "$WINEPREFIX"
    fi
    unset FONTCONFIG_FILE
    if [ "$fonts_mode" = windows-fonts ]; then
        _wine_window_fontconfig "$dir/fontconfig"
        export FONTCONFIG_FILE="$dir/fontconfig/fonts.conf"
    fi
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "Creating the wine prefix $WINEPREFIX"
        _wine_window_boot "$WINEPREFIX" || return 1
    fi
    local stamp="$WINEPREFIX/.skarvel-window-settings"
    if [ -f "$stamp" ]; then
        return 0
    fi
    # Unmanaged windows: the X driver then does not wait for a window manager
    # on every window that is destroyed.
    DISPLAY='' "$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null
    local fonts="$WINEPREFIX/drive_c/windows/Fonts"
    mkdir -p "$fonts"
    if [ "$fonts_mode" = windows-fonts ]; then
        wine_window_windows_cjk_font "$fonts/msyh.ttf"
        wineserver -w 2>/dev/null || true
        touch "$stamp"
        return 0
    fi
    # The window's fonts have no Chinese glyphs; as on Windows, font linking
    # supplies them. Without any CJK font the window would paint boxes (or
    # hang half-painted).
    cp --remove-destination "$wine_window_cjk_font" "$fonts/"
    local face
    for face in "MS Sans Serif" "Tahoma" "MS Shell Dlg" "MS Shell Dlg 2"; do
        DISPLAY='' "$WINE" reg add \
            'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
            /v "$face" /t REG_MULTI_SZ /d "wqy-microhei.ttc,WenQuanYi Micro Hei" /f >/dev/null
    done
    wineserver -w 2>/dev/null || true
    touch "$stamp"
}

# Makes <dir> a freshly booted wine prefix unless it is one already; wine
# prefixes made with SKARVEL_WINE_TEMPLATE set are copies of it (or of
# "$SKARVEL_WINE_TEMPLATE-windows-fonts" for windows-fonts), which takes a
# fraction of a second where booting takes many. The copy links the template's
# files (the DLLs wine put there, which nothing writes to) and copies the
# registry, which the wine server rewrites. The template gets none of the
# settings of wine_window_prefix, each prefix makes its own; but a prefix
# remembers the fonts it was booted with, so a prefix without this machine's
# fonts comes from a template booted without them.
wine_window_template() {
    local dir=$1 fonts_mode=${2:-}
    if [ -f "$dir/.skarvel-template" ]; then
        return 0
    fi
    echo "Creating the wine prefix template $dir"
    rm -rf "$dir"
    mkdir -p "$dir"
    # The caller's wine when it has one, kept to this function as the settings
    # below are kept to their subshell.
    local WINE=${WINE:-$(command -v wine || command -v wine64)}
    (
        export WINEPREFIX="$dir" WINEDEBUG=-all
        export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
        unset FONTCONFIG_FILE
        if [ "$fonts_mode" = windows-fonts ]; then
            _wine_window_fontconfig "$dir/.fontconfig"
            export FONTCONFIG_FILE="$dir/.fontconfig/fonts.conf"
        fi
        _wine_window_boot "$dir"
    ) || return 1
    rm -rf "$dir/.fontconfig"
    touch "$dir/.skarvel-template"
}

# Copies the template <template> to the new prefix <dir>.
_wine_window_copy() {
    local template=$1 dir=$2 f
    rm -rf "$dir"
    mkdir -p "$(dirname "$dir")"
    cp -al "$template" "$dir"
    for f in "$dir"/*.reg; do
        cp --remove-destination "$template/${f##*/}" "$f"
    done
    rm -f "$dir/.skarvel-template"
}

# Writes <dir>/fonts.conf: a fontconfig without font folders, with which wine
# finds only its own fonts and those in the prefix's Fonts folder.
_wine_window_fontconfig() {
    local dir=$1
    mkdir -p "$dir"
    cat >"$dir/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig><cachedir>$dir/cache</cachedir></fontconfig>
CONF
}

# Boots the prefix WINEPREFIX names (<dir>) and waits for its server to end;
# a prefix that did not come up stops the caller with wine's own words.
_wine_window_boot() {
    local dir=$1 log status=0
    log=$(mktemp)
    DISPLAY='' "$WINE" wineboot --init >"$log" 2>&1 || status=$?
    wineserver -w 2>/dev/null || true
    if [ "$status" -ne 0 ] || [ ! -f "$dir/system.reg" ] || [ ! -d "$dir/drive_c/windows" ]; then
        echo "error: wineboot --init did not make the wine prefix $dir (exit status $status); its output:" >&2
        cat "$log" >&2
        rm -f "$log"
        return 1
    fi
    rm -f "$log"
}

# Writes the CJK font as a TrueType font whose every name is "Microsoft
# YaHei", in no language its own.
wine_window_windows_cjk_font() {
    /usr/bin/python3 - "$wine_window_cjk_font" "$1" <<'PY'
import sys
from fontTools.ttLib import TTFont

font = TTFont(sys.argv[1], fontNumber=0)
names = font["name"]
# Family, unique, full, PostScript and typographic names, in every language.
names.names = [n for n in names.names if n.nameID not in (1, 3, 4, 6, 16, 17, 18)]
for name_id, text in ((1, "Microsoft YaHei"), (3, "Microsoft YaHei"), (4, "Microsoft YaHei"),
                      (6, "MicrosoftYaHei")):
    names.setName(text, name_id, 3, 1, 0x409)
    names.setName(text, name_id, 1, 0, 0)
font.save(sys.argv[2])
PY
}

wine_window_dpi() {
    local dpi=$1
    # Wine 8 takes the system's resolution from the current hardware
    # profile's font settings (HKEY_CURRENT_CONFIG\Software\Fonts).
    DISPLAY='' "$WINE" reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' \
        /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
    wineserver -w 2>/dev/null || true
}

wine_window_server() {
    # Persistent: otherwise every program would start and stop its own server
    # (some seconds each). The services wine starts with the first program
    # stay with the server; they start here with no terminal or pipe of a
    # later command (a test listing read through a pipe would never see its
    # end).
    wineserver -p
    "$WINE" cmd /c exit </dev/null >/dev/null 2>&1 || true
}

wine_window_display() {
    xvfb_start -dpi 96
}

wine_window_stop() {
    wineserver -k 2>/dev/null || true
    xvfb_stop
}
