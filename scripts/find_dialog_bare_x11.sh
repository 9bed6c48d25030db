#!/usr/bin/env bash
# The find dialog in a bare X server, without a window manager (as in a kiosk):
# a click on a cell, Ctrl+F, typing, Enter, Esc, then Down twice with no click
# in between. The grid must have the focus back after Esc: the current cell
# drawn focused, and Down moving it. Leaves screenshots in the work folder
# (the dialog, the grid after Esc, and after the two Downs) and prints the
# window that has the input focus after Esc.
# Needs: xvfb xauth xdotool imagemagick, and a build in build/ (or the folder
# given as the first argument).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/x11-session.sh
x11_prepare "${1:-build}"
cp examples/DxfFiles.TXT "$work/run/"
x11_start :93 1280x800 none

shot start
# Without a frame the main window (800 x 559) is centred at (240, 120): the
# 图号 column at x = 396, the second record at y = 180.
xdotool mousemove 396 180 click 1
sleep 0.5
shot clicked
xdotool key ctrl+f
sleep 1.2
xdotool type --delay 60 "1"
xdotool key Return
sleep 0.6
shot dialog
xdotool key Escape
sleep 0.8
shot after-esc
echo "focus after Esc: $(xdotool getwindowfocus getwindowname 2>/dev/null || echo none)"
xdotool key Down
sleep 0.3
xdotool key Down
sleep 0.5
shot after-down
echo "screenshots in $work"
