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
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import net_road  # noqa: E402

road = net_road.peer_road("net-lobby-migration", last_frame=100000)
input_path = road.press("c")
shots, ladder = road.ladder()

lost, shots_after, shot = False, 0, None
with road:
    for tag, line in road.app_joins("migration", [], ["--input", input_path] + ladder,
                                    "the migration host and the app"):
        if tag == "app" and line.startswith("peer conn 1 your conn 1") and "host" not in road.stopped:
            road.stop("host")
        elif tag == "app" and "NetworkMigrationManager client OnDisconnectedFromHost" in line:
            lost = True
        elif tag == "app" and lost and road.written(line, shots):
            shots_after += 1
            if shots_after == 2:
                shot = road.written(line, shots)
                break

rows = road.read("net-lobby-migration", shot)
net_road.drawn(rows, (("the find-host button (Pick New Host)", (10, 325, 210, 345), net_road.light),
                      ("the Leave Game button", (10, 350, 210, 370), net_road.light),
                      ("the discovery's Initialize Broadcast button", (310, 40, 510, 60), net_road.light)))
print("net-lobby sample as a client: the host was lost; %s shows the find-host panel" % shot)
