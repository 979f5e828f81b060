#!/usr/bin/env python3
"""The terrain details sample drawn: after 120 frames the camera looks down into a sand-painted
bowl of the sinusoid hills whose lower slopes carry grass blades and scattered stones, with one
bare circle in the middle. Blades wave, so the probes count kinds of pixel in boxes instead of
reading single pixels: the bare circle is sand only, the bowl below it is mostly blades with sand
between them, and stones (grey) lie among them. Boxes count from the top left of the screenshot.
Five red balls were dropped on the bowl's slopes and rest on the terrain collider: the one in
the middle column is probed where a ball of radius 1.5 touching the hills at (75, 145) projects.
usage: app_terrain_details.py APP DATA_DIR"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402
from demo_servers import fail  # noqa: E402

APP, DATA = sys.argv[1], sys.argv[2]
STATE = demo_servers.own_state("orvane-terrain-details-state-")


def sand(p):
    return p[0] > p[1] and p[0] - p[2] > 40


def blade(p):
    return p[1] > p[0] + 15 and p[1] > p[2] + 40


def stone(p):
    return abs(p[0] - p[1]) <= 12 and abs(p[1] - p[2]) <= 14 and 60 <= p[0] <= 200


def red(p):
    return p[0] > 60 and p[0] > 2 * p[1] + 30 and p[0] > 2 * p[2] + 30


def resting_ball_row(x, z, radius):
    """The screenshot row of the centre of a ball resting on the hills at world (x, z), in the
    middle column: the sample's heights (a 129-sample sinusoid, 200 x 40 x 200), the ball touching
    the slope, the camera at (75, 22, 108) pitched 28 degrees, a 60-degree view 1334 pixels high."""
    def height(wx, wz):
        gx, gz = wx / 200.0 * 128, wz / 200.0 * 128
        return 40.0 * (0.5 + 0.4 * math.sin(2 * math.pi * 2 * gx / 128) * math.cos(2 * math.pi * 1.5 * gz / 128))
    dx = (height(x + 0.5, z) - height(x - 0.5, z))
    dz = (height(x, z + 0.5) - height(x, z - 0.5))
    centre_y = height(x, z) + radius * math.sqrt(1 + dx * dx + dz * dz)
    pitch = 2 * math.asin(0.2419219)
    d = (0.0, centre_y - 22.0, z - 108.0)
    forward = -d[1] * math.sin(pitch) + d[2] * math.cos(pitch)
    up = d[1] * math.cos(pitch) + d[2] * math.sin(pitch)
    return 667 - up / forward / math.tan(math.radians(30)) * 667


proc, rows = demo_servers.sample_screenshot("the terrain details sample's 120-frame run", APP, DATA, 120, STATE)
checks = [
    ("the bare circle", (300, 740, 360, 780), sand, 0.95, 1.0),
    ("the bare circle's blades", (300, 740, 360, 780), blade, 0.0, 0.02),
    ("the bowl's blades", (0, 900, 750, 1300), blade, 0.35, 0.95),
    ("the sand between the blades", (0, 900, 750, 1300), sand, 0.05, 0.65),
]
for what, box, test, low, high in checks:
    hits, area = demo_servers.count(rows, box, test)
    if not low <= hits / area <= high:
        fail("%s: %d of %d pixels in %s, not %.0f..%.0f %%" % (what, hits, area, box, low * 100, high * 100))
ball = int(round(resting_ball_row(75, 145, 1.5)))
checks = [
    ("the middle ball at its resting height", (362, ball - 12, 388, ball + 12), red, 0.9, 1.0),
    ("the ground a ball's height below it", (362, ball + 60, 388, ball + 80), red, 0.0, 0.05),
    ("the ground a ball's height above it", (362, ball - 80, 388, ball - 60), red, 0.0, 0.05),
]
for what, box, test, low, high in checks:
    hits, area = demo_servers.count(rows, box, test)
    if not low <= hits / area <= high:
        fail("%s: %d of %d red pixels in %s, not %.0f..%.0f %%" % (what, hits, area, box, low * 100, high * 100))
balls, _ = demo_servers.count(rows, (0, 400, 750, 900), red)
if balls < 25000:
    fail("the balls: %d red pixels on the slopes, fewer than five balls' worth (25000)" % balls)
stones, _ = demo_servers.count(rows, (0, 300, 750, 1334), stone)
if stones < 60:
    fail("the stones: %d grey pixels among the blades, fewer than 60" % stones)
print("terrain details sample: a bare circle, blades on the bowl's sand, %d stone pixels, balls at rest "
      "(the middle one centred on row %d)" % (stones, ball))
