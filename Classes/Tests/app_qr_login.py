#!/usr/bin/env python3
"""The QR-code login end to end, the way scripts/run.sh --demo-camera runs the app: the simulated
update and application servers with the demo account (content/sim/appserver-demo.txt, whose "qr"
line knows the demo code), the camera playing the demo frame (tools/qr-frames wrote it into the
build's content/demo-camera). The demo input content/demo/qr-login.txt signs in, opens the scan
dialog, and the scan of the frame ends on the confirmation with the masked passport and its
countdown; content/demo/qr-confirm.txt then confirms and ends on the main dialog. A run without
the camera and input opens on the start screen. No run logs an error or the scanned code.
usage: app_qr_login.py APP DATA_DIR UPDATESERVER_SIM SERVER_ROOT APPSERVER_SIM SOURCE_DIR CAMERA_DIR [OUT_DIR]"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402
from demo_servers import count, fail  # noqa: E402

APP, DATA, UPDATE_SIM, ROOT, APP_SIM, SOURCE, CAMERA = sys.argv[1:8]
OUT = sys.argv[8] if len(sys.argv) > 8 else None
ROAD = demo_servers.Road(APP, DATA, "qr", OUT, source=SOURCE, update=(UPDATE_SIM, ROOT), app_sim=APP_SIM)
DEMO_CODE = "pc-demo-7f3a9c21"
PAGE = (240, 242, 245)
BAND = (23, 79, 107)
CONFIRM = (245, 158, 46)
START_PANEL = (22, 79, 107)
NAME_BACKGROUND = (23, 79, 107)


def run(name, frames, inputs=None, camera=True, moments=()):
    """One run against a fresh application server on a fresh state folder; the screenshot's rows
    and what the server saw, and the rows of the screenshots at moments' (frame, name) pairs by
    name."""
    server = ROAD.app_server()
    done = ROAD.run(name, frames, inputs, [server], ["--camera", CAMERA] if camera else [], "state-" + name, moments,
                    (DEMO_CODE, "123456"))
    if not moments:
        return done.rows, server.lines()
    return done.rows, server.lines(), done.shots


def expect(rows, name, points, colour, what):
    demo_servers.expect(rows, name, points, colour, what, 4)


# ---- 1: sign in, open the scan dialog, scan the demo code: the confirmation ----
# content/demo/qr-confirm.txt is qr-login.txt with the confirm tap at frame 230: one run, the
# confirmation kept at frame 220.
confirmed, seen, shots = run("confirm", 300, "qr-confirm.txt", moments=[(220, "scan")])
rows = shots["scan"]
if "received id 36" not in seen:
    fail("scan: the server never got the scanned code:\n" + "\n".join(seen))
expect(rows, "scan", ((20, 20), (730, 100)), BAND, "the confirmation's band")
expect(rows, "scan", ((20, 200), (730, 1300), (20, 620)), PAGE, "the confirmation's page")
expect(rows, "scan", ((110, 745), (640, 745), (110, 830), (640, 830)), CONFIRM, "the confirm button")
# The masked passport ("sw*******01") in dark ink above the line.
ink, area = count(rows, (180, 330, 570, 400), lambda p: max(p) < 80)
if not area * 0.03 < ink < area * 0.5:
    fail("scan: the passport line holds %d dark pixels of %d" % (ink, area))
# The countdown's caption on the button.
caption, area = count(rows, (200, 760, 550, 815), lambda p: max(p) < 80)
if not caption > 0:
    fail("scan: the confirm button shows no countdown")

# ---- 2: the same, confirmed: the server hears the confirmation and the main dialog shows ----
rows = confirmed
if "received id 38" not in seen:
    fail("confirm: the server never got the confirmation:\n" + "\n".join(seen))
expect(rows, "confirm", ((250, 150), (495, 150), (250, 210), (495, 210)), NAME_BACKGROUND, "the main dialog's name band")

# ---- 3: without the camera and the input the app still opens on the start screen ----
rows, seen = run("plain", 120, None, camera=False)
expect(rows, "plain", ((20, 20), (730, 1314), (375, 600)), START_PANEL, "the start screen's panel")
print("qr login: the scan ends on the confirmation (%d dark pixels of the passport), the confirmation on "
      "the main dialog, a plain run on the start screen" % ink)
