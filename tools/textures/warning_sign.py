#!/usr/bin/env python3
"""Writes the built-in warning icon: 16 x 16 RGBA32 texels, an amber triangle with a dark
outline pointing up and a dark exclamation mark inside, transparent around it.
It goes to OUT/WarningSign.rgba32, rows bottom first, four bytes r, g, b, a per texel.
usage: warning_sign.py OUT"""
import os
import sys

SIZE = 16
CLEAR = (0, 0, 0, 0)
FILL = (250, 196, 32, 255)
INK = (40, 32, 16, 255)


def texel(x, row):
    # row counts from the top; the triangle's apex is at the top row, its base on the bottom one.
    half = (row + 1) / 2.0
    centre = SIZE / 2.0
    left, right = centre - half, centre + half
    if not (left <= x + 0.5 <= right):
        return CLEAR
    if row == SIZE - 1 or x + 0.5 - left < 1.0 or right - (x + 0.5) < 1.0:
        return INK
    # The mark: a stem from row 5 to row 10 and a dot on rows 12-13, two texels wide.
    if x in (7, 8) and (5 <= row <= 10 or 12 <= row <= 13):
        return INK
    return FILL


def texels():
    out = bytearray()
    for y in range(SIZE):
        row = SIZE - 1 - y
        for x in range(SIZE):
            out += bytes(texel(x, row))
    return bytes(out)


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    os.makedirs(sys.argv[1], exist_ok=True)
    with open(os.path.join(sys.argv[1], "WarningSign.rgba32"), "wb") as f:
        f.write(texels())
    return 0


if __name__ == "__main__":
    sys.exit(main())
