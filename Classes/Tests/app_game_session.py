#!/usr/bin/env python3
"""The game session end to end, the way scripts/run.sh runs the app: the simulated update
server, the simulated game server with the demo records and the simulated application server
whose "Demo" entry points at it. The demo phone login stores the login; on it
content/demo/game-chat.txt takes the steps of content/demo/enter-game.txt (the game tab, the
version, section and server pages, the demo server): the app logs in to the game server and
shows the online main view at frame 480, with the character's picture, name and level drawn and
the game tab lit, and the newest chat line's channel icon on the chat card; the same run goes on into the chat window and sends a line, which the game
server echoes into the general channel, each line labelled with the general channel's icon. While the update server holds the update's download (its
"slow" fault), the start panel shows its bar from the frame it logs the download step on. The demo
server's world post shows on the line in place of the tips.
No run logs an error or a secret.
usage: app_game_session.py APP DATA_DIR UPDATESERVER_SIM SERVER_ROOT APPSERVER_SIM GAMESERVER_SIM
       SOURCE_DIR [OUT_DIR]"""
import os
import queue
import signal
import subprocess
import sys
import threading
import time
import types

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402
from demo_servers import fail, ink  # noqa: E402

ROAD = demo_servers.game_road("game")
TIMEOUT, STATE = ROAD.timeout, ROAD.state
# The start panel's line as it enters the download step, and the bundle the update downloads then.
DOWNLOAD_LOG = "GUIStartPanel: Downloading the updated files"
UPDATED_BUNDLE = "bundles/iOS/lzma/res/group/xml.ab"
# The hero's head picture (content/update/pictures/Head1240017, drawn by
# tools/textures/game_pictures.py): its ground, face and shirt; the game tab lit, the start panel's
# bar fill, the ink of the texts (screenshot pixels).
HERO_HEAD = [((45, 165), (70, 120, 200)), ((140, 260), (240, 200, 160)), ((140, 355), (230, 140, 40))]
TAB_LIT = (184, 76, 0)
START_BAR = (247, 131, 59)
# The general channel's icons: the main view's disc right of "Chat", and the chat window's label
# left of each line, both in the channel's green beside the white sign.
TALK_GREEN = (30, 130, 70)
CARD_ICON = (158, 542)
LINE_LABELS = [(25, 244), (25, 324)]
GAME_TAB = (468, 1300)
NAME_BOX = (315, 165, 560, 215)
LEVEL_BOX = (315, 230, 520, 272)
# The demo server's world post on the line that takes the tips' place, its sender's name left
# of it on the page's grey.
WORLD_BOX = (130, 885, 600, 920)
SENDER_BOX = (35, 885, 118, 920)
PAGE_SPOT = (20, 900)
# The chat window after content/demo/game-chat.txt: the line typed (the sender's own record)
# and, below it, the game server's echo of it; a third row only comes with the echo.
OWN_LINE_BOX = (120, 330, 460, 360)
ECHO_LINE_BOX = (120, 410, 460, 440)
# The chat window's world strip shows both lines of the world post: the lower half of the second
# line's glyphs (a strip one line high cut them at y 140).
STRIP_SECOND_LINE = (10, 142, 470, 156)
# The start panel's bar: its fill at the left end, its groove right of it, the scene behind.
START_FILL = (105, 1087)
START_GROOVE = (500, 1087)
START_SCENE = (500, 1140)


def near(got, want, slack=6):
    return demo_servers.near(got, want, slack)


def run(name, inputs, frames, moments=()):
    done = ROAD.game_run(name, inputs, frames, moments)
    return done.rows, done.game_log, done.log, done.shots


