#!/usr/bin/env bash
# Proves the Windows package under wine, the way a school's PC would meet it: on a virtual display
# (1024 × 768), in a fresh wine prefix with Japanese settings, the installer runs silently into
# C:\ヌモラ with a data root on a network share; a demo installation is made with the installed
# numora-data.exe; the installed numora.exe starts on it and one whole pupil run is played with
# mouse and keyboard events (tests/e2e/windows_session.py: name selection, O.K., the hub, level 1,
# ten problems read from the screen, the evaluation, back to the hub), then a teacher's way on the
# same program (a teacher's name, the data-change gate with the password, the standards editor
# left unchanged, the results browser listing the run just played, the chart panel, back to the
# name selection); the run must then be listed by numora-data.exe browse. Then the installed
# numora-server.exe starts on the same installation and one whole run is played on its page in
# the Linux chromium with touch (tests/e2e/play_one_run.py), which must be stored once. Finally
# the uninstaller runs silently and must keep the data.
#
# Use: scripts/windows-session.sh [SETUP_EXE]   (default: the newest installer in dist/)
# Screenshots and logs go to build-windows-gui/wine-session/ (kept as CI artefacts). Exits 0 only
# when every step worked.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
setup="${1:-$(ls -t dist/numora-*-windows-x64-setup.exe 2>/dev/null | head -n 1)}"
[ -n "${setup}" ] && [ -f "${setup}" ] || {
  echo "No installer: run scripts/windows-package.sh first" >&2
  exit 1
}
setup="$(cd "$(dirname "${setup}")" && pwd)/$(basename "${setup}")"
out="${root}/build-windows-gui/wine-session"

./scripts/install-windows-deps.sh

rm -rf "${out}"
mkdir -p "${out}/shots"
step_start=$SECONDS
say() { echo "[$((SECONDS - step_start)) s] $*"; }
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# wine: a prefix of its own, Japanese locale (code page 932 like a Japanese Windows), no messages
# of its own, no .NET or HTML engine offers, no menu entries on the host.
export WINEPREFIX="${out}/prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
# The build machine has no sound card: wine's ALSA driver gets ALSA's null device as its default
# output, so the program finds a working sound device that plays into nothing.
cat >"${out}/null-sound.conf" <<'ALSA'
pcm.!default { type null }
ctl.!default { type hw card 0 }
ALSA
export ALSA_CONFIG_PATH="/usr/share/alsa/alsa.conf:${out}/null-sound.conf"

# The virtual display: 1024 × 768, so that the program's canvas is drawn at scale 1.
Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"${out}/display" 2>"${out}/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 1 50); do
  [ -s "${out}/display" ] && break
  sleep 0.1
done
[ -s "${out}/display" ] || fail "the virtual display did not start"
export DISPLAY=":$(cat "${out}/display")"
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  kill "${xvfb_pid}" 2>/dev/null || true
}
trap cleanup EXIT

say "wine prefix ${WINEPREFIX}"
wineboot --init >"${out}/wineboot.log" 2>&1 || true
wineserver -w

# Fonts: the standard Windows UI font names lead to Noto Sans CJK JP, so dialogs and message
# boxes draw Japanese as a Japanese Windows does. Sound: only the ALSA driver.
reg="${out}/settings.reg"
{
  echo 'REGEDIT4'
  echo
  for key in 'HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' \
    'HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements'; do
    echo "[${key}]"
    for face in "MS Shell Dlg" "MS Shell Dlg 2" "Tahoma" "MS UI Gothic" "Meiryo" "Meiryo UI" \
      "Yu Gothic" "Yu Gothic UI" "MS PGothic"; do
      echo "\"${face}\"=\"Noto Sans CJK JP\""
    done
    echo '"MS Gothic"="Noto Sans Mono CJK JP"'
    echo
  done
  echo '[HKEY_CURRENT_USER\Software\Wine\Drivers]'
  echo '"Audio"="alsa"'
} >"${reg}"
wine regedit /S "$(winepath -w "${reg}")"
wineserver -w

say "installer: $(basename "${setup}") /S /DATAROOT=\\\\server\\share\\ヌモラ\\ /D=C:\\ヌモラ"
wine "${setup}" /S '/DATAROOT=\\server\share\ヌモラ\' '/D=C:\ヌモラ' >"${out}/setup.log" 2>&1 ||
  fail "the installer ended with status $?"
wineserver -w
parent="${WINEPREFIX}/drive_c/ヌモラ"
installed="${parent}/numora"
for f in numora.exe numora-data.exe numora-server.exe libqrencode.dll Qt6Core.dll Qt6Widgets.dll SDL2.dll libstdc++-6.dll qt.conf \
  platforms/qwindows.dll styles/qwindowsvistastyle.dll translations/qtbase_ja.qm uninstall.exe; do
  [ -f "${installed}/${f}" ] || fail "not installed: ${installed}/${f}"
done
menu="${WINEPREFIX}/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/ヌモラ/ヌモラ.lnk"
[ -f "${menu}" ] || fail "no Start-menu entry: ${menu}"
# パスデータ.txt: Shift-JIS, CR LF, the data root (ending with its separator) and nine more fields.
expected="$(printf '%s\r\n' '\\server\share\ヌモラ\' 0 0 0 0 0 0 0 0 0 | iconv -f UTF-8 -t CP932 | od -An -tx1)"
actual="$(od -An -tx1 "${parent}/パスデータ.txt")"
[ "${expected}" = "${actual}" ] || fail "パスデータ.txt is not as expected: $(iconv -f CP932 -t UTF-8 "${parent}/パスデータ.txt")"
say "installed into C:\\ヌモラ\\numora; パスデータ.txt names \\\\server\\share\\ヌモラ\\; Start-menu entry present"

