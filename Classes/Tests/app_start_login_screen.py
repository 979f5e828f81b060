#!/usr/bin/env python3
"""The app's default run ends on the start login screen: with the simulated update server the
resources update, the main scene starts, the native library answers that no login is stored
and the dialog manager shows the start login screen from the gui bundle. Its screenshot must
show the screen's panel over the whole canvas (the sample content of the scene lies under it),
the title's light ink in its box, and the orange login button with its dark label; the run
logs no error and no missing prefab.
usage: app_start_login_screen.py APP DATA_DIR UPDATESERVER_SIM SERVER_ROOT"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402
from demo_servers import fail  # noqa: E402

APP, DATA, SIM, ROOT = sys.argv[1:5]
ROAD = demo_servers.Road(APP, DATA, "login-screen", update=(SIM, ROOT))
PANEL = (22, 79, 107)
BUTTON = (244, 158, 45)


def near(got, want):
    return demo_servers.near(got, want, 2)


done = ROAD.run("start", 120, options=["--log-levels"],
                bad_lines=demo_servers.BAD_LINES + ("could not be loaded from the resource file",))
errors = demo_servers.error_lines(done.log)
if errors:
    fail("the run logged error lines %s; output:\n%s" % (errors, done.log))
if "AppMainScene: the main scene started" not in done.log:
    fail("the main scene never started; output:\n%s" % done.log)
rows = done.rows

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
    return demo_servers.count(rows, box, test)


# The title: light ink in its box, neither missing nor a solid block.
light, area = count((55, 307, 695, 427), lambda p: min(p) > 200)
if not area * 0.01 < light < area * 0.3:
    fail("the title box holds %d light pixels of %d" % (light, area))
# The button's label: dark ink inside the button.
dark, area = count((170, 877, 580, 977), lambda p: max(p) < 80)
if not area * 0.005 < dark < area * 0.3:
    fail("the button holds %d dark pixels of %d" % (dark, area))
print("start login screen: panel, title (%d light pixels) and button (%d dark pixels) drawn" % (light, dark))
