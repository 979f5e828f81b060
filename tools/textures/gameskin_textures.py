#!/usr/bin/env python3
"""Writes the built-in GUI skin's 26 textures: 12 x 12 RGBA32 texels, a flat fill inside a
one-texel outline, one colour pair per texture (the states of a control differ by shade).
Each goes to OUT/<name>.rgba32, rows bottom first, four bytes r, g, b, a per texel.
usage: gameskin_textures.py OUT"""
import os
import sys

SIZE = 12

# name: (fill, outline), colours r, g, b, a.
TEXTURES = {
    "box": ((40, 44, 52, 230), (92, 98, 112, 255)),
    "button active": ((34, 38, 46, 255), (150, 160, 182, 255)),
    "button hover": ((72, 80, 96, 255), (132, 140, 158, 255)),
    "button on hover": ((56, 108, 160, 255), (124, 172, 220, 255)),
    "button on": ((44, 92, 142, 255), (110, 160, 210, 255)),
    "button": ((58, 64, 78, 255), (120, 128, 146, 255)),
    "horizontal scrollbar thumb": ((96, 102, 116, 255), (140, 146, 160, 255)),
    "horizontal scrollbar": ((28, 30, 36, 255), (64, 68, 78, 255)),
    "horizontalslider": ((28, 30, 36, 255), (72, 76, 86, 255)),
    "slider thumb active": ((150, 160, 182, 255), (200, 206, 220, 255)),
    "slider thumb": ((110, 118, 134, 255), (170, 176, 190, 255)),
    "slidert humb hover": ((128, 136, 154, 255), (186, 192, 206, 255)),
    "toggle active": ((40, 44, 50, 255), (150, 156, 170, 255)),
    "toggle hover": ((66, 72, 82, 255), (142, 148, 162, 255)),
    "toggle on hover": ((72, 148, 94, 255), (134, 204, 152, 255)),
    "toggle on": ((60, 130, 80, 255), (120, 190, 140, 255)),
    "toggle on active": ((50, 110, 68, 255), (150, 210, 166, 255)),
    "toggle": ((52, 56, 64, 255), (130, 136, 150, 255)),
    "vertical scrollbar thumb": ((96, 102, 116, 255), (140, 146, 160, 255)),
    "vertical scrollbar": ((28, 30, 36, 255), (64, 68, 78, 255)),
    "verticalslider": ((28, 30, 36, 255), (72, 76, 86, 255)),
    "window on": ((32, 35, 42, 245), (146, 156, 178, 255)),
    "window": ((30, 33, 40, 240), (100, 108, 124, 255)),
    "textfield": ((22, 24, 28, 255), (96, 100, 112, 255)),
    "textfield on": ((22, 24, 28, 255), (130, 152, 204, 255)),
    "textfield hover": ((26, 28, 33, 255), (118, 122, 134, 255)),
}


def texels(fill, outline):
    out = bytearray()
    for y in range(SIZE):
        for x in range(SIZE):
            edge = x in (0, SIZE - 1) or y in (0, SIZE - 1)
            out += bytes(outline if edge else fill)
    return bytes(out)


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    os.makedirs(sys.argv[1], exist_ok=True)
    for name, (fill, outline) in TEXTURES.items():
        with open(os.path.join(sys.argv[1], name + ".rgba32"), "wb") as f:
            f.write(texels(fill, outline))
    return 0


if __name__ == "__main__":
    sys.exit(main())
