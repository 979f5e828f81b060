#!/usr/bin/env python3
"""The realtime-GI sample drawn. Its level comes with the GI data gi-precompute wrote for its
floor, the wall on its left and the panel on its right; every surface draws its realtime
lightmap, solved each frame (synchronous mode, 30 frames a second of game time). Frame 8: the
warm light's bounce makes the floor and the wall warm (red over blue), the strip of floor beside
the wall sees less sky and less bounce than the middle, and the unlit panel is dark. A grey
sphere that is not lightmapped stands on the floor and takes its indirect light from the realtime
light probes, blended in the probes' cells the content build made: its side turned away from
the main light shows the sky's blue the probes carry (without probe cells it is near black). At
frame 10
the script turns the light cool and makes the panel emit green; frame 20: the floor and the wall
are cool (blue over red), the panel is green and greener than before, and the log says so. The
clear colour stays above the scene. At frame 25 the script selects the floor for the GI debug
overlay; frame 28 shows the floor's irradiance texture at the top left, 740 pixels wide on the
750-pixel screen, inside a white frame one pixel wide at (4, 4), blue like the floor and darker
along its strip beside the wall. Colours are compared with each other, not taken as exact.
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
FLOOR, FLOOR_BY_WALL, WALL, PANEL, SKY = (375, 800), (150, 800), (80, 600), (650, 560), (375, 100)
SPHERE_AWAY = (220, 720)
MOMENTS = [(8, "before"), (20, "after"), (28, "overlay")]
LOGGED = ["SampleRealtimeGI: frame 10: the light turns cool and the panel emits green",
          "SampleRealtimeGI: frame 25: the GI overlay shows the floor's irradiance"]
# The overlay's frame (left, top, right, bottom edges) and its texture's middle and wall strip.
FRAME = [(4, 300), (300, 4), (745, 300), (300, 745)]
OUTSIDE_FRAME = [(3, 300), (746, 300)]
TEXTURE_MIDDLE, TEXTURE_BY_WALL = (400, 300), (100, 300)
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
expect("before", FLOOR, lambda c: c[0] > c[2] + 30, "the floor under the warm light, warm")
expect("before", WALL, lambda c: c[0] > c[2] + 30, "the wall under the warm light, warm")
by_wall, middle = at("before", FLOOR_BY_WALL), at("before", FLOOR)
if not by_wall[0] < middle[0] - 8:
    fail("the floor beside the wall (%s) is not darker than its middle (%s)" % (by_wall, middle))
expect("before", PANEL, lambda c: max(c) < 30, "the unlit panel, dark")
for name in ("before", "after"):
    expect(name, SPHERE_AWAY, lambda c: c[2] >= 40 and c[2] > c[0] + 15,
           "the sphere's side away from the light, blue with the probes' sky light")
expect("after", FLOOR, lambda c: c[2] > c[0] + 60, "the floor under the cool light, cool")
expect("after", WALL, lambda c: c[2] > c[0] + 40, "the wall under the cool light, cool")
expect("after", PANEL, lambda c: c[1] > c[0] + 15 and c[1] > c[2] + 15, "the emitting panel, green")
if not at("after", PANEL)[1] >= at("before", PANEL)[1] + 15:
    fail("the panel's green did not rise by 15 with its emission: %s, then %s"
         % (at("before", PANEL), at("after", PANEL)))
for place in FRAME:
    expect("overlay", place, lambda c: demo_servers.near(c, WHITE, 2), "the overlay's frame, white")
for place in OUTSIDE_FRAME:
    expect("overlay", place, lambda c: not demo_servers.near(c, WHITE, 60), "just outside the overlay's frame")
expect("overlay", TEXTURE_MIDDLE, lambda c: c[2] > c[0] + 60, "the floor's irradiance under the cool light, blue")
if not at("overlay", TEXTURE_BY_WALL)[2] < at("overlay", TEXTURE_MIDDLE)[2] - 12:
    fail("the overlay's strip beside the wall (%s) is not darker than its middle (%s)"
         % (at("overlay", TEXTURE_BY_WALL), at("overlay", TEXTURE_MIDDLE)))
expect("after", FRAME[0], lambda c: not demo_servers.near(c, WHITE, 60), "where the frame comes, before frame 25")
print("app realtime GI: frames 8, 20 and 28 passed")