tool='C:\ヌモラ\numora\numora-data.exe'
say "demo installation with the installed numora-data.exe"
wine "${tool}" demo 'C:\demo' >"${out}/demo.log" 2>&1 || fail "numora-data demo: $(cat "${out}/demo.log")"
folder="$(tr -d '\r' <"${out}/demo.log" | tail -n 1)"
[ "${folder}" = 'C:\demo\apps\numora\' ] || fail "numora-data demo gave the folder '${folder}'"
demo_program="${WINEPREFIX}/drive_c/demo/apps/numora"
for f in numora.exe SDL2.dll Qt6Gui.dll libwinpthread-1.dll qt.conf platforms/qwindows.dll \
  translations/qtbase_ja.qm; do
  [ -f "${demo_program}/${f}" ] || fail "the demo program folder lacks ${f}"
done

browse() {
  wine "${tool}" browse --program-folder 'C:\demo\apps\numora' 2>&1 | tr -d '\r'
}
browse >"${out}/browse-before.txt"
say "results before the run: $(wc -l <"${out}/browse-before.txt") lines"

say "the pupil run and the teacher's way (screenshots in ${out}/shots)"
set +e
python3 tests/e2e/windows_session.py --program 'C:\demo\apps\numora\numora.exe' \
  --data-tool "${tool}" --shots "${out}/shots" 2>&1 | tee "${out}/session.log"
status=${PIPESTATUS[0]}
set -e
# The program is ended with its wine server; the run was stored at its end.
wineserver -k >/dev/null 2>&1 || true
[ "${status}" -eq 0 ] || fail "the session (see ${out}/session.log)"

browse >"${out}/browse-after.txt"
new_lines="$(diff "${out}/browse-before.txt" "${out}/browse-after.txt" | sed -n 's/^> //p' || true)"
echo "${new_lines}" >"${out}/browse-new.txt"
[ "$(grep -c . "${out}/browse-new.txt")" -ge 1 ] || fail "numora-data browse lists no new run"
say "numora-data browse lists the new run:"
cat "${out}/browse-new.txt"

say "the school server under wine: numora-server.exe, the page in the Linux chromium, one run"
server_menu="${WINEPREFIX}/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/ヌモラ/ヌモラ サーバー.lnk"
[ -f "${server_menu}" ] || fail "no Start-menu entry: ${server_menu}"
wine 'C:\ヌモラ\numora\numora-server.exe' --program-folder 'C:\demo\apps\numora' \
  --listen 127.0.0.1:0 >"${out}/server.log" 2>&1 &
server_pid=$!
port=""
for _ in $(seq 1 300); do
  port="$(tr -d '\r' <"${out}/server.log" | sed -n 's/^待ち受けアドレス: 127\.0\.0\.1:\([0-9]*\)$/\1/p')"
  [ -n "${port}" ] && break
  kill -0 "${server_pid}" 2>/dev/null || break
  sleep 0.2
done
[ -n "${port}" ] || fail "numora-server.exe did not start: $(cat "${out}/server.log")"
say "numora-server.exe listens on 127.0.0.1:${port}"
browse >"${out}/browse-before-server.txt"
set +e
/usr/bin/python3 tests/e2e/play_one_run.py --url "http://127.0.0.1:${port}/" \
  --shots "${out}/shots" 2>&1 | tee "${out}/server-session.log"
status=${PIPESTATUS[0]}
set -e
kill "${server_pid}" 2>/dev/null || true
wineserver -k >/dev/null 2>&1 || true
[ "${status}" -eq 0 ] || fail "the run on the server (see ${out}/server-session.log)"
grep -q "記録 番号" "${out}/server.log" || fail "numora-server.exe logged no stored run"
browse >"${out}/browse-after-server.txt"
server_new="$(diff "${out}/browse-before-server.txt" "${out}/browse-after-server.txt" | grep -c '^> ' || true)"
[ "${server_new}" -eq 1 ] || fail "numora-data browse lists ${server_new} new runs after the server's run"
say "the server's run is stored once: $(tail -n 1 "${out}/browse-after-server.txt")"

say "uninstaller /S"
# The uninstaller copies itself aside and runs from there: wait for every wine process.
wine "${installed}/uninstall.exe" /S >"${out}/uninstall.log" 2>&1 ||
  fail "the uninstaller ended with status $?"
wineserver -w
[ ! -e "${installed}" ] || fail "the uninstaller left $(find "${installed}" | head -n 5)"
[ ! -e "${menu}" ] || fail "the uninstaller left the Start-menu entry"
[ -f "${parent}/パスデータ.txt" ] || fail "the uninstaller removed パスデータ.txt"
[ -f "${WINEPREFIX}/drive_c/demo/data/numora/成績累積データ.dat" ] || fail "the results are gone"
say "uninstalled: program and Start-menu entry removed, パスデータ.txt and the data kept"
echo "Windows session passed; screenshots in ${out}/shots"
