#!/usr/bin/env bash
# Installs the build into a scratch root and checks what a package of it holds: the three
# programs, the desktop entry, the .410 file type, the icons, the AppStream metainfo and the
# man pages; and that the desktop entry and the metainfo pass their validators.
# Usage: check-install.sh BUILD_DIR
set -euo pipefail
build=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null
expected=(
  usr/bin/rpx410-editor usr/bin/rpx410 usr/bin/rpx410-sim
  usr/lib/rpx410/librpx410-devices.so
  usr/share/applications/rpx410-editor.desktop
  usr/share/mime/packages/rpx410.xml
  usr/share/metainfo/io.github.rpx410.editor.metainfo.xml
  usr/share/icons/hicolor/scalable/apps/rpx410-editor.svg
  usr/share/man/man1/rpx410.1 usr/share/man/man1/rpx410-editor.1 usr/share/man/man1/rpx410-sim.1
)
for size in 16 32 48 64 128 256; do
  expected+=("usr/share/icons/hicolor/${size}x${size}/apps/rpx410-editor.png")
done
status=0
for f in "${expected[@]}"; do
  if [ ! -e "$root/$f" ]; then
    echo "missing: /$f"
    status=1
  fi
done
for f in usr/bin/rpx410-editor usr/bin/rpx410 usr/bin/rpx410-sim; do
  [ -x "$root/$f" ] || { echo "not executable: /$f"; status=1; }
done
# Sound and printing are loaded on demand from the module, never at start.
if ldd "$root/usr/bin/rpx410-editor" | grep -Eq 'libQt6(Multimedia|PrintSupport)'; then
  echo "the editor links QtMultimedia or QtPrintSupport itself"
  status=1
fi
desktop-file-validate "$root/usr/share/applications/rpx410-editor.desktop" || status=1
appstreamcli validate --no-net "$root/usr/share/metainfo/io.github.rpx410.editor.metainfo.xml" \
  || status=1
grep -q 'MimeType=application/x-rpx410-configuration;' \
  "$root/usr/share/applications/rpx410-editor.desktop" || { echo "no MIME type"; status=1; }
grep -q 'Exec=rpx410-editor %f' "$root/usr/share/applications/rpx410-editor.desktop" \
  || { echo "Exec does not take a file"; status=1; }
grep -q '<glob pattern="\*.410"/>' "$root/usr/share/mime/packages/rpx410.xml" \
  || { echo "the file type does not name *.410"; status=1; }
version=$("$root/usr/bin/rpx410" --version | awk '{print $2}')
grep -q "release version=\"$version\"" \
  "$root/usr/share/metainfo/io.github.rpx410.editor.metainfo.xml" \
  || { echo "the metainfo's release is not $version"; status=1; }
for page in rpx410 rpx410-editor rpx410-sim; do
  grep -q "rpx410 $version" "$root/usr/share/man/man1/$page.1" \
    || { echo "$page.1 does not carry version $version"; status=1; }
  man -l "$root/usr/share/man/man1/$page.1" >/dev/null 2>&1 || { echo "$page.1 does not format"; status=1; }
done
[ $status -eq 0 ] && echo "install holds everything; validators pass"
exit $status
