#!/bin/sh
# Makes the class lists the roster import is tested with, as a spreadsheet saves them: a UTF-8 CSV
# written here is opened in LibreOffice Calc (every column as text, so that student numbers keep
# their leading zeros) and saved as "Unicode text" (UTF-16 with its byte-order mark, tab-separated)
# and as a Shift_JIS (CP932) CSV. The results are committed under tests/fixtures/class_lists; run
# this again only to remake them. Installs LibreOffice Calc (without its windows) when it is
# missing.
set -eu
if ! command -v soffice >/dev/null 2>&1; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends \
    libreoffice-calc-nogui
fi
out=$(cd "$(dirname "$0")/.." && pwd)/tests/fixtures/class_lists
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

# 4年1組 with the headings a school-affairs system exports.
printf '%s\n' '学籍番号,氏名,ふりがな,学年,組,出席番号,生年月日' \
  '0012,青木　はな,あおき はな,4,1,1,2016/05/03' \
  '0013,井上　そら,いのうえ そら,4,1,2,2016/11/20' \
  '0014,"上田, りく",うえだ りく,4,1,3,2017/03/31' >"$work/class41.csv"
# A name Shift_JIS cannot hold: saved as CP932 it arrives as "?田".
printf '%s\n' '学籍番号,氏名,ふりがな,学年,組,出席番号,生年月日' \
  '0022,髙橋　うみ,たかはし うみ,4,2,1,2017/01/15' \
  '0021,𠮷田　けん,よしだ けん,4,2,2,2016/07/07' >"$work/lost.csv"

text_columns=1/2/2/2/3/2/4/2/5/2/6/2/7/2
convert() { # source, target extension, filter options
  soffice --headless --infilter="CSV:44,34,76,1,$text_columns" \
    --convert-to "$2:Text - txt - csv (StarCalc):$3" --outdir "$work/out" "$1" >/dev/null 2>&1
}
convert "$work/class41.csv" txt 9,34,65535,1   # Unicode text: UTF-16, tabs
mv "$work/out/class41.txt" "$out/class41_utf16.txt"
convert "$work/class41.csv" csv 44,34,64,1     # CSV in Shift_JIS
mv "$work/out/class41.csv" "$out/class41_cp932.csv"
convert "$work/lost.csv" csv 44,34,64,1
mv "$work/out/lost.csv" "$out/lost_cp932.csv"
ls -l "$out"
