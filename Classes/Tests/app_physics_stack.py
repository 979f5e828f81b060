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

proc, rows = demo_servers.sample_screenshot("the physics sample's 150-frame screenshot run", APP, DATA, 150, STATE)
demo_servers.check_probes(rows, PROBES)
if "Could not create the collider's shape" in proc.stdout:
    fail("a collider had no shape:\n%s" % proc.stdout)
print("app physics stack: %d probes passed" % len(PROBES))
