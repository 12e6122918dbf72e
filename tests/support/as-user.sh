#!/bin/sh
# Runs a test program as an ordinary user (nobody), so that the rules about owners and links
# are tried as the user they protect, not only as root (who owns everything it makes and may
# follow any link). Skipped (77) when not root or without setpriv.
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: running as another user needs root; this run is already an ordinary user's"
  exit 77
fi
if ! command -v setpriv >/dev/null 2>&1; then
  echo "SKIP: needs setpriv (Debian package util-linux)"
  exit 77
fi
if ! setpriv --reuid=65534 --regid=65534 --clear-groups test -x "$1"; then
  echo "SKIP: the ordinary user cannot reach $1 (a folder above it is closed to others)"
  exit 77
fi
exec setpriv --reuid=65534 --regid=65534 --clear-groups "$@"
