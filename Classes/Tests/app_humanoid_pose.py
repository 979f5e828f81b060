#!/usr/bin/env python3
"""The humanoid-pose sample drawn. Its script builds a humanoid avatar from the text humanoid's
hierarchy at start and, through a human pose handler, raises the left arm (muscles 36 "Left Arm
Down-Up" and 37 "Left Arm Front-Back"); the left arm's boxes are orange, the rest of the body
grey-blue. The button under the figure has an animation transition: its animator's controller
leaves "Normal" (a grey face) for "Pressed" (a green face) when the button sets the "Pressed"
trigger. With the demo script's finger down on the button from frame 10, the 30-frame picture
shows the raised forearm where the probe looks, nothing where the forearm lies in the T-pose, and
a green button; without the finger the button stays grey while the arm is raised all the same.
The camera stands 4 m in front of the figure at 1.1 m high (60 degrees high, 750x1334 screen).
usage: app_humanoid_pose.py APP DATA_DIR DEMO_INPUT"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402
from demo_servers import fail  # noqa: E402

APP, DATA, DEMO = sys.argv[1], sys.argv[2], sys.argv[3]
STATE = demo_servers.own_state("orvane-humanoid-pose-state-")
RAISED = "SampleHumanoidPose: the left arm is raised"
CLEAR = (26, 26, 26)
FOREARM_RAISED = (490, 470)  # the left forearm's box with the arm up
FOREARM_TPOSE = (541, 566)  # where it lies in the T-pose
BUTTON = (300, 1114)  # the button's face, left of the light's highlight


def probe(rows, place, test, what):
    got = rows[place[1]][place[0]]
    if not test(got):
        fail("pixel %s, %s, is %s" % (place, what, got))


def orange(got):
    return got[0] > 0.6 * 255 and got[2] < 0.15 * 255 and got[1] < 0.7 * got[0]


def green(got):
    return got[1] > 80 and got[0] < 0.5 * got[1] and got[2] < 0.5 * got[1]


def grey(got):
    return got[0] > 80 and max(got) - min(got) <= 6


def clear(got):
    return demo_servers.near(got, CLEAR, 2)


for pressed in (True, False):
    extra = ("--input", DEMO) if pressed else ()
    what = "the 30-frame run %s the press" % ("with" if pressed else "without")
    proc, rows = demo_servers.sample_screenshot(what, APP, DATA, 30, STATE, extra=extra)
    demo_servers.check_app_log(what, proc)
    if RAISED not in proc.stdout:
        fail("%s: the script did not raise the arm; output:\n%s" % (what, proc.stdout))
    probe(rows, FOREARM_RAISED, orange, "the raised left forearm, orange")
    probe(rows, FOREARM_TPOSE, clear, "where the forearm lies in the T-pose, clear")
    probe(rows, BUTTON, green if pressed else grey, "the button, %s" % ("pressed, green" if pressed else "grey"))
print("app humanoid pose: the raised arm and the button, pressed and not, passed")
