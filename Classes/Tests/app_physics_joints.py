#!/usr/bin/env python3
"""The 3D joints sample drawn: after 180 frames (1/30 s each by the sample's steady clock) the
chain of five boxes, laid out sideways from its anchor at the start, hangs straight down below
the anchor fixed to the world; where its last link started only the sky is left; the door, a slab
hinged at its left edge, has swung down to its 30-degree limit and stopped there; and the weight
hangs on its spring below its point. Each channel within 2.
usage: app_physics_joints.py APP DATA_DIR"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402
from demo_servers import fail  # noqa: E402

APP, DATA = sys.argv[1], sys.argv[2]
STATE = demo_servers.own_state("orvane-physics-joints-state-")
SKY = (49, 77, 121)
BOX = (125, 138, 150)
PROBES = [
    ((88, 435), BOX, "the anchor"),
    ((140, 765), BOX, "the last link, hanging below the anchor"),
    ((459, 436), SKY, "where the last link started, level with the anchor"),
    ((560, 827), BOX, "the door's middle, 30 degrees below its hinge"),
    ((620, 860), BOX, "the door's free end"),
    ((515, 880), SKY, "straight below the hinge, where a door without its limit would hang"),
    ((617, 505), BOX, "the weight on its spring"),
    ((40, 40), SKY, "the sky"),
]

proc, rows = demo_servers.sample_screenshot("the joints sample's 180-frame screenshot run", APP, DATA, 180, STATE)
demo_servers.check_probes(rows, PROBES)
for message in ("A Joint requires a Rigidbody", "must be finite", "It is illegal for a joint"):
    if message in proc.stdout:
        fail("a joint reported %r:\n%s" % (message, proc.stdout))
print("app physics joints: %d probes passed" % len(PROBES))
