#!/usr/bin/env bash
# Runs a QtTest program built for Windows under Wine: wine_run.sh PREFIX PROGRAM [ARGUMENTS...]. The prefix is made
# on first use (scripts/wine-prefix.sh). Under Wine the test log reaches a pipe only through a file, so it is written
# to one and printed afterwards.
set -euo pipefail
export WINEPREFIX=$1
shift
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
bash "$(dirname "${BASH_SOURCE[0]}")/../../scripts/wine-prefix.sh" "$WINEPREFIX"
# Wine keeps the build machine's QT_ variables from Windows programs; given with WINE in front, they reach them.
# The offscreen platform finds no fonts on Windows: it is given the prefix's Fonts folder, the faces a Windows PC has.
if [[ -n "${QT_QPA_PLATFORM:-}" ]]; then
  export WINEQT_QPA_PLATFORM=$QT_QPA_PLATFORM WINEQT_QPA_FONTDIR='C:\windows\Fonts'
fi
log=$(mktemp --suffix=.txt)
trap 'rm -f "$log"' EXIT
status=0
wine "$@" -o "Z:${log//\//\\},txt" || status=$?
cat "$log"
# A program that fails before its first line of log leaves nothing to read: say so, with Wine's status.
if ((status != 0)) && [[ ! -s $log ]]; then
  echo "wine_run.sh: $1 ended with status $status before writing a line of its log" >&2
fi
exit "$status"
