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
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402
import net_road  # noqa: E402
from demo_servers import fail  # noqa: E402

road = net_road.peer_road("net-lobby")
# The host player's Ready button, in points: slot 0's panel at x = 100 in the controls' pixels,
# the button under its state line.
READY_BUTTON = (145 // road.scale, 235 // road.scale)

input_path = road.press("h", "7 wait NetworkLobbyManager OnServerReadyToBeginMessage\n"
                             "8 began 1 %d %d\n9 ended 1 %d %d\n" % (READY_BUTTON + READY_BUTTON))
shots, ladder = road.ladder()

game_players = {}
back_in_lobby, shots_after, shot = False, 0, None
with road:
    for tag, line in road.app_hosts("lobby", ["--input", input_path] + ladder, "the lobby host and its client"):
        sample = net_road.PLAYER_LINE.search(line) if tag == "app" else None
        if sample:
            game_players[int(sample.group(1))] = sample.group(2) == "1"
        peer_out = road.output.get("client", [])
        if tag == "client" and not back_in_lobby and '{"event":"askedReturn"}' in peer_out:
            after = peer_out[peer_out.index('{"event":"askedReturn"}'):]
            back_in_lobby = all(want in after for want in (
                '{"event":"scene","name":"Lobby"}', '{"event":"lobbyPlayer","slot":0,"ready":false}',
                '{"event":"lobbyPlayer","slot":1,"ready":false}'))
        elif tag == "app" and back_in_lobby and road.written(line, shots):
            shots_after += 1
            if shots_after == 2:
                shot = road.written(line, shots)
                break

client_events = road.said("client")
for want in ('{"event":"lobbyPlayer","slot":1,"ready":true}', '{"event":"lobbyPlayer","slot":0,"ready":true}',
             '{"event":"scene","name":"Arena"}', '{"event":"askedReturn"}'):
    if want not in client_events:
        fail("the client did not say %s; its events: %s" % (want, client_events))
if client_events.index('{"event":"saidReady"}') > client_events.index('{"event":"lobbyPlayer","slot":0,"ready":true}'):
    fail("the host was ready before the client said it was; the client's events: %s" % client_events)
# The arena's game players, the host's own and the client's, as the sample's behaviour saw them.
if sorted(game_players.values()) != [False, True]:
    fail("the app did not show both game players in the arena: %s" % game_players)
net_road.no_refusal(road, "client", "a spawn")

rows = road.read("net-lobby", shot)


def marked(pixel):
    """Text under the lobby box's shade: the box is drawn over the players' panels, so their
    texts show dimmed (about 58, 63, 71 on the box's 41, 44, 54)."""
    return sum(pixel[:3]) > 170


# In the controls' pixels: the HUD's status line and the lobby box's title in light text; the host player's state line
# and its two buttons, the client player's name and state under the box's shade; nothing light
# below the lobby box.
net_road.drawn(rows, (("the HUD's first status line", (10, 40, 200, 60), net_road.light),
                      ("the discovery's Initialize Broadcast button", (310, 40, 510, 60), net_road.light),
                      ("the lobby box's title", (300, 184, 380, 202), net_road.light),
                      ("the host player's state", (100, 202, 190, 222), marked),
                      ("the host's Ready button", (100, 226, 190, 245), marked),
                      ("the host's Remove button", (100, 251, 190, 270), marked),
                      ("the client player's name", (200, 202, 290, 222), marked),
                      ("the client player's state", (200, 226, 290, 266), marked)))
if demo_servers.count(rows, (0, 340, road.width * road.scale, road.height * road.scale), net_road.light)[0] > 0:
    fail("something light is drawn below the lobby")
print("net-lobby sample: both players were ready, played the arena and came back; %s shows the lobby" % shot)
