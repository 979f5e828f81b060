#!/usr/bin/env python3
"""The lobby sample as the client of a game whose host goes: a headless net-peer host of the
migration scenario listens on 127.0.0.1:7777, the app presses C at frame 5 and joins it, and once
the app has the host's peer list the test kills the host. The app's migration manager loses the
host (the transport's timeout, as for any host that vanishes) and shows its panel at (10, 300).
The app keeps a screenshot every 30 frames; the second one after the host was lost is read and
the app ends. Frames are only the run's hang guard: every wait ends on a line a process prints.
The screenshot shows, in the controls' pixels, the panel's "Pick New Host" button at (10, 325),
the find-host button, with "Leave Game" under it, and the discovery's button still at (310, 40).
usage: app_net_lobby_migration.py APP DATA_DIR NET_PEER [OUT_DIR]  (OUT_DIR keeps the screenshot read)"""
import os
import queue
import subprocess
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402
from demo_servers import fail  # noqa: E402

APP, DATA, NET_PEER = sys.argv[1], sys.argv[2], sys.argv[3]
OUT = sys.argv[4] if len(sys.argv) > 4 else None
STATE = demo_servers.own_state("orvane-net-lobby-migration-state-")
GUARD = demo_servers.hang_guard()
LADDER, LAST_FRAME = 30, 100000
WIDTH, HEIGHT, SCALE = demo_servers.SAMPLE_SIZE

input_path = os.path.join(STATE, "input.txt")
with open(input_path, "w") as keys:
    keys.write("5 keydown 99\n6 keyup 99\n")
shots = os.path.join(STATE, "shots")
os.makedirs(shots)
ladder = demo_servers.moment_args(shots, [(frame, str(frame)) for frame in range(LADDER, LAST_FRAME + 1, LADDER)])

events = queue.Queue()
host = subprocess.Popen([NET_PEER, "--role", "host", "--address", "127.0.0.1", "--port", "7777", "--scenario",
                         "migration", "--frames", "100000000"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                        text=True)
threading.Thread(target=demo_servers.follow_lines, args=(host, events, "host"), daemon=True).start()
app = None
app_out, host_out = [], []
killed, lost, shots_after, shot = False, False, 0, None
try:
    while True:
        tag, line = demo_servers.next_event(events, "the migration host and the app", GUARD)
        if line is None:
            if tag == "host" and killed:
                continue
            fail("the %s ended early; app output:\n%s\nhost output:\n%s"
                 % (tag, "\n".join(app_out), "\n".join(host_out)))
        (app_out if tag == "app" else host_out).append(line)
        if tag == "host" and app is None and line == '{"event":"listen","port":7777}':
            app = subprocess.Popen([APP, "--data", DATA, "--frames", str(LAST_FRAME), "--screen", "%dx%d@%d"
                                    % (WIDTH, HEIGHT, SCALE), "--input", input_path] + ladder,
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            threading.Thread(target=demo_servers.follow_lines, args=(app, events, "app"), daemon=True).start()
        elif tag == "app" and line.startswith("peer conn 1 your conn 1") and host.poll() is None:
            killed = True
            host.kill()
            host.wait()
        elif tag == "app" and "NetworkMigrationManager client OnDisconnectedFromHost" in line:
            lost = True
        elif tag == "app" and lost and line.startswith("screenshot: %s" % shots):
            shots_after += 1
            if shots_after == 2:
                shot = line[len("screenshot: "):].split(" (")[0]
                break
finally:
    for proc in (host, app):
        if proc is not None and proc.poll() is None:
            proc.kill()
            proc.wait()

rows = demo_servers.read_screenshot("net-lobby-migration", shot, (WIDTH * SCALE, HEIGHT * SCALE), OUT, "")


def light(pixel):
    return min(pixel[:3]) > 180


for what, box in (("the find-host button (Pick New Host)", (10, 325, 210, 345)),
                  ("the Leave Game button", (10, 350, 210, 370)),
                  ("the discovery's Initialize Broadcast button", (310, 40, 510, 60))):
    if demo_servers.count(rows, box, light)[0] < 20:
        fail("%s is not drawn in %s" % (what, box))
print("net-lobby sample as a client: the host was lost; %s shows the find-host panel" % shot)
