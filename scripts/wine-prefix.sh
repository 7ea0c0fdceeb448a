#!/usr/bin/env bash
# Makes the Wine prefix $1 if it is missing: without the prompts for the .NET and web-browser add-ons, which nothing
# here needs, and with Wine's metric faces of Windows' own (Tahoma among them) in its Fonts folder, where a Windows PC
# keeps them. Wine's own boxes, the toolkit's platform under Wine and the offscreen platform of the tests then draw and
# measure with those faces instead of the build machine's.
set -euo pipefail
export WINEPREFIX=$1 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
fonts=$WINEPREFIX/drive_c/windows/Fonts
[[ -f $fonts/tahoma.ttf ]] && exit 0
if [[ ! -f $WINEPREFIX/system.reg ]]; then
  mkdir -p "$WINEPREFIX"
  wineboot --init >/dev/null 2>&1
  wineserver --wait
fi
mkdir -p "$fonts"
cp /usr/share/wine/fonts/*.ttf "$fonts/"
