#!/usr/bin/env python3
"""The particle sample drawn: a particle system plays on awake and throws particles up from a
cone three units below and ten before the camera; they fall back under gravity, and the
sample's script draws each live one as a white square. After 60 frames the log names the
particles drawn (some, at most the rate times the lifetime: 60 x 2.2), the screenshot holds
white squares between the top of the throw (a little below the screen's middle: 7 m/s against
0.7 g rises 3.6 m, to 0.6 m under the camera's axis) and the bottom, and the camera's clear
colour above the throw and in the corners. The camera's steady clock makes every frame 1/30 s,
so the run is two seconds of the sample's time on any machine; the draws of the emitter are
random, so only where the particles can be is checked, not where each one is.
usage: app_particles_sample.py APP DATA_DIR"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402
from demo_servers import fail  # noqa: E402

APP, DATA = sys.argv[1], sys.argv[2]
STATE = demo_servers.own_state("orvane-particles-state-")
CLEAR = (26, 31, 51)

proc, rows = demo_servers.sample_screenshot("the particle sample's 60-frame run", APP, DATA, 60, STATE)
height, width = len(rows), len(rows[0])
drawn = re.findall(r"SampleParticleDots: (\d+) particles drawn at frame 60", proc.stdout)
if len(drawn) != 1 or not 0 < int(drawn[0]) <= 132:
    fail("the log does not name between 1 and 132 particles drawn at frame 60; output:\n%s" % proc.stdout)
for x, y in ((0, 0), (width - 1, 0), (width // 2, height // 4), (width // 2, height * 2 // 5)):
    if any(abs(a - b) > 2 for a, b in zip(rows[y][x], CLEAR)):
        fail("pixel (%d, %d) is %s, not the clear colour %s" % (x, y, rows[y][x], CLEAR))
white = [(x, y) for y in range(height) for x in range(width) if min(rows[y][x][:3]) > 200]
# A square of 0.12 m ten metres away is about 15 pixels across here.
if len(white) < 20 * 50:
    fail("only %d white pixels: fewer than 20 particles' squares" % len(white))
top = min(y for _, y in white)
if top < height * 2 // 5:
    fail("a white pixel at row %d, above where the throw can reach (row %d)" % (top, height * 2 // 5))
print("particle sample: %s particles drawn, %d white pixels from row %d" % (drawn[0], len(white), top))
