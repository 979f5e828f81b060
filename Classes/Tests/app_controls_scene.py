#!/usr/bin/env python3
"""The app on the controls sample: a canvas whose script builds a whole-number input field and a
dropdown of three options with the default control factory. An input script taps the field,
types 1a2 on the on-screen keyboard, presses Done, opens the dropdown and taps its third item.
The log shows the field's end of editing with 12 (the letter refused) and the dropdown's value 2,
once each; the screenshot shows dark glyph ink inside the field's text box and the caption.
usage: app_controls_scene.py APP DATA_DIR"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402
from demo_servers import fail  # noqa: E402

APP, DATA = sys.argv[1], sys.argv[2]
TIMEOUT = demo_servers.hang_guard()
WIDTH, HEIGHT = 375, 667
STATE = demo_servers.own_state("orvane-controls-state-")

# In points: the field's centre, the dropdown's centre, then the third item of its open list.
SCRIPT = """3 began 1 187 183
5 ended 1 187 183
8 key text=1a2
10 done
14 began 2 187 333
16 ended 2 187 333
20 began 3 170 434
22 ended 3 170 434
"""


def ink(rows, x0, y0, x1, y1):
    """Pixels darker than the controls' light backgrounds within the box (screenshot pixels)."""
    return sum(1 for y in range(y0, y1) for x in range(x0, x1) if max(rows[y][x]) < 128)


script = os.path.join(STATE, "input.txt")
with open(script, "w") as f:
    f.write(SCRIPT)
shot = os.path.join(STATE, "shot.png")
proc = demo_servers.run_app("the app's 40 frames of the controls scene",
                            [APP, "--data", DATA, "--frames", "40", "--screen", "%dx%d@2" % (WIDTH, HEIGHT),
                             "--input", script, "--screenshot", shot], TIMEOUT)
if proc.returncode != 0:
    fail("the app exited %d; output:\n%s" % (proc.returncode, proc.stdout))
lines = [line for line in proc.stdout.splitlines() if line.startswith("SampleControls:")]
if lines != ['SampleControls: onEndEdit "12"', "SampleControls: dropdown value 2"]:
    fail("the log gave %s; output:\n%s" % (lines, proc.stdout))
width, height, rows = demo_servers.read_png(shot)
if (width, height) != (WIDTH * 2, HEIGHT * 2):
    fail("the screenshot is %dx%d" % (width, height))
# The field spans pixels 135..615 x 322..412; its text box starts 30 pixels in.
if ink(rows, 160, 340, 260, 395) < 100:
    fail("no digits in the field's text box")
if ink(rows, 300, 330, 600, 405) != 0:
    fail("ink in the field beyond its two digits")
if rows[330][400] != (255, 255, 255):
    fail("the field's background is %s, not white" % (rows[330][400],))
# The caption of the closed dropdown (pixels 135..615 x 622..712) shows the chosen option.
if ink(rows, 160, 640, 400, 695) < 200:
    fail("no caption in the dropdown")
print("app controls scene: passed")
