; The Vorlix PL tool chain's installer for Windows, made by
;   makensis -DVERSION=1.0.0 -DFILES=<installed tree> -DOUTFILE=<setup.exe> installer.nsi
; (the Windows build's `package` target does it). It installs the tree into
; Program Files, puts its bin folder on the user's PATH, associates .vx
; files with vxi (Open) and with Notepad (Edit), and registers an
; uninstaller that takes all of that away again. /S installs silently.
; A 64-bit installer: it runs wherever the programs do (and in a 64-bit Wine).
Target amd64-unicode
!include "LogicLib.nsh"
!include "WinMessages.nsh"
!include "WordFunc.nsh"
!include "x64.nsh"

!define PRODUCT "Vorlix PL"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\VorlixPL"
!define FILE_TYPE "VorlixPL.Script"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
ShowInstDetails show
ShowUninstDetails show
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${PRODUCT} ${VERSION} installer"
VIAddVersionKey "CompanyName" "Vorlix PL developers"
VIAddVersionKey "LegalCopyright" "2025 the Vorlix PL developers; may be copied and shared freely"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; RemoveFromPath PATH FOLDER -> PATH without the entry FOLDER (wherever it
; stands), in $R0.
!macro RemoveFromPath un
Function ${un}RemoveFromPath
  Exch $1 ; folder
  Exch
  Exch $0 ; path
  Push $2
  StrCpy $R0 ";$0;"
  ${${un}WordReplace} "$R0" ";$1;" ";" "+" $R0
  ${${un}WordReplace} "$R0" ";;" ";" "+" $R0
  ; the separators added at both ends go again
  StrCpy $2 $R0 1
  ${If} $2 == ";"
    StrCpy $R0 $R0 "" 1
  ${EndIf}
  StrCpy $2 $R0 1 -1
  ${If} $2 == ";"
    StrCpy $R0 $R0 -1
  ${EndIf}
  Pop $2
  Pop $0
  Pop $1
FunctionEnd
!macroend
!insertmacro RemoveFromPath ""
!insertmacro RemoveFromPath "un."

Function .onInit
  SetRegView 64
FunctionEnd

Section "Vorlix PL"
  SetOutPath "$INSTDIR"
  File /r "${FILES}/*"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The user's PATH: the bin folder once, at the end.
  ReadRegStr $0 HKCU "Environment" "Path"
  Push $0
  Push "$INSTDIR\bin"
  Call RemoveFromPath
  ${If} $R0 == ""
    StrCpy $R0 "$INSTDIR\bin"
  ${Else}
    StrCpy $R0 "$R0;$INSTDIR\bin"
  ${EndIf}
  WriteRegExpandStr HKCU "Environment" "Path" "$R0"
  SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000

  ; .vx files: Open runs the script in vxi, Edit opens it in Notepad.
  WriteRegStr HKCU "Software\Classes\.vx" "" "${FILE_TYPE}"
  WriteRegStr HKCU "Software\Classes\${FILE_TYPE}" "" "Vorlix PL script"
  WriteRegStr HKCU "Software\Classes\${FILE_TYPE}\shell\open\command" "" '"$INSTDIR\bin\vxi.exe" "%1"'
  WriteRegStr HKCU "Software\Classes\${FILE_TYPE}\shell\edit\command" "" '"$WINDIR\notepad.exe" "%1"'

  ; Apps and features.
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT} ${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Vorlix PL developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section "Uninstall"
  ReadRegStr $0 HKCU "Environment" "Path"
  Push $0
  Push "$INSTDIR\bin"
  Call un.RemoveFromPath
  ${If} $R0 == ""
    DeleteRegValue HKCU "Environment" "Path"
  ${Else}
    WriteRegExpandStr HKCU "Environment" "Path" "$R0"
  ${EndIf}
  SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000

  ; The association, only while it is still ours.
  ReadRegStr $0 HKCU "Software\Classes\.vx" ""
  ${If} $0 == "${FILE_TYPE}"
    DeleteRegKey HKCU "Software\Classes\.vx"
  ${EndIf}
  DeleteRegKey HKCU "Software\Classes\${FILE_TYPE}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"

  ; What the installer put there, and the folder when nothing else is left.
  RMDir /r "$INSTDIR\bin"
  RMDir /r "$INSTDIR\lib"
  RMDir /r "$INSTDIR\doc"
  RMDir /r "$INSTDIR\examples"
  Delete "$INSTDIR\README.md"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
