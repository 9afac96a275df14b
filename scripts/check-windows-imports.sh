#!/usr/bin/env bash
# Fails unless every given Windows program imports only DLLs that Windows
# itself provides, so it runs without anything installed beside it.
#   scripts/check-windows-imports.sh OBJDUMP PROGRAM.exe...
set -euo pipefail
objdump=$1
shift
# The system's own DLLs that a MinGW-w64 program with static libraries may use.
system_dlls='^(kernel32|user32|gdi32|advapi32|shell32|ole32|oleaut32|comctl32|comdlg32|uxtheme|shlwapi|ws2_32|winhttp|bcrypt|crypt32|secur32|iphlpapi|msvcrt|ucrtbase|ntdll|version|imm32|winmm|normaliz|wldap32|api-ms-win-[a-z0-9-]+)\.dll$'

status=0
for program in "$@"; do
  imports=$("$objdump" -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | tr -d '\r')
  [ -n "$imports" ] || { echo "$program: no imports found (not a Windows program?)"; status=1; }
  for dll in $imports; do
    if ! grep -Eq "$system_dlls" <<<"$dll"; then
      echo "$program: imports $dll, which Windows does not provide"
      status=1
    fi
  done
  [ $status -ne 0 ] || echo "$(basename "$program"): $(echo $imports)"
done
exit $status
