"""Renders the program's logo SVG into the icon files the resources hold: a Windows icon and a
macOS icon set (both holding PNG images) and the PNG pictures of the tray."""
import struct
import subprocess
import sys
from pathlib import Path


def render(rsvg, svg, size):
    return subprocess.run([rsvg, "-w", str(size), "-h", str(size), svg],
                          check=True, capture_output=True).stdout


def ico(images):
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries, data = b"", b""
    for size, png in images:
        side = 0 if size >= 256 else size
        entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(png), offset + len(data))
        data += png
    return header + entries + data


def icns(images):
    kinds = {16: b"icp4", 32: b"icp5", 64: b"icp6", 128: b"ic07", 256: b"ic08", 512: b"ic09"}
    body = b"".join(kinds[size] + struct.pack(">I", len(png) + 8) + png
                    for size, png in images if size in kinds)
    return b"icns" + struct.pack(">I", len(body) + 8) + body


def main():
    rsvg, svg, out = sys.argv[1], sys.argv[2], Path(sys.argv[3])
    sizes = [16, 24, 32, 48, 64, 128, 256, 512]
    images = [(size, render(rsvg, svg, size)) for size in sizes]
    windows = [(s, p) for s, p in images if s <= 256]
    (out / "logo.ico").write_bytes(ico(windows))
    (out / "logo_mac.ico").write_bytes(ico(windows))
    (out / "logo.icns").write_bytes(icns(images))
    (out / "logo.png").write_bytes(dict(images)[64])
    (out / "logo_mac_systemtray.png").write_bytes(dict(images)[32])


if __name__ == "__main__":
    main()
