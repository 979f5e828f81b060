#!/usr/bin/env python3
"""The legacy-animation sample drawn. Its steady clock makes frame N show game time N / 30 on any
machine. After 45 frames (1.5 s, past the one-second clip, which clamps forever) the Slider stands
at x = 2 and its colour curves have turned it red; where it started (x = -2) and where the
Blinker's child stood (its clip switched the child off at 0.5 s) only the clear colour is left,
while the Blinker itself still shows. After 9 frames (0.3 s) the Slider is near x = -0.8 in a mix
of blue and red, and the child is still there. The probed pixels are where those points project
for the sample's camera (10 units back, 60 degrees high, on the 750x1334 screen); the one at
x = -0.8 lies inside the cube a frame either way.
usage: app_legacy_animation.py APP DATA_DIR"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402
from demo_servers import fail  # noqa: E402

APP, DATA = sys.argv[1], sys.argv[2]
STATE = demo_servers.own_state("orvane-legacy-animation-state-")
CLEAR = (26, 26, 26)
END = (606, 575)        # the Slider's centre at x = 2
START = (144, 575)      # its centre at x = -2
EARLY = (283, 575)      # its centre at x = -0.8
CHILD = (537, 840)      # the Blinker's child
BLINKER = (258, 840)    # the Blinker


def probe(rows, place, test, what):
    got = rows[place[1]][place[0]]
    if not test(got):
        fail("pixel %s, %s, is %s" % (place, what, got))


def unlit(got):
    return demo_servers.near(got, CLEAR, 2)


def bright(got):
    return min(got) > 150


for frames in (45, 9):
    proc, rows = demo_servers.sample_screenshot("the legacy-animation sample's %d-frame run" % frames, APP, DATA,
                                                frames, STATE)
    demo_servers.check_app_log("the %d-frame run" % frames, proc)
    probe(rows, BLINKER, bright, "the Blinker")
    if frames == 45:
        probe(rows, END, lambda c: c[0] > 0.7 * 255 and c[2] < 0.3 * 255, "the Slider at x = 2, red")
        probe(rows, START, unlit, "where the Slider started, left to the clear colour")
        probe(rows, CHILD, unlit, "where the switched-off child stood")
    else:
        probe(rows, EARLY, lambda c: c[0] > 0.15 * 255 and c[2] > 0.4 * 255 and c[2] > c[0],
              "the Slider near x = -0.8, between blue and red")
        probe(rows, END, unlit, "x = 2, not reached yet")
        probe(rows, CHILD, bright, "the Blinker's child, not switched off yet")
print("app legacy animation: the 45- and 9-frame pictures passed")
