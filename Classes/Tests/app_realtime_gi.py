#!/usr/bin/env python3
"""The realtime-GI sample drawn. Its level comes with the GI data gi-precompute wrote for its
white floor, the red wall on its left and the panel on its right, each its own system, with the
form factors through which the systems pass light to each other; every surface draws its
realtime lightmap, solved each frame (synchronous mode, 30 frames a second of game time).
Frame 8: under the white light the wall is red, and its light bounces red onto the floor beside
it (red well over green there), while the far floor by the panel is neutral (red and green
close). A grey sphere that is not lightmapped stands on the floor and takes its indirect light
from the realtime light probes, blended in the probes' cells the content build made; the probes
take the bounce from the surfaces they see, so the sphere's side facing the wall, turned away
from the main light, is lit and red (red well over green there, without probe cells near black),
while its side towards the panel is neutral. At frame 10 the script makes the panel emit green;
frame 20: the floor beside the panel is greener than it was, by more than the floor beside the
wall, the sphere's side towards the panel is greener too, and the log says so.
The clear colour stays above the scene. At frame 25 the script selects the floor for the GI
debug overlay; frame 28 shows the floor's irradiance texture at the top left, 740 pixels wide
on the 750-pixel screen, inside a white frame one pixel wide at (4, 4): red along its side by
the wall and green along its side by the panel. Colours are compared with each other, not
taken as exact. Without the exchange between systems neither the red nor the green reaches
the floor; without the probes' bounce the sphere's wall side is no redder than its other side.
usage: app_realtime_gi.py APP DATA_DIR"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402
from demo_servers import fail  # noqa: E402

APP, DATA = sys.argv[1], sys.argv[2]
STATE = demo_servers.own_state("orvane-realtime-gi-state-")
SIZE = (750, 1334)
CLEAR = (13, 13, 20)
FLOOR_BY_WALL, FLOOR_FAR, FLOOR_BY_PANEL, WALL, SKY = (150, 800), (560, 800), (640, 800), (80, 600), (375, 100)
SPHERE_BY_WALL, SPHERE_BY_PANEL = (220, 697), (355, 697)
MOMENTS = [(8, "before"), (20, "after"), (28, "overlay")]
LOGGED = ["SampleRealtimeGI: frame 10: the panel emits green",
          "SampleRealtimeGI: frame 25: the GI overlay shows the floor's irradiance"]
# The overlay's frame (left, top, right, bottom edges) and its texture's sides by the wall and
# by the panel.
FRAME = [(4, 300), (300, 4), (745, 300), (300, 745)]
OUTSIDE_FRAME = [(3, 300), (746, 300)]
TEXTURE_BY_WALL, TEXTURE_BY_PANEL = (60, 300), (690, 300)
WHITE = (255, 255, 255)

args = [APP, "--data", DATA, "--frames", "30", "--screen", "375x667@2"] + demo_servers.moment_args(STATE, MOMENTS)
proc = demo_servers.run_app("the realtime-GI sample's 30-frame run", args, demo_servers.hang_guard())
demo_servers.check_app_log("the 30-frame run", proc)
for line in LOGGED:
    if line not in proc.stdout:
        fail("the run did not log %r; output:\n%s" % (line, proc.stdout))
shots = demo_servers.read_moments(STATE, MOMENTS, SIZE, None, "")


def at(name, place):
    return shots[name][place[1]][place[0]]


def expect(name, place, test, what):
    got = at(name, place)
    if not test(got):
        fail("frame %s, pixel %s, %s, is %s" % (name, place, what, got))


for name in ("before", "after"):
    expect(name, SKY, lambda c: demo_servers.near(c, CLEAR, 2), "above the scene, the clear colour")
expect("before", WALL, lambda c: c[0] > c[1] + 60 and c[0] > c[2] + 60, "the wall under the white light, red")
expect("before", FLOOR_BY_WALL, lambda c: c[0] > c[1] + 20, "the floor beside the wall, red with its bounce")
expect("before", FLOOR_FAR, lambda c: abs(c[0] - c[1]) < 10, "the far floor by the panel, neutral")
for name in ("before", "after"):
    expect(name, SPHERE_BY_WALL, lambda c: c[0] >= 40,
           "the sphere's side facing the wall, away from the light, lit by the probes")
    by_wall, by_panel = at(name, SPHERE_BY_WALL), at(name, SPHERE_BY_PANEL)
    if not by_wall[0] - by_wall[1] > by_panel[0] - by_panel[1] + 15:
        fail("frame %s: the sphere's side facing the wall (%s) is not redder than its side towards the panel (%s)"
             % (name, by_wall, by_panel))


def rise(place, channel):
    return at("after", place)[channel] - at("before", place)[channel]


if not rise(FLOOR_BY_PANEL, 1) >= 15:
    fail("the floor beside the panel did not turn green by 15 with its emission: %s, then %s"
         % (at("before", FLOOR_BY_PANEL), at("after", FLOOR_BY_PANEL)))
if not rise(SPHERE_BY_PANEL, 1) >= 10:
    fail("the sphere's side towards the panel did not take the panel's green through the probes: %s, then %s"
         % (at("before", SPHERE_BY_PANEL), at("after", SPHERE_BY_PANEL)))
if not rise(FLOOR_BY_PANEL, 1) > rise(FLOOR_BY_WALL, 1) + 5:
    fail("the panel's green reached the floor beside the wall (%s, then %s) as much as beside it"
         % (at("before", FLOOR_BY_WALL), at("after", FLOOR_BY_WALL)))
for place in FRAME:
    expect("overlay", place, lambda c: demo_servers.near(c, WHITE, 2), "the overlay's frame, white")
for place in OUTSIDE_FRAME:
    expect("overlay", place, lambda c: not demo_servers.near(c, WHITE, 60), "just outside the overlay's frame")
by_wall, by_panel = at("overlay", TEXTURE_BY_WALL), at("overlay", TEXTURE_BY_PANEL)
if not (by_wall[0] - by_wall[1] > by_panel[0] - by_panel[1] + 20 and by_panel[1] > by_panel[0]):
    fail("the overlay's floor irradiance is not red by the wall (%s) and green by the panel (%s)" % (by_wall, by_panel))
expect("after", FRAME[0], lambda c: not demo_servers.near(c, WHITE, 60), "where the frame comes, before frame 25")
print("app realtime GI: frames 8, 20 and 28 passed")
