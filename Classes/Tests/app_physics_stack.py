#!/usr/bin/env python3
"""The 3D physics sample drawn: after 150 frames the six boxes stand as a pyramid on the plane,
the bouncy sphere and the capsule lie beside it, and where the boxes started (high above the
plane) only the camera's clear colour is left. The sample's steady clock (1/30 s a frame) makes
the 150 frames 5 s of game time on any machine. Each channel within 2.
usage: app_physics_stack.py APP DATA_DIR"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402
from demo_servers import fail  # noqa: E402

APP, DATA = sys.argv[1], sys.argv[2]
TIMEOUT = demo_servers.hang_guard()
WIDTH, HEIGHT, SCALE = 375, 667, 2
STATE = demo_servers.own_state("orvane-physics-stack-state-")
BOX = (125, 138, 150)
SKY = (49, 77, 121)
PROBES = [
    ((375, 690), BOX, "the middle box of the pyramid's bottom row"),
    ((260, 690), BOX, "the left box of the bottom row"),
    ((480, 690), BOX, "the right box of the bottom row"),
    ((375, 470), BOX, "the top box"),
    ((375, 360), SKY, "where the bottom row started"),
    ((260, 330), SKY, "where the left box started"),
    ((40, 40), SKY, "the sky"),
]

shot = os.path.join(STATE, "shot.png")
proc = demo_servers.run_app("the physics sample's 150-frame screenshot run",
                            [APP, "--data", DATA, "--frames", "150", "--screen", "%dx%d@%d" % (WIDTH, HEIGHT, SCALE),
                             "--screenshot", shot], TIMEOUT)
if proc.returncode != 0:
    fail("the app exited %d; output:\n%s" % (proc.returncode, proc.stdout))
if not os.path.exists(shot):
    fail("no screenshot was written; output:\n%s" % proc.stdout)
width, height, rows = demo_servers.read_png(shot)
if (width, height) != (WIDTH * SCALE, HEIGHT * SCALE):
    fail("the screenshot is %dx%d, not %dx%d" % (width, height, WIDTH * SCALE, HEIGHT * SCALE))
for (x, y), want, what in PROBES:
    got = rows[y][x]
    if any(abs(a - b) > 2 for a, b in zip(got, want)):
        fail("pixel (%d, %d), %s, is %s, not %s" % (x, y, what, got, want))
if "Could not create the collider's shape" in proc.stdout:
    fail("a collider had no shape:\n%s" % proc.stdout)
print("app physics stack: %d probes passed" % len(PROBES))