def start_with_download_held():
    """A run whose update server holds the updated bundle, ended (SIGTERM) once the start panel has
    logged its download step: from that frame on the bar stands at the download's start whatever
    the machine's speed, and the screenshot the app writes as it terminates shows it."""
    script = os.path.join(STATE, "hold-download.txt")
    with open(script, "w") as text:
        text.write("slow %s\n" % UPDATED_BUNDLE)
    update, url = demo_servers.update_server(*ROAD.update, ["--script", script])
    shot = os.path.join(STATE, "start.png")
    app = subprocess.Popen([ROAD.app, "--data", ROAD.data, "--update-url", url, "--screen",
                            "%dx%d@%d" % demo_servers.SCREEN, "--screenshot", shot], stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, text=True,
                           env=dict(os.environ, ORVANE_STATE_DIR=os.path.join(STATE, "start-state")))
    lines = queue.Queue()
    reader = threading.Thread(target=lambda: [lines.put(line) for line in app.stdout], daemon=True)
    reader.start()
    seen, deadline = [], time.monotonic() + TIMEOUT
    while not any(DOWNLOAD_LOG in line for line in seen):
        try:
            seen.append(lines.get(timeout=max(0.0, deadline - time.monotonic())))
        except queue.Empty:
            app.kill()
            print("".join(seen), flush=True)
            demo_servers.hang("start: the app's download step", TIMEOUT)
        if app.poll() is not None and lines.empty():
            fail("start: the app ended before the download step; output:\n" + "".join(seen))
    app.send_signal(signal.SIGTERM)
    try:
        app.wait(timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        app.kill()
        demo_servers.hang("start: the terminate", TIMEOUT)
    update.kill()
    reader.join(TIMEOUT)
    while not lines.empty():
        seen.append(lines.get())
    done = types.SimpleNamespace(returncode=app.returncode, stdout="".join(seen))
    return demo_servers.check_app_run("start", done, shot, ROAD.size, ROAD.out, ROAD.out_prefix,
                                      demo_servers.DEMO_LOGIN_SECRETS)


# ---- 1: the start panel's bar over the start scene while the download is held ----
rows = start_with_download_held()
fill, groove, scene = (rows[y][x] for x, y in (START_FILL, START_GROOVE, START_SCENE))
if not near(fill, START_BAR) or near(groove, scene, 8) or near(groove, fill, 30):
    fail("start: the bar's fill %s, groove %s and the scene %s do not show the start panel's bar"
         % (fill, groove, scene))

# ---- 2: the demo login stores the login; on it the demo input enters the demo server ----
# The chat's input (content/demo/game-chat.txt) is the entering one's with the chat after frame
# 480: one run shows both, the main view kept at that frame.
run("login", "phone-login.txt", 120)
chat_rows, game_seen, _, shots = run("chat", "game-chat.txt", 640, [(480, "enter")])
rows = shots["enter"]
portrait = [rows[y][x] for (x, y), _ in HERO_HEAD]
if not all(near(got, want) for got, (_, want) in zip(portrait, HERO_HEAD)):
    fail("enter: the hero's head at %s is %s, not %s" % ([spot for spot, _ in HERO_HEAD], portrait,
                                                         [want for _, want in HERO_HEAD]))
card_icon = rows[CARD_ICON[1]][CARD_ICON[0]]
if not near(card_icon, TALK_GREEN):
    fail("enter: the chat card's channel icon at %s is %s, not the general channel's %s" % (CARD_ICON, card_icon,
                                                                                            TALK_GREEN))
tab = rows[GAME_TAB[1]][GAME_TAB[0]]
if not near(tab, TAB_LIT):
    fail("enter: the game tab at %s is %s, not lit %s" % (GAME_TAB, tab, TAB_LIT))
name_ink, level_ink = ink(rows, NAME_BOX), ink(rows, LEVEL_BOX)
if name_ink < 200 or level_ink < 150:
    fail("enter: the hero name (%d ink pixels) or level (%d) is not drawn" % (name_ink, level_ink))
world_ink = ink(rows, WORLD_BOX)
if world_ink < 300:
    fail("enter: the world post's line holds %d ink pixels" % world_ink)


def luminance(p):
    def channel(c):
        c /= 255.0
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    return 0.2126 * channel(p[0]) + 0.7152 * channel(p[1]) + 0.0722 * channel(p[2])


# The sender's name reads on the page: its glyphs' darkest pixel at least 4.5:1 against it.
darkest = min((rows[y][x] for y in range(SENDER_BOX[1], SENDER_BOX[3]) for x in range(SENDER_BOX[0], SENDER_BOX[2])),
              key=luminance)
page = rows[PAGE_SPOT[1]][PAGE_SPOT[0]]
sender_contrast = (luminance(page) + 0.05) / (luminance(darkest) + 0.05)
if sender_contrast < 4.5:
    fail("enter: the world post's sender is drawn %s on the page, a contrast of %.2f" % (darkest, sender_contrast))

# ---- 3: the chat window: a line typed and sent comes back from the game server ----
rows = chat_rows
if "talk echoed" not in game_seen:
    fail("chat: the game server echoed no talk; it logged:\n" + game_seen)
own_ink, echo_ink = ink(rows, OWN_LINE_BOX), ink(rows, ECHO_LINE_BOX)
if own_ink < 300 or echo_ink < 300:
    fail("chat: the sent line (%d ink pixels) or its echo (%d) is not listed" % (own_ink, echo_ink))

labels = [rows[y][x] for x, y in LINE_LABELS]
if not all(near(label, TALK_GREEN) for label in labels):
    fail("chat: the lines' channel labels at %s are %s, not the general channel's %s" % (LINE_LABELS, labels,
                                                                                        TALK_GREEN))

strip_ink = ink(rows, STRIP_SECOND_LINE)
if strip_ink < 100:
    fail("chat: the world strip's second line shows %d ink pixels below y 142" % strip_ink)

print("game session: chat line %d and echo %d ink pixels, the world strip's second line %d" % (own_ink, echo_ink,
                                                                                               strip_ink))
print("game session: start bar, online main view (name %d, level %d and world post %d ink pixels, sender contrast "
      "%.1f, head %s, chat icon %s, tab %s)" % (name_ink, level_ink, world_ink, sender_contrast, portrait, card_icon,
                                                tab))
