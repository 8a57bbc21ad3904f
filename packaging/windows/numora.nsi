; The Windows installer of ヌモラ, built by scripts/windows-package.sh:
;   makensis -INPUTCHARSET UTF8 -DVERSION=1.2.3 -DSTAGE=<program folder> -DFILES=<files.nsh>
;            -DICON=<numora.ico> -DOUTFILE=<setup.exe> numora.nsi
; It asks for the parent folder (the folder where the drill programs and パスデータ.txt stand side
; by side), installs the program folder "numora" into it and, when the parent holds no
; パスデータ.txt yet (or the user asks to replace it), writes one naming the data root. It adds the
; Start-menu entries 「ヌモラ」 and 「ヌモラ サーバー」, a Windows Firewall rule that lets the
; pupils' devices reach numora-server on private networks only, and an uninstaller that removes
; the program, the entries and the rule and keeps every data file.
;
; For deployment to many PCs:
;   setup.exe /S [/DATAROOT=\\server\share\ヌモラ\] /D=C:\ヌモラ
; /S installs without questions; /D= (the last option, without quotes) is the parent folder;
; /DATAROOT= writes パスデータ.txt naming that data root (an existing one is kept as
; パスデータ.txt.bak). Without /DATAROOT= an existing パスデータ.txt is left as it is, and a
; missing one names the folder データ in the parent folder.

Unicode true
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include MUI2.nsh
!include nsDialogs.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include x64.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Numora"
!define PROGRAM_FOLDER "numora"

Name "ヌモラ"
OutFile "${OUTFILE}"
InstallDir "C:\ヌモラ"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "ParentFolder"
BrandingText "ヌモラ ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1041 "ProductName" "ヌモラ"
VIAddVersionKey /LANG=1041 "CompanyName" "Quillmark"
VIAddVersionKey /LANG=1041 "FileDescription" "ヌモラ セットアップ"
VIAddVersionKey /LANG=1041 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1041 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1041 "LegalCopyright" "Quillmark"

Var DataRoot         ; the data root to write into パスデータ.txt
Var PathFileChoice   ; 1 write パスデータ.txt, 0 keep what is there, empty: not decided yet
Var PathFileExists   ; 1 when the parent folder already holds パスデータ.txt
Var DataRootField
Var PathFileBox
Var BrowseButton

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

!define MUI_DIRECTORYPAGE_TEXT_TOP "ヌモラを入れる親フォルダを選んでください。この中にプログラムのフォルダ「numora」が作られます。$\r$\n同じ親フォルダに入れたドリルプログラムは、親フォルダの パスデータ.txt に書かれたデータフォルダ（名簿・音声・成績）を共有します。"
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "親フォルダ"
!define MUI_PAGE_HEADER_TEXT "親フォルダの選択"
!define MUI_PAGE_HEADER_SUBTEXT "ヌモラのプログラムフォルダを入れるフォルダを選んでください。"
!insertmacro MUI_PAGE_DIRECTORY
Page custom DataRootPage DataRootPageLeave
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TITLE "ヌモラを入れました"
!define MUI_FINISHPAGE_TEXT "プログラムは $INSTDIR\${PROGRAM_FOLDER}\numora.exe です。スタートメニューの「ヌモラ」から起動できます。$\r$\n$\r$\nデータフォルダには 共通データ.txt、新名簿.txt と 音フォルダ が必要です。"
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "Japanese"

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "ヌモラには 64 ビット版の Windows が必要です。" /SD IDOK
    Abort
  ${EndIf}
  SetRegView 64
  StrCpy $PathFileChoice ""
  StrCpy $DataRoot ""
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/DATAROOT=" $R1
  ${IfNot} ${Errors}
    StrCpy $DataRoot $R1
    Call CheckDataRoot
    Pop $R2
    ${If} $R2 != ""
      MessageBox MB_ICONSTOP "/DATAROOT= のデータフォルダを使えません: $R1$\r$\n$R2" /SD IDOK
      SetErrorLevel 2
      Quit
    ${EndIf}
    StrCpy $PathFileChoice 1
  ${EndIf}
FunctionEnd

