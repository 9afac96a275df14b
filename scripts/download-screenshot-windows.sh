#!/usr/bin/env bash
# Remakes docs/download-windows.png: the Win32 program under Wine on a
# private X server, its list filled and a download part-way in the download
# window, served by loopback stand-ins (tests/win32/download_screenshot.cpp).
#   scripts/download-screenshot-windows.sh [BUILD_DIR]   (default build/windows, built)
# Needs fonts-wqy-microhei (Chinese) and fonts-wine (the caption buttons'
# Marlett) on the host.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/windows}
program=$build/tests/win32/download_screenshot.exe
[ -f "$program" ] || { echo "build $program first (cmake --build --preset windows)" >&2; exit 1; }
picture=$(mktemp -d)
trap 'rm -rf "$picture"' EXIT
# A prefix of its own, where Wine's interface fonts fall back on the host's
# WenQuanYi Micro Hei (fonts-wqy-microhei) for Chinese, as a Chinese Windows
# falls back on its own fonts; the tests' prefix stays as it is.
export WINE_GUI_PREFIX=$root/build/wine-screenshot
bash "$root/scripts/wine-gui-run.sh" --command "
  for face in Tahoma 'Microsoft Sans Serif' 'MS Shell Dlg' 'MS Shell Dlg 2'; do
    bash '$root/scripts/wine-run.sh' reg add \
      'HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontLink\\SystemLink' \
      /v \"\$face\" /t REG_MULTI_SZ /d 'wqy-microhei.ttc,WenQuanYi Micro Hei' /f >/dev/null 2>&1
  done"
# Marlett draws the caption buttons; this Wine does not install it by itself.
fonts=$WINE_GUI_PREFIX/drive_c/windows/Fonts
if [ -f /usr/share/wine/fonts/marlett.ttf ] && [ -d "$fonts" ]; then
  cp /usr/share/wine/fonts/marlett.ttf "$fonts/"
fi

# Wine's drive Z: is the host's root.
shot="Z:${picture//\//\\}\\shot.bmp"
WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe,winebrowser.exe=" \
  bash "$root/scripts/wine-gui-run.sh" "$program" "$shot"
# The 24-bit BMP the program wrote, as a PNG (Python's own zlib: no image
# tools needed).
python3 - "$picture/shot.bmp" "$root/docs/download-windows.png" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
offset, = struct.unpack_from("<I", data, 10)
width, height = struct.unpack_from("<ii", data, 18)
stride = (width * 3 + 3) & ~3
rows = []
for y in range(height - 1, -1, -1):  # bottom-up
    row = data[offset + y * stride: offset + y * stride + width * 3]
    rgb = bytearray(row)
    rgb[0::3], rgb[2::3] = row[2::3], row[0::3]  # BGR to RGB
    rows.append(b"\0" + bytes(rgb))
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b"")
open(sys.argv[2], "wb").write(png)
PY
echo "wrote docs/download-windows.png"
