#!/usr/bin/env bash
# Builds SDL2 (the audio part the program uses) for 64-bit Windows with Debian's mingw-w64 toolchain
# from Debian's own libsdl2 source package, into a cache folder outside the clone whose name carries
# the version and a hash of the configure options; when that folder is complete it is reused and
# nothing is built. Prints the folder as its last line.
#
# Use: scripts/build-sdl2-mingw.sh [--print-prefix]
#   --print-prefix  only print the folder the build goes to (whether it exists or not)
# NUMORA_CACHE (default /var/cache/numora) is where the folder goes.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"

sdl_version="2.26.5"
# A shared SDL2.dll without the test programs. Its subsystems stay as they are: on Windows the
# audio part links against the video part's window-class helpers, so turning video off breaks the
# link, and the whole library builds in about two CPU-minutes.
sdl_options=(
  -DCMAKE_BUILD_TYPE=Release
  -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF
)
cache="${NUMORA_CACHE:-/var/cache/numora}"
hash="$(printf '%s\n' "${sdl_version}" "${sdl_options[@]}" | sha256sum | cut -c1-12)"
prefix="${cache}/sdl2-mingw-${sdl_version}-${hash}"
source ./scripts/mingw-cache.sh
mingw_cache_begin "${prefix}" "SDL2 ${sdl_version}" "${1:-}"
cd "${work}"
apt-get source --download-only "libsdl2=${sdl_version}+dfsg-1" >/dev/null 2>&1 ||
  apt-get source --download-only libsdl2 >/dev/null
tarball="$(ls libsdl2_"${sdl_version}"*.orig.tar.* | head -n 1)"
echo "Unpacking ${tarball}"
tar -xf "${tarball}"
src="$(find . -maxdepth 1 -type d -name 'SDL2*' | head -n 1)"
[ -n "${src}" ] || src="$(find . -maxdepth 1 -type d -name 'libsdl2*' | head -n 1)"

start=$SECONDS
cmake -S "${src}" -B build -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="${root}/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_INSTALL_PREFIX="${prefix}" \
  "${sdl_options[@]}" \
  >configure.log 2>&1 || {
  tail -n 60 configure.log >&2
  exit 1
}
nice -n 5 cmake --build build -j "$(nproc)" >build.log 2>&1 || {
  tail -n 60 build.log >&2
  exit 1
}
$sudo_cmd mkdir -p "${prefix}"
$sudo_cmd chown "$(id -u):$(id -g)" "${prefix}"
cmake --install build >install.log 2>&1
echo "SDL2 built and installed in $((SECONDS - start)) s"
touch "${prefix}/.complete"
cd /
$sudo_cmd rm -rf "${work}"
echo "${prefix}"
