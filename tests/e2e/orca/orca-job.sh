#!/usr/bin/env bash
# Runs the owner's whole job with the real screen reader: the editor under Orca, in a private X
# server and D-Bus session with a window manager, Orca speaking through speech-dispatcher into
# ALSA's null device, and the controller simulator as serial port 1. orca_job.py presses the
# keys and checks what Orca sent to speech. Exit 77 (skipped, with the reason) where a part is
# missing.
# Usage: orca-job.sh EDITOR [KEYS...]   (with keys: only press them and print what was said)
#        orca-job.sh EDITOR --day      (the day's job as a benchmark: keys, words, steps unheard)
set -uo pipefail
editor=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
sim=$(dirname "$editor")/rpx410-sim
for tool in xvfb-run xdotool dbus-run-session /usr/libexec/at-spi-bus-launcher /usr/bin/python3 \
            openbox speech-dispatcher "$sim"; do
  command -v "$tool" >/dev/null 2>&1 ||
    { echo "skipped: $tool is missing (orca, speech-dispatcher, at-spi2-core, xvfb, xdotool, openbox)"; exit 77; }
done
/usr/bin/python3 -c 'import orca.debug, pyatspi' 2>/dev/null ||
  { echo "skipped: Orca or python3-pyatspi is missing"; exit 77; }
[ -x /usr/lib/speech-dispatcher-modules/sd_espeak-ng ] ||
  { echo "skipped: speech-dispatcher-espeak-ng is missing"; exit 77; }

home=$(mktemp -d)
simpid=
trap '[ -n "$simpid" ] && kill -CONT $simpid 2>/dev/null && kill $simpid 2>/dev/null; rm -rf "$home"' EXIT
mkdir -p "$home/runtime" "$home/orca" && chmod 700 "$home/runtime"
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache
export XDG_RUNTIME_DIR=$home/runtime
mkdir -p "$XDG_CONFIG_HOME/RPX410" "$XDG_CONFIG_HOME/speech-dispatcher"
# Without ALSA's null device the speech module waits for a sound card, and Orca's speech
# start-up times out.
cat > "$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf" <<'CONF'
AudioOutputMethod "alsa"
AudioALSADevice "null"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
DefaultModule espeak-ng
CONF
# The controller simulator on a pseudo-terminal, as serial port 1.
coproc SIM { exec "$sim"; }
simpid=$SIM_PID
read -r -t 10 device <&"${SIM[0]}" || { echo "the simulator did not start"; exit 1; }
printf '[EDITOR]\nShowTipsAtStartup=False\nSerialPort=1\nSerialPortDevice1=%s\n' "$device" \
  > "$XDG_CONFIG_HOME/RPX410/RPX410.ini"
cp "$here/../../fixtures/check/defaults.410" "$home/site.410"
cp "$here/../../fixtures/show/site.410" "$home/other.410"
export RPX410_SIMULATOR_PID=$simpid ORCA_SPEECH_LOG=$home/speech.log
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 GTK_MODULES=
xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- bash -c '
  editor=$1 here=$2; shift 2
  if ! gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
         --method org.a11y.Bus.GetAddress >/dev/null 2>&1; then
    /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
    sleep 1
  fi
  openbox >/dev/null 2>&1 &
  sleep 0.5
  /usr/bin/python3 "$here/speak-log-orca.py" "$ORCA_SPEECH_LOG" "$HOME/orca" >"$HOME/orca.out" 2>&1 &
  orca=$!
  "$editor" "$HOME/site.410" >"$HOME/editor.out" 2>&1 & pid=$!
  /usr/bin/python3 "$here/orca_job.py" "$@"; status=$?
  # Orca ignores SIGTERM: it is ended by its own PID (never with --replace, which would end
  # every Orca of this user on the machine).
  kill -9 $orca 2>/dev/null
  kill $pid 2>/dev/null
  for _ in 1 2 3 4 5 6 7 8 9 10; do kill -0 $pid 2>/dev/null || break; sleep 0.5; done
  kill -9 $pid 2>/dev/null; wait $pid 2>/dev/null
  exit $status' bash "$editor" "$here" "$@" 2> >(grep -v "^dbus-daemon" >&2)
