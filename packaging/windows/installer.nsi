; Per-user installer of Mernalt Lirvane: no administrator rights, installs
; under %LOCALAPPDATA%\Programs, a Start-menu shortcut for this user only.
; scripts/windows-package.sh builds it; by hand:
;
;   makensis -DVERSION=0.1.0 -DVI_VERSION=0.1.0.0 -DSTAGE=<dir> \
;            -DICON=<build>/packaging/windows/mernalt-lirvane.ico \
;            -DOUTFILE=<out>/mernalt-lirvane-0.1.0-setup.exe installer.nsi
;
; STAGE holds mernalt-lirvane.exe, LICENSE.txt (shown on the licence page),
; THIRD-PARTY-NOTICES.txt and whichever optional files exist
; (mernalt-lirvane-cli.exe, README.txt).
; Silent: setup.exe /S, Uninstall.exe /S.

!macro _Require name
  !ifndef ${name}
    !error "makensis needs -D${name}=... (see the top of installer.nsi)"
  !endif
!macroend
!insertmacro _Require VERSION
!insertmacro _Require VI_VERSION
!insertmacro _Require STAGE
!insertmacro _Require ICON
!insertmacro _Require OUTFILE

; Every copy of the program carries its licence and the notices of the
; libraries linked into it.
!macro _RequireFile name
  !if ! /FileExists "${STAGE}/${name}"
    !error "${STAGE}/${name} is missing (see the top of installer.nsi)"
  !endif
!macroend
!insertmacro _RequireFile "LICENSE.txt"
!insertmacro _RequireFile "THIRD-PARTY-NOTICES.txt"

Unicode true
; The program is 64-bit only, so the installer is too: it then sees the same
; registry and folders as the program, and runs under a 64-bit-only Wine.
Target amd64-unicode
ManifestDPIAware true
ManifestSupportedOS all
RequestExecutionLevel user
SetCompressor /SOLID lzma

!define APP_NAME "Mernalt Lirvane"
!define APP_EXE "mernalt-lirvane.exe"
!define PUBLISHER "Mernalt"
!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\MernaltLirvane"

Name "${APP_NAME}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${APP_NAME}"
; A reinstall or an upgrade goes where the last one went.
InstallDirRegKey HKCU "${UNINST_KEY}" "InstallLocation"
BrandingText "${APP_NAME} ${VERSION}"

!include MUI2.nsh
!include FileFunc.nsh

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

!insertmacro MUI_PAGE_LICENSE "${STAGE}/LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\${APP_EXE}"
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The first is the fallback for users whose language is neither.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "SimpChinese"

VIProductVersion "${VI_VERSION}"
VIFileVersion "${VI_VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "${APP_NAME}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "${APP_NAME} Setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "Copyright (C) The Mernalt Lirvane developers"

; Files that exist only in some builds; the uninstaller deletes each name
; whether or not it was installed.
!macro OptionalFile name
  !if /FileExists "${STAGE}/${name}"
    File "${STAGE}/${name}"
  !endif
!macroend

Section "Install"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "${STAGE}/${APP_EXE}"
  !insertmacro OptionalFile "mernalt-lirvane-cli.exe"
  File "${STAGE}/LICENSE.txt"
  File "${STAGE}/THIRD-PARTY-NOTICES.txt"
  !insertmacro OptionalFile "README.txt"
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  CreateShortcut "$SMPROGRAMS\${APP_NAME}.lnk" "$INSTDIR\${APP_EXE}" "" "$INSTDIR\${APP_EXE}" 0

  WriteRegStr HKCU "${UNINST_KEY}" "DisplayName" "${APP_NAME}"
  WriteRegStr HKCU "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINST_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINST_KEY}" "DisplayIcon" "$INSTDIR\${APP_EXE},0"
  WriteRegStr HKCU "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINST_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINST_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINST_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKCU "${UNINST_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  Delete "$SMPROGRAMS\${APP_NAME}.lnk"
  Delete "$INSTDIR\${APP_EXE}"
  Delete "$INSTDIR\mernalt-lirvane-cli.exe"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\THIRD-PARTY-NOTICES.txt"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\Uninstall.exe"
  ; Not /r: the folder may be one the user chose and shares with other files.
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINST_KEY}"
SectionEnd
