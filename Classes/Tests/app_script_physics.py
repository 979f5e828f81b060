#!/usr/bin/env python3
"""The script-physics sample drawn: after 90 frames (1/30 s each by the sample's steady clock) three
spheres have dropped onto the floor and the script has pushed the middle one away from the camera,
so it is drawn smaller than the two beside it (the sky where its near self's edge was); at frame
60 the script cast RaycastAll from its camera through the screen centre and tinted what it hit
green: the pushed sphere, opaque green, while the two beside it keep the see-through grey of their
material. The floor's lit top and its front face and the sky; and the log says the script pushed
the middle sphere and that the ray hit that sphere alone, more than a metre past where it started.
usage: app_script_physics.py APP DATA_DIR"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402
from demo_servers import fail  # noqa: E402

APP, DATA = sys.argv[1], sys.argv[2]
STATE = demo_servers.own_state("orvane-script-physics-state-")
GREEN = (51, 217, 76)
GREY = (127, 134, 145)
SKY = (49, 77, 121)
PROBES = [
    ((375, 667), GREEN, "the middle sphere, hit by the ray"),
    ((375, 640), GREEN, "the middle sphere's upper part"),
    ((375, 615), SKY, "above the pushed sphere, inside where it started"),
    ((325, 667), SKY, "beside the pushed sphere, inside where it started"),
    ((143, 640), GREY, "the left sphere, not hit"),
    ((606, 640), GREY, "the right sphere, not hit"),
    ((375, 780), (239, 251, 255), "the floor's lit top"),
    ((375, 1000), (125, 138, 150), "the floor's front face"),
    ((40, 40), SKY, "the sky"),
]
LINES = ["SamplePhysicsScript: pushed Middle",
         "SamplePhysicsScript: the ray through the screen centre hit 1 colliders"]

proc, rows = demo_servers.sample_screenshot("the script-physics sample's 90-frame screenshot run", APP, DATA, 90, STATE)
demo_servers.check_probes(rows, PROBES)
lines = proc.stdout.splitlines()
for line in LINES:
    if lines.count(line) != 1:
        fail("the log holds %r %d times, not once:\n%s" % (line, lines.count(line), proc.stdout))
hit = [line for line in lines if line.startswith("SamplePhysicsScript: the ray hit ")]
PREFIX = "SamplePhysicsScript: the ray hit Middle at z "
if len(hit) != 1 or not hit[0].startswith(PREFIX):
    fail("the ray's hits are %r, not the middle sphere alone:\n%s" % (hit, proc.stdout))
# The sphere started with its near side at z = -0.5.
if float(hit[0][len(PREFIX):]) < 1.0:
    fail("the ray met the middle sphere at %r: the push did not move it" % hit[0])
print("app script physics: %d probes and the log lines passed" % len(PROBES))
