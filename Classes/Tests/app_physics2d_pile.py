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
STATE = demo_servers.own_state("orvane-physics2d-state-")

probes = demo_servers.parse_probes(PROBES)
proc, rows = demo_servers.sample_screenshot("the 2D physics sample's 120-frame run", APP, DATA, 120, STATE)
entries = [line for line in proc.stdout.splitlines() if line.startswith("SamplePhysics2DTrigger: ")]
if entries != ["SamplePhysics2DTrigger: Ball entered"]:
    fail("the trigger heard %s, not the ball's one entry; output:\n%s" % (entries, proc.stdout))
demo_servers.check_probes(rows, probes)
print("2D physics sample: the trigger heard the ball, %d probes passed" % len(probes))
