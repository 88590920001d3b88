# SPDX-License-Identifier: MIT
# Sourced by the scripts that run the Windows window under wine: a private
# wine prefix set up for windows that open and close quickly and show Chinese
# text, and a virtual X display to show them on.
#
#   wine_window_prefix <dir> [windows-fonts]
#                              create (once) and configure the prefix; exports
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
    if [ "$fonts_mode" = windows-fonts ]; then
        # A fontconfig without font folders: wine then finds only its own
        # fonts and those in the prefix's Fonts folder.
        mkdir -p "$dir/fontconfig"
        cat >"$dir/fontconfig/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig><cachedir>$dir/fontconfig/cache</cachedir></fontconfig>
CONF
        export FONTCONFIG_FILE="$dir/fontconfig/fonts.conf"
    else
        unset FONTCONFIG_FILE
    fi
    export WINEDEBUG=-all
    # No offer to install Mono or Gecko; no menu entries on the host for the
    # Start-menu shortcuts a setup program creates.
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    WINE=$(command -v wine || command -v wine64)
    export WINE
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "Creating the wine prefix $WINEPREFIX"
        DISPLAY= "$WINE" wineboot --init >/dev/null 2>&1 || true
        wineserver -w 2>/dev/null || true
    fi
    local stamp="$WINEPREFIX/.skarvel-window-settings"
    if [ -f "$stamp" ]; then
        return 0
    fi
    # Unmanaged windows: the X driver then does not wait for a window manager
    # on every window that is destroyed.
    DISPLAY= "$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null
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
    cp -f "$wine_window_cjk_font" "$fonts/"
    local face
    for face in "MS Sans Serif" "Tahoma" "MS Shell Dlg" "MS Shell Dlg 2"; do
        DISPLAY= "$WINE" reg add \
            'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
            /v "$face" /t REG_MULTI_SZ /d "wqy-microhei.ttc,WenQuanYi Micro Hei" /f >/dev/null
    done
    wineserver -w 2>/dev/null || true
    touch "$stamp"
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
    DISPLAY= "$WINE" reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' \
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
