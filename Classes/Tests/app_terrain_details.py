#!/usr/bin/env python3
"""The terrain details sample drawn: after 120 frames the camera looks down into a sand-painted
bowl of the sinusoid hills whose lower slopes carry grass blades and scattered stones, with one
bare circle in the middle. Blades wave, so the probes count kinds of pixel in boxes instead of
reading single pixels: the bare circle is sand only, the bowl below it is mostly blades with sand
between them, and stones (grey) lie among them. Boxes count from the top left of the screenshot.
usage: app_terrain_details.py APP DATA_DIR"""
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
stones, _ = demo_servers.count(rows, (0, 300, 750, 1334), stone)
if stones < 60:
    fail("the stones: %d grey pixels among the blades, fewer than 60" % stones)
print("terrain details sample: a bare circle, blades on the bowl's sand, %d stone pixels" % stones)
