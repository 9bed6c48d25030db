#!/usr/bin/env bash
# Drives the built program's grid titles in a private X server with a window
# manager and real input events: a click on the title 图号 (its sort marker),
# a drag of the right edge of 版本 (40 pixels wider), a drag of the title 工站
# to the first position, and a double click on 图号 (the marker advances
# once). Leaves a screenshot after each step in the work folder, the one in
# the middle of the column move showing the drop marker, and copies the one
# after the move to docs/grid-sort-marker.png.
# Needs: xvfb xauth xdotool openbox imagemagick, and a build in build/ (or
# the folder given as the first argument).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/x11-session.sh
x11_prepare "${1:-build}"
cp examples/DxfFiles.TXT "$work/run/"
x11_start :89 1280x900 openbox

# The main window (800 x 559) is centred on a 1280 x 900 screen: its title
# row at y = 193, 图号 centred at x = 395, the right edge of 版本 at x = 535,
# and after that column is 40 pixels wider 工站 centred at x = 625.
y=193
shot start
xdotool mousemove 395 $y click 1                       # 图号: up marker (a text)
sleep 0.5
shot title-click
xdotool mousemove 536 $y mousedown 1                   # 版本's right edge
for x in 556 576; do xdotool mousemove $x $y; sleep 0.1; done
shot sizing
xdotool mouseup 1
sleep 0.5
shot sized
xdotool mousemove 625 $((y - 1)) mousedown 1           # 工站 to the first position
for x in 615 580 500 400 300 282; do xdotool mousemove $x $((y - 1)); sleep 0.08; done
sleep 0.3
shot moving
xdotool mouseup 1
sleep 0.5
shot moved
xdotool mousemove 500 $y click --repeat 2 --delay 80 1  # 图号 again: down, once
sleep 0.5
shot double-click
mkdir -p docs
convert "$work/moved.png" -crop 802x585+239+150 +repage -strip docs/grid-sort-marker.png
echo "screenshots in $work"
