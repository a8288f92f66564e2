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


# The sky cube's faces, one colour each, with a white first row.
SKY_FACES = [("Right", (200, 60, 60)), ("Left", (60, 200, 60)), ("Up", (60, 60, 200)), ("Down", (200, 200, 60)),
             ("Front", (60, 200, 200)), ("Back", (200, 60, 200))]


def face(colour):
    return lambda x, y: (255, 255, 255, 255) if y == 0 else colour + (255,)


def lightmap(x, y):
    """Light falling off from the top-left corner."""
    value = 255 - 12 * (x + y)
    return (value, value, value - 40, 255)


def particle(x, y):
    """A white disc whose alpha falls off from the centre."""
    d = (((x - 15.5) / 16.0) ** 2 + ((y - 15.5) / 16.0) ** 2) ** 0.5
    return (255, 255, 255, max(0, int(255 * (1.0 - d) + 0.5)))


# The particle sheet's frames, left to right then top to bottom: 4 x 2 tiles of 8 x 8 texels.
SHEET_COLOURS = [(255, 60, 60), (255, 160, 60), (255, 255, 60), (60, 255, 60),
                 (60, 255, 255), (60, 120, 255), (160, 60, 255), (255, 60, 255)]


def sheet(x, y):
    """A soft disc per tile, each tile its own colour."""
    colour = SHEET_COLOURS[(y // 8) * 4 + x // 8]
    d = (((x % 8) - 3.5) / 4.0) ** 2 + (((y % 8) - 3.5) / 4.0) ** 2
    return colour + (max(0, int(255 * (1.0 - d ** 0.5) + 0.5)),)


# The GUI panel's corners, 4 x 4 texels each: top left, top right, bottom left, bottom right.
PANEL_CORNERS = [(220, 40, 40), (40, 200, 40), (40, 80, 220), (230, 200, 40)]


def panel(x, y):
    """A bordered panel: four corners of their own colours, grey edges 4 texels wide, a light middle."""
    column = 0 if x < 4 else (2 if x >= 12 else 1)
    row = 0 if y < 4 else (2 if y >= 12 else 1)
    if column != 1 and row != 1:
        return PANEL_CORNERS[(row // 2) * 2 + column // 2] + (255,)
    if column != 1 or row != 1:
        return (110, 110, 120, 255)
    return (235, 235, 225, 255)


def blob(x, y):
    """A soft dark disc whose alpha is 0 on a two-texel border, so a clamped projection leaves the rest alone."""
    d = (((x - 15.5) / 14.0) ** 2 + ((y - 15.5) / 14.0) ** 2) ** 0.5
    inside = 2 <= x < 30 and 2 <= y < 30
    return (0, 0, 0, max(0, int(200 * (1.0 - d) + 0.5)) if inside else 0)


if __name__ == "__main__":
    write_png("Checker.png", 16, 16, checker)
    for name, colour in SKY_FACES:
        write_png("Sky" + name + ".png", 8, 8, face(colour))
    write_png("TrackLightmap.png", 8, 8, lightmap)
    write_png("DefaultParticle.png", 32, 32, particle)
    write_png("ParticleSheet.png", 32, 16, sheet)
    write_png("Panel.png", 16, 16, panel)
    write_png("BlobShadow.png", 32, 32, blob)
