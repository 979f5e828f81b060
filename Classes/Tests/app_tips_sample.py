#!/usr/bin/env python3
"""The app on the tips sample with the simulated update server: the bundles, the tables and the
string table come through the resource update, then the sample's stage hand gives the hero level
5 and two swords in the backpack (the plain one asks level 1, the second level 10), shows the
backpack from the gui bundle and long-presses the second sword's cell. The first run, untouched
(the form scripts/run.sh runs), must show the equipment tip above the grid, its title in the
sword's quality colour, its requirement line in the highlight colour, and the selection mark on
the second cell only. The second run taps the tip away and long-presses the first cell through
the touch script: the tip then shows that sword, whose requirement the hero meets, in the plain
colour under a white title, and the mark moves to the first cell. ORVANE_TIPS_SHOT, when set,
keeps the first run's screenshot there.
usage: app_tips_sample.py APP DATA_DIR UPDATESERVER_SIM SERVER_ROOT"""
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402
from demo_servers import fail  # noqa: E402

APP, DATA, SIM, ROOT = sys.argv[1:5]
ROAD = demo_servers.Road(APP, DATA, "tips-sample", update=(SIM, ROOT))
SCALE = ROAD.scale
READY = "SampleTipsSetup: the backpack shows 2 items, the tip of cell 1 is open"
# The tip's wrappers: the highlight colour of an unmet requirement, the plain one of a met one.
HIGHLIGHT = (255, 59, 48)
# Where things are, in screenshot pixels (canvas units): the centres of the first two cells, and
# the tip's body: its lines start at x 125, left of the title, and the backdrop moves with the
# title's height, so the lines are found by their ink.
CELL0 = (157, 978)
CELL1 = (266, 978)
BODY_LEFT = (110, 200)
BODY_WIDTH = (110, 640)
BODY_ROWS = (100, 560)
# The tip's backdrop and, around it, the camera's clear colour under the tip's dimming catcher:
# the backdrop's lower corners and the screen between the tip and the grid.
BACKDROP = (22, 21, 29)
DIMMED_CLEAR = (53, 62, 72)
BACKDROP_SPOTS = [(100, 600), (650, 600), (650, 160)]
CLEAR_SPOTS = [(40, 700), (375, 780), (710, 400)]
# The title's box, right of the tip's icon, above the body.
TITLE_X = (215, 640)
# The selection mark (the bundle's solid yellow under the tip's dimming catcher) and the first
# cell's sword picture, dimmed the same way.
MARK = (179, 150, 36)
# The mark lies under the cell's frame and picture and shows as a border around them: probed on
# the left edge, this far left of a cell's centre.
MARK_EDGE = 52
FIRST_RUN_FRAMES = 90
# The second run: a tap on the tip closes it once the sample has long staged its backpack, then
# a press on the first cell is held for 30 frames: 0.5 s of the input script's own 60 Hz clock,
# which a scripted run times presses on, past the long press's 0.3 s however fast the frames draw.
TAP_FRAME = 150
PRESS_FRAME = TAP_FRAME + 4
HOLD_FRAMES = 30
SECOND_RUN_FRAMES = PRESS_FRAME + HOLD_FRAMES + 20


def near(got, want, slack=8):
    return demo_servers.near(got, want, slack)


def run(frames, touches):
    name = "shot-%d" % frames
    done = ROAD.run(name, frames, input_text=touches or None,
                    bad_lines=("[ERROR]", "[EXCEPTION]", "no dialog prefab", "script on this Behaviour is missing"))
    if READY not in done.log:
        fail("the sample never staged its backpack; output:\n%s" % done.log)
    return os.path.join(ROAD.state, name + ".png"), done.rows


def count(rows, box, test):
    return demo_servers.count(rows, box, lambda p: test(p[:3]))[0]


def red(p):
    return near(p, HIGHLIGHT, 40)


def white(p):
    return min(p) > 200


def quality_red(p):
    return p[0] > 200 and p[1] < 40 and p[2] < 40


def body_lines(rows):
    """The tip body's text lines, top down, as (first row, end row)."""
    lines, start, gap = [], None, 0
    for y in range(*BODY_ROWS):
        inked = any(red(rows[y][x][:3]) or white(rows[y][x][:3]) for x in range(*BODY_LEFT))
        if inked:
            if start is None:
                start = y
            gap = 0
        elif start is not None:
            gap += 1
            if gap >= 3:
                lines.append((start, y - gap + 1))
                start, gap = None, 0
    return lines


