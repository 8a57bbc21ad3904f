#!/usr/bin/env bash
# Builds libsodium (the data-change password's Argon2id hash) for 64-bit Windows with Debian's
# mingw-w64 toolchain from Debian's own libsodium source package, the same version as the host's
# libsodium-dev, so that Linux and Windows copies of the program that share one data folder verify
# the same hashes. A static library, linked into the programs: no DLL to ship. It goes into a cache
# folder outside the clone whose name carries the version and a hash of the configure options;
# when that folder is complete it is reused and nothing is built. Prints the folder as its last
# line.
#
# Use: scripts/build-sodium-mingw.sh [--print-prefix]
#   --print-prefix  only print the folder the build goes to (whether it exists or not)
# NUMORA_CACHE (default /var/cache/numora) is where the folder goes.
set -euo pipefail
cd "$(dirname "$0")/.."

sodium_version="1.0.18"
sodium_options=(
  --host=x86_64-w64-mingw32
  --disable-shared --enable-static
  --disable-dependency-tracking
)
cache="${NUMORA_CACHE:-/var/cache/numora}"
hash="$(printf '%s\n' "${sodium_version}" "${sodium_options[@]}" | sha256sum | cut -c1-12)"
prefix="${cache}/sodium-mingw-${sodium_version}-${hash}"
source ./scripts/mingw-cache.sh
mingw_cache_begin "${prefix}" "libsodium ${sodium_version}" "${1:-}"
cd "${work}"
apt-get source --download-only "libsodium=${sodium_version}-1+deb12u1" >/dev/null 2>&1 ||
  apt-get source --download-only libsodium >/dev/null
# Unpacked with Debian's patches applied, as Debian builds it; the release tarball carries no
# configure script, so it is made as Debian's build makes it (autoreconf).
dsc="$(ls libsodium_"${sodium_version}"*.dsc | head -n 1)"
echo "Unpacking ${dsc}"
dpkg-source -x "${dsc}" src >/dev/null

start=$SECONDS
cd src
autoreconf -fi >autoreconf.log 2>&1 || {
  tail -n 60 autoreconf.log >&2
  exit 1
}
./configure --prefix="${prefix}" "${sodium_options[@]}" CFLAGS="-O2" >configure.log 2>&1 || {
  tail -n 60 configure.log >&2
  exit 1
}
nice -n 5 make -j "$(nproc)" >build.log 2>&1 || {
  tail -n 60 build.log >&2
  exit 1
}
$sudo_cmd mkdir -p "${prefix}"
$sudo_cmd chown "$(id -u):$(id -g)" "${prefix}"
make install >install.log 2>&1
echo "libsodium built and installed in $((SECONDS - start)) s"
touch "${prefix}/.complete"
cd /
$sudo_cmd rm -rf "${work}"
echo "${prefix}"
