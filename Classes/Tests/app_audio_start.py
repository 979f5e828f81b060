#!/usr/bin/env python3
"""The app starts real audio output: a headless run of 60 frames on a data folder with OpenAL
Soft's wave writer as its only driver (as scripts/run.sh --audio-wav does) writes a WAV file of
the output's rate and channel count holding silence (the content plays nothing), and the log
names the started output.
usage: app_audio_start.py APP DATA_DIR"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from demo_servers import fail  # noqa: E402
import wav_sound  # noqa: E402

APP, DATA = sys.argv[1], sys.argv[2]
RATE, CHANNELS = 48000, 2
proc, wav = wav_sound.heard_run("the app's 60 frames with audio output", APP, DATA, 60, "orvane-audio-start-")
if 'Audio output started: device "' not in proc.stdout:
    fail("the log does not show a started output device; output:\n%s" % proc.stdout)
_, channels, rate, block, bits, samples = wav_sound.wav_parts(wav)
if (rate, channels) != (RATE, CHANNELS):
    fail("the output is %d Hz with %d channels, not %d Hz with %d" % (rate, channels, RATE, CHANNELS))
if len(samples) < block * RATE // 10:
    fail("only %d bytes of sound were written" % len(samples))
silent = b"\x80" if bits == 8 else b"\x00"
if samples.strip(silent) != b"":
    fail("the output is not silent")
print("app audio start: %d Hz, %d channels, %d bytes of silence" % (rate, channels, len(samples)))
