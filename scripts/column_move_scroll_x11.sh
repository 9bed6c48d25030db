#!/usr/bin/env bash
# A column move while the keyboard scrolls the grid sideways, in a private X
# server with a window manager and real input events: 图号 is made 200 pixels
# wider (so the columns no longer fit), the title 序号 is dragged onto 图号,
# End is pressed with the button still held (the grid scrolls to the last
# column), and the button released. The destination and the red drop marker
# must follow the mouse onto the column now under it, and the column land
# there. Leaves screenshots before End, after End and after the release in
# the work folder.
# Needs: xvfb xauth xdotool openbox imagemagick, and a build in build/ (or
# the folder given as the first argument).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/x11-session.sh
x11_prepare "${1:-build}"
cp examples/DxfFiles.TXT "$work/run/"
x11_start :95 1280x900 openbox

# As in title_row_x11.sh: the title row at y = 193, 序号 centred at x = 280,
# the right edge of 图号 at x = 495; the first record at y = 211.
y=193
xdotool mousemove 280 211 click 1                      # the grid takes the focus
sleep 0.3
xdotool mousemove 496 $y mousedown 1                   # 图号's right edge, 200 to the right
for x in 550 650 696; do xdotool mousemove $x $y; sleep 0.1; done
xdotool mouseup 1
sleep 0.5
xdotool mousemove 280 $((y - 1)) mousedown 1           # 序号 onto 图号
for x in 290 350 450 600; do xdotool mousemove $x $((y - 1)); sleep 0.08; done
sleep 0.3
shot before-end
xdotool key End
sleep 0.5
shot after-end
xdotool mouseup 1
sleep 0.5
shot released
echo "screenshots in $work"
