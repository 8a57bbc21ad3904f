#!/usr/bin/env bash
# Installs the Debian packages of the Windows cross build: the mingw-w64 compiler (POSIX thread
# model, for std::thread and std::mutex), wine to run the test programs, the GoogleTest sources
# that the cross build compiles itself, what building Qt and SDL2 from Debian's source packages
# needs (dpkg-dev for apt-get source, the host Qt tools of the same version; autoconf, automake and
# libtool for libsodium's configure script), NSIS and zip for the package, Qt's translations,
# nlohmann-json (header-only, for numora-server), and what the scripted session under wine uses
# (a virtual display,
# xdotool, ImageMagick for screenshots, Tesseract to read the target number, the Noto CJK fonts).
# Safe to run again: packages already present are left alone.
set -euo pipefail

packages=(
  cmake ninja-build
  g++-mingw-w64-x86-64-posix
  wine wine64
  googletest
  dpkg-dev qt6-base-dev qt6-base-dev-tools qt6-translations-l10n
  autoconf automake libtool
  nsis zip
  xvfb xauth xdotool imagemagick tesseract-ocr fonts-noto-cjk
  nlohmann-json3-dev patch
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  echo "Installing: ${missing[*]}"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The session under wine runs in a Japanese locale, so that wine takes code page 932 as a Japanese
# Windows does.
if ! locale -a 2>/dev/null | grep -qix 'ja_JP\.utf-\?8'; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  echo "Generating the locale ja_JP.UTF-8"
  $sudo_cmd localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
fi
