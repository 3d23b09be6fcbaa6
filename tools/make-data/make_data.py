#!/usr/bin/env python3
"""Draws every picture of the demo data directory and synthesises its music.

BMP and PNG files are written straight into the output directory. JPEG pictures are
written as PPM into the work directory together with jpegs.txt (PPM name, JPEG name,
quality), and the music as music.wav, for scripts/make-data to encode with cjpeg and
GStreamer. Everything is deterministic: fixed seeds, no clock, no environment.

usage: make_data.py --out DATA_DIR --work WORK_DIR [--preview] [NAME ...]
"""

import argparse
import os
import sys

import imagefiles
import music
import photos
import saverart


def _pictures():
    """(file name, format, maker). Formats: bmp24, bmp8, png, jpeg:<quality>."""
    return [
        ("white.jpg", "jpeg:92", saverart.white_bar),
        ("normal.bmp", "bmp24", lambda: saverart.button("normal")),
        ("over.bmp", "bmp24", lambda: saverart.button("over")),
        ("push.bmp", "bmp24", lambda: saverart.button("push")),
        ("live.bmp", "bmp24", saverart.live_placeholder),
        ("tape6.bmp", "bmp24", lambda: saverart.tape_placeholder(6)),
        ("tape9.bmp", "bmp24", lambda: saverart.tape_placeholder(9)),
        ("tape12.bmp", "bmp24", lambda: saverart.tape_placeholder(12)),
    ] + photos.PHOTOS


def _write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def _make_picture(name, fmt, maker, out_dir, work_dir, preview, jpeg_list):
    result = maker()
    if fmt == "bmp8":
        width, height, indices, palette = result
        _write(os.path.join(out_dir, name), imagefiles.bmp8(width, height, indices, palette))
        if preview:
            rgba = bytearray()
            for i in indices:
                rgba += bytes(palette[i]) + b"\xff"
            _write(os.path.join(work_dir, "preview", name + ".png"),
                   imagefiles.png_rgba(width, height, bytes(rgba)))
        return
    canvas = result
    w, h = canvas.width, canvas.height
    if fmt == "png":
        matte = getattr(canvas, "matte", (0.0, 0.0, 0.0))
        _write(os.path.join(out_dir, name), imagefiles.png_rgba(w, h, canvas.to_rgba_bytes(matte)))
        return
    rgb = canvas.to_rgb_bytes()
    if fmt == "bmp24":
        _write(os.path.join(out_dir, name), imagefiles.bmp24(w, h, rgb))
    elif fmt.startswith("jpeg:"):
        stem = os.path.splitext(name)[0]
        _write(os.path.join(work_dir, stem + ".ppm"), imagefiles.ppm(w, h, rgb))
        jpeg_list.append("%s.ppm %s %s" % (stem, name, fmt.split(":")[1]))
    else:
        raise ValueError("unknown format " + fmt)
    if preview:
        rgba = bytearray()
        for i in range(0, len(rgb), 3):
            rgba += rgb[i:i + 3] + b"\xff"
        _write(os.path.join(work_dir, "preview", name + ".png"), imagefiles.png_rgba(w, h, bytes(rgba)))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True, help="data directory to write")
    parser.add_argument("--work", required=True, help="directory for PPM and WAV intermediates")
    parser.add_argument("--preview", action="store_true", help="also write PNG previews of BMP/JPEG pictures")
    parser.add_argument("names", nargs="*", help="only these files (default: all)")
    args = parser.parse_args()

    os.makedirs(args.out, exist_ok=True)
    os.makedirs(args.work, exist_ok=True)
    if args.preview:
        os.makedirs(os.path.join(args.work, "preview"), exist_ok=True)

    wanted = set(args.names)
    jpeg_list = []
    for name, fmt, maker in _pictures():
        if wanted and name not in wanted:
            continue
        print("make-data: drawing " + name, file=sys.stderr)
        _make_picture(name, fmt, maker, args.out, args.work, args.preview, jpeg_list)
    _write(os.path.join(args.work, "jpegs.txt"), "".join(line + "\n" for line in jpeg_list).encode())

    if not wanted or music.FILE_NAME in wanted:
        print("make-data: synthesising " + music.FILE_NAME, file=sys.stderr)
        _write(os.path.join(args.work, "music.wav"), music.render_wav())
    return 0


if __name__ == "__main__":
    sys.exit(main())
