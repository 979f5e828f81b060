#!/usr/bin/env python3
"""The content screens end to end, the way scripts/run.sh runs the app: the simulated update
server (which also serves the content's web pages) and the simulated application server with the
demo account, the app given both and the web service (--service web=...). On one state folder:
the demo phone login (content/demo/phone-login.txt) stores the login; a plain run then shows the
bell's unread dot (the automatic login's security notices); content/demo/notices.txt opens the
notice list (a day separator above unread security notices, each of the server's once); content/demo/help-page.txt opens the
settings' help page, whose text the web view paints over the frame (title bar, a white page with
dark glyphs and blue links); content/demo/points-mall.txt, in a debug build, opens the balance
dialog and the points mall (balance 1200, the goods rows) and drags the list to its end, which
makes the server log the request of page 2. Each run logs no error.
usage: app_content_screens.py APP DATA_DIR UPDATESERVER_SIM SERVER_ROOT APPSERVER_SIM SOURCE_DIR [OUT_DIR]"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402
from app_colours import BAND, ORANGE  # noqa: E402
from demo_servers import count, fail  # noqa: E402

APP, DATA, UPDATE_SIM, ROOT, APP_SIM, SOURCE = sys.argv[1:7]
OUT = sys.argv[7] if len(sys.argv) > 7 else None
ROAD = demo_servers.Road(APP, DATA, "content", OUT, source=SOURCE, update=(UPDATE_SIM, ROOT), app_sim=APP_SIM)
HEIGHT, SCALE = ROAD.height, ROAD.scale
UNREAD = (219, 237, 249)
READ = (255, 255, 255)
SECURITY_ICON = (216, 51, 51)
NOTICE_DOT = (229, 51, 51)


def near(got, want, slack=3):
    return demo_servers.near(got, want, slack)


def run(name, inputs=None, frames=150):
    """One run of the app against a fresh application server; the screenshot's rows and what the
    server saw."""
    server = ROAD.app_server()
    done = ROAD.run(name, frames, inputs, [server], ["--service", "web=" + ROAD.url + "/web"],
                    bad_lines=demo_servers.BAD_LINES + ("cannot be painted",))
    return done.rows, server.lines()


def expect(rows, name, points, colour, what):
    demo_servers.expect(rows, name, points, colour, what, 3)


def dark(p):
    return max(p) < 100


def runs_down(rows, x, y0, y1, colour):
    """How many separate stretches of the colour the column x holds between y0 and y1."""
    stretches, inside = 0, False
    for y in range(y0, y1):
        hit = near(rows[y][x], colour)
        if hit and not inside:
            stretches += 1
        inside = hit
    return stretches


def stretches_down(rows, x, y0, y1, colour):
    """The (first, last) y of each stretch of the colour in the column x between y0 and y1."""
    found, start = [], None
    for y in range(y0, y1):
        if near(rows[y][x], colour):
            start = y if start is None else start
        elif start is not None:
            found.append((start, y - 1))
            start = None
    return found


def expect_title_bar(rows, name):
    expect(rows, name, ((200, 10), (560, 10), (200, 100), (560, 100)), BAND, "the title bar")
    light, area = count(rows, (180, 15, 570, 100), lambda p: min(p) > 200)
    if not 0 < light < area * 0.4:
        fail("%s: the title bar holds %d light pixels of %d" % (name, light, area))


# ---- 1: the demo login is stored; 2: the automatic login's notices light the bell's dot ----
rows, seen = run("login", "phone-login.txt", frames=120)
if "received id 4" not in seen:
    fail("login: the server never heard the hand login:\n" + "\n".join(seen))
rows, seen = run("main", frames=60)
if "received id 6" not in seen or "received id 53" not in seen:
    fail("main: expected the automatic login and the notice query:\n" + "\n".join(seen))
dot, area = count(rows, (84, 6, 104, 26), lambda p: near(p, NOTICE_DOT))
if dot < area * 0.8:
    fail("main: the bell's unread dot holds %d of %d pixels" % (dot, area))

# ---- 3: the notice list: a day separator on top, unread security notices under it ----
rows, seen = run("notices", "notices.txt")
expect_title_bar(rows, "notices")
# Every notice row shows its text, not only its background and icon: the title right of the icon,
# the time at the right and the message under the title, each in dark ink (the rows are found by
# their icons; a row the screen's end cuts is left out).
notice_rows = [(top + bottom) // 2 for top, bottom in stretches_down(rows, 18, 184, HEIGHT * SCALE, SECURITY_ICON)]
notice_rows = [y for y in notice_rows if y + 70 < HEIGHT * SCALE]
# The demo server's three security notices, each once: the second run's login sent them again.
if len(notice_rows) != 3:
    fail("notices: %d whole security notice rows show, not the demo's 3" % len(notice_rows))
for number, y in enumerate(notice_rows, start=1):
    for what, box in (("title", (110, y - 20, 480, y + 25)), ("time", (530, y - 12, 740, y + 14)),
                      ("message", (110, y + 28, 700, y + 68))):
        ink, area = count(rows, box, dark)
        if not area * 0.02 < ink < area * 0.5:
            fail("notices: row %d's %s holds %d dark pixels of %d" % (number, what, ink, area))
# The first row is a separator (74 pixels high): the unread background and the day in dark ink,
# no notice icon.
expect(rows, "notices", ((300, 116), (700, 116), (300, 178), (700, 178)), UNREAD, "the separator")
ink, area = count(rows, (10, 120, 260, 176), dark)
if not area * 0.02 < ink < area * 0.5:
    fail("notices: the separator's day holds %d dark pixels of %d" % (ink, area))
if runs_down(rows, 18, 110, 184, SECURITY_ICON) != 0:
    fail("notices: the separator carries a notice icon")
# Unread security notices follow: their background and their red icons down the left edge.
expect(rows, "notices", ((60, 200), (60, 300)), UNREAD, "an unread notice")
icons = runs_down(rows, 18, 184, HEIGHT * SCALE, SECURITY_ICON)
if icons != 3:
    fail("notices: %d unread security notices show, not 3" % icons)
title, area = count(rows, (110, 200, 500, 250), dark)
if title < area * 0.05:
    fail("notices: the first notice's title holds %d dark pixels of %d" % (title, area))

# ---- 4: the help page: the dialog's title bar and the web view's painted page under it ----
rows, seen = run("help", "help-page.txt")
expect_title_bar(rows, "help")
expect(rows, "help", ((20, 130), (730, 130), (20, 1320), (730, 1320), (375, 1200)), READ, "the white page")
glyphs, area = count(rows, (0, 116, 750, 1000), dark)
if not area * 0.01 < glyphs < area * 0.3:
    fail("help: the page holds %d dark glyph pixels of %d" % (glyphs, area))
links, _ = count(rows, (0, 116, 750, 1100), lambda p: p[2] > 150 and p[0] < 80 and p[1] < 80)
if links < 100:
    fail("help: the page's links hold %d blue pixels" % links)

# ---- 5: the points mall of a debug build: the balance, the goods, the next page on a drag ----
ROAD.debug_mode()
rows, seen = run("mall", "points-mall.txt")
expect_title_bar(rows, "mall")
balance, area = count(rows, (250, 120, 500, 182), dark)
if not area * 0.03 < balance < area * 0.5:
    fail("mall: the balance holds %d dark pixels of %d" % (balance, area))
swatches = runs_down(rows, 110, 190, HEIGHT * SCALE, ORANGE)
if swatches < 5:
    fail("mall: %d goods rows show, not at least 5" % swatches)
for line in ("mall page 1 of 3 asked", "mall page 2 of 3 asked"):
    if line not in seen:
        fail("mall: the server never logged %r:\n%s" % (line, "\n".join(seen)))
print("content screens: the notice list, the help page and the points mall show", flush=True)
