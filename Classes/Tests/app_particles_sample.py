#!/usr/bin/env python3
"""The particle sample drawn by the particle renderer: a fountain plays on awake, prewarmed (its
first frame already shows a whole cycle of the throw), and throws particles up from a cone three units below and ten before the camera; they fall back under
gravity and are drawn as white camera-facing quads. Above it stand three still particles: a red
billboard of size 1 on the left, a lit green cube mesh particle on the right and, between them, a
near yellow quad stored before a larger far blue one, sorted by distance so the yellow one shows
in front. After 60 frames the screenshot holds white quads between the top of the throw (a
little below the screen's middle: 7 m/s against 0.7 g rises 3.6 m, to 0.6 m under the camera's
axis) and the bottom, the red square where its size projects (eight units away: 1334 / (16 tan
30 deg) = 144.4 pixels a unit), the yellow quad over the blue one, the cube green, and the
camera's clear colour above, between and in the corners. The camera's steady clock makes every
frame 1/30 s, so the run is two seconds of the sample's time on any machine; the fountain's draws
are random, so only where its particles can be is checked, not where each one is.
usage: app_particles_sample.py APP DATA_DIR"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402
from demo_servers import fail  # noqa: E402

APP, DATA = sys.argv[1], sys.argv[2]
STATE = demo_servers.own_state("orvane-particles-state-")
CLEAR = (26, 31, 51)
RED, YELLOW, BLUE = (255, 0, 0), (255, 230, 0), (30, 60, 255)

proc, rows = demo_servers.sample_screenshot("the particle sample's 60-frame run", APP, DATA, 60, STATE)
height, width = len(rows), len(rows[0])


def near(got, want, slack=2):
    return demo_servers.near(got, want, slack)


for x, y in ((0, 0), (width - 1, 0), (width // 2, height // 9), (240, 349), (width // 2, 520)):
    if not near(rows[y][x], CLEAR):
        fail("pixel (%d, %d) is %s, not the clear colour %s" % (x, y, rows[y][x], CLEAR))

# The red billboard: 1 x 1 at (-1.6, 2.2), eight units before the camera.
scale = height / (16 * 0.5773503)
# Searched in the screen's top left half, where it stands (the fountain's quads are white).
red = [(x, y) for y in range(height // 2) for x in range(width // 2) if near(rows[y][x], RED)]
if not red:
    fail("no red pixel: the billboard is not drawn")
want = (width / 2 - 2.1 * scale, width / 2 - 1.1 * scale, height / 2 - 2.7 * scale, height / 2 - 1.7 * scale)
got = (min(x for x, _ in red), max(x for x, _ in red) + 1, min(y for _, y in red), max(y for _, y in red) + 1)
if any(abs(g - w) > 2 for g, w in zip(got, want)):
    fail("the red square spans %s, not %s" % (got, tuple(round(w, 1) for w in want)))

# The sorted pair: the near yellow quad in front where both are, the far blue one around it.
if not near(rows[320][400], YELLOW):
    fail("the pair's overlap at (400, 320) is %s, not the near yellow quad %s" % (rows[320][400], YELLOW))
if not near(rows[430][300], BLUE):
    fail("below the yellow quad (300, 430) is %s, not the far blue quad %s" % (rows[430][300], BLUE))

# The cube: lit green faces around its centre.
r, g, b = rows[345][600]
if not (g > 150 and r < 40 and b < 40):
    fail("the cube's centre (600, 345) is %s, not a lit green" % ((r, g, b),))

# The fountain: white quads, none above where the throw can reach.
white = [(x, y) for y in range(height) for x in range(width) if min(rows[y][x][:3]) > 200]
# A quad of 0.12 m ten metres away is about 15 pixels across here.
if len(white) < 20 * 50:
    fail("only %d white pixels: fewer than 20 particles' quads" % len(white))
top = min(y for _, y in white)
if top < height * 2 // 5:
    fail("a white pixel at row %d, above where the throw can reach (row %d)" % (top, height * 2 // 5))
print("particle sample: red square %s, pair sorted, cube lit, %d white pixels from row %d" % (got, len(white), top))
