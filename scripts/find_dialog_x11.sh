#!/usr/bin/env bash
# Drives the built program in a private X server with a window manager and
# real input events: a click on a cell, Ctrl+F, typing, Enter, Esc. Leaves
# screenshots in the work folder (the dialog over the grid, the grid after
# Esc, and the indicator column after Enter, Enter, Ctrl+Enter, Alt+F) and
# copies the first to docs/find-dialog.png.
# Needs: xvfb xauth xdotool openbox imagemagick, and a build in build/ (or
# the folder given as the first argument).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/x11-session.sh
x11_prepare "${1:-build}"
# Forty lines, every third with a Chinese drawing number, every ninth failed.
python3 - "$work/run/DxfFiles.TXT" <<'EOF'
import sys
lines = []
for i in range(1, 41):
    ok = '0' if i % 9 == 0 else '1'
    if i % 3 == 0:
        lines.append(f"{ok}*图号-{i:03d}*A*工站{i % 4 + 1}*/data/dxf/图号-{i:03d}.dxf")
    else:
        lines.append(f"{ok}*PART-{i:03d}*{'ABC'[i % 3]}*Station {i % 4 + 1}*/data/dxf/PART-{i:03d}.dxf")
open(sys.argv[1], 'wb').write(('\r\n'.join(lines) + '\r\n').encode('gbk'))
EOF
x11_start :87 1280x800 openbox

# The main window (800 x 559) is centred: its 图号 column at x = 396 and
# record 5 at y = 230 on a 1280 x 800 screen.
xdotool mousemove 396 230 click 1
sleep 0.5
xdotool key ctrl+f
sleep 1.5
xdotool type --delay 60 "part-02"
xdotool key Return   # all, from the first record: PART-020
sleep 0.8
shot dialog
xdotool key Escape
sleep 0.8
shot after-esc
xdotool key ctrl+f
sleep 1.2
xdotool type --delay 60 "part-02"
for keys in Return Return ctrl+Return alt+f; do   # 20, 22, 20, 22
  xdotool key "$keys"
  sleep 0.6
  shot "after-$keys"
done
xdotool key Escape
sleep 0.5
mkdir -p docs
convert "$work/dialog.png" -crop 802x585+239+100 +repage docs/find-dialog.png
echo "screenshots in $work"
