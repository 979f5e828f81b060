#!/usr/bin/env python3
"""The app on the frame sample: a three-state switch (grey off background, orange on
background, white knob) 200 units above the centre, a countdown of white digits 200 below, and
the four-tab bottom bar along the bottom edge. Untouched, the knob rests on the left and every
tab shows its grey normal picture; two scripted taps on the switch turn it waiting, then on, and
a tap on the third tab selects it: 40 frames later the knob's pixels sit on the right over the
orange background, the tapped tab's region reads the selected orange and the others stay grey.
The countdown's digits are drawn in their box. ORVANE_FRAME_SHOT, when set, keeps the tapped
run's screenshot there.
usage: app_frame_sample.py APP DATA_DIR"""
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402
from demo_servers import fail  # noqa: E402
import touch_script  # noqa: E402

APP, DATA = sys.argv[1], sys.argv[2]
TIMEOUT = demo_servers.hang_guard()
WIDTH, HEIGHT = 375, 667  # points; the screenshot is 750 x 1334 pixels, canvas units are pixels
STATE = demo_servers.own_state("orvane-frame-state-")
GREY, ORANGE, WHITE = (128, 128, 128), (247, 131, 59), (255, 255, 255)
# The switch's centre, in screenshot pixels and in points.
SWITCH_PX = (375, 667 - 200)
SWITCH_PT = (WIDTH // 2, HEIGHT // 2 - 100)
# The tabs: four of 187.5 pixels across the bottom 100 pixel rows; a point of each tab's picture
# above its label, in screenshot pixels, and the third tab's centre in points.
TABS_PX = [(int((i + 0.5) * 187.5), 1334 - 75) for i in range(4)]
TAB2_PT = (int(2.5 * 187.5) // 2, (1334 - 50) // 2)


def shot_after(taps, frames_after):
    shot = os.path.join(STATE, "shot-%d.png" % len(taps))
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as script:
        text, frame = touch_script.taps_script(taps)
        script.write(text)
    try:
        proc = demo_servers.run_app("the app's run to frame %d" % (frame + frames_after),
                                    [APP, "--data", DATA, "--frames", str(frame + frames_after), "--screen",
                                     "%dx%d@2" % (WIDTH, HEIGHT), "--input", script.name, "--screenshot", shot],
                                    TIMEOUT)
    finally:
        os.unlink(script.name)
    if proc.returncode != 0 or not os.path.exists(shot):
        fail("the app exited %d; output:\n%s" % (proc.returncode, proc.stdout))
    return shot, demo_servers.read_png(shot)


def near(pixel, colour):
    return all(abs(a - b) <= 3 for a, b in zip(pixel[:3], colour))


def expect(rows, where, colour, what):
    pixel = rows[where[1]][where[0]]
    if not near(pixel, colour):
        fail("%s: pixel %s is %s, not %s" % (what, where, tuple(pixel[:3]), colour))


left = (SWITCH_PX[0] - 80, SWITCH_PX[1])
right = (SWITCH_PX[0] + 80, SWITCH_PX[1])

_, (width, height, rows) = shot_after([], 40)
if (width, height) != (750, 1334):
    fail("the screenshot is %dx%d" % (width, height))
expect(rows, left, WHITE, "untouched, the knob rests on the left")
expect(rows, right, GREY, "untouched, the off background")
for i, where in enumerate(TABS_PX):
    expect(rows, where, GREY, "untouched, tab %d" % i)

shot, (width, height, rows) = shot_after([SWITCH_PT, SWITCH_PT, TAB2_PT], 40)
expect(rows, right, WHITE, "after two taps the knob sits on the right")
expect(rows, (right[0] + 30, right[1] + 30), WHITE, "the knob's corner")
expect(rows, left, ORANGE, "the on background behind where the knob was")
for i, where in enumerate(TABS_PX):
    expect(rows, where, ORANGE if i == 2 else GREY, "after the tap on tab 2, tab %d" % i)
# The whole selected picture: its corners, inside by 3 pixels.
for dx, dy in ((-90, -45), (90, -45), (-90, 45), (90, 45)):
    expect(rows, (TABS_PX[2][0] + dx, 1334 - 50 + dy), ORANGE, "the selected tab's picture")
digits = [(x, y) for y in range(667 + 140, 667 + 260) for x in range(175, 575) if min(rows[y][x][:3]) > 200]
if not digits:
    fail("no digit pixels in the countdown's box")
if os.environ.get("ORVANE_FRAME_SHOT"):
    shutil.copyfile(shot, os.environ["ORVANE_FRAME_SHOT"])
print("frame sample: knob moved, tab 2 selected, %d digit pixels" % len(digits))
