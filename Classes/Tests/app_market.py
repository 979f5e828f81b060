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
# The warning colour of a price over the page's dark background (screenshot pixels), and the
# booth number's box.
WARNING = (255, 0, 0)
NUMBER_BOX = (80, 140, 170, 220)
# The item picture's stand-in of each cell (84 x 84 screenshot pixels) and its colour.
CELL_FRAME = (184, 148, 82)
CELL_FRAME_PIXELS = 84 * 84
# The login key and the secret of the demo login.
SECRETS = ("C0FFEE11", "c0ffee11", "3221225489", "123456")
STATE = tempfile.mkdtemp(prefix="orvane-market-")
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
        shutil.copy(shot, os.path.join(OUT, "market-" + name + ".png"))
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




def reddish(rows):
    """Pixels of the warning colour's hue (red over the page)."""
    return sum(1 for row in rows for p in row if p[0] > 150 and p[1] < 60 and p[2] < 60)


run("login", "phone-login.txt", 120)
rows, game_seen, out = run("booth", "market.txt", 690)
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
_, turned, out = run("turn", "market.txt", 760)
if "1009 next booth after 3" not in turned:
    fail("turn: the drag asked for no next booth; the game server logged:\n%s" % turned)
_, asked, out = run("player", "market-player.txt", 760)
if "1015 player Dara" not in asked or "WndPlayer" in out and "[ERROR]" in out:
    fail("player: the owner menu's details asked the game server for no player; it logged:\n%s" % asked)
print("market: booth 3 with %.2f item cells, %d pixels of warning-coloured prices, the drag asked for booth 4"
      % (cells, red))
