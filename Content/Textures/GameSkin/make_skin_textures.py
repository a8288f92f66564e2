#!/usr/bin/env python3
"""Writes the game skin's images of this folder: python3 make_skin_textures.py

Each image is a flat fill inside a one-pixel border; every state of a control has its own fill."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from make_textures import write_png  # noqa: E402

# File name: (width, height, fill, border). The names are those the built-in resource table lists; each colour is
# one the 16-bit back buffer keeps as it is (5, 6 and 5 bits, the high bits repeated below).
SKIN_IMAGES = {
    "box.png": (16, 16, (66, 73, 90), (24, 32, 41)),
    "button.png": (16, 16, (99, 105, 132), (33, 40, 49)),
    "button hover.png": (16, 16, (132, 146, 198), (33, 40, 49)),
    "button active.png": (16, 16, (231, 138, 41), (33, 40, 49)),
    "button on.png": (16, 16, (57, 150, 74), (33, 40, 49)),
    "button on hover.png": (16, 16, (99, 199, 115), (33, 40, 49)),
    "toggle.png": (16, 16, (115, 113, 115), (41, 40, 41)),
    "toggle hover.png": (16, 16, (165, 162, 165), (41, 40, 41)),
    "toggle active.png": (16, 16, (239, 178, 66), (41, 40, 41)),
    "toggle on.png": (16, 16, (41, 162, 214), (41, 40, 41)),
    "toggle on hover.png": (16, 16, (99, 211, 255), (41, 40, 41)),
    "toggle on active.png": (16, 16, (255, 219, 123), (41, 40, 41)),
    "window.png": (16, 16, (49, 56, 74), (16, 20, 24)),
    "window on.png": (16, 16, (74, 85, 123), (16, 20, 24)),
    "textfield.png": (16, 16, (231, 227, 222), (82, 81, 82)),
    "textfield hover.png": (16, 16, (247, 243, 198), (82, 81, 82)),
    "textfield on.png": (16, 16, (255, 255, 255), (41, 89, 206)),
    "horizontalslider.png": (16, 8, (66, 65, 74), (24, 24, 24)),
    "verticalslider.png": (8, 16, (66, 65, 74), (24, 24, 24)),
    "slider thumb.png": (12, 12, (181, 178, 198), (49, 48, 57)),
    "slidert humb hover.png": (12, 12, (214, 211, 247), (49, 48, 57)),
    "slider thumb active.png": (12, 12, (247, 154, 57), (49, 48, 57)),
    "horizontal scrollbar.png": (16, 8, (90, 81, 74), (33, 28, 24)),
    "horizontal scrollbar thumb.png": (16, 8, (173, 154, 132), (33, 28, 24)),
    "vertical scrollbar.png": (8, 16, (74, 81, 90), (24, 28, 33)),
    "vertical scrollbar thumb.png": (8, 16, (132, 154, 173), (24, 28, 33)),
}


def bordered(width, height, fill, border):
    def pixel(x, y):
        edge = x == 0 or y == 0 or x == width - 1 or y == height - 1
        return (border if edge else fill) + (255,)

    return pixel


if __name__ == "__main__":
    os.chdir(os.path.dirname(os.path.abspath(__file__)))
    for name, (width, height, fill, border) in SKIN_IMAGES.items():
        write_png(name, width, height, bordered(width, height, fill, border))
