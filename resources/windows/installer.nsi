; The Windows installer of the RPX-410 editor, made by scripts/windows-build with makensis:
;   makensis -DVERSION=<the project's version> -DSTAGE=<folder of the files> -DOUTFILE=<setup.exe> installer.nsi
; It installs under Program Files, adds a Start menu entry with the icon, registers the .410
; file type (a double-click opens the editor) and provides an uninstaller. /S installs silently.
Unicode true
Target amd64-unicode ; a 64-bit installer, for a 64-bit program
!include x64.nsh

!define APPNAME "RPX-410 Editor"
!define UNINSTKEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\RPX410Editor"
!define FILETYPE "RPX410.Configuration"

Name "${APPNAME} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${APPNAME}"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
Icon "${STAGE}\rpx410-editor.ico"
UninstallIcon "${STAGE}\rpx410-editor.ico"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Section "Install"
  ; An earlier version installed here: its own uninstaller takes its files away first (files
  ; a newer version no longer has would otherwise stay), and it leaves the user's settings and
  ; upload history, which are not in this folder. It keeps one entry in Apps.
  IfFileExists "$INSTDIR\uninstall.exe" 0 +3
    ExecWait '"$INSTDIR\uninstall.exe" /S _?=$INSTDIR'
    Delete "$INSTDIR\uninstall.exe"
  SetOutPath "$INSTDIR"
  File /r "${STAGE}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "$SMPROGRAMS\${APPNAME}"
  CreateShortCut "$SMPROGRAMS\${APPNAME}\${APPNAME}.lnk" "$INSTDIR\rpx410-editor.exe" "" \
    "$INSTDIR\rpx410-editor.ico"

  ; The .410 file type: a double-click opens the editor on the file.
  WriteRegStr HKLM "Software\Classes\.410" "" "${FILETYPE}"
  WriteRegStr HKLM "Software\Classes\${FILETYPE}" "" "RPX-410 configuration"
  WriteRegStr HKLM "Software\Classes\${FILETYPE}\DefaultIcon" "" "$INSTDIR\rpx410-editor.ico"
  WriteRegStr HKLM "Software\Classes\${FILETYPE}\shell\open\command" "" \
    '"$INSTDIR\rpx410-editor.exe" "%1"'

  WriteRegStr HKLM "${UNINSTKEY}" "DisplayName" "${APPNAME}"
  WriteRegStr HKLM "${UNINSTKEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTKEY}" "Publisher" "RPX-410 Editor team"
  WriteRegStr HKLM "${UNINSTKEY}" "DisplayIcon" "$INSTDIR\rpx410-editor.ico"
  WriteRegStr HKLM "${UNINSTKEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTKEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTKEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTKEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTKEY}" "NoRepair" 1
  ; Tell the shell that a file type changed.
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

Section "Uninstall"
  ; Only what the installer put there: the folder may have been chosen as a shared one.
  !include "${STAGE}\..\uninstall-files.nsh"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${APPNAME}\${APPNAME}.lnk"
  RMDir "$SMPROGRAMS\${APPNAME}"
  ReadRegStr $0 HKLM "Software\Classes\.410" ""
  StrCmp $0 "${FILETYPE}" 0 +2
    DeleteRegKey HKLM "Software\Classes\.410"
  DeleteRegKey HKLM "Software\Classes\${FILETYPE}"
  DeleteRegKey HKLM "${UNINSTKEY}"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd
