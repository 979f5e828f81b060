#!/usr/bin/env python3
"""Writes the built-in soft cookie: a 64 x 64 single-channel (alpha) image that is 255 at the
centre and falls off smoothly, as (1 - r^2)^2 of the distance r from the centre over the
half width, to 0 at the inscribed circle and beyond.
usage: soft_cookie.py OUT"""
import sys

SIZE = 64


def texel(x, y):
    half = SIZE / 2.0
    dx = (x + 0.5 - half) / half
    dy = (y + 0.5 - half) / half
    r2 = min(1.0, dx * dx + dy * dy)
    return int(round(255.0 * (1.0 - r2) ** 2))


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    data = bytes(texel(x, y) for y in range(SIZE) for x in range(SIZE))
    with open(sys.argv[1], "wb") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
