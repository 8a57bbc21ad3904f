#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test, run and take screenshots.
# Safe to run again: packages already present are left as they are.
set -euo pipefail

packages=(
  cmake g++ ninja-build pkg-config clang-format
  clang libclang-rt-14-dev clang-tidy
  qt6-base-dev libqt6opengl6-dev qt6-translations-l10n
  libicu-dev libsdl2-dev libsodium-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-noto-cjk fonts-ipafont-gothic
  xvfb xauth x11-apps imagemagick matchbox-window-manager poppler-utils poppler-data
  python3 python3-pyatspi at-spi2-core dbus dbus-x11 flake8
  locales dpkg-dev file
  libcpp-httplib-dev nlohmann-json3-dev libqrencode-dev
  nodejs chromium chromium-driver python3-selenium
)

sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# npm comes with some builds of nodejs; Debian's own nodejs needs Debian's npm beside it.
if ! command -v npm >/dev/null 2>&1; then
  echo "Installing: npm"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends npm
fi

# A comma-decimal locale, for the tests that read and write numbers under one.
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  echo "Generating the locale de_DE.UTF-8"
  $sudo_cmd localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
