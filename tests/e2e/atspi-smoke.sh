#!/usr/bin/env bash
# Runs the editor with Qt's accessibility bridge on, in a private X server and D-Bus session,
# and checks with atspi_smoke.py what a screen reader sees. Exit 77 (skipped, with the reason)
# where the accessibility bus cannot start.
# Usage: atspi-smoke.sh EDITOR
set -uo pipefail
editor=$1
here=$(cd "$(dirname "$0")" && pwd)
sim=$(dirname "$editor")/rpx410-sim
for tool in xvfb-run xdotool dbus-run-session /usr/libexec/at-spi-bus-launcher /usr/bin/python3 openbox "$sim"; do
  command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is missing (at-spi2-core, dbus, xvfb, xdotool, openbox)"; exit 77; }
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "skipped: python3-pyatspi is missing"; exit 77; }
home=$(mktemp -d)
simpid=
trap '[ -n "$simpid" ] && kill $simpid 2>/dev/null; rm -rf "$home"' EXIT
mkdir -p "$home/runtime" && chmod 700 "$home/runtime"
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache
export XDG_RUNTIME_DIR=$home/runtime
mkdir -p "$XDG_CONFIG_HOME/RPX410"
# The controller simulator on a pseudo-terminal, as serial port 1.
coproc SIM { exec "$sim"; }
simpid=$SIM_PID
read -r -t 10 device <&"${SIM[0]}" || { echo "the simulator did not start"; exit 1; }
printf '[EDITOR]\nShowTipsAtStartup=False\nSerialPort=1\nSerialPortDevice1=%s\n' "$device" \
  > "$XDG_CONFIG_HOME/RPX410/RPX410.ini"
cp "$here/../fixtures/check/defaults.410" "$home/site.410"
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1
export NO_AT_BRIDGE=0 GTK_MODULES=
xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- bash -c '
  if ! busctl --user call org.a11y.Bus /org/a11y/bus org.a11y.Bus GetAddress >/dev/null 2>&1 &&
     ! gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
         --method org.a11y.Bus.GetAddress >/dev/null 2>&1; then
    # Start the accessibility bus by hand where the session cannot activate it.
    /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
    sleep 1
  fi
  # A window manager, as on a desktop: it gives a window back its focus when another closes.
  openbox >/dev/null 2>&1 &
  sleep 0.5
  "$0" "$HOME/site.410" >/dev/null 2>&1 & pid=$!
  /usr/bin/python3 "$1" 2>&1 | grep -v "^dbus-daemon"; status=${PIPESTATUS[0]}
  # The editor, with the changes the test made, may ask about them as the session ends: it
  # is given 5 s, then stopped.
  kill $pid 2>/dev/null
  for _ in 1 2 3 4 5 6 7 8 9 10; do kill -0 $pid 2>/dev/null || break; sleep 0.5; done
  kill -9 $pid 2>/dev/null; wait $pid 2>/dev/null
  exit $status' "$editor" "$here/atspi_smoke.py"
