#!/usr/bin/env python3
"""The app's default run ends on the start login screen: with the simulated update server the
resources update, the main scene starts, the native library answers that no login is stored
and the dialog manager shows the start login screen from the gui bundle. Its screenshot must
show the screen's panel over the whole canvas (the sample content of the scene lies under it),
the title's light ink in its box, and the orange login button with its dark label; the run
logs no error and no missing prefab.
usage: app_start_login_screen.py APP DATA_DIR UPDATESERVER_SIM SERVER_ROOT"""
import atexit
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402
import png_pixels  # noqa: E402

APP, DATA, SIM, ROOT = sys.argv[1:5]
TIMEOUT = demo_servers.hang_guard()
WIDTH, HEIGHT, SCALE = 375, 667, 2
PANEL = (22, 79, 107)
BUTTON = (244, 158, 45)
STATE = tempfile.mkdtemp(prefix="orvane-login-screen-")
atexit.register(shutil.rmtree, STATE, True)


def fail(text):
    print("FAIL: " + text, flush=True)
    sys.exit(1)


def near(got, want):
    return all(abs(a - b) <= 2 for a, b in zip(got, want))


server = subprocess.Popen([SIM, "--port", "0", "--root", ROOT], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          text=True)
atexit.register(server.kill)
match = re.match(r"updateserver-sim: (http://127\.0\.0\.1:\d+) serving ", demo_servers.server_line(server))
if not match:
    fail("the update server did not start")
shot = os.path.join(STATE, "shot.png")
env = dict(os.environ, ORVANE_STATE_DIR=os.path.join(STATE, "state"))
try:
    proc = subprocess.run([APP, "--data", DATA, "--frames", "120", "--update-url", match.group(1),
                           "--screen", "%dx%d@%d" % (WIDTH, HEIGHT, SCALE), "--screenshot", shot, "--log-levels"],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, env=env, timeout=TIMEOUT)
except subprocess.TimeoutExpired:
    demo_servers.hang("the app", TIMEOUT)
if proc.returncode != 0:
    fail("the app exited %d; output:\n%s" % (proc.returncode, proc.stdout))
for bad in ("[ERROR]", "[EXCEPTION]", "no dialog prefab", "holds no dialog", "script on this Behaviour is missing",
            "could not be loaded from the resource file"):
    if bad in proc.stdout:
        fail("the run logged %r; output:\n%s" % (bad, proc.stdout))
errors = demo_servers.error_lines(proc.stdout)
if errors:
    fail("the run logged error lines %s; output:\n%s" % (errors, proc.stdout))
if "AppMainScene: the main scene started" not in proc.stdout:
    fail("the main scene never started; output:\n%s" % proc.stdout)
try:
    width, height, rows = png_pixels.read_png(shot)
except (OSError, png_pixels.PNGError) as error:
    fail("no readable screenshot: %s" % error)
if (width, height) != (WIDTH * SCALE, HEIGHT * SCALE):
    fail("the screenshot is %dx%d" % (width, height))

# The panel fills the canvas, also where the scene's sample image and raw image lie.
for x, y in ((20, 20), (730, 20), (20, 1314), (730, 1314), (375, 600), (311, 283), (375, 667)):
    if not near(rows[y][x], PANEL):
        fail("pixel (%d, %d) is %s, not the panel's %s" % (x, y, rows[y][x], PANEL))
# The login button: 420 x 110 units centred 260 below the middle.
for x, y in ((170, 877), (580, 877), (170, 977), (580, 977)):
    if not near(rows[y][x], BUTTON):
        fail("pixel (%d, %d) is %s, not the button's %s" % (x, y, rows[y][x], BUTTON))
for x, y in ((160, 927), (590, 927), (375, 867), (375, 987)):
    if not near(rows[y][x], PANEL):
        fail("pixel (%d, %d) is %s: the button is larger than it should be" % (x, y, rows[y][x]))


def count(box, test):
    x0, y0, x1, y1 = box
    return sum(1 for y in range(y0, y1) for x in range(x0, x1) if test(rows[y][x])), (x1 - x0) * (y1 - y0)


# The title: light ink in its box, neither missing nor a solid block.
light, area = count((55, 307, 695, 427), lambda p: min(p) > 200)
if not area * 0.01 < light < area * 0.3:
    fail("the title box holds %d light pixels of %d" % (light, area))
# The button's label: dark ink inside the button.
dark, area = count((170, 877, 580, 977), lambda p: max(p) < 80)
if not area * 0.005 < dark < area * 0.3:
    fail("the button holds %d dark pixels of %d" % (dark, area))
print("start login screen: panel, title (%d light pixels) and button (%d dark pixels) drawn" % (light, dark))
