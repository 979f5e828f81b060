#!/usr/bin/env python3
"""The app drawn for real: a headless run of a few frames on a data folder writes its
screenshot, and the PNG's pixels at the given places must hold the given colours (each channel
within 2). Pixels count from the top left of the screenshot.
usage: app_screenshot_pixels.py APP DATA_DIR [--frames N] X,Y=R,G,B [X,Y=R,G,B ...]
(60 frames unless --frames says otherwise)"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402
from demo_servers import fail  # noqa: E402

APP, DATA, PROBES = sys.argv[1], sys.argv[2], sys.argv[3:]
FRAMES = 60
if PROBES[:1] == ["--frames"]:
    FRAMES, PROBES = int(PROBES[1]), PROBES[2:]
TIMEOUT = demo_servers.hang_guard()
WIDTH, HEIGHT, SCALE = 375, 667, 2
STATE = demo_servers.own_state("orvane-pixels-state-")


probes = []
for text in PROBES:
    place, colour = text.split("=")
    probes.append((tuple(int(v) for v in place.split(",")), tuple(int(v) for v in colour.split(","))))

shot = os.path.join(STATE, "shot.png")
proc = demo_servers.run_app("the app's %d-frame screenshot run" % FRAMES,
                            [APP, "--data", DATA, "--frames", str(FRAMES), "--screen", "%dx%d@%d" % (WIDTH, HEIGHT, SCALE),
                             "--screenshot", shot], TIMEOUT)
if proc.returncode != 0:
    fail("the app exited %d; output:\n%s" % (proc.returncode, proc.stdout))
if not os.path.exists(shot):
    fail("no screenshot was written; output:\n%s" % proc.stdout)
width, height, rows = demo_servers.read_png(shot)
if (width, height) != (WIDTH * SCALE, HEIGHT * SCALE):
    fail("the screenshot is %dx%d, not %dx%d" % (width, height, WIDTH * SCALE, HEIGHT * SCALE))
for (x, y), want in probes:
    got = rows[y][x]
    if any(abs(a - b) > 2 for a, b in zip(got, want)):
        fail("pixel (%d, %d) is %s, not %s" % (x, y, got, want))
print("app screenshot pixels: %d probes passed" % len(probes))
