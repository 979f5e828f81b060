#!/usr/bin/env python3
"""The script terrain and navigation sample drawn: a flat terrain 64 x 16 x 64 (65 samples a side)
painted with its first layer (grass), on which the sample's behaviour raises a round hill at
(19.2, 44.8) of radius 12.8 and half the terrain's height with SetHeights and paints its second
layer (clay) over it with SetAlphamaps at start, sets the scene's wind zone, and sends the capsule
agent (twice the unit capsule) from (8, 0, 12) to (48, 0, 12) across the flat ground with
SetDestination. After 120 frames (the steady clock makes each 1/30 s) seen from the camera 100
units above the terrain's middle with its 60-degree view: the hill's top and flank are clay, the
flat ground and the agent's start are grass, and the agent's colour stands at its goal, its
pixels centred within a unit and a half of it.
usage: app_script_terrain_nav.py APP DATA_DIR"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402
from demo_servers import fail  # noqa: E402

APP, DATA = sys.argv[1], sys.argv[2]
STATE = demo_servers.own_state("orvane-script-terrain-nav-state-")
FRAMES = 120
HALF_WIDTH, HALF_HEIGHT = 375, 667
CAMERA_X, CAMERA_Z, CAMERA_Y = 32.0, 32.0, 100.0
PER_UNIT = HALF_HEIGHT / (CAMERA_Y * math.tan(math.radians(30.0)))
GOAL = (48.0, 12.0)


def pixel(x, z, height=0.0):
    scale = PER_UNIT * CAMERA_Y / (CAMERA_Y - height)
    return int(round(HALF_WIDTH + (x - CAMERA_X) * scale)), int(round(HALF_HEIGHT - (z - CAMERA_Z) * scale))


def clay(rgb):
    r, g, b = rgb[:3]
    return r > 90 and r > 2 * g and r > 2 * b


def grass(rgb):
    r, g, b = rgb[:3]
    return g > 120 and g > r + 40 and g > b + 40


def agent_colour(rgb):
    r, g, b = rgb[:3]
    return r > 200 and 90 < g < 170 and b < 60


proc, rows = demo_servers.sample_screenshot("the script terrain sample's %d-frame run" % FRAMES, APP, DATA, FRAMES,
                                            STATE)
demo_servers.check_agents_joined(proc)
for line in ("SampleTerrainScript: raised the hill over 4225 heights and painted",
             "SampleTerrainScript: wind main 0.80", "SampleTerrainScript: 1 agent sent across the flat ground"):
    if line not in proc.stdout:
        fail("no line %r; output:\n%s" % (line, proc.stdout))


def at(x, z, height=0.0):
    px, py = pixel(x, z, height)
    return rows[py][px], (px, py)


# The hill's top (8 units up) and its flank: painted at run time, and raised (the flank's place
# is reckoned 3 units up).
for x, z, height in ((19.2, 44.8, 8.0), (15.0, 42.0, 3.0), (23.0, 47.0, 3.0)):
    rgb, place = at(x, z, height)
    if not clay(rgb):
        fail("the hill at (%.1f, %.1f), pixel %s, is not painted with the second layer: %s" % (x, z, place, rgb))
for x, z in ((40.0, 30.0), (56.0, 56.0), (8.0, 12.0), (19.2, 20.0)):
    rgb, place = at(x, z)
    if not grass(rgb):
        fail("the flat ground at (%.1f, %.1f), pixel %s, is not the first layer: %s" % (x, z, place, rgb))

# The agent: its colour at the goal, and all of its pixels around it.
rgb, place = at(GOAL[0], GOAL[1], 2.0)
if not agent_colour(rgb):
    fail("no agent at its goal (%.0f, %.0f), pixel %s: %s" % (GOAL[0], GOAL[1], place, rgb))
found = [(x, y) for y in range(0, len(rows), 2) for x in range(0, len(rows[0]), 2) if agent_colour(rows[y][x])]
cx = sum(x for x, _ in found) / len(found)
cy = sum(y for _, y in found) / len(found)
gx, gy = pixel(GOAL[0], GOAL[1], 2.0)
off = math.hypot(cx - gx, cy - gy) / PER_UNIT
if off > 1.5:
    fail("the agent's pixels are centred %.2f units from its goal (at %.0f, %.0f)" % (off, cx, cy))
print("script terrain sample: the raised hill painted with the second layer, the flat ground with the first, "
      "the agent %.2f units from its goal" % off)