; Checks $DataRoot and gives it its closing "\". Pushes the reason it cannot be used, or "".
Function CheckDataRoot
  Push $0
  Push $1
  Push $2
  ; Surrounding blanks are not part of a folder name.
  ${Do}
    StrCpy $1 $DataRoot 1
    ${If} $1 == " "
      StrCpy $DataRoot $DataRoot "" 1
    ${Else}
      ${Break}
    ${EndIf}
  ${Loop}
  ${Do}
    StrCpy $1 $DataRoot 1 -1
    ${If} $1 == " "
      StrCpy $DataRoot $DataRoot -1
    ${Else}
      ${Break}
    ${EndIf}
  ${Loop}
  StrCpy $0 ""
  ${If} $DataRoot == ""
    StrCpy $0 "データフォルダを入力してください。"
  ${Else}
    StrCpy $1 $DataRoot 2
    StrCpy $2 $DataRoot 2 1
    ${If} $1 != "\\"
    ${AndIf} $2 != ":\"
    ${AndIf} $2 != ":/"
      StrCpy $0 "ドライブ名から（D:\データ\ のように）か、\\サーバー名\共有名\ から始まる完全なパスで書いてください。"
    ${EndIf}
  ${EndIf}
  ${If} $0 == ""
    Push $DataRoot
    Push '"'
    Call HasText
    Pop $1
    ${If} $1 == 1
      StrCpy $0 'フォルダ名に " は使えません。'
    ${EndIf}
  ${EndIf}
  ${If} $0 == ""
    ; The path file is Shift-JIS: every character of the path must have a Shift-JIS code.
    System::Call 'kernel32::WideCharToMultiByte(i 932, i 0x400, w "$DataRoot", i -1, p 0, i 0, p 0, *i 0 r2) i .r1'
    ${If} $1 == 0
    ${OrIf} $2 != 0
      StrCpy $0 "パスデータ.txt（シフトJIS）に書けない文字があります。フォルダ名を変えてください。"
    ${EndIf}
  ${EndIf}
  ${If} $0 == ""
    StrCpy $1 $DataRoot 1 -1
    ${If} $1 != "\"
    ${AndIf} $1 != "/"
      StrCpy $DataRoot "$DataRoot\"
    ${EndIf}
  ${EndIf}
  Pop $2
  Pop $1
  Exch $0
FunctionEnd

; Stack: text, piece (on top). Pushes 1 when the text holds the piece, else 0. Keeps every
; register.
Function HasText
  Exch $R1 ; the piece
  Exch
  Exch $R0 ; the text
  Push $R2
  Push $R3
  Push $R4
  Push $R5
  StrLen $R2 $R1
  StrCpy $R3 0
  StrCpy $R4 0
  ${Do}
    StrCpy $R5 $R0 $R2 $R3
    ${If} $R5 == ""
      ${Break}
    ${EndIf}
    ${If} $R5 == $R1
      StrCpy $R4 1
      ${Break}
    ${EndIf}
    IntOp $R3 $R3 + 1
  ${Loop}
  StrCpy $R0 $R4
  Pop $R5
  Pop $R4
  Pop $R3
  Pop $R2
  Exch $R0 ; the result on the stack, $R0 restored
  Exch
  Pop $R1
FunctionEnd

