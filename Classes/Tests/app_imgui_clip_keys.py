#!/usr/bin/env python3
"""The app on the automatic-layout GUI sample: its scroll view cuts the row that crosses its bottom
edge (no text below the view, the row's top part inside it), and a tapped text field takes what the
keyboard types (the input script's key lines, the same road the window's keys take).
usage: app_imgui_clip_keys.py APP DATA_DIR"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402
from demo_servers import fail  # noqa: E402

APP, DATA = sys.argv[1], sys.argv[2]
TIMEOUT = demo_servers.hang_guard()
WIDTH, HEIGHT = 375, 667
STATE = demo_servers.own_state("orvane-imgui-clip-state-")


def light(rows, x0, y0, x1, y1):
    """Pixels of the skin's light text within the box (screenshot pixels)."""
    return sum(1 for y in range(y0, y1) for x in range(x0, x1) if min(rows[y][x][:3]) > 180)


# In points: the text field ("Some text", 320 to 380 pixels down) tapped, then typed into.
script = os.path.join(STATE, "input.txt")
with open(script, "w") as f:
    f.write("10 began 1 187 175\n12 ended 1 187 175\n20 key text=XYZ\n24 return\n")
shot = os.path.join(STATE, "shot.png")
proc = demo_servers.run_app("the app's 40 frames of the clip and keys scene",
                            [APP, "--data", DATA, "--frames", "40", "--screen", "%dx%d@2" % (WIDTH, HEIGHT),
                             "--input", script, "--screenshot", shot], TIMEOUT)
if proc.returncode != 0:
    fail("the app exited %d; output:\n%s" % (proc.returncode, proc.stdout))
width, height, rows = demo_servers.read_png(shot)
if (width, height) != (WIDTH * 2, HEIGHT * 2):
    fail("the screenshot is %dx%d" % (width, height))
# The scroll view spans 384 to 884 down; "Row 10" starts 870 down and is cut at the edge.
if light(rows, 66, 820, 640, 845) < 40:
    fail("no text in row 9")
if light(rows, 66, 870, 640, 884) == 0:
    fail("nothing of row 10 inside the view")
below = light(rows, 66, 884, 640, 920)
if below != 0:
    fail("%d pixels of text below the scroll view" % below)
# "Some text" ends about 151 across; what was typed follows it.
if light(rows, 66, 322, 152, 345) < 60:
    fail("no text in the field")
if light(rows, 152, 322, 200, 345) < 20:
    fail("the typed text did not reach the field")
print("app imgui clip and keys: passed")
