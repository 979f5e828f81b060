#!/usr/bin/env python3
"""The 2D physics sample drawn: after 120 frames its ten boxes rest in a pyramid on the floor
line, and the ball has rolled down the ramp into the trigger strip at the right wall, whose
behaviour heard it enter once and tinted it. The camera's steady clock makes every frame 1/30 s,
so the 120 frames are four seconds of the sample's time on any machine. The probes are pixels of the screenshot (each
channel within 2) given as X,Y=R,G,B, counted from the top left.
usage: app_physics2d_pile.py APP DATA_DIR X,Y=R,G,B [X,Y=R,G,B ...]"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402
from demo_servers import fail  # noqa: E402

APP, DATA, PROBES = sys.argv[1], sys.argv[2], sys.argv[3:]
TIMEOUT = demo_servers.hang_guard()
WIDTH, HEIGHT, SCALE = 375, 667, 2
STATE = demo_servers.own_state("orvane-physics2d-state-")

probes = []
for text in PROBES:
    place, colour = text.split("=")
    probes.append((tuple(int(v) for v in place.split(",")), tuple(int(v) for v in colour.split(","))))

shot = os.path.join(STATE, "shot.png")
proc = demo_servers.run_app("the 2D physics sample's 120-frame run",
                            [APP, "--data", DATA, "--frames", "120", "--screen", "%dx%d@%d" % (WIDTH, HEIGHT, SCALE),
                             "--screenshot", shot], TIMEOUT)
if proc.returncode != 0:
    fail("the app exited %d; output:\n%s" % (proc.returncode, proc.stdout))
entries = [line for line in proc.stdout.splitlines() if line.startswith("SamplePhysics2DTrigger: ")]
if entries != ["SamplePhysics2DTrigger: Ball entered"]:
    fail("the trigger heard %s, not the ball's one entry; output:\n%s" % (entries, proc.stdout))
if not os.path.exists(shot):
    fail("no screenshot was written; output:\n%s" % proc.stdout)
width, height, rows = demo_servers.read_png(shot)
if (width, height) != (WIDTH * SCALE, HEIGHT * SCALE):
    fail("the screenshot is %dx%d, not %dx%d" % (width, height, WIDTH * SCALE, HEIGHT * SCALE))
for (x, y), want in probes:
    got = rows[y][x]
    if any(abs(a - b) > 2 for a, b in zip(got, want)):
        fail("pixel (%d, %d) is %s, not %s" % (x, y, got, want))
print("2D physics sample: the trigger heard the ball, %d probes passed" % len(probes))
