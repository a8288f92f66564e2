#!/usr/bin/env python3
"""Writes the game skin's images of this folder: python3 make_skin_textures.py

Each image is a flat fill inside a one-pixel border; every state of a control has its own fill."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from make_textures import write_png  # noqa: E402

# File name: (width, height, fill, border). The names are those the built-in resource table lists.
SKIN_IMAGES = {
    "box.png": (16, 16, (70, 74, 88), (30, 32, 40)),
    "button.png": (16, 16, (96, 104, 128), (36, 40, 52)),
    "button hover.png": (16, 16, (128, 144, 192), (36, 40, 52)),
    "button active.png": (16, 16, (224, 136, 40), (36, 40, 52)),
    "button on.png": (16, 16, (56, 148, 72), (36, 40, 52)),
    "button on hover.png": (16, 16, (100, 196, 116), (36, 40, 52)),
    "toggle.png": (16, 16, (112, 112, 112), (40, 40, 40)),
    "toggle hover.png": (16, 16, (160, 160, 160), (40, 40, 40)),
    "toggle active.png": (16, 16, (232, 176, 64), (40, 40, 40)),
    "toggle on.png": (16, 16, (40, 160, 208), (40, 40, 40)),
    "toggle on hover.png": (16, 16, (100, 208, 248), (40, 40, 40)),
    "toggle on active.png": (16, 16, (248, 216, 120), (40, 40, 40)),
    "window.png": (16, 16, (52, 56, 76), (20, 22, 30)),
    "window on.png": (16, 16, (76, 84, 124), (20, 22, 30)),
    "textfield.png": (16, 16, (224, 224, 216), (80, 80, 80)),
    "textfield hover.png": (16, 16, (240, 240, 192), (80, 80, 80)),
    "textfield on.png": (16, 16, (255, 255, 255), (40, 88, 200)),
    "horizontalslider.png": (16, 8, (64, 64, 72), (24, 24, 28)),
    "verticalslider.png": (8, 16, (64, 64, 72), (24, 24, 28)),
    "slider thumb.png": (12, 12, (176, 176, 192), (48, 48, 56)),
    "slidert humb hover.png": (12, 12, (208, 208, 240), (48, 48, 56)),
    "slider thumb active.png": (12, 12, (240, 152, 56), (48, 48, 56)),
    "horizontal scrollbar.png": (16, 8, (88, 80, 72), (32, 28, 24)),
    "horizontal scrollbar thumb.png": (16, 8, (168, 152, 128), (32, 28, 24)),
    "vertical scrollbar.png": (8, 16, (72, 80, 88), (24, 28, 32)),
    "vertical scrollbar thumb.png": (8, 16, (128, 152, 168), (24, 28, 32)),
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
