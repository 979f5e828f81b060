#!/usr/bin/env python3
"""The market end to end, the way scripts/run.sh runs the app: the simulated update server, the
simulated game server with the demo booths and the simulated application server whose "Demo"
entry points at it. The demo phone login stores the login; on it content/demo/market.txt enters
the demo server, opens the market from the main view and searches booth 3: the page shows the
number 3 and five item cells, their prices in the warning colour (the demo hero has no money),
and the game server saw the search; a drag to the left then asks for the next booth, and the
owner menu's details ask for the owner's player record. No run logs an error or a secret.
usage: app_market.py APP DATA_DIR UPDATESERVER_SIM SERVER_ROOT APPSERVER_SIM GAMESERVER_SIM
       SOURCE_DIR [OUT_DIR]"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402
from demo_servers import fail  # noqa: E402

ROAD = demo_servers.game_road("market")
# The warning colour of a price over the page's dark background (screenshot pixels), and the
# booth number's box.
WARNING = (255, 0, 0)
NUMBER_BOX = (80, 140, 170, 220)
# The player window's plain page, and points of it over the booth's item cells and pictures.
PLAYER_PAGE = (200, 1250)
PLAYER_OVER_CELLS = [(310, 280), (440, 280), (310, 410), (375, 660)]
# The viewed player's head right of the name, in colour: the face of the fallback head
# (content/update/pictures/HeadDefault).
PLAYER_HEAD, HEAD_COLOUR = (665, 150), (240, 200, 160)
# Each cell's item grid: its frame (96 x 96 screenshot pixels) around the item's 84 x 84 picture,
# the frame's colour.
CELL_FRAME = (184, 148, 82)
CELL_FRAME_PIXELS = 96 * 96 - 84 * 84


def near(got, want, slack=6):
    return demo_servers.near(got, want, slack)


def run(name, inputs, frames, moments=()):
    done = ROAD.game_run(name, inputs, frames, moments)
    return done.rows, done.game_log, done.log, done.shots


ink = demo_servers.ink


def reddish(rows):
    """Pixels of the warning colour's hue (red over the page)."""
    return sum(1 for row in rows for p in row if p[0] > 150 and p[1] < 60 and p[2] < 60)


run("login", "phone-login.txt", 120)
# One road: the booth page as the search left it (frame 690), then the drag that turns it.
_, game_seen, out, shots = run("turn", "market.txt", 760, [(690, "booth")])
rows = shots["booth"]
if "1009 booth 3" not in game_seen:
    fail("booth: the game server saw no search for booth 3; it logged:\n%s\napp:\n%s" % (game_seen, out))
number_ink = sum(1 for y in range(NUMBER_BOX[1], NUMBER_BOX[3]) for x in range(NUMBER_BOX[0], NUMBER_BOX[2])
                 if min(rows[y][x]) > 200)
if number_ink < 150:
    fail("booth: the booth number is not drawn (%d ink pixels)" % number_ink)
frames = sum(1 for row in rows for p in row if near(p, CELL_FRAME))
cells = frames / CELL_FRAME_PIXELS
if not 4.5 < cells < 5.5:
    fail("booth: %.2f item cells' worth of item pictures, not five" % cells)
red = reddish(rows)
if red < 200:
    fail("booth: %d pixels of the warning colour: the prices are not drawn" % red)
if "1009 next booth after 3" not in game_seen:
    fail("turn: the drag asked for no next booth; the game server logged:\n%s" % game_seen)
player_rows, asked, out, _ = run("player", "market-player.txt", 760)
if "1015 player Dara" not in asked or "WndPlayer" in out and "[ERROR]" in out:
    fail("player: the owner menu's details asked the game server for no player; it logged:\n%s" % asked)
# The player window is opaque: where the booth's cells lie under it, it shows its own plain page.
for point in PLAYER_OVER_CELLS:
    got, page = player_rows[point[1]][point[0]], player_rows[PLAYER_PAGE[1]][PLAYER_PAGE[0]]
    if not near(got, page, 2):
        fail("player: at %s the window shows %s, not its page %s: what lies under it shows through"
             % (point, got, page))
head = player_rows[PLAYER_HEAD[1]][PLAYER_HEAD[0]]
if not near(head, HEAD_COLOUR):
    fail("player: the head at %s is %s, not the head's colour %s" % (PLAYER_HEAD, head, HEAD_COLOUR))
print("market: booth 3 with %.2f item cells, %d pixels of warning-coloured prices, the drag asked for booth 4"
      % (cells, red))
