#!/usr/bin/env python3
"""The network manager sample between two processes on 127.0.0.1: the app, on the sample's pack,
presses H at frame 5, so its manager (from the stored scene "NetOffline") starts a host on port
7777 and loads the online scene "NetArena"; once the host listens, a headless net-peer client
joins it. The host's own player takes the first start position (x = -2) and the client's the
second (x = 2), handed out in turn. The sample's player behaviour tints the host's own sphere
green and the other red, and logs "net-sample: player netId=N local=0|1 frame=F". The app keeps
a screenshot every 30 frames; once it has logged the client's player at frame F, the first
screenshot at F + 10 or later is read and both processes end. Frames are only the run's hang guard:
every wait ends on a line a process prints.
The screenshot shows the HUD's status lines from (10, 40) in points, the green sphere left of the
centre and the red one right of it; the client says it loaded the arena, became ready and got
its player at the second start.
usage: app_net_manager.py APP DATA_DIR NET_PEER [OUT_DIR]  (OUT_DIR keeps the screenshot read)"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402
import net_road  # noqa: E402
from demo_servers import fail  # noqa: E402

road = net_road.peer_road("net-manager")
input_path = road.press("h")
shots, ladder = road.ladder()

own_id, remote_frame, wanted_shot = None, None, None
with road:
    for tag, line in road.app_hosts("manager", ["--input", input_path] + ladder, "the host and its client"):
        sample = net_road.PLAYER_LINE.search(line) if tag == "app" else None
        if sample:
            net_id, local, frame = int(sample.group(1)), sample.group(2) == "1", int(sample.group(3))
            if local:
                own_id = net_id
            elif own_id is not None and net_id != own_id and remote_frame is None:
                remote_frame = frame
                wanted_shot = road.shot_after(frame, "the client's player came")
        if wanted_shot is not None and tag == "app" and road.written(line, shots, wanted_shot):
            break

client_events = road.said("client")
for want in ('{"event":"scene","name":"NetArena"}', '{"event":"ready"}', '{"event":"player","local":true,"start":1}'):
    if want not in client_events:
        fail("the client did not say %s; its events: %s" % (want, client_events))

# The arena's stored scene object (scene id 1) met the client's own.
net_road.no_refusal(road, "client", "a spawn")

rows = road.read("net-manager", os.path.join(shots, "%d.png" % wanted_shot))


def tinted(x, y, channel):
    """The pixel at (x, y) of the screenshot is lit mostly in that channel (0 red, 1 green)."""
    pixel = rows[y][x]
    other = 1 - channel
    return pixel[channel] > 120 and pixel[channel] > 2 * pixel[other] and pixel[channel] > 2 * pixel[2]


# The spheres stand at x = -2 and 2, 10 units in front of the camera: their centres project to
# about a sixth of the width in from each side, just below the middle.
for name, x, channel in (("the host's own player", 158, 1), ("the client's player", 590, 0)):
    hits = sum(1 for dx in range(-20, 21, 10) for dy in range(-20, 21, 10) if tinted(x + dx, 743 + dy, channel))
    if hits < 20:
        fail("%s is not drawn %s around (%d, 743): %d of 25 points" % (name, ("red", "green")[channel], x, hits))


def light(box):
    """Pixels of the HUD's light text in the box (left, top, right, bottom)."""
    return demo_servers.count(rows, box, net_road.light)[0]


# The HUD's two status lines, from (10, 40) on the screen, and nothing beside them.
for top in (40, 64):
    if light((10, top, 400, top + 20)) < 100:
        fail("the HUD's status line at y = %d is not drawn" % top)
if light((450, 30, 740, 120)) > 0:
    fail("something light is drawn right of the HUD's lines")
print("net-manager sample: the client's player came at frame %d; screenshot %d shows both players"
      % (remote_frame, wanted_shot))
