#!/usr/bin/env python3
"""The information portal end to end, the way scripts/run.sh runs the app: the simulated update
server, the simulated application server with the demo account and the simulated novel service
(the catalogue, its solid-colour covers and the portal's pages), the app given all three. On one
state folder: the demo phone login (content/demo/phone-login.txt) stores the login; then
content/demo/portal.txt opens the portal, signs its second tab in (the service logs the forum page
fetched with the sign-in cookie, the application server the token query and no token report)
and opens the novel tab: the covers show two to a row, each in its own colour, under the tab bar;
then content/demo/reader.txt taps the first cover: the reader shows its first chapter on the
first theme of the reader settings (a white page, black text), the novel's name above it and the
status line and battery in the font colour. Each run logs no error.
usage: app_portal_novels.py APP DATA_DIR UPDATESERVER_SIM SERVER_ROOT APPSERVER_SIM NOVELSERVICE_SIM SOURCE_DIR [OUT_DIR]"""
import atexit
import os
import re
import subprocess
import sys
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402
from demo_servers import fail  # noqa: E402

APP, DATA, UPDATE_SIM, ROOT, APP_SIM, NOVEL_SIM, SOURCE = sys.argv[1:8]
OUT = sys.argv[8] if len(sys.argv) > 8 else None
ROAD = demo_servers.Road(APP, DATA, "portal", OUT, source=SOURCE, update=(UPDATE_SIM, ROOT), app_sim=APP_SIM)
TAB_BAR = (22, 79, 107)
STATE = ROAD.state


def near(got, want, slack=4):
    return demo_servers.near(got, want, slack)


def cover_colour(name):
    """The simulated service paints a cover in the colour its address's CRC gives."""
    crc = zlib.crc32(("/covers/" + name).encode()) & 0xffffffff
    return (crc & 0xff, (crc >> 8) & 0xff, (crc >> 16) & 0xff)


novel_log = os.path.join(STATE, "novel.log")
novel_out = open(novel_log, "w")
novel = subprocess.Popen([NOVEL_SIM, "--port", "0", "--catalogue", ROAD.content("sim", "novels.txt"),
                          "--signing-key", "orvane-novel-sim", "--cert-out", os.path.join(STATE, "ca.pem"),
                          "--pages", ROAD.content("web", "portal")],
                         stdout=novel_out, stderr=subprocess.STDOUT, text=True)
atexit.register(novel.kill)
# The service names its address once it serves: waited for up to the hang guard, not a fixed time.
NOVEL = None
started = time.monotonic()
while NOVEL is None:
    with open(novel_log) as log:
        found = re.search(r"novelservice-sim: (https://127\.0\.0\.1:\d+) serving ", log.read())
    if found:
        NOVEL = found.group(1)
    elif novel.poll() is not None:
        fail("the novel service did not start")
    elif time.monotonic() - started > ROAD.timeout:
        demo_servers.hang("the novel service's start", ROAD.timeout)
    else:
        time.sleep(0.05)


def run(name, inputs, frames):
    """One run of the app against a fresh application server; the screenshot's rows and what the
    servers saw."""
    server = ROAD.app_server()
    done = ROAD.run(name, frames, inputs, [server],
                    ["--service", "web=" + ROAD.url + "/web", "--service", "novel=" + NOVEL, "--service",
                     "portal=" + NOVEL, "--ca-file", os.path.join(STATE, "ca.pem")],
                    bad_lines=("[ERROR]", "[EXCEPTION]", "holds no dialog", "has no prefab",
                               "script on this Behaviour is missing"))
    return done.rows, server.lines(), done.log


rows, seen, _ = run("login", "phone-login.txt", 120)
if "received id 4" not in seen:
    fail("login: the server never heard the hand login:\n" + "\n".join(seen))

rows, seen, output = run("portal", "portal.txt", 300)
with open(novel_log) as log:
    pages = log.read()
if "page forum.html with the sign-in cookie" not in pages:
    fail("portal: the forum page was never fetched with the sign-in cookie:\n" + pages)
if "received id 151" not in seen:
    fail("portal: the application server never heard the token query:\n" + "\n".join(seen))
if "received id 153" in seen:
    fail("portal: a token the server gave was reported back")
for x, y in ((20, 10), (730, 10), (375, 100)):
    if not near(rows[y][x], TAB_BAR):
        fail("portal: pixel (%d, %d) is %s, not the tab bar's %s" % (x, y, rows[y][x], TAB_BAR))
# Two covers to a row: the middle of each 360-unit cell, in the first two rows.
colours = [cover_colour("cover%d.png" % n) for n in range(1001, 1006)]
shown = []
for x, y in ((188, 330), (562, 330), (188, 810), (562, 810)):
    pixel = rows[y][x]
    match = [c for c in colours if near(pixel, c)]
    if not match:
        fail("portal: pixel (%d, %d) is %s, none of the covers' colours %s" % (x, y, pixel, colours))
    shown.append(match[0])
if len(set(shown)) != 4:
    fail("portal: the first four covers are not four different novels: %s" % shown)
# Between the two covers of a row lies the page, not a third cover.
if any(near(rows[330][375], c) for c in colours):
    fail("portal: a cover lies in the middle of the first row")
# The reload button ("R", the accent orange at the top right) ends above the first row of
# covers, so it covers no cover and no badge.
ACCENT = rows[150][695]
button_rows = [y for y in range(110, 400) if near(rows[y][695], ACCENT)]
cover_top = next((y for y in range(110, 400) if any(near(rows[y][562], c) for c in colours)), None)
if not button_rows or cover_top is None or max(button_rows) >= cover_top:
    fail("portal: the reload button (rows %s) reaches the first covers (from y %s)"
         % (button_rows[:1] + button_rows[-1:], cover_top))
print("portal: tab 2 signed in by its cookie; the novel tab shows the covers two to a row", flush=True)

rows, seen, _ = run("reader", "reader.txt", 400)


def dark(x0, x1, y0, y1):
    return sum(1 for y in range(y0, y1) for x in range(x0, x1) if sum(rows[y][x][:3]) < 300)


# No stored reader settings: the settings panel's first theme, a white page with black text.
for x, y in ((375, 700), (20, 600), (730, 1000), (375, 330)):
    if not near(rows[y][x], (255, 255, 255)):
        fail("reader: pixel (%d, %d) is %s, not the first theme's white page" % (x, y, rows[y][x]))
# The chapter's first lines under the name, and nothing of the list or the tutorial below them.
if dark(30, 720, 90, 160) < 1000:
    fail("reader: the page shows no text under its title")
if dark(30, 300, 20, 60) < 300:
    fail("reader: the novel's name is missing above the page")
if dark(30, 720, 300, 1200) != 0:
    fail("reader: something dark lies on the page below the chapter's first lines")
# The status line and the battery take the font colour at the status alpha over the page.
for x, y in ((54, 1289), (375, 1253)):
    if not near(rows[y][x], (106, 106, 106), 8):
        fail("reader: pixel (%d, %d) is %s, not the status grey" % (x, y, rows[y][x]))
print("reader: the first cover opened the reader on its first chapter", flush=True)