Function DataRootPage
  ${If} ${FileExists} "$INSTDIR\パスデータ.txt"
    StrCpy $PathFileExists 1
  ${Else}
    StrCpy $PathFileExists 0
  ${EndIf}
  ${If} $DataRoot == ""
    StrCpy $DataRoot "$INSTDIR\データ\"
  ${EndIf}
  !insertmacro MUI_HEADER_TEXT "データフォルダ" "名簿・音声・成績を置くフォルダを決めます。"
  nsDialogs::Create 1018
  Pop $0
  ${If} $0 == error
    Abort
  ${EndIf}
  ${If} $PathFileExists == 1
    ${NSD_CreateLabel} 0 0 100% 36u "この親フォルダには既に パスデータ.txt があります。ほかのドリルプログラムと同じデータフォルダを使うときは、そのままにしてください。"
    Pop $0
    ${NSD_CreateCheckbox} 0 40u 100% 12u "パスデータ.txt を書き直す（今のファイルは パスデータ.txt.bak として残します）"
    Pop $PathFileBox
  ${Else}
    ${NSD_CreateLabel} 0 0 100% 36u "親フォルダに パスデータ.txt を作り、データフォルダの場所を書きます。学校のサーバーに置くときは \\サーバー名\共有名\ヌモラ\ のように書いてください。"
    Pop $0
    ${NSD_CreateCheckbox} 0 40u 100% 12u "パスデータ.txt を作る"
    Pop $PathFileBox
  ${EndIf}
  ${If} $PathFileChoice == 1
  ${OrIf} $PathFileExists == 0
  ${AndIf} $PathFileChoice != 0
    ${NSD_Check} $PathFileBox
  ${EndIf}
  ${NSD_CreateLabel} 0 60u 100% 12u "データフォルダ（名簿・音声・成績）:"
  Pop $0
  ${NSD_CreateText} 0 74u 78% 13u "$DataRoot"
  Pop $DataRootField
  ${NSD_CreateBrowseButton} 80% 73u 19% 15u "参照..."
  Pop $BrowseButton
  ${NSD_OnClick} $BrowseButton BrowseDataRoot
  ${NSD_CreateLabel} 0 96u 100% 36u "データフォルダには 共通データ.txt、新名簿.txt と 音フォルダ が必要です。ヌモラの成績はその中の numora フォルダに書かれます。"
  Pop $0
  nsDialogs::Show
FunctionEnd

Function BrowseDataRoot
  ${NSD_GetText} $DataRootField $0
  nsDialogs::SelectFolderDialog "データフォルダを選んでください" "$0"
  Pop $0
  ${If} $0 != error
    ${NSD_SetText} $DataRootField "$0\"
  ${EndIf}
FunctionEnd

Function DataRootPageLeave
  ${NSD_GetState} $PathFileBox $0
  ${NSD_GetText} $DataRootField $DataRoot
  ${If} $0 == ${BST_CHECKED}
    Call CheckDataRoot
    Pop $1
    ${If} $1 != ""
      MessageBox MB_ICONEXCLAMATION $1
      Abort
    ${EndIf}
    StrCpy $PathFileChoice 1
  ${Else}
    StrCpy $PathFileChoice 0
  ${EndIf}
FunctionEnd

; Writes one line ($1) to the open file $0 in Shift-JIS, followed by CR LF.
Function WriteCp932Line
  Push $2
  Push $3
  Push $4
  System::Call 'kernel32::WideCharToMultiByte(i 932, i 0, w r1, i -1, p 0, i 0, p 0, p 0) i .r2'
  System::Alloc $2
  Pop $3
  System::Call 'kernel32::WideCharToMultiByte(i 932, i 0, w r1, i -1, p r3, i r2, p 0, p 0) i .r2'
  ${If} $2 > 1
    IntOp $2 $2 - 1
    System::Call 'kernel32::WriteFile(p r0, p r3, i r2, *i 0 r4, p 0) i .r2'
  ${EndIf}
  System::Free $3
  FileWriteByte $0 13
  FileWriteByte $0 10
  Pop $4
  Pop $3
  Pop $2
FunctionEnd

; パスデータ.txt: ten fields, one a line; the first is the data root (in double quotes when it
; holds a comma), the others 0.
Function WritePathFile
  ${If} ${FileExists} "$INSTDIR\パスデータ.txt"
    Delete "$INSTDIR\パスデータ.txt.bak"
    Rename "$INSTDIR\パスデータ.txt" "$INSTDIR\パスデータ.txt.bak"
    DetailPrint "今までの パスデータ.txt を パスデータ.txt.bak として残しました"
  ${EndIf}
  ClearErrors
  FileOpen $0 "$INSTDIR\パスデータ.txt" w
  ${If} ${Errors}
    MessageBox MB_ICONSTOP "パスデータ.txt を書き込めません: $INSTDIR\パスデータ.txt$\r$\nフォルダに書き込めるか確かめてください。" /SD IDOK
    SetErrorLevel 2
    Abort
  ${EndIf}
  Push $DataRoot
  Push ","
  Call HasText
  Pop $1
  ${If} $1 == 1
    StrCpy $1 '"$DataRoot"'
  ${Else}
    StrCpy $1 $DataRoot
  ${EndIf}
  Call WriteCp932Line
  StrCpy $1 "0"
  ${For} $2 2 10
    Call WriteCp932Line
  ${Next}
  FileClose $0
  DetailPrint "パスデータ.txt に書いたデータフォルダ: $DataRoot"
