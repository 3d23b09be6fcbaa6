#!/usr/bin/env python3
"""Checks the files of a data directory made by make_data.py: every picture and the
music are there, the BMP headers are the plain kind (BITMAPINFOHEADER, bottom-up,
24 or 8 bits), PNGs decode with an alpha channel, JPEGs are baseline JFIF files and
the music starts with an MPEG audio frame. Prints one line per problem; exit 1 if any.

usage: check_data.py DATA_DIR
"""

import os
import struct
import sys

import imagefiles
import music
import photos

SAVER_FILES = {  # name: (width, height, bits)
    "normal.bmp": (256, 56, 24), "over.bmp": (256, 56, 24), "push.bmp": (256, 56, 24),
    "live.bmp": (320, 240, 24), "tape6.bmp": (320, 240, 24), "tape9.bmp": (320, 240, 24),
    "tape12.bmp": (320, 240, 24),
}


def _jpeg_size(data):
    """(width, height) from the frame header of a JPEG file."""
    if data[:2] != b"\xff\xd8" or data[-2:] != b"\xff\xd9":
        raise ValueError("no JPEG start or end marker")
    pos = 2
    while pos + 4 <= len(data):
        if data[pos] != 0xFF:
            raise ValueError("broken JPEG marker chain")
        marker = data[pos + 1]
        length = struct.unpack_from(">H", data, pos + 2)[0]
        if marker in (0xC0, 0xC1, 0xC2):
            height, width = struct.unpack_from(">HH", data, pos + 5)
            return width, height
        pos += 2 + length
    raise ValueError("no JPEG frame header")


def check(data_dir):
    problems = []
    names = ["white.jpg"] + sorted(SAVER_FILES) + [name for name, _, _ in photos.PHOTOS] + [music.FILE_NAME]
    for name in names:
        path = os.path.join(data_dir, name)
        try:
            with open(path, "rb") as f:
                data = f.read()
            if name.endswith(".bmp"):
                width, height, bits = imagefiles.read_bmp_header(data)
                if height <= 0 or bits not in (8, 24):
                    raise ValueError("not a bottom-up 8- or 24-bit BMP")
                if name in SAVER_FILES and (width, height, bits) != SAVER_FILES[name]:
                    raise ValueError("unexpected size %dx%d, %d bits" % (width, height, bits))
            elif name.endswith(".png"):
                width, height, rgba = imagefiles.read_png_rgba(data)
                alphas = set(rgba[3::4])
                if 0 not in alphas or 255 not in alphas:
                    raise ValueError("PNG should have transparent and opaque parts")
            elif name.endswith(".jpg"):
                size = _jpeg_size(data)
                if name == "white.jpg" and size != (512, 64):
                    raise ValueError("unexpected size %dx%d" % size)
            elif name.endswith(".mp3"):
                if len(data) < 4 or data[0] != 0xFF or (data[1] & 0xE0) != 0xE0:
                    raise ValueError("does not start with an MPEG audio frame")
                if len(data) > 1024 * 1024:
                    raise ValueError("larger than 1 MB")
        except (OSError, ValueError) as e:
            problems.append("%s: %s" % (name, e))
    return problems


def main():
    if len(sys.argv) != 2:
        print("usage: check_data.py DATA_DIR", file=sys.stderr)
        return 2
    problems = check(sys.argv[1])
    for p in problems:
        print("check-data: " + p, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
