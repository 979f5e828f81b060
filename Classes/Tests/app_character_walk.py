#!/usr/bin/env python3
"""The character-walk sample drawn: after 240 frames (8 s by the sample's steady clock) the capsule
has walked along the floor, climbed the 0.25 m step and stands against the wall, whose first hit
tinted it orange. The probes: its body tinted; its top, which reaches this high only while it
stands on the step (on the floor it would end some 30 pixels lower), tinted too; the step's top
face just below its feet and the sky just above its head; where it started, the sky. The log says
the wall was hit once.
usage: app_character_walk.py APP DATA_DIR"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402
from demo_servers import fail  # noqa: E402

APP, DATA = sys.argv[1], sys.argv[2]
STATE = demo_servers.own_state("orvane-character-walk-state-")
SKY = (49, 77, 121)
HIT = "SampleCharacterWalker: Walker hit Wall"


def tinted(c):
    return c[0] > 150 and c[0] > 2 * c[1] > 0 and c[2] < 60


def step_top(c):
    return min(c) > 150


CHECKS = [
    ((596, 650), tinted, "the capsule's body, tinted"),
    ((596, 548), tinted, "the capsule's top, raised by the step"),
    ((596, 775), step_top, "the step's top face below its feet"),
    ((596, 530), lambda c: demo_servers.near(c, SKY, 2), "the sky above its head"),
    ((300, 700), lambda c: demo_servers.near(c, SKY, 2), "where it started"),
]

proc, rows = demo_servers.sample_screenshot("the character-walk sample's 240-frame run", APP, DATA, 240, STATE)
demo_servers.check_app_log("the 240-frame run", proc)
for (x, y), test, what in CHECKS:
    if not test(rows[y][x]):
        fail("pixel (%d, %d), %s, is %s" % (x, y, what, rows[y][x]))
count = proc.stdout.splitlines().count(HIT)
if count != 1:
    fail("the log holds %r %d times, not once:\n%s" % (HIT, count, proc.stdout))
print("app character walk: %d probes and the log line passed" % len(CHECKS))
