#!/usr/bin/env python3
"""The app on the chat sample: the chat dialog on the general channel with three lines, two of
them with an emotion. Untouched, 40 frames in, the first emotion's picture covers its place in
the second line and no name popup is shown. Then three scripted taps: the input's emotion button
opens the picker, a tap on one of its buttons writes that emotion's token into the input and
closes the picker, and a tap on the third line's sender name opens the name popup with its top
left corner at the tapped point. ORVANE_CHAT_SHOT, when set, keeps the tapped run's screenshot
there.
usage: app_chat_sample.py APP DATA_DIR"""
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402
from demo_servers import fail  # noqa: E402
import touch_script  # noqa: E402

APP, DATA = sys.argv[1], sys.argv[2]
TIMEOUT = demo_servers.hang_guard()
WIDTH, HEIGHT = 375, 667  # points; the screenshot is 750 x 1334 pixels, canvas units are pixels
STATE = demo_servers.own_state("orvane-chat-state-")
# The two frames of emotion 1 (the sample's solid colours) and the popup's backdrop.
EMOTION1 = [(250, 219, 61), (175, 153, 43)]
POPUP = (50, 48, 54)
# Where things are, in points: the input's emotion button, a button of the open picker, and the
# sender name of the third line.
EMOTION_BUTTON_PT = (295, 642)
PICKER_BUTTON_PT = (40, 520)
NAME_PT = (74, 197)


def shot_after(taps, frames_after):
    shot = os.path.join(STATE, "shot-%d.png" % len(taps))
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as script:
        text, frame = touch_script.taps_script(taps, first_frame=20)
        script.write(text)
    try:
        proc = demo_servers.run_app("the app's run to frame %d" % (frame + frames_after),
                                    [APP, "--data", DATA, "--frames", str(frame + frames_after), "--screen",
                                     "%dx%d@2" % (WIDTH, HEIGHT), "--input", script.name, "--screenshot", shot],
                                    TIMEOUT)
    finally:
        os.unlink(script.name)
    if proc.returncode != 0 or not os.path.exists(shot):
        fail("the app exited %d; output:\n%s" % (proc.returncode, proc.stdout))
    return shot, demo_servers.read_png(shot)


def near(pixel, colour, slack=6):
    return all(abs(a - b) <= slack for a, b in zip(pixel[:3], colour))


def count(rows, box, test):
    x0, y0, x1, y1 = box
    return sum(1 for y in range(y0, y1) for x in range(x0, x1) if test(rows[y][x]))


def emotion_pixels(rows):
    # The second line's text band, from the word before the emotion to the word after it.
    return count(rows, (200, 315, 300, 370), lambda p: any(near(p, c) for c in EMOTION1))


def popup_pixels(rows, box):
    return count(rows, box, lambda p: near(p, POPUP, 10))


_, (width, height, rows) = shot_after([], 40)
if (width, height) != (750, 1334):
    fail("the screenshot is %dx%d" % (width, height))
if emotion_pixels(rows) < 400:
    fail("untouched: the emotion's picture is not over its place in the second line (%d pixels)"
         % emotion_pixels(rows))
# (Text edges can share the backdrop's colour here and there; the popup is a solid 260 x 250.)
if popup_pixels(rows, (100, 380, 450, 660)) > 500:
    fail("untouched: a name popup is shown")

shot, (width, height, rows) = shot_after([EMOTION_BUTTON_PT, PICKER_BUTTON_PT, NAME_PT], 30)
tap = (NAME_PT[0] * 2, NAME_PT[1] * 2)
# The popup lies to the right of and below the tapped point, its corner at the point.
inside = popup_pixels(rows, (tap[0] + 4, tap[1] + 4, tap[0] + 40, tap[1] + 40))
if inside < 36 * 36 * 0.9:
    fail("no popup to the right of and below the tapped name (%d backdrop pixels)" % inside)
if popup_pixels(rows, (tap[0] - 30, tap[1] - 30, tap[0] - 4, tap[1] - 4)) > 50:
    fail("the popup reaches above and left of the tapped point")
# Its name line carries the tapped name in white.
white = count(rows, (tap[0] + 60, tap[1] + 10, tap[0] + 200, tap[1] + 60), lambda p: min(p[:3]) > 220)
if white < 40:
    fail("the popup's name line is empty")
if emotion_pixels(rows) < 400:
    fail("after the taps: the emotion's picture left its place")
# The chosen token is in the input: ink on the white field.
ink = count(rows, (135, 1255, 400, 1315), lambda p: max(p[:3]) < 80)
if ink < 30:
    fail("the picker's choice did not reach the input")
if os.environ.get("ORVANE_CHAT_SHOT"):
    shutil.copyfile(shot, os.environ["ORVANE_CHAT_SHOT"])
print("chat sample: emotion over its place, popup at the tapped name, token in the input")
