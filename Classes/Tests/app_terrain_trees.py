#!/usr/bin/env python3
"""The terrain trees sample drawn: the painted hills seen from near the ground, 2,000 terrain trees
on their lower slopes (within 40 units lit trunk-and-crown meshes, past it billboards cut from the
terrain's atlas) and, on the slope to the right of the camera, 20 orange trees of an LOD-group
prefab whose wind asset a directional wind zone blowing along +x drives. The sample's steady
clock advances every frame by 1/30 s, so frames 45 and 60 are 0.5 s of wind apart.

At frame 60 single pixels are probed: two near crowns' lit sides, a near trunk, a far billboard's
crown, a far green slope, the grey slope, a white crest, the sky, and the lower crown of a near
wind tree, which the wind barely moves there. Then the wind: the wind trees' crowns sway with the
wind's oscillation, so between frames 45 and 60 pixels change where the orange crowns are, and
nowhere else (the terrain trees' bend is settled by then, and nothing else moves).
usage: app_terrain_trees.py APP DATA_DIR"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402
from demo_servers import fail  # noqa: E402

APP, DATA = sys.argv[1], sys.argv[2]
STATE = demo_servers.own_state("orvane-terrain-trees-state-")
EARLY, LATE = 45, 60
# Where the wind trees stand on the screenshot (left, top, right, bottom): their 20 feet project
# between x 427 and 627 and rows 797 and 1080, and their 6-unit crowns reach up to row 600.
WIND_TREES = (400, 560, 750, 1100)

PROBES = [
    ((400, 1200), (21, 94, 24), "a near crown's lit side"),
    ((230, 820), (21, 94, 24), "a near crown's lit side"),
    ((542, 1183), (17, 76, 19), "a near trunk"),
    ((200, 600), (25, 115, 31), "a far billboard's crown"),
    ((480, 580), (67, 146, 54), "the far green slope"),
    ((720, 1150), (126, 127, 126), "the grey slope"),
    ((560, 430), (255, 255, 255), "a crest"),
    ((375, 100), (115, 158, 219), "the sky"),
    ((700, 1000), (183, 96, 21), "a near wind tree's lower crown"),
]


def orange(p):
    return p[0] > p[1] + 50 and p[1] > p[2] + 30


def inside(box, x, y):
    return box[0] <= x < box[2] and box[1] <= y < box[3]


early_shot = os.path.join(STATE, "early.png")
late_shot = os.path.join(STATE, "late.png")
width, height, scale = demo_servers.SAMPLE_SIZE
proc = demo_servers.run_app("the terrain trees sample's %d-frame run" % LATE,
                            [APP, "--data", DATA, "--frames", str(LATE), "--screen",
                             "%dx%d@%d" % demo_servers.SAMPLE_SIZE, "--screenshot-at",
                             "%d=%s" % (EARLY, early_shot), "--screenshot", late_shot],
                            demo_servers.hang_guard())
if proc.returncode != 0:
    fail("the app exited %d; output:\n%s" % (proc.returncode, proc.stdout))
size = (width * scale, height * scale)
rows = {}
for name, shot in (("frame %d" % EARLY, early_shot), ("frame %d" % LATE, late_shot)):
    if not os.path.exists(shot):
        fail("no screenshot of %s was written; output:\n%s" % (name, proc.stdout))
    got_width, got_height, rows[name] = demo_servers.read_png(shot)
    if (got_width, got_height) != size:
        fail("the screenshot of %s is %dx%d" % (name, got_width, got_height))
early, late = rows["frame %d" % EARLY], rows["frame %d" % LATE]

demo_servers.check_probes(late, PROBES)

crowns = {name: sum(1 for y in range(WIND_TREES[1], WIND_TREES[3]) for x in range(WIND_TREES[0], WIND_TREES[2])
                    if orange(picture[y][x]))
          for name, picture in rows.items()}
for name, count in crowns.items():
    if count < 20000:
        fail("%s shows %d orange wind-tree pixels where the wind trees stand, not the 20,000 or more of "
             "their crowns" % (name, count))
moved, moved_crown, moved_elsewhere = 0, 0, []
for y in range(size[1]):
    for x in range(size[0]):
        if early[y][x] == late[y][x]:
            continue
        moved += 1
        if not inside(WIND_TREES, x, y):
            moved_elsewhere.append((x, y))
        elif orange(early[y][x]) or orange(late[y][x]):
            moved_crown += 1
if moved_crown < 5000:
    fail("only %d pixels of the wind trees' crowns changed between frames %d and %d: the wind does not "
         "sway them" % (moved_crown, EARLY, LATE))
if moved_elsewhere:
    fail("%d pixels away from the wind trees changed between frames %d and %d, the first at %s: only the "
         "wind trees should move" % (len(moved_elsewhere), EARLY, LATE, moved_elsewhere[0]))
if moved_crown < moved * 0.95:
    fail("of %d pixels that changed between frames %d and %d only %d were the wind trees' crowns"
         % (moved, EARLY, LATE, moved_crown))
print("terrain trees: %d probes passed; %d crown pixels swayed between frames %d and %d"
      % (len(PROBES), moved_crown, EARLY, LATE))
