#!/usr/bin/env python3
"""The testers' tools of a debug build on the main scene: a default run on a fresh state folder
shows the start login screen with nothing over its panel; the same run in debug mode (the file
"orvane_debug.txt" in the state folder's Documents) shows the frame counter's black label in its
200 x 80 box at the top left, and the back-quote key (engine key code 96) opens the log window
over the panel, 20 pixels in from every edge.
usage: app_debug_tools.py APP DATA_DIR UPDATESERVER_SIM SERVER_ROOT"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402
from app_colours import BAND  # noqa: E402
from demo_servers import fail  # noqa: E402

APP, DATA, UPDATE_SIM, ROOT = sys.argv[1:5]
ROAD = demo_servers.Road(APP, DATA, "debug-tools", update=(UPDATE_SIM, ROOT))
COUNTER_BOX = (0, 0, 200, 80)


def run(name, inputs=None):
    done = ROAD.run(name, 120, options=["--log-levels"], input_text=inputs)
    errors = demo_servers.error_lines(done.log)
    if errors:
        fail("%s: the run logged errors:\n%s" % (name, "\n".join(errors)))
    return done.rows


def inside(rows, box, test):
    return demo_servers.count(rows, box, test)[0]


def black(pixel):
    return max(pixel) < 40


# ---- 1: a plain run: the panel, nothing over it ----
rows = run("plain")
if inside(rows, COUNTER_BOX, black):
    fail("plain: the counter's box holds %d black pixels without debug mode" % inside(rows, COUNTER_BOX, black))
for x, y in ((375, 667), (100, 300)):
    if not demo_servers.near(rows[y][x], BAND, 3):
        fail("plain: pixel (%d, %d) is %s, not the panel's %s" % (x, y, rows[y][x], BAND))

# ---- 2: debug mode: the counter, and the log window on its key ----
ROAD.debug_mode()
rows = run("debug", "100 keydown 96\n102 keyup 96\n")
ink = inside(rows, COUNTER_BOX, black)
if not 30 < ink < 200 * 80 // 2:
    fail("debug: the counter's box holds %d black pixels, not a label's" % ink)
beside = inside(rows, (200, 0, 400, 80), black)
if beside:
    fail("debug: %d black pixels right of the counter's box" % beside)
for x, y in ((375, 667), (100, 300)):
    if demo_servers.near(rows[y][x], BAND, 3):
        fail("debug: pixel (%d, %d) is still the panel's %s: no log window" % (x, y, BAND))
if not demo_servers.near(rows[667][10], BAND, 3):
    fail("debug: pixel (10, 667), left of the log window, is %s, not the panel's" % (rows[667][10],))
print("app debug tools: the counter's label holds %d black pixels; the log window covers the panel" % ink)
