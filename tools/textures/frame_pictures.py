#!/usr/bin/env python3
"""Writes the pictures of the main frame: the top bar's bell (notices), gear (settings) and scan
frame (QR login) as white shapes on clear texels, and each bottom tab's picture (a house, a
shield, a game pad, a page) in the standard and the high-resolution size, unselected (a light
shape on the bar's dark colour) and selected (white on a deep orange that white labels read on).
Shapes are drawn with 4 x 4 samples a texel, so their edges are smooth.
Each goes to OUT/<name>.rgba32, rows bottom first, four bytes r, g, b, a per texel.
usage: frame_pictures.py OUT"""
import math
import os
import sys

SAMPLES = 4
ICON_SIDE = 64
# The tab pictures' sizes: 187.5 x 100 canvas units at 40 and 80 texels a unit.
TAB_SIZES = [("", 75, 40), ("_hd", 150, 80)]
NORMAL_BACK, NORMAL_SHAPE = (41, 46, 56), (176, 181, 190)
SELECTED_BACK, SELECTED_SHAPE = (184, 76, 0), (255, 255, 255)


# Shapes over the unit square, x to the right and y downwards; each answers whether a point is in.
def bell(x, y):
    dome = y >= 0.18 and y <= 0.7 and ((x - 0.5) / (0.2 + 0.14 * (y - 0.18) / 0.52)) ** 2 + \
        (max(0.0, 0.42 - y) / 0.26) ** 2 <= 1.0
    rim = 0.66 <= y <= 0.76 and abs(x - 0.5) <= 0.4
    knob = (x - 0.5) ** 2 + (y - 0.14) ** 2 <= 0.06 ** 2
    clapper = (x - 0.5) ** 2 + (y - 0.84) ** 2 <= 0.08 ** 2
    return dome or rim or knob or clapper


def gear(x, y):
    dx, dy = x - 0.5, y - 0.5
    r = math.hypot(dx, dy)
    if r < 0.14:
        return False
    angle = math.atan2(dy, dx)
    tooth = math.cos(angle * 8) > 0.25
    return r <= (0.44 if tooth else 0.33)


def scan_frame(x, y):
    edge, thick = 0.3, 0.08
    near_x = x <= 0.1 + thick or x >= 0.9 - thick
    near_y = y <= 0.1 + thick or y >= 0.9 - thick
    inside = 0.1 <= x <= 0.9 and 0.1 <= y <= 0.9
    corner_x = x <= 0.1 + edge or x >= 0.9 - edge
    corner_y = y <= 0.1 + edge or y >= 0.9 - edge
    bracket = inside and ((near_x and corner_y) or (near_y and corner_x))
    line = 0.47 <= y <= 0.53 and 0.22 <= x <= 0.78
    return bracket or line


def house(x, y):
    roof = y <= 0.5 and y >= 0.1 and abs(x - 0.5) <= (y - 0.1) / 0.4 * 0.45
    body = 0.45 <= y <= 0.92 and 0.18 <= x <= 0.82
    door = 0.62 <= y <= 0.92 and 0.42 <= x <= 0.58
    return (roof or body) and not door


def shield(x, y):
    if y < 0.08 or y > 0.94:
        return False
    half = 0.38 if y <= 0.5 else 0.38 * math.sqrt(max(0.0, 1 - ((y - 0.5) / 0.44) ** 2))
    return abs(x - 0.5) <= half


def game_pad(x, y):
    body = 0.22 <= y <= 0.78 and 0.06 <= x <= 0.94 and not (
        (x < 0.2 or x > 0.8) and (y < 0.32 or y > 0.68) and
        math.hypot(min(abs(x - 0.2), abs(x - 0.8)), min(abs(y - 0.32), abs(y - 0.68))) > 0.12)
    cross = (abs(x - 0.3) <= 0.05 and abs(y - 0.5) <= 0.15) or (abs(y - 0.5) <= 0.05 and abs(x - 0.3) <= 0.15)
    buttons = math.hypot(x - 0.66, y - 0.44) <= 0.06 or math.hypot(x - 0.78, y - 0.56) <= 0.06
    return body and not cross and not buttons


def page(x, y):
    sheet = 0.2 <= x <= 0.8 and 0.08 <= y <= 0.92
    lines = 0.3 <= x <= 0.7 and any(abs(y - row) <= 0.035 for row in (0.26, 0.38, 0.62, 0.74))
    return sheet and not lines


TOP_ICONS = {"Bell": bell, "Gear": gear, "ScanFrame": scan_frame}
TAB_ICONS = {"TabMain": house, "TabTools": shield, "TabGame": game_pad, "TabInfo": page}


def coverage(shape, width, height, box):
    """Per texel, top row first, the share of its samples inside shape laid over box (left, top,
    side) of the picture."""
    left, top, side = box
    rows = []
    for ty in range(height):
        row = []
        for tx in range(width):
            inside = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (tx + (sx + 0.5) / SAMPLES - left) / side
                    y = (ty + (sy + 0.5) / SAMPLES - top) / side
                    if 0 <= x <= 1 and 0 <= y <= 1 and shape(x, y):
                        inside += 1
            row.append(inside / (SAMPLES * SAMPLES))
        rows.append(row)
    return rows


def write(out, name, rows_rgba):
    with open(os.path.join(out, name + ".rgba32"), "wb") as f:
        for row in reversed(rows_rgba):
            for texel in row:
                f.write(bytes(texel))


def mix(back, front, share):
    return tuple(round(b + (f - b) * share) for b, f in zip(back, front))


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, shape in TOP_ICONS.items():
        rows = coverage(shape, ICON_SIDE, ICON_SIDE, (0, 0, ICON_SIDE))
        write(out, name, [[(255, 255, 255, round(255 * c)) for c in row] for row in rows])
    for suffix, width, height in TAB_SIZES:
        # The shape in a square over the upper part of the tab; the label sits under it.
        side = height * 0.56
        box = ((width - side) / 2, height * 0.06, side)
        for name, shape in TAB_ICONS.items():
            rows = coverage(shape, width, height, box)
            for state, back, front in (("", NORMAL_BACK, NORMAL_SHAPE), ("Sel", SELECTED_BACK, SELECTED_SHAPE)):
                write(out, name + state + suffix,
                      [[mix(back, front, c) + (255,) for c in row] for row in rows])


if __name__ == "__main__":
    main()
