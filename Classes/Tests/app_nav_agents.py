#!/usr/bin/env python3
"""The navigation agents sample drawn: its behaviour sends the twenty capsule agents from the first
room through the door to the points of a 5 x 4 grid in the far room (x 3 to 13 by 2.5, z 11 to
15.5 by 1.5), and after 240 frames (the steady clock makes each 1/30 s, eight seconds of the
sample's time) the agents' flat colour stands at every one of those points, seen from the camera
32 units above (8, 16) with its 60-degree view; nowhere in the start room (z 0 to 8) and nowhere
in the wall between the rooms (z 8 to 10, outside the door at x 6 to 8).
usage: app_nav_agents.py APP DATA_DIR"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402
from demo_servers import fail  # noqa: E402

APP, DATA = sys.argv[1], sys.argv[2]
STATE = demo_servers.own_state("orvane-nav-agents-state-")
FRAMES = 240
HALF_WIDTH, HALF_HEIGHT = 375, 667
# Pixels per unit on the floor, from the camera's height and its vertical field of view.
PER_UNIT = HALF_HEIGHT / (32.0 * math.tan(math.radians(30.0)))


def pixel(x, z, height=0.0):
    scale = PER_UNIT * 32.0 / (32.0 - height)
    return int(round(HALF_WIDTH + (x - 8.0) * scale)), int(round(HALF_HEIGHT - (z - 16.0) * scale))


def agent_colour(rgb):
    r, g, b = rgb[:3]
    return r > 200 and 90 < g < 170 and b < 60


proc, rows = demo_servers.sample_screenshot("the agents sample's %d-frame run" % FRAMES, APP, DATA, FRAMES, STATE)
demo_servers.check_agents_joined(proc)
if "SampleNavAgents: 20 of 20 agents sent to the far room" not in proc.stdout:
    fail("the behaviour did not send the twenty agents; output:\n%s" % proc.stdout)
for row in range(4):
    for column in range(5):
        x, z = 3.0 + 2.5 * column, 11.0 + 1.5 * row
        px, py = pixel(x, z, 1.0)
        if not agent_colour(rows[py][px]):
            fail("no agent at its destination (%.1f, %.1f), pixel (%d, %d): %s" % (x, z, px, py, rows[py][px]))


def count_agent_pixels(x0, z0, x1, z1):
    (left, bottom), (right, top) = pixel(x0, z0), pixel(x1, z1)
    return sum(1 for y in range(top, bottom) for x in range(left, right) if agent_colour(rows[y][x]))


start_room = count_agent_pixels(0.0, 0.0, 16.0, 8.0)
walls = count_agent_pixels(0.0, 8.0, 6.0, 10.0) + count_agent_pixels(8.0, 8.0, 16.0, 10.0)
if start_room or walls:
    fail("agent pixels left in the start room (%d) or inside the wall (%d)" % (start_room, walls))
print("nav agents sample: 20 agents at their destinations, none in the start room or the wall")
