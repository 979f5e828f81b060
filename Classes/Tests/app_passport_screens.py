#!/usr/bin/env python3
"""The passport screens end to end, the way scripts/run.sh runs the app: the simulated update
server, the simulated application server with the demo account and the simulated account site,
the app told the site's address and given its certificate for the site only. The demo phone
login stores the login; on it content/demo/add-passport.txt opens the passport list and adds
the site's test account with its password, check code and the SMS code: the list shows the new
passport's row with its name in green and the add row below, and under the list the legend of
the rows' marks (usable, bind again, current) in the marks' own colours. Then
content/demo/remove-passport.txt unbinds the first demo passport: the list shows one row fewer.
Between the runs the device-wide SMS throttle's record is removed, as the minute it waits
would. A fresh run without input opens on the start screen. No run logs an error or a secret.
usage: app_passport_screens.py APP DATA_DIR UPDATESERVER_SIM SERVER_ROOT APPSERVER_SIM ACCOUNTSITE_SIM
       SOURCE_DIR [OUT_DIR]"""
import atexit
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402
from app_colours import BAND  # noqa: E402
from demo_servers import fail  # noqa: E402

APP, DATA, UPDATE_SIM, ROOT, APP_SIM, SITE_SIM, SOURCE = sys.argv[1:8]
OUT = sys.argv[8] if len(sys.argv) > 8 else None
ROAD = demo_servers.Road(APP, DATA, "passport", OUT, source=SOURCE, update=(UPDATE_SIM, ROOT), app_sim=APP_SIM)
STATE = ROAD.state
ROW = (33, 51, 69)
CARD = (255, 255, 255)
PAGE = (240, 242, 245)
# The list's rows in screenshot pixels: the first row's top, the step, the height; the name's
# region inside a row.
ROW_TOP, ROW_STEP, ROW_HEIGHT = 150, 122, 110
NAME_X = (60, 330)
SECRETS = ("secret", "123456", "1074", "Welcome, player", "S-demo-13800000000")


def near(got, want, slack=6):
    return demo_servers.near(got, want, slack)


def account_site(name):
    """The account site for one run: it names its address, then its certificate, which the app
    is given for the site only; terminated after the run."""
    site = subprocess.Popen([SITE_SIM, "--port", "0"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    atexit.register(site.kill)
    site_url = demo_servers.server_line(site).strip()
    cert = re.match(r"certificate (.+)$", demo_servers.server_line(site).strip())
    if not site_url.startswith("https://127.0.0.1:") or not cert:
        site.kill()
        fail("%s: the account site did not start" % name)
    return demo_servers.Server(site, ["--account-site", site_url, "--account-site-ca", cert.group(1)], terminate=True)


def run(name, inputs=None, frames=480):
    server = ROAD.app_server()
    done = ROAD.run(name, frames, inputs, [server, account_site(name)], secrets=SECRETS)
    return done.rows, server.lines(), done.log


def free_the_sms_throttle():
    for folder, _, files in os.walk(os.path.join(STATE, "state")):
        if "SmsRequest.xml" in files:
            os.remove(os.path.join(folder, "SmsRequest.xml"))


def row_kind(rows, index):
    """What the list shows at row index: "row" (a passport row), "add" (the add row), "none"."""
    top = ROW_TOP + ROW_STEP * index
    # Right of the name and left of the marks; the add row's card at its right end.
    if near(rows[top + ROW_HEIGHT // 2][450], ROW):
        return "row"
    if near(rows[top + ROW_HEIGHT // 2][715], CARD):
        return "add"
    return "none"


def green_pixels(rows, index):
    top = ROW_TOP + ROW_STEP * index
    return sum(1 for y in range(top + 10, top + ROW_HEIGHT - 10) for x in range(*NAME_X)
               if rows[y][x][1] > 180 and rows[y][x][0] < 90 and rows[y][x][2] < 90)


def light_pixels(rows, index):
    top = ROW_TOP + ROW_STEP * index
    return sum(1 for y in range(top + 10, top + ROW_HEIGHT - 10) for x in range(*NAME_X) if min(rows[y][x]) > 150)


def layout(rows):
    return [row_kind(rows, i) for i in range(6)]


# ---- 1: the demo phone login stores the login; on it the demo input adds a passport ----
run("login", "phone-login.txt", 120)
free_the_sms_throttle()
rows, seen, log = run("add", "add-passport.txt", 420)
for line in ("received id 15", "received id 19"):
    if line not in seen:
        fail("add: the server never logged %r:\n%s" % (line, "\n".join(seen)))
kinds = layout(rows)
if kinds[:5] != ["row", "row", "row", "row", "add"]:
    fail("add: the list shows %s, not four passport rows and the add row" % kinds)
greens = [green_pixels(rows, i) for i in range(4)]
named = [i for i, g in enumerate(greens) if g > 150]
if len(named) != 1:
    fail("add: green name pixels per row %s; expected one green name" % greens)
others = [light_pixels(rows, i) for i in range(4) if i != named[0]]
if min(others) < 150:
    fail("add: the other rows' names are missing (light pixels %s)" % others)
# Under the list, the marks' legend: each swatch is the colour of one kind of row mark (the
# first row's usable marks, the second row's current marks, the third row's bind-again marks),
# and a word in dark ink follows it.
LEGEND_Y = 1137
LEGEND = (("usable", 65, (690, ROW_TOP + 55)), ("bind again", 295, (690, ROW_TOP + 2 * ROW_STEP + 55)),
          ("current", 525, (560, ROW_TOP + ROW_STEP + 55)))
for what, swatch_x, mark in LEGEND:
    swatch, shown = rows[LEGEND_Y][swatch_x], rows[mark[1]][mark[0]]
    if near(shown, ROW) or not near(swatch, shown, 3):
        fail("add: the legend's %s swatch is %s, the row's mark %s" % (what, swatch, shown))
    word = (swatch_x + 20, LEGEND_Y - 15, swatch_x + 200, LEGEND_Y + 15)
    ink, _ = demo_servers.count(rows, word, lambda p: max(p) < 90)
    if ink < 30:
        fail("add: the legend's %s word shows %d dark pixels" % (what, ink))

# ---- 2: on the stored login, the second demo unbinds the first passport ----
free_the_sms_throttle()
rows, seen, log = run("remove", "remove-passport.txt", 420)
for line in ("received id 24", "received id 28"):
    if line not in seen:
        fail("remove: the server never logged %r:\n%s" % (line, "\n".join(seen)))
kinds = layout(rows)
if kinds[:4] != ["row", "row", "add", "none"]:
    fail("remove: the list shows %s, not the two passports left and the add row" % kinds)

# ---- 3: a fresh run without input opens on the start screen ----
shutil.rmtree(os.path.join(STATE, "state"), True)
rows, seen, log = run("plain", None, 120)
for x, y in ((20, 20), (730, 1314), (375, 600)):
    if not near(rows[y][x], BAND, 3):
        fail("plain: pixel (%d, %d) is %s, not the start screen's panel" % (x, y, rows[y][x]))
print("passport screens: added (row %d green, %d green pixels), removed (two rows and the add row), start screen"
      % (named[0], greens[named[0]]))
