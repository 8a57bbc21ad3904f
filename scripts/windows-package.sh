#!/usr/bin/env bash
# Builds the Windows package of the whole program on Debian 12: Qt and SDL2 for mingw-w64 from
# Debian's source packages (each built once into a cache folder and reused), numora.exe and
# numora-data.exe and numora-server.exe cross-built against them into build-windows-gui/, the program folder staged with
# every DLL, plug-in and translation it needs, and from it
#   dist/numora-<version>-windows-x64.zip        the program folder "numora", to unpack by hand
#   dist/numora-<version>-windows-x64-setup.exe  the installer (NSIS, in Japanese)
# Exits non-zero when a step fails or when a program in the folder would need a DLL that is
# neither in the folder nor part of Windows.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
build="${root}/build-windows-gui"
dist="${root}/dist"
triplet=x86_64-w64-mingw32

timed() {
  local name="$1"
  shift
  local start=$SECONDS
  "$@"
  echo "--- ${name}: $((SECONDS - start)) s"
}

./scripts/install-windows-deps.sh
timed "Qt for mingw" ./scripts/build-qt-mingw.sh
timed "SDL2 for mingw" ./scripts/build-sdl2-mingw.sh
timed "cpp-httplib and libqrencode for mingw" ./scripts/build-server-deps-mingw.sh
timed "libsodium for mingw" ./scripts/build-sodium-mingw.sh
qt="$(./scripts/build-qt-mingw.sh --print-prefix)"
sdl="$(./scripts/build-sdl2-mingw.sh --print-prefix)"
server_deps="$(./scripts/build-server-deps-mingw.sh --print-prefix)"
sodium="$(./scripts/build-sodium-mingw.sh --print-prefix)"
for prefix in "${qt}" "${sdl}" "${server_deps}" "${sodium}"; do
  [ -f "${prefix}/.complete" ] || {
    echo "Missing build: ${prefix}" >&2
    exit 1
  }
done

# The program uses Qt through Qt's own toolchain file, which chain-loads the project's. One C++
# runtime in the process: Qt's DLLs use the shared one, so the programs do too.
launcher=()
if [ -z "${CMAKE_CXX_COMPILER_LAUNCHER:-}" ] && command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
build_program() {
  # A build folder configured with another toolchain (or another Qt) starts afresh.
  if [ -f "${build}/CMakeCache.txt" ] &&
    ! grep -qxF "CMAKE_TOOLCHAIN_FILE:FILEPATH=${qt}/lib/cmake/Qt6/qt.toolchain.cmake" \
      "${build}/CMakeCache.txt"; then
    rm -rf "${build}/CMakeCache.txt" "${build}/CMakeFiles"
  fi
  cmake -S . -B "${build}" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="${qt}/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="${root}/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DNUMORA_SHARED_RUNTIME=ON -DNUMORA_USE_ICU=OFF \
    -DNUMORA_BUILD_GUI=ON -DNUMORA_BUILD_TESTS=OFF -DNUMORA_BUILD_BENCHMARKS=OFF \
    -DSDL2_DIR="${sdl}/lib/cmake/SDL2" -DNUMORA_SERVER_DEPS="${server_deps}" \
    -DNUMORA_SODIUM_PREFIX="${sodium}" "${launcher[@]}" >/dev/null
  cmake --build "${build}" --target numora numora-data numora-server -j "$(nproc)"
}
timed "numora.exe, numora-data.exe and numora-server.exe" build_program

version="$(sed -n 's/^#define NUMORA_VERSION_TEXT "\(.*\)"$/\1/p' "${build}/generated/version.h")"
[ -n "${version}" ] || {
  echo "No version in ${build}/generated/version.h" >&2
  exit 1
}

# The program folder: the programs, the DLLs of Qt, SDL2 and the compiler runtime, the windows
# platform plug-in, the native styles, Qt's Japanese translation and the qt.conf that points Qt
# at them (plug-ins beside the program, translations in translations\).
stage_root="${build}/stage"
stage="${stage_root}/numora"
rm -rf "${stage_root}"
mkdir -p "${stage}/platforms" "${stage}/styles" "${stage}/translations" "${stage}/licenses"
cp "${build}/numora.exe" "${build}/numora-data.exe" "${build}/numora-server.exe" "${stage}/"
"${triplet}-strip" "${stage}/numora.exe" "${stage}/numora-data.exe" "${stage}/numora-server.exe"
cp "${server_deps}/bin/libqrencode.dll" "${stage}/"
for m in Core Gui Widgets PrintSupport; do
  cp "${qt}/bin/Qt6${m}.dll" "${stage}/"
