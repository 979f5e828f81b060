#!/usr/bin/env python3
"""The app on the button sample: a scene with a canvas, an event system with the touch input
module, a graphic raycaster and a button whose stored click listener is a sample script's
method. A scripted tap on the button's centre runs the listener, which logs its line once; a
tap beside the button runs nothing. The button's stored Text label draws its dark glyphs inside
the white button, around its centre, and nowhere else.
usage: app_button_scene.py APP DATA_DIR"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402
from demo_servers import fail  # noqa: E402
import touch_script  # noqa: E402

APP, DATA = sys.argv[1], sys.argv[2]
TIMEOUT = demo_servers.hang_guard()
CLICKED = "SampleButtonHandler: the button was clicked"
# The screen in points (not the 320x568 a profile-less touch layer once assumed); the button
# is 160x60 points at its centre.
WIDTH, HEIGHT = 375, 667
# The runs keep their caches and preferences in a state folder of their own, not the user's.
STATE = demo_servers.own_state("orvane-button-state-")


def run_with_taps(taps):
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as script:
        text, frame = touch_script.taps_script(taps)
        script.write(text)
    try:
        proc = demo_servers.run_app("the app's press at frame %d" % frame,
                                    [APP, "--data", DATA, "--frames", str(frame + 3), "--screen",
                                     "%dx%d@2" % (WIDTH, HEIGHT), "--input", script.name], TIMEOUT)
    finally:
        os.unlink(script.name)
    if proc.returncode != 0:
        fail("the app exited %d; output:\n%s" % (proc.returncode, proc.stdout))
    return proc.stdout.splitlines()


def clicks(lines):
    return [line for line in lines if line.startswith(CLICKED)]


centre = (WIDTH // 2, HEIGHT // 2)
lines = run_with_taps([centre])
if clicks(lines) != [CLICKED + " (1)"]:
    fail("a tap on the button's centre gave %s; output:\n%s" % (clicks(lines), "\n".join(lines)))
lines = run_with_taps([(centre[0], centre[1] + 60), centre])
if clicks(lines) != [CLICKED + " (1)"]:
    fail("a tap below the button, then one on it, gave %s; output:\n%s" % (clicks(lines), "\n".join(lines)))

# The label: the canvas has no scaler, so the button is 160x60 screenshot pixels at the centre.
shot = os.path.join(STATE, "shot.png")
proc = demo_servers.run_app("the app's screenshot run",
                            [APP, "--data", DATA, "--frames", "10", "--screen", "%dx%d@2" % (WIDTH, HEIGHT),
                             "--screenshot", shot], TIMEOUT)
if proc.returncode != 0 or not os.path.exists(shot):
    fail("the screenshot run exited %d; output:\n%s" % (proc.returncode, proc.stdout))
width, height, rows = demo_servers.read_png(shot)
left, right = width // 2 - 80, width // 2 + 80
top, bottom = height // 2 - 30, height // 2 + 30
ink = [(x, y) for y in range(height) for x in range(width) if max(rows[y][x]) < 100]
outside = [p for p in ink if not (left <= p[0] < right and top <= p[1] < bottom)]
if outside:
    fail("%d dark pixels lie outside the button, the first at %s" % (len(outside), outside[0]))
# "OK" at 32 pixels: two glyphs of about 20 x 23 pixels, a few hundred inked pixels.
if len(ink) < 150:
    fail("the label drew %d dark pixels inside the button; a legible \"OK\" has hundreds" % len(ink))
xs, ys = [p[0] for p in ink], [p[1] for p in ink]
centre_x, centre_y = (min(xs) + max(xs)) / 2, (min(ys) + max(ys)) / 2
if abs(centre_x - width / 2) > 4 or abs(centre_y - height / 2) > 6:
    fail("the label's ink is centred at (%.1f, %.1f), not at the button's centre" % (centre_x, centre_y))
if not (25 <= max(xs) - min(xs) <= 80 and 15 <= max(ys) - min(ys) <= 40):
    fail("the label's ink spans %dx%d pixels: not two glyphs of 32 pixels" % (max(xs) - min(xs), max(ys) - min(ys)))
# Gaps between the strokes show the button: the ink's box is far from filled.
box = (max(xs) - min(xs) + 1) * (max(ys) - min(ys) + 1)
if len(ink) > box * 0.6:
    fail("%d of the %d pixels of the label's box are dark: solid blocks, not glyphs" % (len(ink), box))
print("app button scene: passed (label ink %d pixels in a %dx%d box)" % (len(ink), max(xs) - min(xs) + 1,
                                                                         max(ys) - min(ys) + 1))
