#!/usr/bin/env python3
"""The navigation carving sample drawn: two rooms joined by two doors (x 2 to 4 and x 12 to 14, in
the wall at z 8 to 10), a platform 1.5 up beside the far room (x 18 to 24, z 18 to 24) reached
only over a two-way link from (14, 0, 21) to (19, 1.5, 21). Its behaviour moves the crate (1.6 on
a side, its carving obstacle stationary after 0.5 s) into the first door at frame 30 and sends the
ten agents from the first room at frame 60: nine to a 3 x 3 grid in the far room (x 4 to 10 and
z 20 to 26 by 3), the last to (22, 1.5, 22) on the platform. After 300 frames (the steady clock
makes each 1/30 s) seen from the camera 40 units above (12, 16) with its 60-degree view: the floor
around the crate is cut out (the camera's clear colour where the start room's and the far room's
floor met the door), the crate stands in the door in its colour, the agents' colour stands at each
grid point and on the platform beyond the link's end, and no agent is left in the start room.
usage: app_nav_carving.py APP DATA_DIR"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402
from demo_servers import fail  # noqa: E402

APP, DATA = sys.argv[1], sys.argv[2]
STATE = demo_servers.own_state("orvane-nav-carving-state-")
FRAMES = 300
HALF_WIDTH, HALF_HEIGHT = 375, 667
CAMERA_X, CAMERA_Z, CAMERA_Y = 12.0, 16.0, 40.0
PER_UNIT = HALF_HEIGHT / (CAMERA_Y * math.tan(math.radians(30.0)))
BACKGROUND = (49, 77, 121)


def pixel(x, z, height=0.0):
    scale = PER_UNIT * CAMERA_Y / (CAMERA_Y - height)
    return int(round(HALF_WIDTH + (x - CAMERA_X) * scale)), int(round(HALF_HEIGHT - (z - CAMERA_Z) * scale))


def agent_colour(rgb):
    r, g, b = rgb[:3]
    return r > 200 and 90 < g < 170 and b < 60


def crate_colour(rgb):
    r, g, b = rgb[:3]
    return r > 100 and g < 60 and b > 70 and r > b


def background(rgb):
    return all(abs(c - w) <= 2 for c, w in zip(rgb[:3], BACKGROUND))


proc, rows = demo_servers.sample_screenshot("the carving sample's %d-frame run" % FRAMES, APP, DATA, FRAMES, STATE)
demo_servers.check_agents_joined(proc)
for line in ("SampleNavCarving: the crate closes the first door", "SampleNavCarving: the first door is cut out",
             "SampleNavCarving: 10 of 10 agents sent, 1 to the platform"):
    if line not in proc.stdout:
        fail("no line %r; output:\n%s" % (line, proc.stdout))


def at(x, z, height=0.0):
    px, py = pixel(x, z, height)
    return rows[py][px], (px, py)


# The hole: floor before the crate came (the start room's edge and the far room's edge in front of
# the first door, inside the crate's box grown by the agents' radius but outside its drawing).
for x, z in ((3.9, 7.85), (3.0, 10.15)):
    rgb, place = at(x, z)
    if not background(rgb):
        fail("the floor at (%.2f, %.2f), pixel %s, is not cut out: %s" % (x, z, place, rgb))
# The same edges away from the crate are floor.
for x, z in ((8.0, 7.85), (8.0, 10.15)):
    rgb, place = at(x, z)
    if background(rgb) or agent_colour(rgb):
        fail("no floor at (%.2f, %.2f), pixel %s: %s" % (x, z, place, rgb))
rgb, place = at(3.0, 9.0, 1.6)
if not crate_colour(rgb):
    fail("no crate on the first door, pixel %s: %s" % (place, rgb))
for row in range(3):
    for column in range(3):
        x, z = 4.0 + 3.0 * column, 20.0 + 3.0 * row
        rgb, place = at(x, z, 1.0)
        if not agent_colour(rgb):
            fail("no agent at its destination (%.1f, %.1f), pixel %s: %s" % (x, z, place, rgb))
rgb, place = at(22.0, 22.0, 2.5)
if not agent_colour(rgb):
    fail("no agent beyond the link's end at (22, 22) on the platform, pixel %s: %s" % (place, rgb))

(left, bottom), (right, top) = pixel(0.0, 0.0), pixel(16.0, 8.0)
left_behind = sum(1 for y in range(top, bottom) for x in range(left, right) if agent_colour(rows[y][x]))
if left_behind:
    fail("%d agent pixels left in the start room" % left_behind)
print("nav carving sample: the first door cut out under the crate, nine agents on the far room's grid, "
      "one on the platform beyond the link")