FunctionEnd

Section "ヌモラ"
  SetShellVarContext all
  SetOutPath "$INSTDIR\${PROGRAM_FOLDER}"
  File /r "${STAGE}\*.*"
  WriteUninstaller "$INSTDIR\${PROGRAM_FOLDER}\uninstall.exe"

  ; Without the data-root page (a silent install), a missing パスデータ.txt names the folder データ
  ; in the parent folder and an existing one is kept.
  ${If} $PathFileChoice == ""
    ${If} ${FileExists} "$INSTDIR\パスデータ.txt"
      StrCpy $PathFileChoice 0
    ${Else}
      StrCpy $PathFileChoice 1
      StrCpy $DataRoot "$INSTDIR\データ\"
    ${EndIf}
  ${EndIf}
  ${If} $PathFileChoice == 1
    Call WritePathFile
  ${Else}
    DetailPrint "パスデータ.txt はそのままです"
  ${EndIf}

  CreateDirectory "$SMPROGRAMS\ヌモラ"
  CreateShortcut "$SMPROGRAMS\ヌモラ\ヌモラ.lnk" "$INSTDIR\${PROGRAM_FOLDER}\numora.exe" "" "$INSTDIR\${PROGRAM_FOLDER}\numora.exe" 0 SW_SHOWNORMAL "" "ヌモラ"
  ; The school server in a console window of its own: pupils open the address it shows.
  CreateShortcut "$SMPROGRAMS\ヌモラ\ヌモラ サーバー.lnk" "$INSTDIR\${PROGRAM_FOLDER}\numora-server.exe" '--program-folder "$INSTDIR\${PROGRAM_FOLDER}"' "$INSTDIR\${PROGRAM_FOLDER}\numora.exe" 0 SW_SHOWNORMAL "" "ヌモラ サーバー"
  CreateShortcut "$SMPROGRAMS\ヌモラ\ヌモラのアンインストール.lnk" "$INSTDIR\${PROGRAM_FOLDER}\uninstall.exe"
  ; The pupils' tablets reach the server through Windows Firewall on private networks only.
  nsExec::ExecToLog 'netsh advfirewall firewall delete rule name="ヌモラ サーバー"'
  Pop $0
  nsExec::ExecToLog 'netsh advfirewall firewall add rule name="ヌモラ サーバー" dir=in action=allow program="$INSTDIR\${PROGRAM_FOLDER}\numora-server.exe" enable=yes profile=private protocol=TCP'
  Pop $0
  ${If} $0 != 0
    DetailPrint "Windows ファイアウォールの規則を追加できませんでした（$0）。"
  ${EndIf}

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "ヌモラ"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Quillmark"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PROGRAM_FOLDER}\numora.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR\${PROGRAM_FOLDER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "ParentFolder" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${PROGRAM_FOLDER}\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${PROGRAM_FOLDER}\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR\${PROGRAM_FOLDER}" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

; Removes what the installer put into the program folder, the Start-menu entry and the entry in
; the list of installed programs. パスデータ.txt, the data folder and its results stay.
Section "Uninstall"
  SetShellVarContext all
  !include "${FILES}"
  Delete "$INSTDIR\uninstall.exe"
  ; The folder goes only when nothing else is left in it.
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\ヌモラ\ヌモラ.lnk"
  Delete "$SMPROGRAMS\ヌモラ\ヌモラ サーバー.lnk"
  Delete "$SMPROGRAMS\ヌモラ\ヌモラのアンインストール.lnk"
  RMDir "$SMPROGRAMS\ヌモラ"
  nsExec::ExecToLog 'netsh advfirewall firewall delete rule name="ヌモラ サーバー"'
  Pop $0
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
