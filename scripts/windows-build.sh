#!/usr/bin/env bash
# Cross-builds the core, numora-data, numora-server and the test programs for 64-bit Windows with Debian's
# mingw-w64 toolchain into build-windows/, and runs the tests under wine (headless, with a wine
# prefix of its own inside build-windows/). Exits non-zero when the build or a test fails.
# The windows and sound (Qt, SDL) are not part of this build; scripts/windows-package.sh builds
# the whole program (see "Building for Windows" in the README).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
build="${root}/build-windows"

./scripts/install-windows-deps.sh
# cpp-httplib, libqrencode and nlohmann-json for numora-server (cached like Qt and SDL2).
server_deps="$(./scripts/build-server-deps-mingw.sh | tail -n 1)"
# libsodium for mingw (the password's hash), built once into the cache and reused.
sodium="$(./scripts/build-sodium-mingw.sh | tail -n 1)"

# A compiler launcher (ccache) is taken from CMAKE_CXX_COMPILER_LAUNCHER in the environment.
cmake -S . -B "${build}" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="${root}/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release \
  -DNUMORA_BUILD_GUI=OFF -DNUMORA_BUILD_TESTS=ON -DNUMORA_BUILD_BENCHMARKS=OFF \
  -DNUMORA_SERVER_DEPS="${server_deps}" -DNUMORA_SODIUM_PREFIX="${sodium}" >/dev/null
cmake --build "${build}" -j "$(nproc)"
# The Windows halves of the platform layer under clang-tidy, with the flags of this build.
if command -v clang-tidy >/dev/null 2>&1; then
  ./scripts/tidy.sh --windows
fi

# wine: its own prefix in the build folder, no messages of its own, no display, and no offer to
# install the .NET and HTML engines.
export WINEPREFIX="${build}/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
if [ ! -f "${WINEPREFIX}/system.reg" ]; then
  echo "Creating the wine prefix ${WINEPREFIX}"
  wineboot --init >/dev/null 2>&1 || true
fi
# The wine server of this prefix ends when the tests are done, whatever their outcome.
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT

cd "${build}"
# Under wine a process starts in tens of milliseconds instead of one, so on a loaded machine the
# tests that race real processes against each other (concurrent saves, appends beside deletions)
# can miss a timing that a Windows PC meets; such a test gets one more run, and a test that fails
# twice still fails the build. The native suite gets no second run.
ctest --output-on-failure -j "$(nproc)" --repeat until-pass:2

