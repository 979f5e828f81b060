#!/usr/bin/env python3
"""The app drawn for real: a headless run of a few frames on a data folder writes its
screenshot, and the PNG's pixels at the given places must hold the given colours (each channel
within 2). Pixels count from the top left of the screenshot.
usage: app_screenshot_pixels.py APP DATA_DIR [--frames N] X,Y=R,G,B [X,Y=R,G,B ...]
(60 frames unless --frames says otherwise)"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402

APP, DATA, PROBES = sys.argv[1], sys.argv[2], sys.argv[3:]
FRAMES = 60
if PROBES[:1] == ["--frames"]:
    FRAMES, PROBES = int(PROBES[1]), PROBES[2:]
STATE = demo_servers.own_state("orvane-pixels-state-")

probes = demo_servers.parse_probes(PROBES)
proc, rows = demo_servers.sample_screenshot("the app's %d-frame screenshot run" % FRAMES, APP, DATA, FRAMES, STATE)
demo_servers.check_probes(rows, probes)
print("app screenshot pixels: %d probes passed" % len(probes))
