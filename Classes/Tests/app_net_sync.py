#!/usr/bin/env python3
"""The net-sync sample between two processes on 127.0.0.1: a headless net-peer host of the
sample (sync-host --sample) listens on port 7777; the app, on the sample's pack, presses C at
frame 5, so its manager (from the stored scene "NetOffline") joins it as a client and loads the
online scene "NetArena" the host names. The host gives itself a player at the origin and the app
one at (-3, 0, 0); the app's mover takes its own 2 units along x over 60 fixed steps, turning its
turret to 90 degrees, and once the app has its player the host moves its own to (2, 0, 0),
turning it to 30 degrees and its turret to 90; each owner lights its player's lamp at the end of
the move ("Lit" on the animator its network animator drives), which reaches the other side
through the host. Each copy in the app says "net-sample: at rest
frame=F" once it is within 0.01 of its end: the app's own and its copy of the host's player, two
lines. The app keeps a screenshot every 30 frames; the first one at least 10 frames after the
later line is read and both processes end. Frames are only the run's hang guard: every wait ends
on a line a process prints.
The screenshot shows the host's orange player at (2, 0, 0) inside its magenta marker (the
visualizer's, on every copy not its owner's), the green line along the received rotation's right
axis, the turret across it at 90 degrees (past the player's 30), its lamp above it lit yellow,
and the app's own player at (-1, 0, 0) without a marker, its turret across it and its lamp lit.
usage: app_net_sync.py APP DATA_DIR NET_PEER [OUT_DIR]  (OUT_DIR keeps the screenshot read)"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import net_road  # noqa: E402
from demo_servers import fail  # noqa: E402

road = net_road.peer_road("net-sync")
AT_REST = "net-sample: at rest frame="

input_path = road.press("c")
shots, ladder = road.ladder()

rest_frames, wanted_shot = [], None
with road:
    for tag, line in road.app_joins("sync-host", ["--sample"], ["--input", input_path] + ladder,
                                    "the host and its client"):
        if tag == "app" and AT_REST in line:
            rest_frames.append(int(line.split(AT_REST, 1)[1].split()[0]))
            if len(rest_frames) == 2:
                wanted_shot = road.shot_after(max(rest_frames), "the players came to rest")
        if wanted_shot is not None and tag == "app" and road.written(line, shots, wanted_shot):
            break

host_events = road.said("host")
if '{"event":"moved","to":[2,0,0]}' not in host_events:
    fail("the host did not move its player; its events: %s" % host_events)
if sum(1 for line in road.output["app"] if AT_REST in line) != 2:
    fail("a copy came to rest more than once: %s" % [line for line in road.output["app"] if AT_REST in line])

rows = road.read("net-sync", os.path.join(shots, "%d.png" % wanted_shot))


def kind(pixel):
    """What a pixel of the scene shows: the players' orange, the marker's magenta, the line's
    green, the turrets' near-black, a lit lamp's yellow (a dim one is dark olive), or something
    else."""
    r, g, b = pixel[:3]
    if r > 170 and g > 150 and b < 110:
        return "yellow"
    if r > 150 and 50 < g < r - 40 and b < 60:
        return "orange"
    if r > 50 and b > 50 and g < min(r, b) / 3:
        return "magenta"
    if g > 180 and r < 90 and b < 90:
        return "green"
    if max(r, g, b) < 45:
        return "dark"
    return "other"


def count(kind_name, x, y, reach):
    """Pixels of that kind in the square of half-side reach around (x, y)."""
    return sum(1 for dy in range(-reach, reach + 1) for dx in range(-reach, reach + 1)
               if kind(rows[y + dy][x + dx]) == kind_name)


# The camera of the arena stands at (0, 4, -10), 18 degrees down, 60 degrees high: (2, 0, 0) is at
# (590, 744) on the screen and (-1, 0, 0) at (267, 744), spheres of radius 0.6 about 62 pixels
# across each way; the turrets, 1.56 long, float 0.75 above their players' centres (about 77
# pixels higher), the marker, 2 wide, reaches past the host's player's sides, and the lamps, 1.44
# above the centres, stand about 150 pixels higher.
probes = (
    ("the host's player", "orange", 590, 744, 6, 100),
    ("the marker left of the host's player", "magenta", 490, 744, 2, 10),
    ("the marker right of the host's player", "magenta", 690, 746, 2, 10),
    ("the green line past the player", "green", 676, 760, 4, 3),
    ("the host's turret left of its centre", "dark", 537, 657, 3, 30),
    ("the host's turret right of its centre", "dark", 656, 677, 3, 30),
    ("the app's own player", "orange", 267, 744, 6, 100),
    ("the app's own turret left of its centre", "dark", 205, 667, 3, 30),
    ("the app's own turret right of its centre", "dark", 326, 667, 3, 30),
    ("the host's lamp, lit", "yellow", 599, 592, 6, 100),
    ("the app's own lamp, lit", "yellow", 262, 592, 6, 100),
)
for name, kind_name, x, y, reach, least in probes:
    found = count(kind_name, x, y, reach)
    if found < least:
        fail("%s is not drawn %s around (%d, %d): %d of %d pixels" % (name, kind_name, x, y, found, (2 * reach + 1) ** 2))
# The owner sees no marker of its own player.
if count("magenta", 267, 744, 120) > 0:
    fail("the app's own player has a marker")
print("net-sync sample: the players came to rest at frames %s; screenshot %d shows the host's player under "
      "its marker with its turret turned and its lamp lit" % (sorted(rest_frames), wanted_shot))
