#!/usr/bin/env bash
# Starts the built program without a list file in a private X server with a
# window manager: the error dialog "执行过程出现以下错误:" must show its title
# whole. Leaves a screenshot of the screen and one of the dialog alone in the
# work folder, and prints the dialog's size.
# Needs: xvfb xauth xdotool openbox imagemagick, and a build in build/ (or
# the folder given as the first argument).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/x11-session.sh
x11_prepare "${1:-build}"
x11_start :91 1280x800 openbox

import -window root "$work/screen.png"
dialog=$(xdotool search --sync --name '执行过程出现以下错误' | head -1)
eval "$(xdotool getwindowgeometry --shell "$dialog")"
echo "dialog: ${WIDTH}x${HEIGHT} at ${X},${Y}"
# With openbox's frame: its title bar sits above the client area.
convert "$work/screen.png" -crop $((WIDTH + 40))x$((HEIGHT + 60))+$((X - 20))+$((Y - 40)) \
  +repage "$work/dialog.png"
echo "screenshots in $work"
