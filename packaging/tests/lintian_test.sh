#!/bin/sh
# Builds the Debian package of a host build tree and runs lintian on it: no error and no
# warning may be found (overrides, each with its reason, are in packaging/lintian-overrides).
# Exits 77 (skipped) only when lintian is not installed.
#   lintian_test.sh BUILD_DIR
set -eu
BUILD=$1
command -v lintian >/dev/null 2>&1 || { echo "lintian is not installed (./nuvel deps installs it)"; exit 77; }
WORK=$(mktemp -d /tmp/nuvel-lintian-test.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
cpack --config "$BUILD/CPackConfig.cmake" -B "$WORK/out" >"$WORK/cpack.log" 2>&1 || { cat "$WORK/cpack.log"; exit 1; }
DEB=$(ls "$WORK"/out/*.deb)
# Informational tags and pedantic ones are not asked for; errors and warnings fail the test.
if lintian --fail-on error,warning --tag-display-limit 0 "$DEB" >"$WORK/lintian.log" 2>&1; then
  grep -E '^[EW]: ' "$WORK/lintian.log" && { echo "lintian found errors or warnings"; exit 1; }
  echo "lintian clean: $(basename "$DEB")"
else
  cat "$WORK/lintian.log"
  exit 1
fi
