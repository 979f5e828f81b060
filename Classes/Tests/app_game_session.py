#!/usr/bin/env python3
"""The game session end to end, the way scripts/run.sh runs the app: the simulated update
server, the simulated game server with the demo records and the simulated application server
whose "Demo" entry points at it. The demo phone login stores the login; on it
content/demo/enter-game.txt opens the game tab, the version, section and server pages and picks
the demo server: the app logs in to the game server and ends on the online main view, with the
character's picture, name and level drawn and the game tab lit; content/demo/game-chat.txt goes
on into the chat window and sends a line, which the game server echoes into the general
channel. A run of a few frames shows
the start panel's bar. The demo server's world post shows on the line in place of the tips.
No run logs an error or a secret.
usage: app_game_session.py APP DATA_DIR UPDATESERVER_SIM SERVER_ROOT APPSERVER_SIM GAMESERVER_SIM
       SOURCE_DIR [OUT_DIR]"""
import atexit
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402
import png_pixels  # noqa: E402

APP, DATA, UPDATE_SIM, ROOT, APP_SIM, GAME_SIM, SOURCE = sys.argv[1:8]
OUT = sys.argv[8] if len(sys.argv) > 8 else None
TIMEOUT = 240.0
WIDTH, HEIGHT, SCALE = 375, 667, 2
# The character's picture, the game tab lit, the ink of the texts (screenshot pixels).
HERO = (70, 120, 200)
TAB_LIT = (247, 131, 59)
PORTRAIT = (140, 260)
GAME_TAB = (468, 1300)
NAME_BOX = (315, 165, 560, 215)
LEVEL_BOX = (315, 230, 520, 272)
# The demo server's world post on the line that takes the tips' place.
WORLD_BOX = (130, 885, 600, 920)
# The chat window after content/demo/game-chat.txt: the line typed (the sender's own record)
# and, below it, the game server's echo of it; a third row only comes with the echo.
OWN_LINE_BOX = (120, 330, 460, 360)
ECHO_LINE_BOX = (120, 410, 460, 440)
# The start panel's bar: its fill at the left end, its groove right of it, the scene behind.
START_FILL = (105, 1087)
START_GROOVE = (500, 1087)
START_SCENE = (500, 1140)
# The login key and the secret of the demo login.
SECRETS = ("C0FFEE11", "c0ffee11", "3221225489", "123456")
STATE = tempfile.mkdtemp(prefix="orvane-game-session-")
atexit.register(shutil.rmtree, STATE, True)


def fail(text):
    print("FAIL: " + text, flush=True)
    sys.exit(1)


def near(got, want, slack=6):
    return all(abs(a - b) <= slack for a, b in zip(got, want))


def listening(proc):
    match = re.match(r"listening on (127\.0\.0\.1:\d+)$", proc.stdout.readline().strip())
    return match.group(1) if match else None


update = subprocess.Popen([UPDATE_SIM, "--port", "0", "--root", ROOT], stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True)
atexit.register(update.kill)
match = re.match(r"updateserver-sim: (http://127\.0\.0\.1:\d+) serving ", update.stdout.readline())
if not match:
    fail("the update server did not start")
URL = match.group(1)


