#!/usr/bin/env python3
"""The account screens against a hostile application server, the way scripts/run.sh runs the app
against the simulated servers: the demo account's script (content/sim/appserver-demo.txt) with
its texts replaced by markup and by lengths no screen holds: a bound e-mail of
<color=red><size=80>HACKED</size></color> and a bound phone of 3,000 digits in the safety check, a
PC line of markup and 24,000 bytes from an address of closed markup in the QR confirmation, a
sign-in notice whose place is closed markup and general notices whose title is markup and whose
text is 24,000 bytes. Each screen still shows its buttons where they belong, no text is drawn big and
red (the markup reads as characters), and the long texts stay within their screen.
usage: app_hostile_texts.py APP DATA_DIR UPDATESERVER_SIM SERVER_ROOT APPSERVER_SIM SOURCE_DIR CAMERA_DIR [OUT_DIR]"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402
from demo_servers import count, fail  # noqa: E402

APP, DATA, UPDATE_SIM, ROOT, APP_SIM, SOURCE, CAMERA = sys.argv[1:8]
OUT = sys.argv[8] if len(sys.argv) > 8 else None
ROAD = demo_servers.Road(APP, DATA, "hostile", OUT, source=SOURCE, update=(UPDATE_SIM, ROOT), app_sim=APP_SIM)
WIDTH, HEIGHT, SCALE = ROAD.width, ROAD.height, ROAD.scale

MARKUP = "<color=red><size=80>HACKED"
# The same with its tags closed: the form a rich-text label applies when nothing neutralises it.
CLOSED = MARKUP + "</size></color>"
LONG = "W" * 24000
ORANGE = (245, 158, 46)
BAND = (23, 79, 107)
PAGE = (240, 242, 245)


def hostile_script():
    """The demo script with the hostile texts in place of the safety check's addresses, the QR
    login's line, the general notices and the place of the sign-in notices."""
    with open(ROAD.content("sim", "appserver-demo.txt")) as f:
        lines = f.read().splitlines()
    out = []
    for line in lines:
        words = line.split()
        if words[:2] == ["exam", "swordsman01"]:
            line = " ".join(words[:10] + ["9" * 3000, CLOSED])
        elif words[:1] == ["qr"]:
            # A key login (kind 1), whose confirmation shows the line, from an address of markup.
            line = " ".join([words[0], words[1], MARKUP + LONG, CLOSED, "1"])
        elif words[:1] == ["notice"]:
            line = " ".join(words[:3] + [MARKUP, "<b>" + LONG] + words[5:])
        elif words[:1] == ["push"]:
            # The new place of the sign-in notice.
            line = " ".join(CLOSED if word == "Tablet" else word for word in words)
        out.append(line)
    path = os.path.join(ROAD.state, "appserver-hostile.txt")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")
    return path


SCRIPT = hostile_script()


def run(name, frames, inputs, state, camera=False):
    """A run of the app against a fresh hostile server on the state folder; its screenshot's rows
    and what the server logged."""
    server = demo_servers.app_server(APP_SIM, SCRIPT)
    done = ROAD.run(name, frames, inputs, [server], ["--camera", CAMERA] if camera else [], state, secrets=("123456",))
    return done.rows, server.lines()


def red(p):
    return p[0] > 180 and p[1] < 90 and p[2] < 90


def expect_area(rows, name, box, colour, what, share=0.6, slack=8):
    got, area = count(rows, box, lambda p: demo_servers.near(p, colour, slack))
    if got < area * share:
        fail("%s: %s holds %d of %d pixels of %s" % (name, what, got, area, colour))


def no_markup(rows, name, left=0):
    """Markup applied would draw "HACKED" 80 points high in red: 8,000 red pixels and more (right
    of left, where a screen's own red marks end)."""
    reds, _ = count(rows, (left, 0, WIDTH * SCALE, HEIGHT * SCALE), red)
    if reds > 1500:
        fail("%s: %d red pixels: the server's markup took effect" % (name, reds))
    return reds


# ---- the safety check: the return button on the title bar, the item rows' page below ----
run("login", 120, "phone-login.txt", "state")
rows, seen = run("safety-check", 285, "security-tools.txt", "state")
if "received id 50" not in seen and "received id 13" not in seen:
    fail("safety-check: the server heard no request:\n" + "\n".join(seen))
expect_area(rows, "safety-check", (30, 25, 110, 85), ORANGE, "the return button")
safety_reds = no_markup(rows, "safety-check")
# The 3,000 digits stay within their row: the light digits reach neither the band between the
# rows of the passed and the failed checks nor the security key's row between its caption and
# its status.
for what, box in (("the band above the security key", (380, 806, 690, 866)),
                  ("the security key's row", (380, 880, 590, 950))):
    light, area = count(rows, box, lambda p: min(p) > 250)
    if light > area * 0.02:
        fail("safety-check: %s holds %d light pixels of %d: the phone number runs past its row" % (what, light, area))

# ---- the notices: the bell's list shows the hostile notices as bounded rows ----
rows, seen = run("notices", 150, "notices.txt", "state")
expect_area(rows, "notices", (30, 25, 110, 85), ORANGE, "the return button")
notice_reds = no_markup(rows, "notices", left=40)  # the unread dots
# The sign-in notices' reason runs on after "A sign-in from a new place:" with the markup's
# characters, in the row's own small dark ink.
for y in (900, 1035):
    ink, area = count(rows, (480, y, 740, y + 34), lambda p: max(p) < 80)
    if not ink > 100:
        fail("notices: the sign-in notice's place at y %d shows %d dark pixels: no text" % (y, ink))
ink, area = count(rows, (0, 120, WIDTH * SCALE, HEIGHT * SCALE), lambda p: max(p) < 80)
if ink > area * 0.25:
    fail("notices: %d of %d pixels are dark: a notice's text floods the list" % (ink, area))

# ---- the QR confirmation: band, page and the confirm button where they belong ----
rows, seen = run("qr-confirm", 220, "qr-login.txt", "state-qr", camera=True)
if "received id 36" not in seen:
    fail("qr-confirm: the server never got the scanned code:\n" + "\n".join(seen))
expect_area(rows, "qr-confirm", (20, 10, 730, 100), BAND, "the band")
expect_area(rows, "qr-confirm", (110, 745, 640, 830), ORANGE, "the confirm button")
for x, y in ((20, 200), (730, 1300), (20, 620)):
    if not demo_servers.near(rows[y][x], PAGE, 4):
        fail("qr-confirm: pixel (%d, %d) is %s, not the page's %s" % (x, y, rows[y][x], PAGE))
qr_reds = no_markup(rows, "qr-confirm")
# The line and the region show the markup's characters in dark ink, the line cut to its box above
# the region.
for what, box in (("line", (60, 470, 690, 500)), ("region", (120, 522, 630, 555))):
    ink, area = count(rows, box, lambda p: max(p) < 80)
    if not area * 0.03 < ink < area * 0.6:
        fail("qr-confirm: the %s holds %d dark pixels of %d" % (what, ink, area))
print("hostile texts: the safety check, the notices and the QR confirmation keep their buttons; red pixels "
      "%d, %d, %d" % (safety_reds, notice_reds, qr_reds))
