#!/usr/bin/env python3
"""The account screens end to end, the way scripts/run.sh runs the app: the simulated update
server and the simulated application server with the demo account (content/sim/appserver-demo.txt),
the app pointed at both (--app-server). On a fresh state folder the app shows the start login
screen; with the demo input (content/demo/phone-login.txt: tap, type the phone, get a code,
type the code, log in) it signs in and shows the main dialog with the current demo passport's
masked name, its level badge and the bottom bar's first tab; a plain run on that state folder
then opens on the main dialog at once (the stored login), and the settings' logout
(content/demo/settings-logout.txt) ends on the phone login dialog. Each run logs no error.
usage: app_account_screens.py APP DATA_DIR UPDATESERVER_SIM SERVER_ROOT APPSERVER_SIM SOURCE_DIR [OUT_DIR]"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402
from app_colours import BAND, ORANGE  # noqa: E402
from demo_servers import count, fail  # noqa: E402

APP, DATA, UPDATE_SIM, ROOT, APP_SIM, SOURCE = sys.argv[1:7]
OUT = sys.argv[7] if len(sys.argv) > 7 else None
ROAD = demo_servers.Road(APP, DATA, "account", OUT, source=SOURCE, update=(UPDATE_SIM, ROOT), app_sim=APP_SIM)
NAME_BACKGROUND = (23, 79, 107)
LEVEL_2 = (51, 173, 82)
TAB = (184, 76, 0)
NORMAL_TAB = (41, 46, 56)


def run(name, inputs=None):
    """One run of the app against a fresh application server (as each scripts/run.sh starts
    one); the screenshot's rows and what the server saw."""
    server = ROAD.app_server()
    done = ROAD.run(name, 120, inputs, [server], secrets=("123456", "S-demo-13800000000"))
    return done.rows, server.lines()


def expect(rows, name, points, colour, what):
    demo_servers.expect(rows, name, points, colour, what, 3)


def expect_main_dialog(name, rows):
    # The current passport's name on its dark band at the top of the panel, in light ink
    # ("sw*******01", about 270 pixels wide).
    expect(rows, name, ((250, 150), (495, 150), (250, 210), (495, 210)), NAME_BACKGROUND, "the name band")
    light, area = count(rows, (245, 150, 505, 212), lambda p: min(p) > 200)
    if not area * 0.05 < light < area * 0.5:
        fail("%s: the name band holds %d light pixels of %d" % (name, light, area))
    # The level-2 badge of the stored safety check, with its caption in dark ink (white on the
    # badge's green would read at under 3:1).
    expect(rows, name, ((80, 340), (220, 340), (80, 420), (220, 420)), LEVEL_2, "the level badge")
    badge, area = count(rows, (80, 340, 220, 420), lambda p: max(p) < 80)
    if not 0 < badge < area * 0.4:
        fail("%s: the level badge holds %d dark pixels of %d" % (name, badge, area))
    # The bottom bar's first tab selected, the second not.
    expect(rows, name, ((25, 1245), (160, 1245), (25, 1290), (160, 1290)), TAB, "the first tab")
    expect(rows, name, ((215, 1245), (350, 1290)), NORMAL_TAB, "the second tab")
    return light


# ---- 1: a fresh state folder shows the start login screen ----
rows, seen = run("start")
expect(rows, "start", ((20, 20), (730, 1314), (375, 600)), BAND, "the start screen's panel")
expect(rows, "start", ((170, 877), (580, 877), (170, 977), (580, 977)), ORANGE, "the login button")
light, area = count(rows, (55, 307, 695, 427), lambda p: min(p) > 200)
if not area * 0.01 < light < area * 0.3:
    fail("start: the title box holds %d light pixels of %d" % (light, area))
if "received id 4" in seen or "received id 6" in seen:
    fail("start: a login reached the server without one typed or stored:\n" + "\n".join(seen))

# ---- 2: the demo input signs in ----
rows, seen = run("phone-login", "phone-login.txt")
for line in ("received id 3", "received id 4", "received id 150", "received id 13"):
    if line not in seen:
        fail("phone-login: the server never logged %r:\n%s" % (line, "\n".join(seen)))
ink = expect_main_dialog("phone-login", rows)

# ---- 3: the next plain run uses the stored login ----
rows, seen = run("stored-login")
if "received id 6" not in seen or "received id 4" in seen:
    fail("stored-login: expected an automatic login only:\n" + "\n".join(seen))
expect_main_dialog("stored-login", rows)

# ---- 4: settings, log out, ok: the server hears the logout and the phone login dialog shows ----
rows, seen = run("logout", "settings-logout.txt")
if "received id 10" not in seen:
    fail("logout: the server never heard the logout:\n" + "\n".join(seen))
# The login dialog's dark band and its light title, and no passport panel any more.
expect(rows, "logout", ((20, 20), (730, 20), (20, 340), (730, 340)), BAND, "the login dialog's band")
light, area = count(rows, (150, 140, 600, 230), lambda p: min(p) > 200)
if not area * 0.05 < light < area * 0.5:
    fail("logout: the login dialog's title holds %d light pixels of %d" % (light, area))
print("account screens: start screen, phone login to the main dialog (%d light pixels of the name), "
      "stored login, logout" % ink)