def check(rows, run_name, pressed, other, requirement_red):
    """The mark on the pressed cell only; the tip's body: the kind line, then the requirement line
    in the colour it should have, then the attack line in plain ink."""
    pressed_edge = rows[pressed[1]][pressed[0] - MARK_EDGE][:3]
    if not near(pressed_edge, MARK):
        fail("%s: the pressed cell's edge left of %s shows %s, not the selection mark %s"
             % (run_name, pressed, pressed_edge, MARK))
    if near(rows[other[1]][other[0] - MARK_EDGE][:3], MARK, 30):
        fail("%s: the other cell's edge left of %s still shows the selection mark" % (run_name, other))
    for spot in BACKDROP_SPOTS:
        if not near(rows[spot[1]][spot[0]][:3], BACKDROP, 4):
            fail("%s: %s shows %s, not the tip's backdrop %s" % (run_name, spot, rows[spot[1]][spot[0]][:3], BACKDROP))
    for spot in CLEAR_SPOTS:
        if not near(rows[spot[1]][spot[0]][:3], DIMMED_CLEAR, 4):
            fail("%s: %s shows %s; the tip should not reach there" % (run_name, spot, rows[spot[1]][spot[0]][:3]))
    lines = body_lines(rows)
    if len(lines) < 3:
        fail("%s: the tip's body shows %d lines, not the kind, requirement and attack lines" % (run_name, len(lines)))

    def inks(line):
        box = (BODY_WIDTH[0], line[0], BODY_WIDTH[1], line[1])
        return count(rows, box, red), count(rows, box, white)
    kind, requirement, attack = (inks(line) for line in lines[:3])
    # The title in its quality's colour, its markup taken as such: the second sword's quality
    # is red, the first one's white.
    title = (TITLE_X[0], max(lines[0][0] - 120, 0), TITLE_X[1], lines[0][0] - 5)
    title_red, title_white = count(rows, title, quality_red), count(rows, title, white)
    if requirement_red and not (title_red > 300 and title_white < 50):
        fail("%s: the title holds %d red and %d white pixels; it should be red" % (run_name, title_red, title_white))
    if not requirement_red and not (title_white > 300 and title_red < 20):
        fail("%s: the title holds %d red and %d white pixels; it should be white" % (run_name, title_red, title_white))
    if kind[0] < 40:
        fail("%s: the kind line above the requirement is not in the highlight colour %s" % (run_name, kind))
    # A sword's kind text names a weapon, a line about as long as the requirement's; a head-gear
    # kind ("Hat", three letters) inks a fraction of it.
    if kind[0] < 0.6 * max(requirement):
        fail("%s: the kind line holds %d highlight pixels, under 0.6 of the requirement line's %d: not a "
             "weapon's kind text" % (run_name, kind[0], max(requirement)))
    reds, whites = requirement
    if requirement_red and not (reds > 300 and whites < 50):
        fail("%s: the requirement line holds %d highlight and %d plain pixels; it should be marked"
             % (run_name, reds, whites))
    if not requirement_red and not (whites > 200 and reds < 20):
        fail("%s: the requirement line holds %d highlight and %d plain pixels; it should be plain"
             % (run_name, reds, whites))
    if attack[1] < 200 or attack[0] > 20:
        fail("%s: the attack line is not in plain ink %s" % (run_name, attack))
    return reds, whites


shot, rows = run(FIRST_RUN_FRAMES, "")
if os.environ.get("ORVANE_TIPS_SHOT"):
    shutil.copyfile(shot, os.environ["ORVANE_TIPS_SHOT"])
first = check(rows, "untouched", CELL1, CELL0, True)

# Touch lines are in points.
tap = (187, 300)
press = (CELL0[0] // SCALE, CELL0[1] // SCALE)
touches = ("%d began 1 %d %d\n%d ended 1 %d %d\n" % (TAP_FRAME, tap[0], tap[1], TAP_FRAME + 2, tap[0], tap[1]) +
           "%d began 2 %d %d\n%d ended 2 %d %d\n" % (PRESS_FRAME, press[0], press[1], PRESS_FRAME + HOLD_FRAMES,
                                                     press[0], press[1]))
_, rows = run(SECOND_RUN_FRAMES, touches)
second = check(rows, "long press on the first cell", CELL0, CELL1, False)
print("tips sample: the unmet requirement marked (%d highlight pixels), the met one plain (%d plain pixels), "
      "the mark on the pressed cell" % (first[0], second[1]))
