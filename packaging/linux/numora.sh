#!/bin/sh
# Starts ヌモラ from the school's installation. The program finds its data beside its own folder
# (the path file one folder above it), so the copy the package installs cannot run by itself:
# numora-data init or demo copies it into a school's installation, and this launcher starts that
# copy. Its program folder is taken from NUMORA_PROGRAM_FOLDER, else from the first line of
# ~/.config/numora/program-folder, else from /etc/numora/program-folder.
folder=${NUMORA_PROGRAM_FOLDER:-}
for file in "${XDG_CONFIG_HOME:-$HOME/.config}/numora/program-folder" /etc/numora/program-folder; do
  if [ -z "$folder" ] && [ -r "$file" ]; then
    folder=$(head -n 1 "$file")
  fi
done
if [ -n "$folder" ] && [ -x "$folder/numora" ]; then
  exec "$folder/numora" "$@"
fi
if [ -n "$folder" ]; then
  message="ヌモラを始められません。設定されたプログラムのフォルダに numora がありません: $folder
フォルダの場所を確かめ、/etc/numora/program-folder（またはこの利用者の ~/.config/numora/program-folder）に正しいフォルダを1行で書いてください。"
else
  message="ヌモラを始められません。学校のインストールのプログラムのフォルダが設定されていません。
numora-data init（または demo）が最後の行に表示したフォルダを、/etc/numora/program-folder（またはこの利用者の ~/.config/numora/program-folder）に1行で書いてください。"
fi
printf '%s\n' "$message" >&2
if command -v zenity >/dev/null 2>&1; then
  zenity --error --title="ヌモラ" --text="$message" >/dev/null 2>&1
elif command -v kdialog >/dev/null 2>&1; then
  kdialog --title "ヌモラ" --error "$message" >/dev/null 2>&1
elif command -v xmessage >/dev/null 2>&1; then
  xmessage -center "$message" >/dev/null 2>&1
fi
exit 1
