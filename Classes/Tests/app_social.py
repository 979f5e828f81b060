#!/usr/bin/env python3
"""The social view on the demo hero, the way scripts/run.sh runs the app: the simulated update
server, the simulated game server with the demo records (friends Bram online and Cato offline)
and the simulated application server whose "Demo" entry points at it. content/demo/social.txt
enters the game, opens the social view and expands the friends' group: its two rows stand one
under the other below the header, each with its head picture and its online marker, and the
next group's header follows the second row. Then the "Legion" tab shows the demo legion (its
attribute record from the game server): the legion's box with its leader's name, not the page
for a hero without a legion, and under it the member list: one row per member of the demo legion
in the list's order (online first, higher rank first), each with its name and its head, in colour
for the two online members and grey for the one away.
usage: app_social.py APP DATA_DIR UPDATESERVER_SIM SERVER_ROOT APPSERVER_SIM GAMESERVER_SIM SOURCE_DIR
       [OUT_DIR]"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402
from demo_servers import fail  # noqa: E402

ROAD = demo_servers.game_road("social")
FRAMES = 700
FRIENDS_FRAME = 600
# Screenshot pixels: the friends' header (its arrow lit while expanded), then one row per friend
# (the face of the head picture at the left: the demo friends have the fallback head of
# content/update/pictures/HeadDefault; the online marker at the right, the row's white between
# rows), then the next group's header with its grey arrow.
EXPANDED_ARROW = (30, 350)
ROWS = [445, 545]
AVATAR_X, MARKER_X, BETWEEN_ROWS = 60, 710, (60, 495)
NEXT_ARROW = (30, 650)
LIT = (247, 131, 59)
GREY = (140, 140, 148)
GREEN = (51, 178, 76)
WHITE = (255, 255, 255)
FACE = (240, 200, 160)
# The legion page: its box (white over the page's grey) and the leader's name in dark ink in it.
LEGION_BOX_TOP = (700, 300)
LEADER_BOX = (45, 345, 365, 385)
# The member rows (122 pixels each from y 590): Bram and Aria online, Dara away; the head at the
# left (its face: in colour, or the grey copy's darker tint for a member away), the name right of
# it.
MEMBER_ROWS = [(650, "Bram", True), (772, "Aria", True), (894, "Dara", False)]
HEAD_X = 90
HEAD, HEAD_AWAY = (240, 200, 160), (132, 110, 92)
NAME_BOX = (165, -40, 400, 0)


def near(got, want, slack=8):
    return demo_servers.near(got, want, slack)


ROAD.game_run("login", "phone-login.txt", 120)
social = ROAD.game_run("social", "social.txt", FRAMES, [(FRIENDS_FRAME, "friends")])
legion_rows, rows = social.rows, social.shots["friends"]


def at(point):
    return rows[point[1]][point[0]]


if not near(at(EXPANDED_ARROW), LIT):
    fail("friends: the friends' header at %s is %s, not expanded %s" % (EXPANDED_ARROW, at(EXPANDED_ARROW), LIT))
found = [(at((AVATAR_X, y)), at((MARKER_X, y))) for y in ROWS]
want = [(FACE, GREEN), (FACE, GREY)]
for (avatar, marker), (want_avatar, want_marker), y in zip(found, want, ROWS):
    if not near(avatar, want_avatar) or not near(marker, want_marker):
        fail("friends: the row at y %d shows head %s and marker %s, not %s and %s (rows %s)"
             % (y, avatar, marker, want_avatar, want_marker, found))
if not near(at(BETWEEN_ROWS), WHITE):
    fail("friends: between the rows at %s is %s, not a row's white" % (BETWEEN_ROWS, at(BETWEEN_ROWS)))
if not near(at(NEXT_ARROW), GREY):
    fail("friends: the next group's arrow at %s is %s, not %s below the rows" % (NEXT_ARROW, at(NEXT_ARROW), GREY))

if not near(legion_rows[LEGION_BOX_TOP[1]][LEGION_BOX_TOP[0]], WHITE):
    fail("legion: the legion's box at %s is %s, not shown" % (LEGION_BOX_TOP, legion_rows[LEGION_BOX_TOP[1]][LEGION_BOX_TOP[0]]))
ink, _ = demo_servers.count(legion_rows, LEADER_BOX, lambda p: max(p) < 90)
if ink < 40:
    fail("legion: the leader's name shows %d dark pixels in %s, not a name" % (ink, LEADER_BOX))
for y, name, online in MEMBER_ROWS:
    head = legion_rows[y][HEAD_X]
    if not near(head, HEAD if online else HEAD_AWAY):
        fail("legion: %s's row at y %d has the head %s, not %s" % (name, y, head, "in colour" if online else "grey"))
    if not near(legion_rows[y][400], WHITE):
        fail("legion: %s's row at y %d is %s, not a row's white" % (name, y, legion_rows[y][400]))
    box = (NAME_BOX[0], y + NAME_BOX[1], NAME_BOX[2], y + NAME_BOX[3])
    letters, _ = demo_servers.count(legion_rows, box, lambda p: max(p) < 90)
    if letters < 40:
        fail("legion: %s's row shows %d dark pixels in %s, not a name" % (name, letters, box))
below = legion_rows[MEMBER_ROWS[-1][0] + 90][400]
if near(below, WHITE):
    fail("legion: a fourth row follows the demo legion's three members")
print("social: the friends' group expanded with its two rows %s and the next header below; the legion "
      "page shows its leader (%d dark pixels) and its three member rows" % (found, ink))
