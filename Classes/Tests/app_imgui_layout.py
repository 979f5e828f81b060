#!/usr/bin/env python3
"""The app on the automatic-layout GUI sample: a behaviour's OnGUI lays out a window with a label,
two buttons, a toggle, a text field and a scroll view of thirty labels. The input script taps the second button
twice and then drags the scroll view's bar down. The log shows "Pressed 1" and "Pressed 2" once
each; the screenshot shows the label's ink where "Not pressed" stood wider, and the scroll view's
first rows gone from its top (the rows moved up under the drag), and the window's title in the
bar above the label.
usage: app_imgui_layout.py APP DATA_DIR"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402
from demo_servers import fail  # noqa: E402
import touch_script  # noqa: E402

APP, DATA = sys.argv[1], sys.argv[2]
TIMEOUT = demo_servers.hang_guard()
WIDTH, HEIGHT = 375, 667
STATE = demo_servers.own_state("orvane-imgui-state-")

# In points: the second button twice, then the vertical bar's thumb dragged 150 points down.
taps, frame = touch_script.taps_script([(262, 103), (262, 103)])
drag = "".join(["%d began 9 335 225\n" % frame, "%d moved 9 335 275\n" % (frame + 2),
                "%d moved 9 335 325\n" % (frame + 4), "%d moved 9 335 375\n" % (frame + 6),
                "%d ended 9 335 375\n" % (frame + 8)])


def light(rows, x0, y0, x1, y1):
    """Pixels of the skin's light text within the box (screenshot pixels)."""
    return sum(1 for y in range(y0, y1) for x in range(x0, x1) if min(rows[y][x]) > 180)


script = os.path.join(STATE, "input.txt")
with open(script, "w") as f:
    f.write(taps + drag)
shot = os.path.join(STATE, "shot.png")
proc = demo_servers.run_app("the app's 60 frames of the layout scene",
                            [APP, "--data", DATA, "--frames", "60", "--screen", "%dx%d@2" % (WIDTH, HEIGHT),
                             "--input", script, "--screenshot", shot], TIMEOUT)
if proc.returncode != 0:
    fail("the app exited %d; output:\n%s" % (proc.returncode, proc.stdout))
lines = [line for line in proc.stdout.splitlines() if line.startswith("SampleIMGUILayout:")]
presses = [line for line in lines if "Pressed" in line]
if presses != ["SampleIMGUILayout: Pressed 1", "SampleIMGUILayout: Pressed 2"]:
    fail("the log gave %s; output:\n%s" % (lines, proc.stdout))
# The thumb dragged 300 pixels over a 500-pixel bar of 1500 pixels of rows: about 900 scrolled.
scrolls = [int(line.rsplit(" ", 1)[1]) for line in lines if "scrolled to" in line]
if not scrolls or not 600 <= scrolls[-1] <= 1000 or scrolls != sorted(scrolls):
    fail("the scroll view scrolled %s" % (scrolls,))
for bad in ("Exception", "mismatched LayoutGroup", "GUIClips than you are"):
    if bad in proc.stdout:
        fail("the log has %r; output:\n%s" % (bad, proc.stdout))
width, height, rows = demo_servers.read_png(shot)
if (width, height) != (WIDTH * 2, HEIGHT * 2):
    fail("the screenshot is %dx%d" % (width, height))
# The label reads "Pressed 2": its ink from the window's left edge, ending where the longer
# "Not pressed" went on.
if light(rows, 66, 100, 146, 120) < 60:
    fail("no text in the label")
if light(rows, 150, 95, 320, 125) != 0:
    fail("the label is longer than \"Pressed 2\"")
# The title "GUILayout" stands centred in the bar above the window's contents (the window's top
# edge at 80, its contents from 98), not on the label's row beside it.
if light(rows, 320, 81, 430, 98) < 60:
    fail("no title in the window's bar")
if light(rows, 300, 98, 450, 158) != 0:
    fail("the title sits on the label's row")
print("app imgui layout: passed")
