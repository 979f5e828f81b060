#!/usr/bin/env python3
"""The app on the button sample: a scene with a canvas, an event system with the touch input
module, a graphic raycaster and a button whose stored click listener is a sample script's
method. A scripted tap on the button's centre runs the listener, which logs its line once; a
tap beside the button runs nothing.
usage: app_button_scene.py APP DATA_DIR"""
import atexit
import os
import shutil
import subprocess
import sys
import tempfile

APP, DATA = sys.argv[1], sys.argv[2]
TIMEOUT = 60.0
CLICKED = "SampleButtonHandler: the button was clicked"
# The screen in points (not the 320x568 a profile-less touch layer once assumed); the button
# is 160x60 points at its centre.
WIDTH, HEIGHT = 375, 667
# The runs keep their caches and preferences in a state folder of their own, not the user's.
STATE = tempfile.mkdtemp(prefix="orvane-button-state-")
atexit.register(shutil.rmtree, STATE, True)
os.environ["ORVANE_STATE_DIR"] = STATE


def fail(text):
    print("FAIL: " + text, flush=True)
    sys.exit(1)


def run_with_taps(taps):
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as script:
        frame = 3
        for number, (x, y) in enumerate(taps, start=1):
            script.write("%d began %d %d %d\n%d ended %d %d %d\n" % (frame, number, x, y, frame + 2, number, x, y))
            frame += 4
    try:
        proc = subprocess.run([APP, "--data", DATA, "--frames", str(frame + 3), "--screen",
                               "%dx%d@2" % (WIDTH, HEIGHT), "--input", script.name],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=TIMEOUT)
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
print("app button scene: passed")
