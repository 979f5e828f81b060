#!/usr/bin/env python3
"""The QR-code login end to end, the way scripts/run.sh --demo-camera runs the app: the simulated
update and application servers with the demo account (content/sim/appserver-demo.txt, whose "qr"
line knows the demo code), the camera playing the demo frame (tools/qr-frames wrote it into the
build's content/demo-camera). The demo input content/demo/qr-login.txt signs in, opens the scan
dialog, and the scan of the frame ends on the confirmation with the masked passport and its
countdown; content/demo/qr-confirm.txt then confirms and ends on the main dialog. A run without
the camera and input opens on the start screen. No run logs an error or the scanned code.
usage: app_qr_login.py APP DATA_DIR UPDATESERVER_SIM SERVER_ROOT APPSERVER_SIM SOURCE_DIR CAMERA_DIR [OUT_DIR]"""
import atexit
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402
from demo_servers import fail  # noqa: E402

APP, DATA, UPDATE_SIM, ROOT, APP_SIM, SOURCE, CAMERA = sys.argv[1:8]
OUT = sys.argv[8] if len(sys.argv) > 8 else None
TIMEOUT = demo_servers.hang_guard()
WIDTH, HEIGHT, SCALE = 375, 667, 2
DEMO_CODE = "pc-demo-7f3a9c21"
PAGE = (240, 242, 245)
BAND = (23, 79, 107)
CONFIRM = (245, 158, 46)
START_PANEL = (22, 79, 107)
NAME_BACKGROUND = (23, 79, 107)
STATE = tempfile.mkdtemp(prefix="orvane-qr-login-")
atexit.register(shutil.rmtree, STATE, True)


def near(got, want, slack=4):
    return demo_servers.near(got, want, slack)


URL = demo_servers.start_update_server(UPDATE_SIM, ROOT)


def run(name, frames, inputs=None, camera=True, moments=()):
    """One run against a fresh application server on a fresh state folder; the screenshot's rows
    and what the server saw, and the rows of the screenshots at moments' (frame, name) pairs by
    name."""
    server, address = demo_servers.start_app_server(
        APP_SIM, os.path.join(SOURCE, "content", "sim", "appserver-demo.txt"))
    shot = os.path.join(STATE, name + ".png")
    args = [APP, "--data", DATA, "--frames", str(frames), "--update-url", URL, "--app-server", address,
            "--screen", "%dx%d@%d" % (WIDTH, HEIGHT, SCALE), "--screenshot", shot]
    args += demo_servers.moment_args(STATE, moments)
    if camera:
        args += ["--camera", CAMERA]
    if inputs:
        args += ["--input", os.path.join(SOURCE, "content", "demo", inputs)]
    env = dict(os.environ, ORVANE_STATE_DIR=os.path.join(STATE, "state-" + name))
    try:
        proc = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, env=env,
                              timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        server.kill()
        demo_servers.hang(name, TIMEOUT)
    server.kill()
    seen = server.communicate()[0].splitlines()
    size = (WIDTH * SCALE, HEIGHT * SCALE)
    rows = demo_servers.check_app_run(name, proc, shot, size, OUT, "qr-", (DEMO_CODE, "123456"))
    if not moments:
        return rows, seen
    return rows, seen, demo_servers.read_moments(STATE, moments, size, OUT, "qr-")


def count(rows, box, test):
    x0, y0, x1, y1 = box
    return sum(1 for y in range(y0, y1) for x in range(x0, x1) if test(rows[y][x])), (x1 - x0) * (y1 - y0)


def expect(rows, name, points, colour, what):
    for x, y in points:
        if not near(rows[y][x], colour):
            fail("%s: pixel (%d, %d) is %s, not %s's %s" % (name, x, y, rows[y][x], what, colour))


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
