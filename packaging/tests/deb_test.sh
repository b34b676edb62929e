#!/bin/sh
# Builds the Debian package of a host build tree, unpacks it into an empty root (dpkg -x) and
# checks what a user gets: every program runs from there and answers --version, the man pages
# and desktop entries are in place, and the package's dependencies name the shared libraries.
#   deb_test.sh BUILD_DIR PROGRAM...   (the programs of the package)
set -eu
BUILD=$1
shift
WORK=$(mktemp -d /tmp/nuvel-deb-test.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
cpack --config "$BUILD/CPackConfig.cmake" -B "$WORK/out" >"$WORK/cpack.log" 2>&1 || { cat "$WORK/cpack.log"; exit 1; }
DEB=$(ls "$WORK"/out/*.deb)
dpkg-deb --info "$DEB" >"$WORK/info"
grep -q '^ Package: nuvel-tools$' "$WORK/info" || { cat "$WORK/info"; echo "no package name"; exit 1; }
grep -q '^ Depends: .*libqt6' "$WORK/info" || { cat "$WORK/info"; echo "no Qt dependency"; exit 1; }
mkdir "$WORK/root"
dpkg -x "$DEB" "$WORK/root"
for p in "$@"; do
  exe="$WORK/root/usr/bin/$p"
  [ -x "$exe" ] || { echo "missing $exe"; exit 1; }
  v=$(env -u DISPLAY "$exe" --version)
  [ "$v" != "${v#$p (}" ] && [ "$v" != "${v% 6.10}" ] || { echo "$p --version: '$v'"; exit 1; }
  h=$(env -u DISPLAY "$exe" --help)
  [ -n "$h" ] || { echo "$p --help printed nothing"; exit 1; }
  page="$WORK/root/usr/share/man/man1/$p.1"
  [ -f "$page" ] || [ -f "$page.gz" ] || { echo "missing man page of $p"; exit 1; }
done
for p in pictor glyvex nuvelview; do
  d="$WORK/root/usr/share/applications/$p.desktop"
  grep -q "^Exec=$p" "$d" || { echo "bad desktop entry $d"; exit 1; }
  [ -f "$WORK/root/usr/share/icons/hicolor/scalable/apps/$p.svg" ] || { echo "missing icon of $p"; exit 1; }
done
# The man page renders (man's own formatter, when it is there).
if command -v man >/dev/null 2>&1; then
  MANWIDTH=80 man -l "$WORK/root/usr/share/man/man1/pictor.1"* 2>/dev/null | grep -q -- '-convertintogray16' ||
    { echo "pictor.1 does not render the option list"; exit 1; }
fi
echo "package ok: $(basename "$DEB")"
