#!/usr/bin/env python3
"""The interface sounds of the demo phone login, heard in what the app plays: the run of
content/demo/phone-login.txt against the simulated servers, with OpenAL Soft's wave writer as the
only driver (as scripts/run.sh --audio-wav does). Its three button presses (the start screen's
"Log in" released at frame 42, "Get code" at 64, "Log in" at 90) each start the button's 1760 Hz
tone; the dialogs the taps open start the 880 Hz chime: the phone login dialog in the same frame
as the first press, the main dialog after the last. No other tone is heard, and the tones lie at
least as far apart in the written sound as their frames are at the app's 15 frames a second (a
loaded machine only spreads them further). The run logs no error.
usage: app_interface_sounds.py APP DATA_DIR UPDATESERVER_SIM SERVER_ROOT APPSERVER_SIM SOURCE_DIR"""
import atexit
import math
import os
import shutil
import struct
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402
from demo_servers import fail  # noqa: E402

APP, DATA, UPDATE_SIM, ROOT, APP_SIM, SOURCE = sys.argv[1:7]
TIMEOUT = demo_servers.hang_guard()
PRESS_FRAMES = (42, 64, 90)
FRAME_SECONDS = 1.0 / 15.0  # the entry behaviour's frame rate
TONE, CHIME = 1760.0, 880.0
WORK = tempfile.mkdtemp(prefix="orvane-interface-sounds-")
atexit.register(shutil.rmtree, WORK, True)


def read_wav(path):
    """(rate, the first channel as floats) of a PCM or float WAV file."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        fail("%s is not a WAV file" % path)
    at, fmt, body = 12, None, None
    while at + 8 <= len(data):
        kind, length = struct.unpack("<4sI", data[at:at + 8])
        if kind == b"fmt ":
            fmt = list(struct.unpack("<HHIIHH", data[at + 8:at + 24]))
            if fmt[0] == 0xFFFE and length >= 26:
                fmt[0] = struct.unpack("<H", data[at + 32:at + 34])[0]
        elif kind == b"data":
            body = data[at + 8:at + 8 + length] if length and at + 8 + length <= len(data) else data[at + 8:]
            break
        at += 8 + length + (length & 1)
    if fmt is None or body is None:
        fail("the WAV file has no format or no data")
    tag, channels, rate, _, block, bits = fmt
    count = len(body) // block
    if tag == 3 and bits == 32:
        values = struct.unpack("<%df" % (count * channels), body[:count * block])
    elif tag == 1 and bits == 16:
        values = [v / 32768.0 for v in struct.unpack("<%dh" % (count * channels), body[:count * block])]
    elif tag == 1 and bits == 8:
        values = [(v - 128) / 128.0 for v in body[:count * block]]
    else:
        fail("unexpected sample form: tag %d, %d bits" % (tag, bits))
    return rate, list(values[0::channels])


def amplitude(samples, frequency, rate, hann):
    """The amplitude of one frequency in a Hann-windowed block (a sine of amplitude A gives A)."""
    k = 2.0 * math.cos(2.0 * math.pi * frequency / rate)
    s1 = s2 = 0.0
    for v, w in zip(samples, hann):
        s1, s2 = v * w + k * s1 - s2, s1
    return 4.0 * math.sqrt(max(s1 * s1 + s2 * s2 - k * s1 * s2, 0.0)) / len(samples)


def onsets(levels, threshold, quiet_blocks):
    """Blocks whose level rises over the threshold after at least quiet_blocks blocks under it."""
    found, quiet = [], quiet_blocks
    for index, level in enumerate(levels):
        if level > threshold:
            if quiet >= quiet_blocks:
                found.append(index)
            quiet = 0
        else:
            quiet += 1
    return found


URL = demo_servers.start_update_server(UPDATE_SIM, ROOT)
server, address = demo_servers.start_app_server(APP_SIM, os.path.join(SOURCE, "content", "sim", "appserver-demo.txt"))
atexit.register(server.kill)
wav = os.path.join(WORK, "out.wav")
conf = os.path.join(WORK, "alsoft.conf")
with open(conf, "w") as f:
    f.write("[general]\ndrivers = wave\n\n[wave]\nfile = %s\n" % wav)
env = dict(os.environ, ORVANE_STATE_DIR=os.path.join(WORK, "state"), ALSOFT_CONF=conf)
proc = demo_servers.run_app("phone-login", [
    APP, "--data", DATA, "--frames", "120", "--update-url", URL, "--app-server", address, "--log-levels",
    "--input", os.path.join(SOURCE, "content", "demo", "phone-login.txt")], TIMEOUT, env)
if proc.returncode != 0:
    fail("the app exited %d; output:\n%s" % (proc.returncode, proc.stdout))
errors = demo_servers.error_lines(proc.stdout)
if errors:
    fail("the run logged errors:\n%s\noutput:\n%s" % ("\n".join(errors), proc.stdout))
if not os.path.exists(wav):
    fail("the wave writer wrote no file; output:\n%s" % proc.stdout)
rate, samples = read_wav(wav)

# Blocks of 10 ms: fine enough to place an onset, long enough to tell 1760 Hz from 880 and 1320.
size = rate // 100
hann = [0.5 - 0.5 * math.cos(2.0 * math.pi * i / size) for i in range(size)]
blocks = [samples[at:at + size] for at in range(0, len(samples) - size + 1, size)]
tones = onsets([amplitude(b, TONE, rate, hann) for b in blocks], 0.05, 5)
chimes = onsets([amplitude(b, CHIME, rate, hann) for b in blocks], 0.05, 5)
seconds = [t * size / rate for t in tones]
chime_seconds = [c * size / rate for c in chimes]
heard = "tones at %s s, chimes at %s s" % (["%.3f" % s for s in seconds], ["%.3f" % s for s in chime_seconds])
if len(tones) != len(PRESS_FRAMES):
    fail("%d button tones for %d presses: %s; output:\n%s" % (len(tones), len(PRESS_FRAMES), heard, proc.stdout))
for (first, second), (frame_a, frame_b) in zip(zip(seconds, seconds[1:]), zip(PRESS_FRAMES, PRESS_FRAMES[1:])):
    # The frame timer may fire one late frame at once after a stall; a block of the mixer and of
    # the onset search separate a sound from its frame.
    least = (frame_b - frame_a - 1) * FRAME_SECONDS - 0.05
    if second - first < least:
        fail("the tones of the presses at frames %d and %d are %.3f s apart, not at least %.3f s: %s"
             % (frame_a, frame_b, second - first, least, heard))
if not any(abs(c - seconds[0]) <= 0.03 for c in chime_seconds):
    fail("no chime of the phone login dialog with the first press's tone: %s" % heard)
if not any(c > seconds[-1] + 0.02 for c in chime_seconds):
    fail("no chime of the main dialog after the last press: %s" % heard)
print("app interface sounds: %s at %d Hz" % (heard, rate))
