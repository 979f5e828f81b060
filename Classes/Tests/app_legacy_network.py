#!/usr/bin/env python3
"""The legacy multiplayer sample between app processes on 127.0.0.1. The server app, on the
server sample's pack, listens on a free port, keeps "127.0.0.1:PORT" under a player preference
in the state folder all three processes share, and logs "legacy-network: listening on
127.0.0.1:PORT". Then a client app, on the client pack, reads the preference and connects; at
its "OnPlayerConnected 1" the server instantiates the listed cube prefab across the network at
(2, 0, 0) and calls "SetColour" (1, 0, 0) on every peer, buffered. Once the client has logged
the call at frame F, the first screenshot of its ladder after F + 10 is read: the red cube right
of the centre, the clear colour left of it. A second client, started after that, gets the cube
and its colour from the server's call buffer and shows the same. Frames are only the runs' hang
guard: every wait ends on a line a process prints.
usage: app_legacy_network.py APP SERVER_DATA CLIENT_DATA [OUT_DIR]  (OUT_DIR keeps the screenshots read)"""
import os
import queue
import re
import subprocess
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402
from demo_servers import fail  # noqa: E402

APP, SERVER_DATA, CLIENT_DATA = sys.argv[1], sys.argv[2], sys.argv[3]
OUT = sys.argv[4] if len(sys.argv) > 4 else None
STATE = demo_servers.own_state("orvane-legacy-network-state-")
GUARD = demo_servers.hang_guard()
LADDER, LAST_FRAME = 30, 6000
WIDTH, HEIGHT, SCALE = demo_servers.SAMPLE_SIZE
LISTENING = re.compile(r"legacy-network: listening on 127\.0\.0\.1:(\d+)$")
COLOURED = re.compile(r"legacy-network: SetColour 1\.0+ 0\.0+ 0\.0+ frame=(\d+)")


def start(tag, data, events, shots=None):
    """One app process on a pack, its lines followed onto events under tag; a client keeps a
    screenshot every LADDER frames in shots."""
    args = [APP, "--data", data, "--frames", str(LAST_FRAME if shots else 100000000),
            "--screen", "%dx%d@%d" % (WIDTH, HEIGHT, SCALE)]
    if shots:
        os.makedirs(shots)
        for frame in range(LADDER, LAST_FRAME + 1, LADDER):
            args += ["--screenshot-at", "%d=%s" % (frame, os.path.join(shots, "%d.png" % frame))]
    proc = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    threading.Thread(target=demo_servers.follow_lines, args=(proc, events, tag), daemon=True).start()
    return proc


def shown(name, client, events, out, server_out):
    """Follows the client until the screenshot after its coloured cube is written; its rows."""
    wanted, shots = None, os.path.join(STATE, name)
    while True:
        tag, line = demo_servers.next_event(events, "the server and " + name, GUARD)
        if tag not in (name, "server"):
            continue  # the end of an earlier client, ended once its screenshot was read
        if line is None:
            fail("the %s ended early; server output:\n%s\n%s output:\n%s"
                 % (tag, "\n".join(server_out), name, "\n".join(out)))
        (out if tag == name else server_out).append(line)
        if tag != name:
            continue
        coloured = COLOURED.search(line)
        if coloured and wanted is None:
            wanted = (int(coloured.group(1)) + 10) // LADDER * LADDER + LADDER
            if wanted > LAST_FRAME:
                fail("%s got the colour at frame %s, too late for the screenshots" % (name, coloured.group(1)))
        if wanted is not None and line.startswith("screenshot: %s (" % os.path.join(shots, "%d.png" % wanted)):
            break
    client.kill()
    client.wait()
    return demo_servers.read_screenshot(name, os.path.join(shots, "%d.png" % wanted),
                                        (WIDTH * SCALE, HEIGHT * SCALE), OUT, ""), wanted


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


events = queue.Queue()
server = start("server", SERVER_DATA, events)
clients = []
server_out, first_out, second_out = [], [], []
try:
    port = None
    while port is None:
        tag, line = demo_servers.next_event(events, "the server's listening line", GUARD)
        if line is None:
            fail("the server ended early:\n%s" % "\n".join(server_out))
        server_out.append(line)
        listening = LISTENING.search(line)
        if listening:
            port = int(listening.group(1))
    clients.append(start("client", CLIENT_DATA, events, os.path.join(STATE, "client")))
    first_rows, first_shot = shown("client", clients[-1], events, first_out, server_out)
    clients.append(start("late-client", CLIENT_DATA, events, os.path.join(STATE, "late-client")))
    second_rows, second_shot = shown("late-client", clients[-1], events, second_out, server_out)
finally:
    for proc in clients + [server]:
        if proc.poll() is None:
            proc.kill()
            proc.wait()

if not any("OnPlayerConnected 1" in line for line in server_out):
    fail("the server did not log its first player:\n%s" % "\n".join(server_out))
for name, out, player in (("client", first_out, 1), ("late-client", second_out, 2)):
    if not any("legacy-network: connected as player %d" % player in line for line in out):
        fail("the %s did not log its player %d:\n%s" % (name, player, "\n".join(out)))
    refused = [line for line in out if "refused" in line or "Failed to invoke" in line]
    if refused:
        fail("the %s refused a call: %s" % (name, refused))
check("client", first_rows)
check("late-client", second_rows)
print("legacy-network sample: port %d; the client's screenshot %d and the late client's %d show the red cube"
      % (port, first_shot, second_shot))
