#!/usr/bin/env python3
"""The app starts real audio output: a headless run of 60 frames on a data folder with OpenAL
Soft's wave writer as its only driver (as scripts/run.sh --audio-wav does) writes a WAV file of
the output's rate and channel count holding silence (the content plays nothing), and the log
names the started output.
usage: app_audio_start.py APP DATA_DIR"""
import atexit
import os
import shutil
import struct
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402

APP, DATA = sys.argv[1], sys.argv[2]
TIMEOUT = demo_servers.hang_guard()
RATE, CHANNELS = 48000, 2
WORK = tempfile.mkdtemp(prefix="orvane-audio-start-")
atexit.register(shutil.rmtree, WORK, True)
os.environ["ORVANE_STATE_DIR"] = os.path.join(WORK, "state")
wav = os.path.join(WORK, "out.wav")
conf = os.path.join(WORK, "alsoft.conf")
with open(conf, "w") as f:
    f.write("[general]\ndrivers = wave\n\n[wave]\nfile = %s\n" % wav)
os.environ["ALSOFT_CONF"] = conf


def fail(text):
    print("FAIL: " + text, flush=True)
    sys.exit(1)


proc = demo_servers.run_app("the app's 60 frames with audio output",
                            [APP, "--data", DATA, "--frames", "60"], TIMEOUT)
if proc.returncode != 0:
    fail("the app exited %d; output:\n%s" % (proc.returncode, proc.stdout))
if 'Audio output started: device "' not in proc.stdout:
    fail("the log does not show a started output device; output:\n%s" % proc.stdout)
if not os.path.exists(wav):
    fail("the wave writer wrote no file; output:\n%s" % proc.stdout)
with open(wav, "rb") as f:
    data = f.read()
if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
    fail("%s is not a WAV file" % wav)
at, fmt, samples = 12, None, None
while at + 8 <= len(data):
    kind, length = struct.unpack("<4sI", data[at:at + 8])
    body = data[at + 8:at + 8 + length] if kind != b"data" else data[at + 8:]
    if kind == b"fmt ":
        fmt = struct.unpack("<HHIIHH", body[:16])
    elif kind == b"data":
        samples = body
        break
    at += 8 + length + (length & 1)
if fmt is None or samples is None:
    fail("the WAV file has no format or no data")
_, channels, rate, _, block, bits = fmt
if (rate, channels) != (RATE, CHANNELS):
    fail("the output is %d Hz with %d channels, not %d Hz with %d" % (rate, channels, RATE, CHANNELS))
if len(samples) < block * RATE // 10:
    fail("only %d bytes of sound were written" % len(samples))
silent = b"\x80" if bits == 8 else b"\x00"
if samples.strip(silent) != b"":
    fail("the output is not silent")
print("app audio start: %d Hz, %d channels, %d bytes of silence" % (rate, channels, len(samples)))
