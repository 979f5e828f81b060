#!/usr/bin/env python3
"""A pigeon with an item link end to end, the way scripts/run.sh runs the app: the simulated
update server, the simulated game server with the demo records (the hero at level 50 with paid
money, a sword in the backpack, pigeons posted back as world broadcasts) and the simulated
application server whose "Demo" entry points at it. The demo phone login stores the login; on it
content/demo/pigeon.txt enters the game, opens the chat window's world channel and its composer,
picks the sword from the backpack as the link, types a line after it and sends the pigeon. The
game server logs the pigeon with exactly one item link, the sword's, and posts it back; the
posted list shows it as its first entry, numbered 1, with the link in the sword's quality colour.
No run logs an error or a secret.
usage: app_pigeon.py APP DATA_DIR UPDATESERVER_SIM SERVER_ROOT APPSERVER_SIM GAMESERVER_SIM SOURCE_DIR
       [OUT_DIR]"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402
from demo_servers import fail  # noqa: E402

ROAD = demo_servers.game_road("pigeon")
FRAMES = 760
# The typed line, as the game server logs it after the link.
TYPED = " for the harbour market"
# What the game server logs: the hero's user id, then the sword's link as an item marker (kind 0,
# the sword's id, colour type 3 for its red quality colour, its name with the quality) and the
# typed line. The one marker is the only brace in the text.
PIGEON = "<#77#>{i:0:5003:3:[Epic]Bronze Sword of Wisdom}" + TYPED
# Screenshot pixels of the posted list. The first entry (the echo: the sender "Me", the link, the
# line) is numbered 1; the demo server's own world post comes second, numbered 2. Chat links draw
# in the item link colour, the sender's name in the player colour, the rest in ink.
LINK_COLOUR = (255, 208, 112)
SENDER_COLOUR = (160, 224, 255)
NUMBER_BOX = (20, 285, 70, 320)
SECOND_NUMBER_BOX = (20, 375, 70, 410)
FIRST_SENDER_BOX = (95, 282, 150, 310)
FIRST_LINK_BOX = (95, 312, 600, 340)
FIRST_TEXT_BOX = (95, 342, 400, 370)
SECOND_TEXT_BOX = (95, 415, 600, 445)


def app_lines(log):
    """The app's own lines of its output, without the log's source-file lines and blank lines."""
    return [line for line in log.splitlines() if line.strip() and not line.startswith("(Filename: ")]


ROAD.game_run("login", "phone-login.txt", 120)
pigeon = ROAD.game_run("pigeon", "pigeon.txt", FRAMES)
rows, game_seen = pigeon.rows, pigeon.game_log
lines = game_seen.splitlines()
if "connect accepted: account 4001" in lines and not any(line.startswith("pigeon ") for line in lines):
    if not any(re.match(r"\d+ ", line) for line in lines[lines.index("connect accepted: account 4001") + 1:]):
        fail("pigeon: after the game login the app sent the game server no request before it ended (a lost "
             "connection, or inputs that missed their screens); the game server logged:\n%s\n"
             "the app's last lines:\n%s" % (game_seen, "\n".join(app_lines(pigeon.log)[-40:])))
pigeons = [line[len("pigeon "):] for line in lines if line.startswith("pigeon ")]
if len(pigeons) != 1:
    fail("pigeon: the game server logged %d pigeons, not one; it logged:\n%s" % (len(pigeons), game_seen))
if pigeons[0] != PIGEON:
    fail("pigeon: the game server logged the pigeon %r, not %r" % (pigeons[0], PIGEON))


def count(box, test):
    return demo_servers.count(rows, box, test)[0]


def like(colour):
    return lambda c: demo_servers.near(c, colour, 6)


def ink(c):
    return max(c) < 80


sender = count(FIRST_SENDER_BOX, like(SENDER_COLOUR))
link = count(FIRST_LINK_BOX, like(LINK_COLOUR))
line = count(FIRST_TEXT_BOX, ink)
if sender < 60 or link < 600 or line < 300:
    fail("pigeon: the posted list's first entry shows %d sender, %d link and %d ink pixels, not the echoed "
         "pigeon" % (sender, link, line))


# The number left of each entry: the digit 1 is a stem, one column inked over the digit's whole
# height, which the 2 of the second entry has not.
def is_one(box):
    left, top, right, bottom = box
    dark = [[max(rows[y][x]) < 120 for x in range(left, right)] for y in range(top, bottom)]
    height = sum(1 for row in dark if any(row))
    stem = max(sum(1 for row in dark if row[i]) for i in range(right - left))
    return height >= 10 and stem == height


if not is_one(NUMBER_BOX) or is_one(SECOND_NUMBER_BOX):
    fail("pigeon: the entries are not numbered 1 and then 2")
if count(SECOND_TEXT_BOX, ink) < 300 or count(SECOND_TEXT_BOX, like(LINK_COLOUR)) > 0:
    fail("pigeon: the second entry is not the demo server's plain world post")
print("pigeon: the game server logged %r; the posted list's first entry, numbered 1, shows %d link pixels "
      "of %s after its sender (%d pixels) and %d ink pixels of the line" % (pigeons[0], link, LINK_COLOUR, sender,
                                                                          line))
