#!/usr/bin/env python3
"""Writes the PNG textures of this folder: python3 make_textures.py"""
import struct
import zlib


def write_png(path, width, height, pixel):
    """An 8-bit RGBA PNG; pixel(x, y) gives (r, g, b, a) with y = 0 the first (top) row."""
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) +
                  chunk(b"IEND", b""))


def checker(x, y):
    """A red first row over a green-blue checker whose red grows to the right."""
    if y == 0:
        return (255, 0, 0, 255)
    light = (x // 4 + y // 4) % 2
    return (x * 16, 200 if light else 60, 60 if light else 200, 255)


if __name__ == "__main__":
    write_png("Checker.png", 16, 16, checker)
