#!/usr/bin/env python3
"""The network manager sample between two processes on 127.0.0.1: the app, on the sample's pack,
presses H at frame 5, so its manager (from the stored scene "NetOffline") starts a host on port
7777 and loads the online scene "NetArena"; once the host listens, a headless net-peer client
joins it. The host's own player takes the first start position (x = -2) and the client's the
second (x = 2), handed out in turn. The sample's player behaviour tints the host's own sphere
green and the other red, and logs "net-sample: player netId=N local=0|1 frame=F". The app keeps
a screenshot every 30 frames; once it has logged the client's player at frame F, the first
screenshot after F + 10 is read and both processes end. Frames are only the run's hang guard:
every wait ends on a line a process prints.
The screenshot shows the HUD's status lines from (10, 40) in points, the green sphere left of the
centre and the red one right of it; the client says it loaded the arena, became ready and got
its player at the second start.
usage: app_net_manager.py APP DATA_DIR NET_PEER [OUT_DIR]  (OUT_DIR keeps the screenshot read)"""
import os
import queue
import re
import subprocess
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402
from demo_servers import fail  # noqa: E402

APP, DATA, NET_PEER = sys.argv[1], sys.argv[2], sys.argv[3]
OUT = sys.argv[4] if len(sys.argv) > 4 else None
STATE = demo_servers.own_state("orvane-net-manager-state-")
GUARD = demo_servers.hang_guard()
LADDER, LAST_FRAME = 30, 6000
WIDTH, HEIGHT, SCALE = demo_servers.SAMPLE_SIZE
SAMPLE_LINE = re.compile(r"net-sample: player netId=(\d+) local=([01]) frame=(\d+)")


input_path = os.path.join(STATE, "input.txt")
with open(input_path, "w") as keys:
    keys.write("5 keydown 104\n6 keyup 104\n")
shots = os.path.join(STATE, "shots")
os.makedirs(shots)
ladder = []
for frame in range(LADDER, LAST_FRAME + 1, LADDER):
    ladder += ["--screenshot-at", "%d=%s" % (frame, os.path.join(shots, "%d.png" % frame))]

events = queue.Queue()
app = subprocess.Popen([APP, "--data", DATA, "--frames", str(LAST_FRAME), "--screen", "%dx%d@%d" % (WIDTH, HEIGHT,
                        SCALE), "--input", input_path] + ladder, stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, text=True)
threading.Thread(target=demo_servers.follow_lines, args=(app, events, "app"), daemon=True).start()
peer = None
app_out, peer_out = [], []
own_id, remote_frame, wanted_shot = None, None, None
try:
    while True:
        tag, line = demo_servers.next_event(events, "the host and its client", GUARD)
        if line is None:
            fail("the %s ended early; app output:\n%s\nclient output:\n%s"
                 % (tag, "\n".join(app_out), "\n".join(peer_out)))
        (app_out if tag == "app" else peer_out).append(line)
        if tag == "app" and peer is None and "Simple server listening on 7777" in line:
            peer = subprocess.Popen([NET_PEER, "--role", "client", "--address", "127.0.0.1", "--port", "7777",
                                     "--scenario", "manager", "--frames", "100000000"],
                                    stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            threading.Thread(target=demo_servers.follow_lines, args=(peer, events, "client"), daemon=True).start()
        sample = SAMPLE_LINE.search(line) if tag == "app" else None
        if sample:
            net_id, local, frame = int(sample.group(1)), sample.group(2) == "1", int(sample.group(3))
            if local:
                own_id = net_id
            elif own_id is not None and net_id != own_id and remote_frame is None:
                remote_frame = frame
                wanted_shot = (frame + 10) // LADDER * LADDER + LADDER
                if wanted_shot > LAST_FRAME:
                    fail("the client's player came at frame %d, too late for the screenshots" % frame)
        if wanted_shot is not None and tag == "app" and line.startswith(
                "screenshot: %s (" % os.path.join(shots, "%d.png" % wanted_shot)):
            break
finally:
    for proc in (peer, app):
        if proc is not None and proc.poll() is None:
            proc.kill()
            proc.wait()

client_events = [line for line in peer_out if line.startswith("{")]
for want in ('{"event":"scene","name":"NetArena"}', '{"event":"ready"}', '{"event":"player","local":true,"start":1}'):
    if want not in client_events:
        fail("the client did not say %s; its events: %s" % (want, client_events))

# The arena's stored scene object (scene id 1) met the client's own.
refused = [line for line in peer_out if "refused" in line]
if refused:
    fail("the client refused a spawn: %s" % refused)

rows = demo_servers.read_screenshot("net-manager", os.path.join(shots, "%d.png" % wanted_shot),
                                    (WIDTH * SCALE, HEIGHT * SCALE), OUT, "")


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
    left, top, right, bottom = box
    return sum(1 for y in range(top, bottom) for x in range(left, right) if min(rows[y][x]) > 180)


# The HUD's two status lines, from (10, 40) on the screen, and nothing beside them.
for top in (40, 64):
    if light((10, top, 400, top + 20)) < 100:
        fail("the HUD's status line at y = %d is not drawn" % top)
if light((450, 30, 740, 120)) > 0:
    fail("something light is drawn right of the HUD's lines")
print("net-manager sample: the client's player came at frame %d; screenshot %d shows both players"
      % (remote_frame, wanted_shot))
