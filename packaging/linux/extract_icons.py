#!/usr/bin/python3
"""Writes the PNG frames of assets/quelvo_pro_icon.ico to packaging/linux/icons/<N>x<N>.png.

The desktop icon is installed in every size the Windows icon carries, so that menus and docks
show the frame drawn for their size instead of a scaled-down 256x256 picture. Run it again
after scripts/draw_assets.py has redrawn the icon:
    /usr/bin/python3 packaging/linux/extract_icons.py
"""

import struct
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent.parent
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def main():
    data = (ROOT / "assets" / "quelvo_pro_icon.ico").read_bytes()
    _, kind, count = struct.unpack_from("<HHH", data, 0)
    if kind != 1:
        raise SystemExit("[ERROR] assets/quelvo_pro_icon.ico is not an icon file")
    out = Path(__file__).resolve().parent / "icons"
    out.mkdir(exist_ok=True)
    for i in range(count):
        width, height, _, _, _, _, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        width, height = width or 256, height or 256
        frame = data[offset:offset + size]
        if not frame.startswith(PNG_SIGNATURE):
            print(f"[WARN] {width}x{height} frame is not stored as PNG; skipped")
            continue
        if width == 256:
            continue  # assets/quelvoproiconultra.png is installed for 256x256
        (out / f"{width}x{height}.png").write_bytes(frame)
        print(f"[INFO] Wrote icons/{width}x{height}.png")


if __name__ == "__main__":
    main()
