#!/bin/sh
# The asset functions refuse wrong calls when configuring, each with a message that names the
# function and what is wrong: one small project per case (cmake/NuvelAssets.cmake included
# directly), the message checked.
#   test_asset_errors.sh REPO_ROOT
set -eu
ROOT=$1
WORK=$(mktemp -d /tmp/nuvel-asset-errors.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
fails=0
n=0
check() {  # check 'CALL' 'EXPECTED MESSAGE PART'
  n=$((n + 1))
  mkdir -p "$WORK/$n"
  cp "$ROOT/demo/samples/logo.bmp" "$WORK/$n/logo.bmp"
  cat > "$WORK/$n/CMakeLists.txt" <<CM
cmake_minimum_required(VERSION 3.25)
project(p C)
set(NUVEL_PICTOR /bin/true)
set(NUVEL_GLYVEX /bin/true)
set(NUVEL_TEXTOR /bin/true)
include("$ROOT/cmake/NuvelAssets.cmake")
add_library(a STATIC)
$1
CM
  if cmake -S "$WORK/$n" -B "$WORK/$n/b" -G Ninja >"$WORK/$n/log" 2>&1; then
    echo "case $n: configured without error: $1"; fails=$((fails + 1))
  elif ! tr '\n' ' ' < "$WORK/$n/log" | tr -s ' ' | grep -qF "$2"; then
    echo "case $n: expected \"$2\" for: $1"; cat "$WORK/$n/log"; fails=$((fails + 1))
  fi
}
check 'nuvel_add_bitmap(a logo.bmp FORMAT 3)' "nuvel_add_bitmap: FORMAT '3' is no format name or number"
check 'nuvel_add_bitmap(a logo.bmp FORMAT PAL9)' "nuvel_add_bitmap: FORMAT 'PAL9' is no format name"
check 'nuvel_add_bitmap(a logo.bmp PALETTE gray17)' "nuvel_add_bitmap: PALETTE 'gray17' is none of"
check 'nuvel_add_bitmap(a logo.bmp NAME 9lives)' "nuvel_add_bitmap: NAME '9lives' is not a C identifier"
check 'nuvel_add_bitmap(a logo.bmp NAME bmA)
nuvel_add_bitmap(a logo.bmp NAME bmA)' "nuvel_add_bitmap: a second asset named 'bmA'"
check 'nuvel_add_bitmap(a logo.bmp COLOURS 4)' "nuvel_add_bitmap: unknown arguments: COLOURS"
check 'nuvel_add_font(a NAME F HEIGHT 16 TYPE EXT)' "nuvel_add_font: needs NAME, HEIGHT, TYPE and one of FACE or FILE"
check 'nuvel_add_font(a NAME F FACE x HEIGHT 16 TYPE EXT_AA8)' "nuvel_add_font: TYPE 'EXT_AA8' is none of"
check 'nuvel_add_font(a NAME F FACE x HEIGHT 16 TYPE AA4 XBF)' "cannot be of TYPE AA4"
check 'nuvel_add_font(a NAME F FACE x HEIGHT 0 TYPE EXT)' "nuvel_add_font: HEIGHT '0' is no pixel height"
check 'nuvel_add_font(a NAME F FACE x HEIGHT 16 TYPE EXT RANGES 20-7G)' "nuvel_add_font: range '20-7G' is not FIRST-LAST in hexadecimal"
check 'nuvel_add_font(a NAME F FACE "a,b" HEIGHT 16 TYPE EXT)' "contains a comma"
check 'nuvel_add_text(a logo.bmp NAME x-y)' "nuvel_add_text: NAME 'x-y' is not a C identifier"
[ "$fails" -eq 0 ] || exit 1
echo "$n wrong calls refused with their messages"
