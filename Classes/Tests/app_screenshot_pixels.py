#!/usr/bin/env python3
"""The app drawn for real: a headless run of a few frames on a data folder writes its
screenshot, and the PNG's pixels at the given places must hold the given colours (each channel
within 2). Pixels count from the top left of the screenshot.
usage: app_screenshot_pixels.py APP DATA_DIR X,Y=R,G,B [X,Y=R,G,B ...]"""
import atexit
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

APP, DATA, PROBES = sys.argv[1], sys.argv[2], sys.argv[3:]
TIMEOUT = 90.0
WIDTH, HEIGHT, SCALE = 375, 667, 2
STATE = tempfile.mkdtemp(prefix="orvane-pixels-state-")
atexit.register(shutil.rmtree, STATE, True)
os.environ["ORVANE_STATE_DIR"] = STATE


def fail(text):
    print("FAIL: " + text, flush=True)
    sys.exit(1)


def read_png(path):
    """(width, height, rows of (r, g, b) tuples) of an 8-bit RGB or RGBA, non-interlaced PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail("%s is not a PNG file" % path)
    at, idat, header = 8, b"", None
    while at + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    if header is None:
        fail("%s has no header" % path)
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        fail("%s: unexpected PNG form (depth %d, colour type %d, interlace %d)" % (path, depth, colour, interlace))
    channels = 4 if colour == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return width, height, rows


probes = []
for text in PROBES:
    place, colour = text.split("=")
    probes.append((tuple(int(v) for v in place.split(",")), tuple(int(v) for v in colour.split(","))))

shot = os.path.join(STATE, "shot.png")
proc = subprocess.run([APP, "--data", DATA, "--frames", "60", "--screen", "%dx%d@%d" % (WIDTH, HEIGHT, SCALE),
                       "--screenshot", shot], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                      timeout=TIMEOUT)
if proc.returncode != 0:
    fail("the app exited %d; output:\n%s" % (proc.returncode, proc.stdout))
if not os.path.exists(shot):
    fail("no screenshot was written; output:\n%s" % proc.stdout)
width, height, rows = read_png(shot)
if (width, height) != (WIDTH * SCALE, HEIGHT * SCALE):
    fail("the screenshot is %dx%d, not %dx%d" % (width, height, WIDTH * SCALE, HEIGHT * SCALE))
for (x, y), want in probes:
    got = rows[y][x]
    if any(abs(a - b) > 2 for a, b in zip(got, want)):
        fail("pixel (%d, %d) is %s, not %s" % (x, y, got, want))
print("app screenshot pixels: %d probes passed" % len(probes))
