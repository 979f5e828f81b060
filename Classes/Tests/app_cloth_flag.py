#!/usr/bin/env python3
"""The cloth sample drawn: a red 20 x 20 cloth pinned along its top (back) edge starts flat above
a sphere collider. After 2 frames it is still the flat sheet, wide across the picture, and the
sphere's lit top shows below it; after 120 frames (4 s by the sample's steady clock) it has
fallen, hangs from its pinned edge and drapes over the sphere: red just below the top edge and
where the sphere's top was, the sphere's lower rim under the cloth's hem, and the clear colour
where the flat sheet's near corners were.
usage: app_cloth_flag.py APP DATA_DIR"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402
from demo_servers import fail  # noqa: E402

APP, DATA = sys.argv[1], sys.argv[2]
SKY = (49, 77, 121)


def cloth(c):
    return c[0] > 120 and c[0] > 3 * c[1] and c[0] > 3 * c[2]


def sphere_lit(c):
    return min(c) > 150


def sphere_rim(c):
    return 40 < c[0] < 120 and abs(c[0] - c[1]) < 15 and abs(c[1] - c[2]) < 15


def sky(c):
    return demo_servers.near(c, SKY, 2)


FLAT = [
    ((375, 440), cloth, "the flat sheet behind its middle"),
    ((150, 520), cloth, "the flat sheet's near left part"),
    ((600, 520), cloth, "the flat sheet's near right part"),
    ((375, 700), sphere_lit, "the sphere's lit top below the flat sheet"),
]
DRAPED = [
    ((375, 440), cloth, "the cloth just below its pinned edge"),
    ((250, 440), cloth, "the cloth below its pinned edge, left"),
    ((500, 440), cloth, "the cloth below its pinned edge, right"),
    ((375, 700), cloth, "the cloth draped over the sphere's top"),
    ((375, 800), sphere_rim, "the sphere's lower rim under the cloth's hem"),
    ((150, 520), sky, "where the flat sheet's near left part was"),
    ((600, 520), sky, "where the flat sheet's near right part was"),
    ((40, 40), sky, "the sky"),
]

for frames, checks in ((2, FLAT), (120, DRAPED)):
    state = demo_servers.own_state("orvane-cloth-flag-state-")
    proc, rows = demo_servers.sample_screenshot("the cloth sample's %d-frame run" % frames, APP, DATA, frames, state)
    demo_servers.check_app_log("the %d-frame run" % frames, proc)
    if "Cannot initialize Cloth" in proc.stdout or "All cloth particles are fixed" in proc.stdout:
        fail("the cloth was not made:\n%s" % proc.stdout)
    for (x, y), test, what in checks:
        if not test(rows[y][x]):
            fail("after %d frames pixel (%d, %d), %s, is %s" % (frames, x, y, what, rows[y][x]))
print("app cloth flag: %d probes passed" % (len(FLAT) + len(DRAPED)))
