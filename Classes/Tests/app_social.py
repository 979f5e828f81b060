#!/usr/bin/env python3
"""The social view on the demo hero, the way scripts/run.sh runs the app: the simulated update
server, the simulated game server with the demo records (friends Bram online and Cato offline)
and the simulated application server whose "Demo" entry points at it. content/demo/social.txt
enters the game, opens the social view and expands the friends' group: its two rows stand one
under the other below the header, each with its head picture and its online marker, and the
next group's header follows the second row.
usage: app_social.py APP DATA_DIR UPDATESERVER_SIM SERVER_ROOT APPSERVER_SIM GAMESERVER_SIM SOURCE_DIR
       [OUT_DIR]"""
import atexit
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402

APP, DATA, UPDATE_SIM, ROOT, APP_SIM, GAME_SIM, SOURCE = sys.argv[1:8]
OUT = sys.argv[8] if len(sys.argv) > 8 else None
TIMEOUT = demo_servers.hang_guard()
WIDTH, HEIGHT, SCALE = 375, 667, 2
FRAMES = 640
# Screenshot pixels: the friends' header (its arrow lit while expanded), then one row per friend
# (the head picture's grey at the left, the online marker at the right, the row's white between
# rows), then the next group's header with its grey arrow.
EXPANDED_ARROW = (30, 350)
ROWS = [445, 545]
AVATAR_X, MARKER_X, BETWEEN_ROWS = 60, 710, (60, 495)
NEXT_ARROW = (30, 650)
LIT = (247, 131, 59)
GREY = (140, 140, 148)
GREEN = (51, 178, 76)
WHITE = (255, 255, 255)
SECRETS = demo_servers.DEMO_LOGIN_SECRETS
STATE = tempfile.mkdtemp(prefix="orvane-social-")
atexit.register(shutil.rmtree, STATE, True)
fail = demo_servers.fail

URL = demo_servers.start_update_server(UPDATE_SIM, ROOT)
PATHS = dict(app=APP, data=DATA, url=URL, app_sim=APP_SIM, game_sim=GAME_SIM, source=SOURCE, state=STATE,
             width=WIDTH, height=HEIGHT, scale=SCALE, timeout=TIMEOUT, out=OUT)


def run(name, inputs, frames):
    return demo_servers.run_game_demo(PATHS, name, inputs, frames, SECRETS, "social-")


def near(got, want, slack=8):
    return demo_servers.near(got, want, slack)


run("login", "phone-login.txt", 120)
rows, game_seen, app_seen = run("friends", "social.txt", FRAMES)


def at(point):
    return rows[point[1]][point[0]]


if not near(at(EXPANDED_ARROW), LIT):
    fail("friends: the friends' header at %s is %s, not expanded %s" % (EXPANDED_ARROW, at(EXPANDED_ARROW), LIT))
found = [(at((AVATAR_X, y)), at((MARKER_X, y))) for y in ROWS]
want = [(GREY, GREEN), (GREY, GREY)]
for (avatar, marker), (want_avatar, want_marker), y in zip(found, want, ROWS):
    if not near(avatar, want_avatar) or not near(marker, want_marker):
        fail("friends: the row at y %d shows head %s and marker %s, not %s and %s (rows %s)"
             % (y, avatar, marker, want_avatar, want_marker, found))
if not near(at(BETWEEN_ROWS), WHITE):
    fail("friends: between the rows at %s is %s, not a row's white" % (BETWEEN_ROWS, at(BETWEEN_ROWS)))
if not near(at(NEXT_ARROW), GREY):
    fail("friends: the next group's arrow at %s is %s, not %s below the rows" % (NEXT_ARROW, at(NEXT_ARROW), GREY))
print("social: the friends' group expanded with its two rows %s and the next header below" % found)
