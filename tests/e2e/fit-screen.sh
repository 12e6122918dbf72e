#!/usr/bin/env bash
# Runs the editor in a private X server of the given size and text scale (Xft.dpi, as the
# desktop's text scaling sets it: 192 is 200 %) and checks with fit_screen.py that every window
# fits the screen with its OK button in view. Exit 77 (skipped, with the reason) where the
# accessibility bus cannot start.
# With "bare", no window manager runs: nothing but the editor shrinks a window that is too large
# (openbox, as most window managers, makes it fit itself).
# Usage: fit-screen.sh EDITOR WIDTH HEIGHT DPI [bare]
set -uo pipefail
editor=$1 width=$2 height=$3 dpi=$4 manager=openbox
[ "${5:-}" = bare ] && manager=
here=$(cd "$(dirname "$0")" && pwd)
for tool in xvfb-run xdotool xrdb dbus-run-session /usr/libexec/at-spi-bus-launcher openbox; do
  command -v "$tool" >/dev/null 2>&1 ||
    { echo "skipped: $tool is missing (xvfb, xdotool, x11-xserver-utils, at-spi2-core, openbox)"; exit 77; }
done
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/runtime" && chmod 700 "$home/runtime"
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache
export XDG_RUNTIME_DIR=$home/runtime
mkdir -p "$XDG_CONFIG_HOME/RPX410"
printf '[EDITOR]\nShowTipsAtStartup=False\n' > "$XDG_CONFIG_HOME/RPX410/RPX410.ini"
cp "$here/../fixtures/check/defaults.410" "$home/site.410"
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 GTK_MODULES=
xvfb-run -a -s "-screen 0 ${width}x${height}x24" dbus-run-session -- bash -c '
  editor=$1 script=$2 width=$3 height=$4 dpi=$5 manager=$6
  if ! gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
         --method org.a11y.Bus.GetAddress >/dev/null 2>&1; then
    /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
    sleep 1
  fi
  # The window manager first: the X server forgets its resources when its last client goes
  # (without one, a client that stays for the test does).
  if [ -n "$manager" ]; then
    "$manager" >/dev/null 2>&1 &
  else
    xprop -root -spy >/dev/null 2>&1 &
  fi
  sleep 0.5
  echo "Xft.dpi: $dpi" | xrdb -nocpp -merge
  "$editor" "$HOME/site.410" >/dev/null 2>&1 & pid=$!
  /usr/bin/python3 "$script" "$width" "$height" "$dpi" "$manager"; status=$?
  kill -9 $pid 2>/dev/null; wait $pid 2>/dev/null
  exit $status' bash "$editor" "$here/fit_screen.py" "$width" "$height" "$dpi" "$manager" \
  2> >(grep -v "^dbus-daemon" >&2)
