#!/usr/bin/env bash
# Starts the built program without a list file in a private X server with a
# window manager: the error dialog "执行过程出现以下错误:" must show its title
# whole. Leaves a screenshot of the screen and one of the dialog alone in the
# work folder, and prints the dialog's size.
# Needs: xvfb xauth xdotool openbox imagemagick, and a build in build/ (or
# the folder given as the first argument).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
work=$(mktemp -d)
trap 'kill $app 2>/dev/null; sleep 0.5; kill $wm $xvfb 2>/dev/null || true; rm -rf "$work/run"' EXIT

mkdir -p "$work/run/Config"
cp "$build/bin/ExportDxf" "$build/bin/libErrorInfo.so" "$work/run/"
printf '[option]\r\nclose=0\r\n' > "$work/run/Config/Config.ini"

export DISPLAY=:91 XDG_RUNTIME_DIR="$work/runtime"
mkdir -p -m 0700 "$XDG_RUNTIME_DIR"
Xvfb "$DISPLAY" -screen 0 1280x800x24 -nolisten tcp & xvfb=$!
sleep 1
openbox & wm=$!
sleep 1
(cd "$work/run" && ./ExportDxf) & app=$!
sleep 4

import -window root "$work/screen.png"
dialog=$(xdotool search --sync --name '执行过程出现以下错误' | head -1)
eval "$(xdotool getwindowgeometry --shell "$dialog")"
echo "dialog: ${WIDTH}x${HEIGHT} at ${X},${Y}"
# With openbox's frame: its title bar sits above the client area.
convert "$work/screen.png" -crop $((WIDTH + 40))x$((HEIGHT + 60))+$((X - 20))+$((Y - 40)) \
  +repage "$work/dialog.png"
echo "screenshots in $work"
