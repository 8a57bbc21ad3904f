#!/usr/bin/env bash
# Prepares what numora-server needs for the 64-bit Windows cross build, from Debian's own source
# packages, into a cache folder outside the clone whose name carries the versions and a hash of
# the build options; when that folder is complete it is reused and nothing is built:
#   include/httplib.h   cpp-httplib as one header (Debian's libcpp-httplib-dev ships it split
#                       from a Linux library), with Debian's patches applied
#   bin/libqrencode.dll libqrencode (LGPL), built with the mingw-w64 toolchain as a DLL that the
#                       package ships beside the programs, with its import library and
#                       include/qrencode.h
#   include/nlohmann/   nlohmann-json (header-only), copied from the build machine's
#                       nlohmann-json3-dev
# Prints the folder as its last line.
#
# Use: scripts/build-server-deps-mingw.sh [--print-prefix]
#   --print-prefix  only print the folder the build goes to (whether it exists or not)
# NUMORA_CACHE (default /var/cache/numora) is where the folder goes.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"

httplib_version="0.11.4+ds-1+deb12u1"
qrencode_version="4.1.1-1"
qrencode_options=(
  -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON -DWITH_TOOLS=OFF -DWITH_TESTS=OFF
  -DWITHOUT_PNG=ON "-DCMAKE_SHARED_LINKER_FLAGS=-static -Wl,--exclude-libs,ALL"
)
cache="${NUMORA_CACHE:-/var/cache/numora}"
json_version="$(dpkg-query -W -f='${Version}' nlohmann-json3-dev 2>/dev/null || echo none)"
hash="$(printf '%s\n' "${httplib_version}" "${qrencode_version}" "${json_version}" \
  "${qrencode_options[@]}" | sha256sum | cut -c1-12)"
prefix="${cache}/server-deps-mingw-${httplib_version%%+*}-${qrencode_version%%-*}-${hash}"
source ./scripts/mingw-cache.sh
mingw_cache_begin "${prefix}" "cpp-httplib and libqrencode" "${1:-}"
$sudo_cmd mkdir -p "${prefix}/include" "${prefix}/lib"
$sudo_cmd chown "$(id -u):$(id -g)" "${prefix}" "${prefix}/include" "${prefix}/lib"
cd "${work}"
start=$SECONDS

# cpp-httplib: the upstream single header with Debian's patches.
apt-get source --download-only "cpp-httplib=${httplib_version}" >/dev/null 2>&1 ||
  apt-get source --download-only cpp-httplib >/dev/null 2>&1 || true
tar -xf cpp-httplib_*.orig.tar.*
tar -xf cpp-httplib_*.debian.tar.*
httplib_src="$(dirname "$(find . -name httplib.h -path '*cpp-httplib*' | head -n 1)")"
if [ -f debian/patches/series ]; then
  while read -r patch; do
    [ -n "${patch}" ] && [ "${patch#\#}" = "${patch}" ] || continue
    patch -d "${httplib_src}" -p1 --forward --quiet <"debian/patches/${patch}"
  done <debian/patches/series
fi
cp "${httplib_src}/httplib.h" "${prefix}/include/httplib.h"
# nlohmann-json beside it: the cross build must not see the build machine's /usr/include.
cp -r /usr/include/nlohmann "${prefix}/include/"

# libqrencode: a DLL without its command-line tool, with its compiler runtime inside (it needs
# nothing beyond Windows itself).
apt-get source --download-only "qrencode=${qrencode_version}" >/dev/null 2>&1 ||
  apt-get source --download-only qrencode >/dev/null 2>&1 || true
tar -xf qrencode_*.orig.tar.*
qr_src="$(find . -maxdepth 1 -type d -name 'qrencode-*' | head -n 1)"
cmake -S "${qr_src}" -B qr-build -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="${root}/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_INSTALL_PREFIX="${prefix}" "${qrencode_options[@]}" >configure.log 2>&1 || {
  tail -n 40 configure.log >&2
  exit 1
}
nice -n 5 cmake --build qr-build -j "$(nproc)" >build.log 2>&1 || {
  tail -n 40 build.log >&2
  exit 1
}
cmake --install qr-build >install.log 2>&1
# The DLL goes where programs' DLLs go (the library's own install puts it beside the import
# library).
mkdir -p "${prefix}/bin"
[ -f "${prefix}/bin/libqrencode.dll" ] || mv "${prefix}/lib/libqrencode.dll" "${prefix}/bin/"
echo "cpp-httplib and libqrencode for mingw prepared in $((SECONDS - start)) s"
touch "${prefix}/.complete"
cd /
$sudo_cmd rm -rf "${work}"
echo "${prefix}"
