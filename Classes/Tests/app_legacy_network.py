#!/usr/bin/env python3
"""The legacy multiplayer sample between app processes on 127.0.0.1. The server app, on the
server sample's pack, listens on a free port, keeps "127.0.0.1:PORT" under a player preference
in the state folder all three processes share, and logs "legacy-network: listening on
127.0.0.1:PORT". Then a client app, on the client pack, reads the preference and connects; at
its "OnPlayerConnected 1" the server instantiates the listed cube prefab across the network at
(2, 0, 0) and calls "SetColour" (1, 0, 0) on every peer, buffered. Once the client has logged
the call at frame F, the first screenshot of its ladder at F + 10 or later is read: the red cube right
of the centre, the clear colour left of it. A second client, started after that, gets the cube
and its colour from the server's call buffer and shows the same. Frames are only the runs' hang
guard: every wait ends on a line a process prints.
usage: app_legacy_network.py APP SERVER_DATA CLIENT_DATA [OUT_DIR]  (OUT_DIR keeps the screenshots read)"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import net_road  # noqa: E402
from demo_servers import fail  # noqa: E402

APP, SERVER_DATA, CLIENT_DATA = sys.argv[1], sys.argv[2], sys.argv[3]
road = net_road.NetRoad("legacy-network", APP, CLIENT_DATA, sys.argv[4] if len(sys.argv) > 4 else None)
LISTENING = re.compile(r"legacy-network: listening on 127\.0\.0\.1:(\d+)$")
COLOURED = re.compile(r"legacy-network: SetColour 1\.0+ 0\.0+ 0\.0+ frame=(\d+)")


def shown(name):
    """A client app on the client pack, followed until the screenshot of its ladder after its
    coloured cube is written, then ended: the screenshot's rows and frame."""
    shots, ladder = road.ladder(name)
    road.start_app(name, ladder)
    wanted = None
    for tag, line in road.lines("the server and " + name):
        if tag != name:
            continue
        coloured = COLOURED.search(line)
        if coloured and wanted is None:
            wanted = road.shot_after(int(coloured.group(1)), "%s got the colour" % name)
        if wanted is not None and road.written(line, shots, wanted):
            break
    road.stop(name)
    return road.read(name, os.path.join(shots, "%d.png" % wanted)), wanted


def red(pixel):
    return pixel[0] > 120 and pixel[0] > 2 * pixel[1] and pixel[0] > 2 * pixel[2]


def check(name, rows):
    """The cube stands at x = 2, 10 units in front of the camera: its centre projects about
    0.6 of the half width right of the middle; the same height left of the middle is clear."""
    hits = sum(1 for dx in range(-30, 31, 15) for dy in range(-30, 31, 15) if red(rows[667 + dy][606 + dx]))
    if hits < 20:
        fail("%s: the cube is not drawn red around (606, 667): %d of 25 points" % (name, hits))
    clear = rows[667][144]
    if max(clear) > 40 or max(clear) - min(clear) > 6:
        fail("%s: left of the centre is %s, not the clear colour" % (name, clear))


port = None
with road:
    road.start_app("server", data=SERVER_DATA, frames=net_road.UNTIL_STOPPED)
    for tag, line in road.lines("the server's listening line"):
        listening = LISTENING.search(line)
        if listening:
            port = int(listening.group(1))
            break
    first_rows, first_shot = shown("client")
    second_rows, second_shot = shown("late-client")

if not any("OnPlayerConnected 1" in line for line in road.output["server"]):
    fail("the server did not log its first player:\n%s" % "\n".join(road.output["server"]))
for name, player in (("client", 1), ("late-client", 2)):
    if not any("legacy-network: connected as player %d" % player in line for line in road.output[name]):
        fail("the %s did not log its player %d:\n%s" % (name, player, "\n".join(road.output[name])))
    net_road.no_refusal(road, name, "a call", ("refused", "Failed to invoke"))
check("client", first_rows)
check("late-client", second_rows)
print("legacy-network sample: port %d; the client's screenshot %d and the late client's %d show the red cube"
      % (port, first_shot, second_shot))
