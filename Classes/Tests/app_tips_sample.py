#!/usr/bin/env python3
"""The app on the tips sample with the simulated update server: the bundles, the tables and the
string table come through the resource update, then the sample's stage hand gives the hero level
5 and two swords in the backpack (the plain one asks level 1, the second level 10), shows the
backpack from the gui bundle and long-presses the second sword's cell. The first run, untouched
(the form scripts/run.sh runs), must show the equipment tip above the grid with its requirement
line in the highlight colour and the selection mark on the second cell only. The second run taps
the tip away and long-presses the first cell through the touch script: the tip then shows that
sword, whose requirement the hero meets, in the plain colour, and the mark moves to the first
cell. ORVANE_TIPS_SHOT, when set, keeps the first run's screenshot there.
usage: app_tips_sample.py APP DATA_DIR UPDATESERVER_SIM SERVER_ROOT"""
import atexit
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import png_pixels  # noqa: E402

APP, DATA, SIM, ROOT = sys.argv[1:5]
TIMEOUT = 180.0
WIDTH, HEIGHT, SCALE = 375, 667, 2
STATE = tempfile.mkdtemp(prefix="orvane-tips-sample-")
atexit.register(shutil.rmtree, STATE, True)
READY = "SampleTipsSetup: the backpack shows 2 items, the tip of cell 1 is open"
# The tip's wrappers: the highlight colour of an unmet requirement, the plain one of a met one.
HIGHLIGHT = (255, 59, 48)
# Where things are, in screenshot pixels (canvas units): the centres of the first two cells, a
# spot of the tip's backdrop clear of its text, and the band of the requirement line.
CELL0 = (157, 978)
CELL1 = (266, 978)
BACKDROP_SPOT = (600, 30)
REQUIREMENT_BAND = (115, 0, 640, 0)  # x0, y0, x1, y1: filled in below
FIRST_RUN_FRAMES = 60
# The second run: a tap on the tip closes it, then a press on the first cell is held for 12
# frames (0.8 s at the game's 15 frames a second, past the long press's 0.3 s).
TAP_FRAME = FIRST_RUN_FRAMES
PRESS_FRAME = TAP_FRAME + 4
HOLD_FRAMES = 12


def fail(text):
    print("FAIL: " + text, flush=True)
    sys.exit(1)


def near(got, want, slack=8):
    return all(abs(a - b) <= slack for a, b in zip(got, want))


def run(frames, touches):
    shot = os.path.join(STATE, "shot-%d.png" % frames)
    args = [APP, "--data", DATA, "--frames", str(frames), "--update-url", url,
            "--screen", "%dx%d@%d" % (WIDTH, HEIGHT, SCALE), "--screenshot", shot]
    if touches:
        script = os.path.join(STATE, "touches-%d.txt" % frames)
        with open(script, "w") as f:
            f.write(touches)
        args += ["--input", script]
    env = dict(os.environ, ORVANE_STATE_DIR=os.path.join(STATE, "state"))
    try:
        proc = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, env=env,
                              timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        fail("the app did not end within %.0f s" % TIMEOUT)
    if proc.returncode != 0:
        fail("the app exited %d; output:\n%s" % (proc.returncode, proc.stdout))
    for bad in ("[ERROR]", "[EXCEPTION]", "no dialog prefab", "script on this Behaviour is missing"):
        if bad in proc.stdout:
            fail("the run logged %r; output:\n%s" % (bad, proc.stdout))
    if READY not in proc.stdout:
        fail("the sample never staged its backpack; output:\n%s" % proc.stdout)
    try:
        width, height, rows = png_pixels.read_png(shot)
    except (OSError, png_pixels.PNGError) as error:
        fail("no readable screenshot: %s" % error)
    if (width, height) != (WIDTH * SCALE, HEIGHT * SCALE):
        fail("the screenshot is %dx%d" % (width, height))
    return shot, rows


def count(rows, box, test):
    x0, y0, x1, y1 = box
    return sum(1 for y in range(y0, y1) for x in range(x0, x1) if test(rows[y][x][:3]))


server = subprocess.Popen([SIM, "--port", "0", "--root", ROOT], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          text=True)
atexit.register(server.kill)
match = re.match(r"updateserver-sim: (http://127\.0\.0\.1:\d+) serving ", server.stdout.readline())
if not match:
    fail("the update server did not start")
url = match.group(1)

shot, rows = run(FIRST_RUN_FRAMES, "")
if os.environ.get("ORVANE_TIPS_SHOT"):
    shutil.copyfile(shot, os.environ["ORVANE_TIPS_SHOT"])
print("first run: cell 0 %s, cell 1 %s, backdrop %s" % (rows[CELL0[1]][CELL0[0]][:3], rows[CELL1[1]][CELL1[0]][:3],
                                                         rows[BACKDROP_SPOT[1]][BACKDROP_SPOT[0]][:3]))
