#!/usr/bin/env python3
"""The 2D falling sample drawn: four 0.8-unit square sprites with rigid bodies start side by side
at height 2.5 under the settings' gravity (0, -9.81), at gravity scales 1, 0.5, 0 and -0.25; the
first extrapolates its pose between fixed steps, the others show the pose of the last step. The
camera's steady clock advances the game's time 1/30 s an update, and the run of FRAMES frames
makes FRAMES + 1 updates, so the clock ends at T = (FRAMES + 1) / 30 s. The fixed step (0.02 s)
runs once at time 0 and then at every 0.02 s up to T, so n = floor(T / 0.02) + 1 steps of
semi-implicit Euler (v += g dt, then y += v dt) give y = 2.5 + s g dt^2 n (n + 1) / 2, and the
extrapolating body adds its velocity s g dt n times the time since its last step. The script
probes each sprite's colour at its analytic centre and 0.3 units above and below it, and the
background where each moving sprite started. Pixels are counted from the top left of the
750 x 1334 screenshot of an orthographic camera of size 7 (95.29 pixels a unit), each channel
within 2.
usage: app_physics2d_fall.py APP DATA_DIR FRAMES"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402
from demo_servers import fail  # noqa: E402

APP, DATA, FRAMES = sys.argv[1], sys.argv[2], int(sys.argv[3])
STATE = demo_servers.own_state("orvane-physics2d-fall-state-")

GRAVITY, DT, START, HALF = -9.81, 0.02, 2.5, 0.4
WIDTH, HEIGHT = 750, 1334
PIXELS_PER_UNIT = HEIGHT / 2 / 7.0
BACKGROUND = (49, 77, 121)
# name, x, gravity scale, extrapolates, colour (the sprite's colour times 255)
SPRITES = [("full gravity", -2.7, 1.0, True, (242, 82, 64)),
           ("half gravity", -0.9, 0.5, False, (82, 217, 92)),
           ("no gravity", 0.9, 0.0, False, (82, 133, 242)),
           ("rising", 2.7, -0.25, False, (242, 217, 51))]

clock = (FRAMES + 1) / 30.0
steps = int(math.floor(clock / DT + 1e-9)) + 1
since_step = clock - (steps - 1) * DT


def pixel(x, y):
    return (int(round(WIDTH / 2 + x * PIXELS_PER_UNIT)), int(round(HEIGHT / 2 - y * PIXELS_PER_UNIT)))


probes = []
for name, x, scale, extrapolates, colour in SPRITES:
    y = START + scale * GRAVITY * DT * DT * steps * (steps + 1) / 2
    if extrapolates:
        y += scale * GRAVITY * DT * steps * since_step
    for offset in (-0.3, 0.0, 0.3):
        probes.append((pixel(x, y + offset), colour, "%s at %.3f%+.1f" % (name, y, offset)))
    if abs(y - START) > 2 * HALF:
        probes.append((pixel(x, START), BACKGROUND, "where %s started" % name))

proc, rows = demo_servers.sample_screenshot("the 2D falling sample's %d-frame run" % FRAMES, APP, DATA, FRAMES,
                                            STATE)
demo_servers.check_probes(rows, probes)
print("2D falling sample: %d steps, %d probes passed" % (steps, len(probes)))
