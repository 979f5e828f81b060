#!/usr/bin/env python3
"""The app starts real audio output: a headless run of 60 frames on a data folder with OpenAL
Soft's wave writer as its only driver (as scripts/run.sh --audio-wav does) writes a WAV file of
the output's rate and channel count holding silence (the content plays nothing), and the log
names the started output.
usage: app_audio_start.py APP DATA_DIR"""
import atexit
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402
from demo_servers import fail  # noqa: E402
import wav_sound  # noqa: E402

APP, DATA = sys.argv[1], sys.argv[2]
TIMEOUT = demo_servers.hang_guard()
RATE, CHANNELS = 48000, 2
WORK = tempfile.mkdtemp(prefix="orvane-audio-start-")
atexit.register(shutil.rmtree, WORK, True)
SOUND, wav = wav_sound.wave_writer(WORK)

proc = demo_servers.run_app("the app's 60 frames with audio output", [APP, "--data", DATA, "--frames", "60"], TIMEOUT,
                            dict(os.environ, ORVANE_STATE_DIR=os.path.join(WORK, "state"), **SOUND))
if proc.returncode != 0:
    fail("the app exited %d; output:\n%s" % (proc.returncode, proc.stdout))
if 'Audio output started: device "' not in proc.stdout:
    fail("the log does not show a started output device; output:\n%s" % proc.stdout)
if not os.path.exists(wav):
    fail("the wave writer wrote no file; output:\n%s" % proc.stdout)
_, channels, rate, block, bits, samples = wav_sound.wav_parts(wav)
if (rate, channels) != (RATE, CHANNELS):
    fail("the output is %d Hz with %d channels, not %d Hz with %d" % (rate, channels, RATE, CHANNELS))
if len(samples) < block * RATE // 10:
    fail("only %d bytes of sound were written" % len(samples))
silent = b"\x80" if bits == 8 else b"\x00"
if samples.strip(silent) != b"":
    fail("the output is not silent")
print("app audio start: %d Hz, %d channels, %d bytes of silence" % (rate, channels, len(samples)))
