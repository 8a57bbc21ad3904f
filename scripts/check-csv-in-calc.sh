#!/bin/sh
# Opens a CSV of numora-data (export, the browser's "ファイル化", report and its summary) in
# LibreOffice Calc without a window, as a Japanese teacher's copy would, and prints every cell with
# the type Calc gave it. Fails when a date is not a date, a count or a time is not a number, a
# name is not text, a time-out's seconds are not empty, a school code lost its leading zeros, or
# any other cell became a formula (a name "=1+1" must stay text). The file is read twice: as Calc
# opens it, and with Calc's "trim spaces" import option ticked. Installs LibreOffice Calc (without
# its windows) when it is missing.
# Usage: scripts/check-csv-in-calc.sh FILE.csv
set -eu
csv=$1
if ! command -v soffice >/dev/null 2>&1; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends \
    libreoffice-calc-nogui
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$csv" "$work/in.csv"
# 44 = comma, 34 = double quote, 76 = UTF-8, 1 = first line; 1041 = Japanese; then quoted fields
# not forced to text, special numbers (dates, times) detected, and the eleventh option trims
# blanks around unquoted fields.
status=0
for options in "44,34,76,1,,1041" "44,34,76,1,,1041,false,true,false,false,true"; do
rm -f "$work/in.fods"
echo "=== Calc の読み込みオプション: $options"
HOME="$work" soffice --headless --infilter="CSV:$options" --convert-to fods \
  --outdir "$work" "$work/in.csv" >/dev/null 2>&1
python3 - "$work/in.fods" <<'PY' || status=1
import sys
import xml.etree.ElementTree as ET

T = "{urn:oasis:names:tc:opendocument:xmlns:table:1.0}"
O = "{urn:oasis:names:tc:opendocument:xmlns:office:1.0}"
X = "{urn:oasis:names:tc:opendocument:xmlns:text:1.0}"


def text_of(cell):
    out = []
    for p in cell.iter(X + "p"):
        def walk(e):
            if e.text:
                out.append(e.text)
            for child in e:
                if child.tag == X + "tab":
                    out.append("\t")
                elif child.tag == X + "s":
                    out.append(" " * int(child.get(X + "c", "1")))
                else:
                    walk(child)
                if child.tail:
                    out.append(child.tail)
        walk(p)
    return "".join(out)


rows = []
for row in ET.parse(sys.argv[1]).getroot().iter(T + "table-row"):
    cells = []
    for c in row.findall(T + "table-cell"):
        repeat = int(c.get(T + "number-columns-repeated", "1"))
        if repeat > 100:
            break
        kind = c.get(O + "value-type", "empty")
        value = c.get(O + "date-value") or c.get(O + "time-value") or c.get(O + "value") or text_of(c)
        if c.get(T + "formula"):
            kind = "formula:" + kind
        cells += [(kind, value)] * repeat
    if cells:
        rows.append(cells)
head = [v for _, v in rows[0]]
print(" | ".join(head))
col = {name: i for i, name in enumerate(head)}
DATES = ["日付", "最後の練習日", "最初の日", "最後の日"]
NUMBERS = ["番号", "期間の回数", "練習日数", "回数", "最高", "平均", "合格したレベル",
           "今のレベルの最高", "レベル"]
TEXTS = ["名前", "学年", "印", "合格"]
bad = []
for n, cells in enumerate(rows[1:], start=2):
    print(" | ".join(f"{k}:{v!r}" for k, v in cells))
    get = lambda name: cells[col[name]] if col[name] < len(cells) else ("empty", "")
    has = lambda name: name in col
    for name in DATES:
        if has(name) and get(name)[0] not in ("date", "empty" if name != "日付" else "date"):
            bad.append(f"行 {n}: {name}が日付として読まれていません {get(name)}")
    for name in NUMBERS:
        if has(name) and get(name)[0] not in ("float", "empty"):
            bad.append(f"行 {n}: {name}が数として読まれていません {get(name)}")
    for name in TEXTS:
        if has(name) and get(name)[0] not in ("string", "empty"):
            bad.append(f"行 {n}: {name}が文字として読まれていません {get(name)}")
    if has("今のレベル") and get("今のレベル")[0] != "float" and get("今のレベル") != ("string", "ゴール"):
        bad.append(f"行 {n}: 今のレベルが数でもゴールでもありません {get('今のレベル')}")
    if has("時刻") and get("時刻")[0] != "time":
        bad.append(f"行 {n}: 時刻が時刻として読まれていません {get('時刻')}")
    if has("秒"):
        timed_out = get("時間切れ")[1] != ""
        if timed_out != (get("秒")[0] == "empty"):
            bad.append(f"行 {n}: 時間切れと秒が合いません {get('秒')} {get('時間切れ')}")
    elif has("時間切れ") and get("時間切れ")[0] != "float":
        bad.append(f"行 {n}: 時間切れの回数が数として読まれていません {get('時間切れ')}")
    if has("学校コード"):
        kind, code = get("学校コード")
        if code and (kind not in ("string", "formula:string") or not code.isdigit() or len(code) != 5):
            bad.append(f"行 {n}: 学校コードが文字として残っていません {get('学校コード')}")
    for name in head:
        if name != "学校コード" and get(name)[0].startswith("formula"):
            bad.append(f"行 {n}: 「{name}」が数式になっています {get(name)}")
for line in bad:
    print(line)
print(f"{len(rows) - 1} 行を確かめました。" + ("問題はありません。" if not bad else f"{len(bad)} 件の問題があります。"))
sys.exit(1 if bad else 0)
PY
done
exit $status
