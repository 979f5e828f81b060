#!/usr/bin/env python3
"""The lobby sample between two processes on 127.0.0.1: the app, on the sample's pack, presses H
at frame 5, so its lobby manager (from the stored scene "Lobby", two slots, both players needed)
starts a host on port 7777 and its own player takes slot 0; once the host listens, a headless
net-peer client of the lobby scenario joins and takes slot 1. The client says it is ready once
both slots are filled, which starts nothing; the app's input waits for that message to arrive
and taps the host player's Ready button, so the host changes both to the play scene "Arena",
where each lobby player is replaced by a game player (the sample's player behaviour logs them).
Once its game player is there the client asks to return to the lobby, and both lobby players come
back not ready. The app keeps a screenshot every 30 frames; the second one after the client saw
both players not ready again is read and both processes end. Frames are only the run's hang
guard: every wait ends on a line a process prints.
The screenshot shows, in the controls' pixels, the HUD's status lines from (10, 40), the
discovery's "Initialize Broadcast" button at (310, 40) (its offset 300 keeps it clear of the HUD;
no migration panel while the host is there), the lobby's box from (90, 180), the host player's panel at x = 100 (its state and the Ready and Remove
buttons) and the client player's at x = 200 (its name and ready state).
usage: app_net_lobby.py APP DATA_DIR NET_PEER [OUT_DIR]  (OUT_DIR keeps the screenshot read)"""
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
STATE = demo_servers.own_state("orvane-net-lobby-state-")
GUARD = demo_servers.hang_guard()
LADDER, LAST_FRAME = 30, 6000
WIDTH, HEIGHT, SCALE = demo_servers.SAMPLE_SIZE
SAMPLE_LINE = re.compile(r"net-sample: player netId=(\d+) local=([01]) frame=(\d+)")
# The host player's Ready button, in points: slot 0's panel at x = 100 in the controls' pixels,
# the button under its state line.
READY_BUTTON = (145 // SCALE, 235 // SCALE)


input_path = os.path.join(STATE, "input.txt")
with open(input_path, "w") as keys:
    keys.write("5 keydown 104\n6 keyup 104\n7 wait NetworkLobbyManager OnServerReadyToBeginMessage\n"
               "8 began 1 %d %d\n9 ended 1 %d %d\n" % (READY_BUTTON + READY_BUTTON))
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
game_players = {}
back_in_lobby, shots_after, shot = False, 0, None
try:
    while True:
        tag, line = demo_servers.next_event(events, "the lobby host and its client", GUARD)
        if line is None:
            fail("the %s ended early; app output:\n%s\nclient output:\n%s"
                 % (tag, "\n".join(app_out), "\n".join(peer_out)))
        (app_out if tag == "app" else peer_out).append(line)
        if tag == "app" and peer is None and "Simple server listening on 7777" in line:
            peer = subprocess.Popen([NET_PEER, "--role", "client", "--address", "127.0.0.1", "--port", "7777",
                                     "--scenario", "lobby", "--frames", "100000000"],
                                    stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            threading.Thread(target=demo_servers.follow_lines, args=(peer, events, "client"), daemon=True).start()
        sample = SAMPLE_LINE.search(line) if tag == "app" else None
        if sample:
            game_players[int(sample.group(1))] = sample.group(2) == "1"
        if tag == "client" and not back_in_lobby and '{"event":"askedReturn"}' in peer_out:
            after = peer_out[peer_out.index('{"event":"askedReturn"}'):]
            back_in_lobby = all(want in after for want in (
                '{"event":"scene","name":"Lobby"}', '{"event":"lobbyPlayer","slot":0,"ready":false}',
                '{"event":"lobbyPlayer","slot":1,"ready":false}'))
        elif tag == "app" and back_in_lobby and line.startswith("screenshot: %s" % shots):
            shots_after += 1
            if shots_after == 2:
                shot = line[len("screenshot: "):].split(" (")[0]
                break
finally:
    for proc in (peer, app):
        if proc is not None and proc.poll() is None:
            proc.kill()
            proc.wait()

client_events = [line for line in peer_out if line.startswith("{")]
for want in ('{"event":"lobbyPlayer","slot":1,"ready":true}', '{"event":"lobbyPlayer","slot":0,"ready":true}',
             '{"event":"scene","name":"Arena"}', '{"event":"askedReturn"}'):
    if want not in client_events:
        fail("the client did not say %s; its events: %s" % (want, client_events))
if client_events.index('{"event":"saidReady"}') > client_events.index('{"event":"lobbyPlayer","slot":0,"ready":true}'):
    fail("the host was ready before the client said it was; the client's events: %s" % client_events)
# The arena's game players, the host's own and the client's, as the sample's behaviour saw them.
if sorted(game_players.values()) != [False, True]:
    fail("the app did not show both game players in the arena: %s" % game_players)
refused = [line for line in peer_out if "refused" in line]
if refused:
    fail("the client refused a spawn: %s" % refused)

rows = demo_servers.read_screenshot("net-lobby", shot, (WIDTH * SCALE, HEIGHT * SCALE), OUT, "")


def light(pixel):
    return min(pixel[:3]) > 180


def marked(pixel):
    """Text under the lobby box's shade: the box is drawn over the players' panels, so their
    texts show dimmed (about 58, 63, 71 on the box's 41, 44, 54)."""
    return sum(pixel[:3]) > 170


# In the controls' pixels: the HUD's status line and the lobby box's title in light text; the host player's state line
# and its two buttons, the client player's name and state under the box's shade; nothing light
# below the lobby box.
for what, box, test in (("the HUD's first status line", (10, 40, 200, 60), light),
                        ("the discovery's Initialize Broadcast button", (310, 40, 510, 60), light),
                        ("the lobby box's title", (300, 184, 380, 202), light),
                        ("the host player's state", (100, 202, 190, 222), marked),
                        ("the host's Ready button", (100, 226, 190, 245), marked),
                        ("the host's Remove button", (100, 251, 190, 270), marked),
                        ("the client player's name", (200, 202, 290, 222), marked),
                        ("the client player's state", (200, 226, 290, 266), marked)):
    if demo_servers.count(rows, box, test)[0] < 20:
        fail("%s is not drawn in %s" % (what, box))
if demo_servers.count(rows, (0, 340, WIDTH * SCALE, HEIGHT * SCALE), light)[0] > 0:
    fail("something light is drawn below the lobby")
print("net-lobby sample: both players were ready, played the arena and came back; %s shows the lobby" % shot)
