#!/usr/bin/env python3
"""The testers' tools of a debug build on the main scene: a default run on a fresh state folder
shows the start login screen with nothing over its panel; the same run in debug mode (the file
"orvane_debug.txt" in the state folder's Documents) shows the frame counter's black label in its
200 x 80 box at the top left, and the back-quote key (engine key code 96) opens the log window
over the panel, 20 pixels in from every edge.
usage: app_debug_tools.py APP DATA_DIR UPDATESERVER_SIM SERVER_ROOT"""
import atexit
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402
from demo_servers import fail  # noqa: E402

APP, DATA, UPDATE_SIM, ROOT = sys.argv[1:5]
TIMEOUT = demo_servers.hang_guard()
WIDTH, HEIGHT, SCALE = 375, 667, 2
PANEL = (22, 79, 107)
COUNTER_BOX = (0, 0, 200, 80)
STATE = tempfile.mkdtemp(prefix="orvane-debug-tools-")
atexit.register(shutil.rmtree, STATE, True)
URL = demo_servers.start_update_server(UPDATE_SIM, ROOT)


def run(name, inputs=None):
    shot = os.path.join(STATE, name + ".png")
    args = [APP, "--data", DATA, "--frames", "120", "--update-url", URL, "--log-levels",
            "--screen", "%dx%d@%d" % (WIDTH, HEIGHT, SCALE), "--screenshot", shot]
    if inputs:
        script = os.path.join(STATE, name + ".txt")
        with open(script, "w") as f:
            f.write(inputs)
        args += ["--input", script]
    proc = demo_servers.run_app(name, args, TIMEOUT, dict(os.environ, ORVANE_STATE_DIR=os.path.join(STATE, "state")))
    rows = demo_servers.check_app_run(name, proc, shot, (WIDTH * SCALE, HEIGHT * SCALE), None, "")
    errors = demo_servers.error_lines(proc.stdout)
    if errors:
        fail("%s: the run logged errors:\n%s" % (name, "\n".join(errors)))
    return rows


def inside(rows, box, test):
    left, top, right, bottom = box
    return sum(1 for y in range(top, bottom) for x in range(left, right) if test(rows[y][x]))


def black(pixel):
    return max(pixel) < 40


# ---- 1: a plain run: the panel, nothing over it ----
rows = run("plain")
if inside(rows, COUNTER_BOX, black):
    fail("plain: the counter's box holds %d black pixels without debug mode" % inside(rows, COUNTER_BOX, black))
for x, y in ((375, 667), (100, 300)):
    if not demo_servers.near(rows[y][x], PANEL, 3):
        fail("plain: pixel (%d, %d) is %s, not the panel's %s" % (x, y, rows[y][x], PANEL))

# ---- 2: debug mode: the counter, and the log window on its key ----
documents = os.path.join(STATE, "state", "Documents")
if not os.path.isdir(documents):
    fail("no Documents folder in the state folder")
with open(os.path.join(documents, "orvane_debug.txt"), "w") as marker:
    marker.write("debug\n")
rows = run("debug", "100 keydown 96\n102 keyup 96\n")
ink = inside(rows, COUNTER_BOX, black)
if not 30 < ink < 200 * 80 // 2:
    fail("debug: the counter's box holds %d black pixels, not a label's" % ink)
beside = inside(rows, (200, 0, 400, 80), black)
if beside:
    fail("debug: %d black pixels right of the counter's box" % beside)
for x, y in ((375, 667), (100, 300)):
    if demo_servers.near(rows[y][x], PANEL, 3):
        fail("debug: pixel (%d, %d) is still the panel's %s: no log window" % (x, y, PANEL))
if not demo_servers.near(rows[667][10], PANEL, 3):
    fail("debug: pixel (10, 667), left of the log window, is %s, not the panel's" % (rows[667][10],))
print("app debug tools: the counter's label holds %d black pixels; the log window covers the panel" % ink)
