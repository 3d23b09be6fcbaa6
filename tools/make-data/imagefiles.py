"""Writers (and a few readers for self-checks) of BMP, PNG and PPM files.

BMP: BITMAPFILEHEADER + BITMAPINFOHEADER (40 bytes), bottom-up rows padded to four
bytes, 24-bit BGR or 8-bit with a 256-entry palette. PNG: 8-bit RGBA, zlib level 9,
no time or text chunks, so the bytes depend only on the pixels.
"""

import struct
import zlib


def _bmp(width, height, bits, palette, rows_bottom_up):
    """rows_bottom_up: the already padded pixel rows, bottom row first."""
    pixels = b"".join(rows_bottom_up)
    palette_bytes = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in palette)
    offset = 14 + 40 + len(palette_bytes)
    file_header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info_header = struct.pack(
        "<IiiHHIIiiII",
        40,              # biSize
        width, height,   # positive height: bottom-up
        1, bits,         # planes, bits per pixel
        0,               # BI_RGB
        len(pixels),     # biSizeImage
        2835, 2835,      # 72 dpi
        len(palette), 0)
    return file_header + info_header + palette_bytes + pixels


def bmp24(width, height, rgb):
    """rgb: top-down rows of 3-byte RGB pixels."""
    stride = width * 3
    pad = b"\0" * ((4 - stride % 4) % 4)
    rows = []
    for y in range(height - 1, -1, -1):
        row = bytearray(rgb[y * stride:(y + 1) * stride])
        row[0::3], row[2::3] = row[2::3], row[0::3]  # RGB -> BGR
        rows.append(bytes(row) + pad)
    return _bmp(width, height, 24, [], rows)


def bmp8(width, height, indices, palette):
    """indices: top-down rows of one palette index per pixel; palette: 256 RGB tuples."""
    assert len(palette) == 256
    pad = b"\0" * ((4 - width % 4) % 4)
    rows = [bytes(indices[y * width:(y + 1) * width]) + pad for y in range(height - 1, -1, -1)]
    return _bmp(width, height, 8, palette, rows)


def _chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def png_rgba(width, height, rgba):
    """rgba: top-down rows of 4-byte straight-alpha pixels. Each row uses the Paeth filter."""
    stride = width * 4
    raw = bytearray()
    previous = bytes(stride)
    for y in range(height):
        row = rgba[y * stride:(y + 1) * stride]
        raw.append(4)
        for i in range(stride):
            a = row[i - 4] if i >= 4 else 0
            c = previous[i - 4] if i >= 4 else 0
            raw.append((row[i] - _paeth(a, previous[i], c)) & 0xFF)
        previous = row
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", header)
            + _chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + _chunk(b"IEND", b""))


def ppm(width, height, rgb):
    """Binary PPM (P6), the input format of cjpeg."""
    return b"P6\n%d %d\n255\n" % (width, height) + bytes(rgb)


# Readers used to check what was written.

def read_bmp_header(data):
    """(width, height, bits) of a BMP with a BITMAPINFOHEADER; raises ValueError otherwise."""
    if data[:2] != b"BM" or len(data) < 54:
        raise ValueError("not a BMP file")
    size, offset = struct.unpack_from("<I4xI", data, 2)
    header_size, width, height, planes, bits, compression = struct.unpack_from("<IiiHHI", data, 14)
    if size != len(data) or header_size != 40 or planes != 1 or compression != 0:
        raise ValueError("unexpected BMP header")
    stride = (width * bits // 8 + 3) & ~3
    if offset + stride * abs(height) != len(data):
        raise ValueError("BMP pixel data size does not match")
    return width, height, bits


def read_png_rgba(data):
    """Decode a PNG written by png_rgba back into (width, height, rgba bytes)."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        length, kind = struct.unpack_from(">I4s", data, pos)
        body = data[pos + 8:pos + 8 + length]
        if struct.unpack_from(">I", data, pos + 8 + length)[0] != zlib.crc32(kind + body):
            raise ValueError("bad PNG chunk CRC")
        if kind == b"IHDR":
            width, height = struct.unpack_from(">II", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 4
    out = bytearray()
    previous = bytes(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)]
        if kind != 4:
            raise ValueError("unexpected PNG filter")
        row = bytearray(stride)
        for i in range(stride):
            a = row[i - 4] if i >= 4 else 0
            c = previous[i - 4] if i >= 4 else 0
            row[i] = (line[i] + _paeth(a, previous[i], c)) & 0xFF
        out += row
        previous = row
    return width, height, bytes(out)