done
cp "${sdl}/bin/SDL2.dll" "${stage}/"
gcc_dir="$(dirname "$("${triplet}-g++-posix" -print-libgcc-file-name)")"
cp "${gcc_dir}/libstdc++-6.dll" "${gcc_dir}/libgcc_s_seh-1.dll" "${stage}/"
cp "/usr/${triplet}/lib/libwinpthread-1.dll" "${stage}/"
cp "${qt}/plugins/platforms/qwindows.dll" "${stage}/platforms/"
cp "${qt}/plugins/styles/qwindowsvistastyle.dll" "${stage}/styles/"
cp /usr/share/qt6/translations/qtbase_ja.qm "${stage}/translations/"
cp packaging/windows/qt.conf "${stage}/"
"${triplet}-strip" --strip-unneeded "${stage}"/*.dll "${stage}"/platforms/*.dll "${stage}"/styles/*.dll
# The licences of what the folder ships: Qt (LGPL 3), SDL2 (zlib), libsodium (ISC, linked into
# the programs), the GCC runtime (GPL 3 with
# the runtime library exception) and winpthreads (MIT and BSD).
cp /usr/share/doc/libqt6core6/copyright "${stage}/licenses/Qt.txt"
cp /usr/share/doc/libsdl2-2.0-0/copyright "${stage}/licenses/SDL2.txt"
cp /usr/share/doc/libsodium23/copyright "${stage}/licenses/libsodium.txt"
cp /usr/share/doc/gcc-mingw-w64-base/copyright "${stage}/licenses/GCC-runtime.txt"
cp /usr/share/doc/mingw-w64-common/copyright "${stage}/licenses/mingw-w64.txt"
# numora-server's: cpp-httplib (MIT), libqrencode (LGPL 2.1, the DLL beside it), nlohmann-json
# (MIT).
cp /usr/share/doc/libcpp-httplib-dev/copyright "${stage}/licenses/cpp-httplib.txt"
cp /usr/share/doc/libqrencode-dev/copyright "${stage}/licenses/libqrencode.txt"
cp /usr/share/doc/nlohmann-json3-dev/copyright "${stage}/licenses/nlohmann-json.txt"
sed -i 's/$/\r/' "${stage}"/licenses/*.txt

# Every DLL a program or plug-in of the folder imports is in the folder or part of Windows (wine's
# own copies of the system DLLs stand for those).
system_dlls="/usr/lib/x86_64-linux-gnu/wine/x86_64-windows"
missing=0
while IFS= read -r -d '' binary; do
  while IFS= read -r dll; do
    lower="${dll,,}"
    if [ -n "$(find "${stage}" -maxdepth 1 -iname "${dll}" -print -quit)" ] ||
      [ -e "${system_dlls}/${lower}" ] || [[ "${lower}" == api-ms-win-* ]]; then
      continue
    fi
    echo "${binary#"${stage}/"} needs ${dll}, which the folder does not hold" >&2
    missing=1
  done < <("${triplet}-objdump" -p "${binary}" | sed -n 's/^\s*DLL Name: //p')
done < <(find "${stage}" \( -name '*.exe' -o -name '*.dll' \) -print0)
[ "${missing}" -eq 0 ] || exit 1

mkdir -p "${dist}"
zip_file="${dist}/numora-${version}-windows-x64.zip"
setup_file="${dist}/numora-${version}-windows-x64-setup.exe"
rm -f "${zip_file}" "${setup_file}"
(cd "${stage_root}" && zip -q -r -X -9 "${zip_file}" numora)

# What the uninstaller removes: exactly the files and folders the installer puts there.
files_nsh="${build}/files.nsh"
: >"${files_nsh}"
for entry in "${stage}"/*; do
  name="$(basename "${entry}")"
  if [ -d "${entry}" ]; then
    echo "RMDir /r \"\$INSTDIR\\${name}\"" >>"${files_nsh}"
  else
    echo "Delete \"\$INSTDIR\\${name}\"" >>"${files_nsh}"
  fi
done
timed "installer" makensis -V2 -INPUTCHARSET UTF8 \
  -DVERSION="${version}" -DSTAGE="${stage}" -DFILES="${files_nsh}" \
  -DICON="${root}/src/app/numora.ico" -DOUTFILE="${setup_file}" \
  packaging/windows/numora.nsi

echo "Windows package ${version}:"
ls -l "${zip_file}" "${setup_file}" | awk '{printf "  %s  %.1f MB\n", $NF, $5 / 1048576}'
