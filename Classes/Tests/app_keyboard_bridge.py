#!/usr/bin/env python3
"""The app on the keyboard sample: a behaviour opens a number-pad keyboard in Start and draws,
with IMGUI labels, a caption, the keyboard's text and "done" once Done closed it. The input script types a
number and presses Done. Before the typing the text label is empty; after it the label has ink
and the "done" label shows only once Done was pressed. The digits are the kind of text the app's
phone and code fields take: no line of the app's output may hold them.
usage: app_keyboard_bridge.py APP DATA_DIR"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402
from demo_servers import fail  # noqa: E402

APP, DATA = sys.argv[1], sys.argv[2]
TIMEOUT = demo_servers.hang_guard()
WIDTH, HEIGHT = 375, 667
STATE = demo_servers.own_state("orvane-keyboard-bridge-state-")
DIGITS = "5550123"


def light(rows, x0, y0, x1, y1):
    """Pixels of the skin's light text within the box (screenshot pixels)."""
    return sum(1 for y in range(y0, y1) for x in range(x0, x1) if min(rows[y][x][:3]) > 180)


script = os.path.join(STATE, "input.txt")
with open(script, "w") as f:
    f.write("20 key text=%s\n30 return\n" % DIGITS)
before = os.path.join(STATE, "before.png")
typed = os.path.join(STATE, "typed.png")
done = os.path.join(STATE, "done.png")
proc = demo_servers.run_app("the app's 60 frames of the keyboard sample",
                            [APP, "--data", DATA, "--frames", "60", "--screen", "%dx%d@2" % (WIDTH, HEIGHT),
                             "--input", script, "--screenshot-at", "15=" + before, "--screenshot-at",
                             "25=" + typed, "--screenshot", done], TIMEOUT)
if proc.returncode != 0:
    fail("the app exited %d; output:\n%s" % (proc.returncode, proc.stdout))
if "SampleKeyboardBridge: number pad opened" not in proc.stdout:
    fail("the sample did not open its keyboard; output:\n%s" % proc.stdout)
for line in (proc.stdout + (proc.stderr or "")).splitlines():
    if DIGITS in line or DIGITS[:4] in line:
        fail("a log line holds the typed digits: %r" % line)
for bad in ("Exception", "mismatched LayoutGroup"):
    if bad in proc.stdout:
        fail("the log has %r; output:\n%s" % (bad, proc.stdout))

CAPTION_BOX = (40, 50, 640, 110)
TEXT_BOX = (40, 120, 640, 200)
DONE_BOX = (40, 240, 640, 320)
shots = {}
for name, path in (("before", before), ("typed", typed), ("done", done)):
    width, height, rows = demo_servers.read_png(path)
    if (width, height) != (WIDTH * 2, HEIGHT * 2):
        fail("the %s screenshot is %dx%d" % (name, width, height))
    shots[name] = (light(rows, *TEXT_BOX), light(rows, *DONE_BOX))
    if light(rows, *CAPTION_BOX) < 100:
        fail("the %s screenshot has no caption" % name)
if shots["before"] != (0, 0):
    fail("before the typing the labels have ink: %s" % (shots["before"],))
if shots["typed"][0] < 200 or shots["typed"][1] != 0:
    fail("after the typing the text label has %d light pixels and the done label %d" % shots["typed"])
if shots["done"][0] != shots["typed"][0]:
    fail("Done changed the text label (%d, then %d light pixels)" % (shots["typed"][0], shots["done"][0]))
if shots["done"][1] < 100:
    fail("after Done the done label has %d light pixels" % shots["done"][1])
print("app keyboard bridge: passed")
