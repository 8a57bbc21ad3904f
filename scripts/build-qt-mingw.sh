#!/usr/bin/env bash
# Builds the minimal Qt 6 that the Windows program needs (Core, Gui, Widgets, PrintSupport, Test and
# the windows platform plugin) for 64-bit Windows with Debian's mingw-w64 toolchain, from Debian's own
# qt6-base source package: the same version as the host Qt in /usr, whose tools (moc, rcc, uic) the
# cross build uses. The result is installed into a cache folder outside the clone whose name carries
# the version and a hash of the configure options; when that folder is complete it
# is reused and nothing is built. Prints the folder as its last line.
#
# Use: scripts/build-qt-mingw.sh [--print-prefix]
#   --print-prefix  only print the folder the build goes to (whether it exists or not)
# NUMORA_CACHE (default /var/cache/numora) is where the folder goes.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"

qt_version="6.4.2"
# Only what the program uses. OpenGL off needs INPUT_opengl=no as well (FEATURE_opengl alone leaves
# the dynamic OpenGL loader on); the tablet events need headers the +dfsg source leaves out; every
# third-party library is Qt's bundled copy, since Debian has none of them for mingw.
qt_options=(
  -DCMAKE_BUILD_TYPE=Release
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
  -DBUILD_SHARED_LIBS=ON
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
  -DQT_BUILD_TOOLS_WHEN_CROSSCOMPILING=OFF
  -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_xml=OFF
  -DFEATURE_concurrent=OFF -DFEATURE_vulkan=OFF -DFEATURE_icu=OFF -DFEATURE_zstd=OFF
  -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_tabletevent=OFF -DFEATURE_direct2d=OFF
  -DFEATURE_testlib=ON -DFEATURE_printsupport=ON -DFEATURE_widgets=ON -DFEATURE_gui=ON
  -DFEATURE_sql_sqlite=OFF -DFEATURE_sqlmodel=OFF
  -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF
  -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF
  -DFEATURE_system_doubleconversion=OFF -DFEATURE_system_libb2=OFF
)
# One build fix to Qt's source: with Direct2D off, Qt 6.4 leaves the DirectWrite font engine and
# font database out of QtGui (both need Direct2D there), yet the print engine and the windows
# platform plug-in still use them when DirectWrite is on, and QtPrintSupport and qwindows.dll do
# not link. Those two users get the same condition as QtGui (GDI fonts are used, as by default).
qt_patches=(
  "src/printsupport/platform/windows/qprintengine_win.cpp"
  's/^#if QT_CONFIG(directwrite)$/#if QT_CONFIG(directwrite) \&\& QT_CONFIG(direct2d)/'
  "src/plugins/platforms/windows/qwindowsintegration.cpp"
  's/^#if QT_CONFIG(directwrite3)$/#if QT_CONFIG(directwrite3) \&\& QT_CONFIG(direct2d)/'
)
cache="${NUMORA_CACHE:-/var/cache/numora}"
# The folder's name changes with the version, with any option and with the source fix, so a
# changed build never reuses an old one.
hash="$(printf '%s\n' "${qt_version}" "${qt_options[@]}" "${qt_patches[@]}" | sha256sum | cut -c1-12)"
prefix="${cache}/qt6-mingw-${qt_version}-${hash}"
source ./scripts/mingw-cache.sh
mingw_cache_begin "${prefix}" "Qt ${qt_version}" "${1:-}"

# The host Qt must be the same version as the one cross-built: its tools generate the code.
host_version="$(dpkg-query -W -f='${Version}' qt6-base-dev-tools 2>/dev/null || true)"
case "${host_version}" in
  "${qt_version}"*) ;;
  *)
    echo "The host Qt tools are ${host_version:-missing}, the cross build needs ${qt_version}." >&2
    exit 1
    ;;
esac

cd "${work}"
apt-get source --download-only "qt6-base=${qt_version}+dfsg-10" >/dev/null 2>&1 ||
  apt-get source --download-only qt6-base >/dev/null
tarball="$(ls qt6-base_"${qt_version}"*.orig.tar.xz | head -n 1)"
echo "Unpacking ${tarball}"
tar -xf "${tarball}"
src="$(find . -maxdepth 1 -type d -name 'qtbase*' | head -n 1)"
for ((i = 0; i < ${#qt_patches[@]}; i += 2)); do
  file="${src}/${qt_patches[i]}"
  before="$(sha256sum <"${file}")"
  sed -i "${qt_patches[i + 1]}" "${file}"
  if [ "${before}" = "$(sha256sum <"${file}")" ]; then
    echo "The DirectWrite build fix no longer applies to ${file}" >&2
    exit 1
  fi
done

# The toolchain: Debian's mingw-w64 compilers with the POSIX thread model. Qt's libraries link the
# shared C++ runtime, and so does the program that uses them (one runtime in the process).
cat >toolchain.cmake <<'TOOLCHAIN'
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
TOOLCHAIN

start=$SECONDS
cmake -S "${src}" -B build -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="${work}/toolchain.cmake" \
  -DCMAKE_INSTALL_PREFIX="${prefix}" \
  "${qt_options[@]}" \
  >configure.log 2>&1 || {
  tail -n 60 configure.log >&2
  exit 1
}
echo "Qt configured in $((SECONDS - start)) s; building"
nice -n 5 cmake --build build -j "$(nproc)" >build.log 2>&1 || {
  tail -n 60 build.log >&2
  exit 1
}
cmake --install build >install.log 2>&1
echo "Qt built and installed in $((SECONDS - start)) s"
cp configure.log "${prefix}/numora-configure.log"
touch "${prefix}/.complete"
cd /
$sudo_cmd rm -rf "${work}"
echo "${prefix}"
