#!/usr/bin/env python3
"""The animator sample drawn. Its script fixes the game clock at 30 frames a second and sets the
animator's "Wave" trigger in its tenth update; the controller then leaves "Idle" for "Wave" over
0.2 s, and the Wave clip turns the rig's upper bone 60 degrees about the view axis within 0.3 s
while its colour curves turn the bone's cube from blue to red. After 5 frames (before the trigger)
the upper cube stands upright and blue, and where the turned cube will lie only the clear colour
shows; after 40 frames (1 s into Wave, past the end of its curves) the upright place is clear and
the turned place red. The middle bone is blue in both. The probed pixels are where those points
project for the sample's camera (10 units back, 60 degrees high, on the 750x1334 screen): the
upright cube's point 0.7 units above its pivot, and the turned cube's centre.
usage: app_animator_sample.py APP DATA_DIR"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402
from demo_servers import fail  # noqa: E402

APP, DATA = sys.argv[1], sys.argv[2]
STATE = demo_servers.own_state("orvane-animator-state-")
CLEAR = (26, 26, 26)
UPRIGHT = (375, 525)    # the upper cube at rest
TURNED = (324, 578)     # the upper cube's centre turned 60 degrees
MIDDLE = (375, 670)     # the middle bone


def probe(rows, place, test, what):
    got = rows[place[1]][place[0]]
    if not test(got):
        fail("pixel %s, %s, is %s" % (place, what, got))


def clear(got):
    return demo_servers.near(got, CLEAR, 2)


def blue(got):
    return got[2] > 0.7 * 255 and got[0] < 0.15 * 255


def red(got):
    return got[0] > 0.7 * 255 and got[2] < 0.15 * 255


for frames in (5, 40):
    proc, rows = demo_servers.sample_screenshot("the animator sample's %d-frame run" % frames, APP, DATA, frames, STATE)
    demo_servers.check_app_log("the %d-frame run" % frames, proc)
    probe(rows, MIDDLE, blue, "the middle bone, blue")
    if frames == 5:
        if "SampleAnimatorTrigger: Wave at frame" in proc.stdout:
            fail("the trigger was set before frame 10")
        probe(rows, UPRIGHT, blue, "the upper bone at rest, blue")
        probe(rows, TURNED, clear, "where the turned bone will lie, clear")
    else:
        if "SampleAnimatorTrigger: Wave at frame 10" not in proc.stdout:
            fail("the script did not set the trigger at frame 10; output:\n%s" % proc.stdout)
        probe(rows, TURNED, red, "the upper bone turned 60 degrees, red")
        probe(rows, UPRIGHT, clear, "where the upper bone stood, clear")
print("app animator sample: the 5- and 40-frame pictures passed")
