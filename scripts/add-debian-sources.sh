#!/usr/bin/env bash
# Makes Debian's source packages reachable through apt-get source: adds a deb-src entry for the
# Debian 12 suites when the package lists know no source of qt6-base yet. Safe to run again.
set -euo pipefail
if apt-get source --print-uris qt6-base 2>/dev/null | grep -qF orig.tar; then
  exit 0
fi
sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
echo "Adding Debian's source packages to the package lists"
$sudo_cmd tee /etc/apt/sources.list.d/numora-deb-src.sources >/dev/null <<'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
$sudo_cmd apt-get update -qq
