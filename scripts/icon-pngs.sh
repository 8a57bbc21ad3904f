#!/bin/sh
# Makes the Linux desktop icons from the program's Windows icon (src/app/numora.ico), so both
# systems show the same picture: one PNG per size the icon holds, into packaging/linux/icons.
# Needs icotool (Debian package icoutils). Run it again whenever the .ico changes.
set -eu
cd "$(dirname "$0")/.."
out=packaging/linux/icons
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
icotool --extract --output="$work" src/app/numora.ico
rm -f "$out"/numora-*.png
for png in "$work"/*.png; do
  size=$(file "$png" | sed -n 's/.*PNG image data, \([0-9]*\) x \([0-9]*\).*/\1/p')
  cp "$png" "$out/numora-$size.png"
done
ls "$out"
