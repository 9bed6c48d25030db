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
build=${1:-build}
work=$(mktemp -d)
trap 'kill $app 2>/dev/null; sleep 0.5; kill $wm $xvfb 2>/dev/null || true; rm -rf "$work/run"' EXIT

mkdir -p "$work/run/Config"
cp "$build/bin/ExportDxf" "$build/bin/libErrorInfo.so" "$work/run/"
cp examples/DxfFiles.TXT "$work/run/"
printf '[option]\r\nclose=0\r\n' > "$work/run/Config/Config.ini"

export DISPLAY=:95 XDG_RUNTIME_DIR="$work/runtime"
mkdir -p -m 0700 "$XDG_RUNTIME_DIR"
Xvfb "$DISPLAY" -screen 0 1280x900x24 -nolisten tcp & xvfb=$!
sleep 1
openbox & wm=$!
sleep 1
(cd "$work/run" && ./ExportDxf) & app=$!
sleep 4

shot() { import -window root "$work/$1.png"; }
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
