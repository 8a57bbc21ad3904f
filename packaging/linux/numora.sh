#!/bin/sh
# Starts ヌモラ: the program this package installed, acting from the school's installation. The
# program finds the school's data beside its program folder (the path file one folder above it),
# which numora-data init or demo makes; that folder is named by NUMORA_PROGRAM_FOLDER, else by the
# first line of ~/.config/numora/program-folder, else by that of /etc/numora/program-folder. The
# program reads them itself and, when none names a folder, says so in its own window. Starting the
# installed program (rather than the copy inside the school's folder) makes every upgrade of the
# package reach the classroom at once.
here=$(dirname "$(readlink -f "$0")")
NUMORA_PACKAGE_START=1 exec "$here/../lib/numora/numora" "$@"
