#!/usr/bin/env python3
"""The 2D joints sample drawn after 150 frames (five seconds of its steady clock):
- the chain of five boxes hinged top to bottom from a world anchor hangs straight below it, the
  clear colour showing between the links;
- the cart, driven by the motors of its two wheel joints, has left its start at x = -2.5 for
  about x = 1.8 on the floor;
- the two boxes of density 1 float in the pool of density 2 with their centres at its water
  line (y = -0.5), the clear colour just above them;
- the box the launcher threw up through the one-way platform rests on top of it, and the clear
  colour shows below the platform where the box went through.
Probes are pixels of the 750 x 1334 screenshot of an orthographic camera of size 7 (95.29 pixels
a unit), given in world units here, each channel within 2.
usage: app_physics2d_joints.py APP DATA_DIR"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402

APP, DATA = sys.argv[1], sys.argv[2]
STATE = demo_servers.own_state("orvane-physics2d-joints-state-")
WIDTH, HEIGHT = 750, 1334
PIXELS_PER_UNIT = HEIGHT / 2 / 7.0
BACKGROUND = (49, 77, 121)
LINK, CART, FLOAT, JUMPER = (242, 158, 46), (217, 64, 77), (242, 217, 51), (153, 77, 217)


def pixel(x, y):
    return (int(round(WIDTH / 2 + x * PIXELS_PER_UNIT)), int(round(HEIGHT / 2 - y * PIXELS_PER_UNIT)))


PROBES = [((-3.0, 5.6), LINK, "the first link"), ((-3.0, 4.4), LINK, "the third link"),
          ((-3.0, 3.2), LINK, "the fifth link"), ((-3.0, 4.7), BACKGROUND, "between the second and third links"),
          ((1.6, -3.45), CART, "the cart, moved right"), ((2.0, -3.45), CART, "the cart, moved right"),
          ((-2.5, -3.45), BACKGROUND, "where the cart started"),
          ((1.5, -0.35), FLOAT, "the left float above the water line"),
          ((1.5, -0.65), FLOAT, "the left float below the water line"),
          ((3.1, -0.35), FLOAT, "the right float above the water line"),
          ((3.1, -0.65), FLOAT, "the right float below the water line"),
          ((1.5, 0.0), BACKGROUND, "above the left float"),
          ((2.0, 3.4), JUMPER, "the box on the platform"),
          ((2.0, 2.2), BACKGROUND, "below the platform")]

proc, rows = demo_servers.sample_screenshot("the 2D joints sample's 150-frame run", APP, DATA, 150, STATE)
demo_servers.check_probes(rows, [(pixel(*place), colour, what) for place, colour, what in PROBES])
print("2D joints sample: %d probes passed" % len(PROBES))
