#!/usr/bin/env python3
"""The pet and item windows end to end, the way scripts/run.sh runs the app: the simulated update
server, the simulated game server with the demo hero's records (VIP 5, five pets one of them
dead, eggs, one hatched in the brooder, two stacks and a sword in the backpack) and the simulated application
server whose "Demo" entry points at it. The demo phone login stores the login; on it
content/demo/pets.txt enters the game, opens the pet backpack and its brooder, the merge dialog
and the item package, then the pet backpack's repository, moves its tab row to the VIP storage
and checks the first carried pet in. The game server moves the pet into storage 1830; the screen
shows it in the storage grid's first cell, one pet less in the package grid and the dead pet
under its grey mask. No run logs an error or a secret.
usage: app_pets.py APP DATA_DIR UPDATESERVER_SIM SERVER_ROOT APPSERVER_SIM GAMESERVER_SIM SOURCE_DIR
       [OUT_DIR]"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402
from demo_servers import fail  # noqa: E402

ROAD = demo_servers.game_road("pets")
FRAMES = 1100
# Screenshot pixels of the repository page. The pictures are the pet sprites: the bear's saddle
# brown, the wolf's silver; the dead pet's under the grey mask.
BEAR = (139, 69, 19)
EMPTY_FRAME = (184, 148, 82)
SELECTED = (255, 214, 51)
PACKAGE_CELLS = [(132, 270), (293, 270), (455, 270), (616, 270), (132, 430)]
STORAGE_FIRST, STORAGE_RING, STORAGE_SECOND = (132, 800), (178, 800), (293, 800)
VIP_MARK = (505, 695)
# VIP 5 lets the hero use the VIP storage: the VIP tab's label is white, not grey, and the
# check-out button's label green (boxes left, top, right, bottom).
VIP_LABEL_BOX = (405, 632, 605, 690)
CHECK_OUT_BOX = (255, 1092, 495, 1162)
# What the game server logs of the tour: the brooder's list with the hatched egg, the item
# package's storage list, the VIP storage's list and the check-in of the first carried pet (the
# bear Bruno, first in the sorted package).
GAME_LINES = ("1117 list kind 70 brood: 1", "1102 list: 0", "1117 list kind 110 storage 1830: 0",
              "1117 check-in kind 110 storage 1830 item 3002")


ROAD.game_run("login", "phone-login.txt", 120)
tour = ROAD.game_run("tour", "pets.txt", FRAMES)
rows, game_seen = tour.rows, tour.game_log
lines = game_seen.splitlines()
if "connect accepted: account 4001" in lines and not any(line.startswith("11") for line in lines):
    # The app dropped the game connection before its first pet request: the occasional loss
    # right after the game login, not a fault of these windows.
    fail("tour: the game connection was lost right after the game login; the game server logged:\n%s"
         % game_seen)
for line in GAME_LINES:
    if line not in lines:
        fail("tour: the game server did not log %r; it logged:\n%s" % (line, game_seen))
if any(line.startswith("1117 check-in") for line in lines[lines.index(GAME_LINES[-1]) + 1:]):
    fail("tour: more than one check-in:\n%s" % game_seen)


def at(point):
    return rows[point[1]][point[0]]


def near(got, want, slack=8):
    return demo_servers.near(got, want, slack)


# The bear is in the VIP storage's first cell, selected; the second cell is empty.
if not near(at(STORAGE_FIRST), BEAR) or not near(at(STORAGE_RING), SELECTED):
    fail("tour: the VIP storage's first cell shows %s inside %s, not the checked-in bear %s selected %s"
         % (at(STORAGE_FIRST), at(STORAGE_RING), BEAR, SELECTED))
if not near(at(STORAGE_SECOND), EMPTY_FRAME):
    fail("tour: the VIP storage's second cell is %s, not empty %s" % (at(STORAGE_SECOND), EMPTY_FRAME))
# Four pets stay in the package: its fifth cell is empty now.
package = [at(p) for p in PACKAGE_CELLS]
if any(near(c, EMPTY_FRAME) for c in package[:4]) or not near(package[4], EMPTY_FRAME):
    fail("tour: the package cells show %s, not four pets and an empty fifth cell" % package)
# The dead wolf (last of the four) lies under the grey mask: darker than a live wolf.
alive, dead = package[1], package[3]
if not all(d < a * 0.6 for d, a in zip(dead, alive)):
    fail("tour: the dead pet's cell %s is not masked against a live one %s" % (dead, alive))
if not near(at(VIP_MARK), SELECTED):
    fail("tour: the VIP tab's mark is %s, not on %s" % (at(VIP_MARK), SELECTED))


def count(box, test):
    return demo_servers.count(rows, box, test)[0]


white = count(VIP_LABEL_BOX, lambda c: min(c) > 200)
green = count(CHECK_OUT_BOX, lambda c: c[1] > 180 and c[0] < 100 and c[2] < 100)
if white < 60 or green < 200:
    fail("tour: the VIP tab's label (%d white pixels) or the check-out label (%d green pixels) is not usable"
         % (white, green))

print("pets: brooder, merge dialog and item package opened; the bear checked in to the VIP storage "
      "(storage cell %s, package %s)" % (at(STORAGE_FIRST), package))