def run(name, inputs=None, frames=480):
    game = subprocess.Popen([GAME_SIM, "--port", "0", "--script",
                             os.path.join(SOURCE, "content", "sim", "gameserver-demo.txt")],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    game_address = listening(game)
    if not game_address:
        game.kill()
        fail("%s: the game server did not start" % name)
    server = subprocess.Popen([APP_SIM, "--port", "0", "--game-server", game_address, "--script",
                               os.path.join(SOURCE, "content", "sim", "appserver-demo.txt")],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    address = listening(server)
    if not address:
        game.kill()
        server.kill()
        fail("%s: the application server did not start" % name)
    shot = os.path.join(STATE, name + ".png")
    args = [APP, "--data", DATA, "--frames", str(frames), "--update-url", URL, "--app-server", address,
            "--service", "web=%s/web" % URL, "--screen", "%dx%d@%d" % (WIDTH, HEIGHT, SCALE), "--screenshot", shot]
    if inputs:
        args += ["--input", os.path.join(SOURCE, "content", "demo", inputs)]
    env = dict(os.environ, ORVANE_STATE_DIR=os.path.join(STATE, "state"))
    try:
        proc = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, env=env,
                              timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        game.kill()
        server.kill()
        fail("%s: the app did not end within %.0f s" % (name, TIMEOUT))
    game.kill()
    server.kill()
    game_seen = game.communicate()[0]
    server.communicate()
    if proc.returncode != 0:
        fail("%s: the app exited %d; output:\n%s" % (name, proc.returncode, proc.stdout))
    for bad in ("[ERROR]", "[EXCEPTION]", "no dialog prefab", "holds no dialog", "script on this Behaviour is missing"):
        if bad in proc.stdout:
            fail("%s: the run logged %r; output:\n%s\ngame server:\n%s" % (name, bad, proc.stdout, game_seen))
    secret = demo_servers.logged_secret(proc.stdout, SECRETS)
    if secret:
        fail("%s: the log holds %r" % (name, secret))
    if OUT:
        shutil.copy(shot, os.path.join(OUT, "game-" + name + ".png"))
    try:
        width, height, rows = png_pixels.read_png(shot)
    except (OSError, png_pixels.PNGError) as error:
        fail("%s: no readable screenshot: %s" % (name, error))
    if (width, height) != (WIDTH * SCALE, HEIGHT * SCALE):
        fail("%s: the screenshot is %dx%d" % (name, width, height))
    return rows, game_seen, proc.stdout


def ink(rows, box):
    """Dark text pixels in the box (left, top, right, bottom)."""
    left, top, right, bottom = box
    return sum(1 for y in range(top, bottom) for x in range(left, right) if max(rows[y][x]) < 80)


# ---- 1: a few frames show the start panel's bar over the start scene ----
rows, _, _ = run("start", None, 5)
fill, groove, scene = (rows[y][x] for x, y in (START_FILL, START_GROOVE, START_SCENE))
if not near(fill, TAB_LIT) or near(groove, scene, 8) or near(groove, fill, 30):
    fail("start: the bar's fill %s, groove %s and the scene %s do not show the start panel's bar"
         % (fill, groove, scene))

# ---- 2: the demo login stores the login; on it the demo input enters the demo server ----
run("login", "phone-login.txt", 120)
rows, _, _ = run("enter", "enter-game.txt", 480)
portrait = rows[PORTRAIT[1]][PORTRAIT[0]]
if not near(portrait, HERO):
    fail("enter: the character's picture at %s is %s, not %s" % (PORTRAIT, portrait, HERO))
tab = rows[GAME_TAB[1]][GAME_TAB[0]]
if not near(tab, TAB_LIT):
    fail("enter: the game tab at %s is %s, not lit %s" % (GAME_TAB, tab, TAB_LIT))
name_ink, level_ink = ink(rows, NAME_BOX), ink(rows, LEVEL_BOX)
if name_ink < 200 or level_ink < 150:
    fail("enter: the hero name (%d ink pixels) or level (%d) is not drawn" % (name_ink, level_ink))
world_ink = ink(rows, WORLD_BOX)
if world_ink < 300:
    fail("enter: the world post's line holds %d ink pixels" % world_ink)

# ---- 3: the chat window: a line typed and sent comes back from the game server ----
rows, game_seen, _ = run("chat", "game-chat.txt", 640)
if "talk echoed" not in game_seen:
    fail("chat: the game server echoed no talk; it logged:\n" + game_seen)
own_ink, echo_ink = ink(rows, OWN_LINE_BOX), ink(rows, ECHO_LINE_BOX)
if own_ink < 300 or echo_ink < 300:
    fail("chat: the sent line (%d ink pixels) or its echo (%d) is not listed" % (own_ink, echo_ink))

print("game session: chat line %d and echo %d ink pixels" % (own_ink, echo_ink))
print("game session: start bar, online main view (name %d, level %d and world post %d ink pixels, picture %s, tab %s)"
      % (name_ink, level_ink, world_ink, portrait, tab))
