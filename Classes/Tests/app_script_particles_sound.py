#!/usr/bin/env python3
"""The script-particles sample heard: a headless run on the sample's data folder with OpenAL
Soft's wave writer as its only driver (as scripts/run.sh --audio-wav does). The sample's script
makes a quarter second of a 660 Hz tone with AudioClip.Create and SetData and plays it once with
PlayOneShot, so the written WAV is not silent, once the tone sets in it carries 660 Hz well
above 440 and 880 Hz, and it ends a quarter second later. (What the sample shows is checked by app_screenshot_pixels.py.)
usage: app_script_particles_sound.py APP DATA_DIR FRAMES"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from demo_servers import fail  # noqa: E402
import wav_sound  # noqa: E402
from wav_sound import goertzel, rms  # noqa: E402

APP, DATA, FRAMES = sys.argv[1], sys.argv[2], sys.argv[3]
TONE = 660.0
proc, wav = wav_sound.heard_run("the sample's frames with the wave writer", APP, DATA, FRAMES,
                                "orvane-script-particles-sound-")
rate, frames = wav_sound.read_wav(wav)
# The one-shot is 2D and centred: both sides carry it; the left is measured.
left = frames[0]
start = next((i for i, v in enumerate(left) if abs(v) > 1e-3), None)
if start is None:
    fail("the output is silent (%d frames); output:\n%s" % (len(left), proc.stdout))
# Fifty milliseconds from the onset: inside the quarter second of the tone.
window = rate // 20
heard = left[start:start + window]
if len(heard) < window:
    fail("only %d frames of sound were written" % len(heard))
tone = goertzel(heard, TONE, rate)
for off in (440.0, 880.0):
    if not tone > 10.0 * goertzel(heard, off, rate):
        fail("%g Hz (%.3f) does not stand out against %g Hz (%.3f)" % (TONE, tone, off, goertzel(heard, off, rate)))
# Played once: the tone ends a quarter second after it set in (when the run wrote that far).
end = max(i for i, v in enumerate(left) if abs(v) > 1e-3)
if len(left) > start + int(0.35 * rate) and abs((end - start) / rate - 0.25) > 0.01:
    fail("the tone lasted %.3f s, not a quarter of a second" % ((end - start) / rate))
print("script particles sound: %g Hz at level %.4f from frame %d of %d" % (TONE, rms(heard), start, len(left)))
