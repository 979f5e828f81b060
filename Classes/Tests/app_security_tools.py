#!/usr/bin/env python3
"""The security tools end to end, the way scripts/run.sh runs the app against the simulated
update and application servers with the demo account: a phone login stores the session, then
the demo input content/demo/security-tools.txt opens the Tools tab and, in one run with
screenshots at three frames, shows the safety check's result (its level bar filled and the badge
of level 2), the lock dialog (the game switch on with one day left) and the connection log
(separators and rows). Each run logs no error and no safe code.
usage: app_security_tools.py APP DATA_DIR UPDATESERVER_SIM SERVER_ROOT APPSERVER_SIM SOURCE_DIR [OUT_DIR]"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402
from demo_servers import count, fail  # noqa: E402

APP, DATA, UPDATE_SIM, ROOT, APP_SIM, SOURCE = sys.argv[1:7]
OUT = sys.argv[7] if len(sys.argv) > 7 else None
ROAD = demo_servers.Road(APP, DATA, "security", OUT, source=SOURCE, update=(UPDATE_SIM, ROOT), app_sim=APP_SIM)
SAFE_CODE = "7391"  # the demo passport's, content/sim/appserver-demo.txt


def near(got, want, slack=12):
    return demo_servers.near(got, want, slack)


def run(name, frames, inputs=None, moments=()):
    """A run of the app; its last screenshot's rows, what the server logged and the app's log,
    and the rows of the screenshots at moments' (frame, name) pairs by name."""
    server = ROAD.app_server()
    done = ROAD.run(name, frames, inputs, [server], moments=moments, secrets=(SAFE_CODE,))
    return done.rows, server.lines(), done.log, done.shots


GREEN = (51, 173, 82)
BAR = (60, 180, 90)
GREY = (179, 179, 184)

run("login", 120, "phone-login.txt")

# One road through the tools, kept at three moments.
rows, seen, log, shots = run("connection-log", 400, "security-tools.txt", [(280, "safety-check"), (335, "lock")])

# ---- the safety check's result ----
if "received id 50" not in seen and "received id 13" not in seen:
    fail("safety-check: the server heard no request:\n" + "\n".join(seen))
# The level bar (560 x 36 canvas units at 80 below the summary's centre) is filled from its left
# edge: the level-2 factor fills it all.
safety = shots["safety-check"]
bar_y = 230 + 150 + 80
filled, area = count(safety, (100, bar_y - 12, 650, bar_y + 12), lambda p: near(p, BAR))
if filled < area * 0.8:
    fail("safety-check: the level bar holds %d of %d bar pixels" % (filled, area))
badge, area = count(safety, (305, bar_y - 230, 445, bar_y - 110), lambda p: near(p, GREEN))
if badge < area * 0.5:
    fail("safety-check: the level-2 badge holds %d of %d green pixels" % (badge, area))

# ---- the lock dialog ----
lock = shots["lock"]
if "received id 100" not in seen:
    fail("lock: the server never heard the status query:\n" + "\n".join(seen))
# The game switch's green "on" half and the row's locked text in its orange red.
on, area = count(lock, (560, 340, 630, 395), lambda p: near(p, GREEN))
if on < area * 0.8:
    fail("lock: the game switch holds %d of %d green pixels" % (on, area))
locked, area = count(lock, (50, 385, 330, 420), lambda p: near(p, (255, 66, 0), 30))
if locked < 50:
    fail("lock: the game lock row shows no locked text (%d pixels)" % locked)

# ---- the connection log ----
if "received id 107" not in seen:
    fail("connection-log: the server never heard the query:\n" + "\n".join(seen))
# Every row of the first day shows its text in dark ink on the page: the device's name, its address
# under it and the time at the right (rows of 112 pixels from y 346, eight of them above the next
# day's separator).
for number in range(8):
    y = 401 + 112 * number
    for what, box in (("device", (95, y - 40, 330, y - 12)), ("address", (95, y + 14, 330, y + 42)),
                      ("time", (465, y - 15, 715, y + 15))):
        ink, area = count(rows, box, lambda p: max(p) < 100)
        if not area * 0.02 < ink < area * 0.5:
            fail("connection-log: row %d's %s holds %d dark pixels of %d" % (number + 1, what, ink, area))
# The year and day separators on the page colour above the rows, the newest row's device in
# its online green, the next row's not.
SEPARATOR = (240, 242, 245)
for y in (258, 316):
    band, area = count(rows, (200, y - 8, 700, y + 8), lambda p: near(p, SEPARATOR, 6))
    if band < area * 0.9:
        fail("connection-log: no separator band at y %d (%d of %d)" % (y, band, area))
online, area = count(rows, (20, 382, 70, 420), lambda p: near(p, GREEN))
if online < area * 0.8:
    fail("connection-log: the newest row's device is not marked online")
offline, area = count(rows, (20, 494, 70, 532), lambda p: near(p, GREEN))
if offline > area * 0.1:
    fail("connection-log: a second row is marked online")
print("security tools: safety check, lock dialog, connection log")
