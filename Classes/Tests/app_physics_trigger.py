#!/usr/bin/env python3
"""The 3D trigger sample drawn: after 200 frames (1/30 s each by the sample's steady clock) the
ball has rolled down the ramp, across the ground and into the see-through goal box, whose
trigger heard it enter and tinted it green, and lies against the wall behind the box. The box's
green (its two faces blended over the sky), the lit ball inside it, the wall, the ramp and the
sky; and the log says the ball entered the goal before the wall heard the ball hit it.
usage: app_physics_trigger.py APP DATA_DIR"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402
from demo_servers import fail  # noqa: E402

APP, DATA = sys.argv[1], sys.argv[2]
STATE = demo_servers.own_state("orvane-physics-trigger-state-")
GREEN = (51, 206, 84)
PROBES = [
    ((540, 680), GREEN, "the goal box, tinted green"),
    ((560, 720), GREEN, "the goal box's lower part"),
    # The ramp is a mesh collider (the cube's triangles): the ball comes to rest a little left of
    # where a box ramp leaves it, its centre at about this pixel (where its roll, slowed by the
    # default angular drag of 0.05 a second and held by the solver's passes, leaves it).
    ((614, 737), (92, 204, 118), "the ball inside the box"),
    ((700, 700), (125, 138, 150), "the wall behind the box"),
    ((150, 715), (197, 210, 247), "the ramp's top face"),
    ((40, 40), (49, 77, 121), "the sky"),
]
ENTERED = "SampleTriggerTint: Ball entered Goal"
HIT = "SampleTriggerTint: Wall hit by Ball"

proc, rows = demo_servers.sample_screenshot("the trigger sample's 200-frame screenshot run", APP, DATA, 200, STATE)
demo_servers.check_probes(rows, PROBES)
lines = proc.stdout.splitlines()
for line in (ENTERED, HIT):
    if lines.count(line) != 1:
        fail("the log holds %r %d times, not once:\n%s" % (line, lines.count(line), proc.stdout))
if lines.index(ENTERED) > lines.index(HIT):
    fail("the wall heard the ball before the goal did:\n%s" % proc.stdout)
print("app physics trigger: %d probes and the two log lines passed" % len(PROBES))
