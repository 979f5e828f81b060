#!/usr/bin/env python3
"""The app on the social sample: a behaviour makes the in-memory social platform active, signs
in, reports a score of 1000 and draws the loaded leaderboard by rank with IMGUI labels, and the
local user's image beside them. The board holds four sample scores and the reported one, so five
rows have ink and the sixth none; the image is the platform's default texture, white with a grey
pattern. The first row is the reported score: it is the widest, its value having four digits.
usage: app_social_local.py APP DATA_DIR"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402
from demo_servers import fail  # noqa: E402

APP, DATA = sys.argv[1], sys.argv[2]
TIMEOUT = demo_servers.hang_guard()
WIDTH, HEIGHT = 375, 667
STATE = demo_servers.own_state("orvane-social-local-state-")
ROW_TOP, ROW_HEIGHT, ROW_LEFT, ROW_RIGHT = 120, 90, 40, 500
IMAGE = (540, 120, 700, 280)


def light(rows, x0, y0, x1, y1):
    """Pixels of the skin's light text within the box (screenshot pixels)."""
    return sum(1 for y in range(y0, y1) for x in range(x0, x1) if min(rows[y][x][:3]) > 180)


def rightmost_ink(rows, x0, y0, x1, y1):
    """The right edge of the light text within the box, or -1."""
    edge = -1
    for y in range(y0, y1):
        for x in range(x0, x1):
            if min(rows[y][x][:3]) > 180:
                edge = max(edge, x)
    return edge


shot = os.path.join(STATE, "board.png")
proc = demo_servers.run_app("the app's 30 frames of the social sample",
                            [APP, "--data", DATA, "--frames", "30", "--screen", "%dx%d@2" % (WIDTH, HEIGHT),
                             "--screenshot", shot], TIMEOUT)
if proc.returncode != 0:
    fail("the app exited %d; output:\n%s" % (proc.returncode, proc.stdout))
for line in ("SampleSocialBoard: signed in", "SampleSocialBoard: loaded 5 scores"):
    if line not in proc.stdout:
        fail("no %r in the output:\n%s" % (line, proc.stdout))
for bad in ("Exception", "Lerpz"):
    if bad in proc.stdout:
        fail("the log has %r; output:\n%s" % (bad, proc.stdout))

width, height, rows = demo_servers.read_png(shot)
if (width, height) != (WIDTH * 2, HEIGHT * 2):
    fail("the screenshot is %dx%d" % (width, height))
boxes = [(ROW_LEFT, ROW_TOP + ROW_HEIGHT * i, ROW_RIGHT, ROW_TOP + ROW_HEIGHT * i + 80) for i in range(6)]
ink = [light(rows, *box) for box in boxes]
if min(ink[:5]) < 150 or ink[5] != 0:
    fail("the six row boxes have %s light pixels: five rows expected" % ink)
edges = [rightmost_ink(rows, *box) for box in boxes[:5]]
if edges[0] <= max(edges[1:]):
    fail("the first row is not the widest (right edges %s): 1000 is not first" % edges)

x0, y0, x1, y1 = IMAGE
white = grey = 0
for y in range(y0 + 4, y1 - 4):
    for x in range(x0 + 4, x1 - 4):
        r, g, b = rows[y][x][:3]
        if min(r, g, b) > 235:
            white += 1
        elif max(r, g, b) - min(r, g, b) < 12 and 100 < r < 160:
            grey += 1
area = (x1 - x0 - 8) * (y1 - y0 - 8)
if white < area * 0.5 or grey < area * 0.06:
    fail("the user's image has %d white and %d grey of %d pixels" % (white, grey, area))
print("app social local: passed")
