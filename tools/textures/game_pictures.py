#!/usr/bin/env python3
"""Writes the game side's small pictures: head pictures (a face and shoulders on a coloured
ground) and the chat channels' icons (a white sign on the
channel's colour: a pill for the chat window's line labels, a disc for the main view's chat
card). Drawn as frame_pictures.py draws, into OUT/<name>.rgba32.
usage: game_pictures.py OUT"""
import os
import sys

from frame_pictures import coverage, mix, write

HEAD_SIDE = 128
# Look number -> (ground, shirt, skin, hair). The demo hero's head, and the fallback (in colour
# too: the grey copy of a head is the sign of a player away).
HEADS = {
    "Head1240017": ((70, 120, 200), (230, 140, 40), (240, 200, 160), (90, 50, 20)),
    "HeadDefault": ((60, 140, 150), (70, 90, 110), (240, 200, 160), (60, 40, 30)),
}
LABEL_SIZE = (80, 40)
CARD_SIDE = 48
WHITE = (255, 255, 255)
# Channel suffix -> its colour.
CHANNELS = {
    "System": (196, 52, 40),
    "Talk": (30, 130, 70),
    "Private": (128, 60, 160),
    "Legion": (176, 104, 16),
    "Other": (90, 96, 110),
}


def face_layers():
    """The head's parts from the back to the front, each a shape over the unit square."""
    def shoulders(x, y):
        return ((x - 0.5) / 0.42) ** 2 + ((y - 1.05) / 0.36) ** 2 <= 1
    def head(x, y):
        return (x - 0.5) ** 2 + (y - 0.42) ** 2 <= 0.22 ** 2
    def hair(x, y):
        return head(x, y) and y < 0.33
    def eyes(x, y):
        return min((x - 0.42) ** 2, (x - 0.58) ** 2) + (y - 0.43) ** 2 <= 0.028 ** 2
    return shoulders, head, hair, eyes


def exclaim(x, y):
    return 0.44 <= x <= 0.56 and (0.18 <= y <= 0.62 or 0.72 <= y <= 0.84)


def bubble(x, y):
    body = ((x - 0.5) / 0.34) ** 2 + ((y - 0.44) / 0.26) ** 2 <= 1
    tail = 0.30 <= x <= 0.46 and 0.62 <= y <= 0.82 and (y - 0.62) <= (0.46 - x) * 1.3
    return body or tail


def envelope(x, y):
    if not (0.16 <= x <= 0.84 and 0.26 <= y <= 0.74):
        return False
    edge = x < 0.22 or x > 0.78 or y < 0.32 or y > 0.68
    # The flap: a V from the top corners to the middle.
    fold = abs(y - (0.26 + (0.5 - abs(x - 0.5)) * 0.6)) < 0.05
    return edge or fold


def flag(x, y):
    pole = 0.26 <= x <= 0.33 and 0.14 <= y <= 0.86
    cloth = 0.33 <= x <= 0.76 and 0.16 <= y <= 0.52 and not (x > 0.62 and abs(y - 0.34) < (x - 0.62) * 0.9)
    return pole or cloth


def dot(x, y):
    return (x - 0.5) ** 2 + (y - 0.5) ** 2 <= 0.16 ** 2


SIGNS = {"System": exclaim, "Talk": bubble, "Private": envelope, "Legion": flag, "Other": dot}


def pill(aspect):
    """A pill aspect times as high as wide, over the top of the unit square."""
    radius = aspect / 2
    def inside(x, y):
        cx = min(max(x, radius), 1 - radius)
        return (x - cx) ** 2 + (y - radius) ** 2 <= radius ** 2
    return inside


def disc(x, y):
    return (x - 0.5) ** 2 + (y - 0.5) ** 2 <= 0.25


def sign_picture(width, height, ground, colour, sign):
    """A sign in a square box in the middle of a ground shape (laid over the picture's width);
    clear outside the ground."""
    ground_cover = coverage(ground, width, height, (0, 0, width))
    side = height * 0.9
    sign_cover = coverage(sign, width, height, ((width - side) / 2, (height - side) / 2, side))
    return [[mix(colour, WHITE, s) + (round(255 * g),) for g, s in zip(g_row, s_row)]
            for g_row, s_row in zip(ground_cover, sign_cover)]


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, (ground, shirt, skin, hair) in HEADS.items():
        texels = [[ground] * HEAD_SIDE for _ in range(HEAD_SIDE)]
        for shape, colour in zip(face_layers(), (shirt, skin, hair, (30, 30, 30))):
            cover = coverage(shape, HEAD_SIDE, HEAD_SIDE, (0, 0, HEAD_SIDE))
            texels = [[mix(t, colour, c) for t, c in zip(t_row, c_row)] for t_row, c_row in zip(texels, cover)]
        write(out, name, [[t + (255,) for t in row] for row in texels])
    width, height = LABEL_SIZE
    for suffix, colour in CHANNELS.items():
        write(out, "ChatChannel" + suffix, sign_picture(width, height, pill(height / width), colour, SIGNS[suffix]))
        write(out, "MainChannel" + suffix, sign_picture(CARD_SIDE, CARD_SIDE, disc, colour, SIGNS[suffix]))


if __name__ == "__main__":
    main()
