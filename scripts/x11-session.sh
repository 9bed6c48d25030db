# Sourced by the *_x11.sh scripts: the built program in a user's folder of its
# own, started in a private X server, with or without a window manager.
#   x11_prepare BUILD            makes $work/run with the program, its
#                                error-dialog library and the auto-exit
#                                option unticked; everything goes when the
#                                script ends
#   x11_start DISPLAY SIZE WM    starts Xvfb (SIZE as 1280x800), the window
#                                manager WM (openbox, or none for a bare X
#                                session) and the program, and waits for it
#   shot NAME                    a screenshot of the screen as $work/NAME.png
# Needs: xvfb xauth xdotool imagemagick (and openbox for WM=openbox).
work=$(mktemp -d)
app='' wm='' xvfb=''
trap 'kill $app 2>/dev/null; sleep 0.5; kill $wm $xvfb 2>/dev/null || true; rm -rf "$work/run"' EXIT

x11_prepare() {
  mkdir -p "$work/run/Config"
  cp "$1/bin/ExportDxf" "$1/bin/libErrorInfo.so" "$work/run/"
  printf '[option]\r\nclose=0\r\n' > "$work/run/Config/Config.ini"
}

x11_start() {
  export DISPLAY=$1 XDG_RUNTIME_DIR="$work/runtime"
  mkdir -p -m 0700 "$XDG_RUNTIME_DIR"
  Xvfb "$DISPLAY" -screen 0 "$2x24" -nolisten tcp & xvfb=$!
  sleep 1
  if [ "$3" != none ]; then
    "$3" & wm=$!
    sleep 1
  fi
  (cd "$work/run" && ./ExportDxf) & app=$!
  sleep 4
}

shot() { import -window root "$work/$1.png"; }
