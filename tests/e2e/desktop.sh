#!/usr/bin/env bash
# Runs a command on a private X server of the given size, with a window manager (openbox) and
# the desktop's text scale set as desktops set it (Xft.dpi: 96 is 100 %, 120 is 125 %, 192 is
# 200 %). Exit 77 (skipped, saying why) where the tools are missing.
# Usage: desktop.sh WIDTH HEIGHT DPI COMMAND [ARGUMENTS...]
set -uo pipefail
width=$1 height=$2 dpi=$3
shift 3
for tool in xvfb-run xrdb openbox xprop; do
  command -v "$tool" >/dev/null 2>&1 ||
    { echo "skipped: $tool is missing (xvfb, x11-xserver-utils, x11-utils, openbox)"; exit 77; }
done
exec xvfb-run -a -s "-screen 0 ${width}x${height}x24" bash -c '
  dpi=$1
  shift
  openbox >/dev/null 2>&1 & manager=$!
  # The window manager owns the screen before the command maps its first window.
  for _ in $(seq 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
  done
  echo "Xft.dpi: $dpi" | xrdb -nocpp -merge
  "$@"; status=$?
  kill $manager 2>/dev/null; wait $manager 2>/dev/null
  exit $status' bash "$dpi" "$@"
