#!/usr/bin/env python3
"""The audio sample heard where its scene places it: a headless run of 300 frames on the sample's
data folder with OpenAL Soft's wave writer as its only driver (as scripts/run.sh --audio-wav
does). The scene's listener is at the origin and its looping 440 Hz clip (peak 0.5) plays from a
source 2 m to the listener's right with logarithmic rolloff from 1 m, so the written WAV's right
channel carries 440 Hz (against 300 and 600 Hz) at about half the clip's level, and above twice
the left channel. (What the scene shows is checked by app_screenshot_pixels.py.)
A second source at the listener, 2D, plays a looping second of half silence and half a chord of
250 Hz, 2 kHz and 4 kHz at 0.2 each, through a 1 kHz low-pass filter into the "Chord" group of the
scene's mixer, whose snapshot holds that group at -6 dB; a reverb zone around the listener (the
user preset, its room at -30 dB) gives it a tail. Once the chord sounds, the left channel (where
the 440 Hz source is faint) carries 250 Hz at 0.2 x 0.707 (the centred pan) x 0.5 (-6 dB), 2 kHz
about 12 dB below it and 4 kHz below that (the filter's slope), and after the chord stops its
250 Hz dies away over the silent half instead of ending at once (the zone's tail).
usage: app_audio_sample.py APP DATA_DIR"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from demo_servers import fail  # noqa: E402
import wav_sound  # noqa: E402
from wav_sound import amplitude, goertzel, rms  # noqa: E402

APP, DATA = sys.argv[1], sys.argv[2]
CLIP_RMS = 0.5 / math.sqrt(2.0)
proc, wav = wav_sound.heard_run("the app's 300 frames with the wave writer", APP, DATA, 300, "orvane-audio-sample-")
rate, frames = wav_sound.read_wav(wav)
if len(frames) != 2:
    fail("the output has %d channels, not 2" % len(frames))
left, right = frames
whole_left = left
# What was heard once the source plays: the tenth of a second after the first sound, long enough
# for the tone and short enough for a loaded machine's short run.
start = next((i for i, v in enumerate(right) if abs(v) > 1e-3), None)
if start is None:
    fail("the output is silent (%d frames); output:\n%s" % (len(right), proc.stdout))
window = rate // 10
if len(right) - start < window:
    fail("only %d frames of sound were written" % (len(right) - start))
left, right = left[start:start + window], right[start:start + window]
level, other = rms(right), rms(left)
if abs(level - 0.5 * CLIP_RMS) > 0.1 * 0.5 * CLIP_RMS:
    fail("the right channel's level is %.4f, not half the clip's %.4f" % (level, CLIP_RMS))
if not level > 2.0 * other:
    fail("the right channel (%.4f) is not above twice the left (%.4f)" % (level, other))
tone = goertzel(right, 440.0, rate)
for off in (300.0, 600.0):
    if not tone > 10.0 * goertzel(right, off, rate):
        fail("440 Hz (%.3f) does not stand out against %g Hz (%.3f)" % (tone, off, goertzel(right, off, rate)))

print("app audio sample: right %.4f (clip %.4f), left %.4f at %d Hz" % (level, CLIP_RMS, other, rate))


def chord_at(at, seconds):
    return whole_left[at:at + int(seconds * rate)]


# The chord starts half a second after both sources start: find its first 10 ms block at 250 Hz.
block = rate // 100
onset = next((at for at in range(start, len(whole_left) - block, block)
              if amplitude(whole_left[at:at + block], 250.0, rate) > 0.02), None)
if onset is None or len(whole_left) - onset < rate:
    fail("the chord was not heard for a whole loop (onset %s of %d frames)" % (onset, len(whole_left)))
if abs((onset - start) / rate - 0.5) > 0.05:
    fail("the chord starts %.3f s after the tone, not 0.5 s" % ((onset - start) / rate))
steady = chord_at(onset + rate // 10, 0.3)
low, mid, high = (amplitude(steady, f, rate) for f in (250.0, 2000.0, 4000.0))
CHORD_LOW = 0.2 * math.sqrt(0.5) * 10 ** (-6.0 / 20.0)
if abs(low - CHORD_LOW) > 0.15 * CHORD_LOW:
    fail("the chord's 250 Hz is %.4f on the left, not the -6 dB group's %.4f" % (low, CHORD_LOW))
mid_db, high_db = 20 * math.log10(mid / low), 20 * math.log10(max(high, 1e-9) / low)
if not -15.0 < mid_db < -8.0:
    fail("2 kHz is %.1f dB from 250 Hz, not about -12 dB below a 1 kHz low-pass" % mid_db)
if not high_db < mid_db - 3.0:
    fail("4 kHz (%.1f dB) is not below 2 kHz (%.1f dB)" % (high_db, mid_db))
end = onset + rate // 2
early, late = (amplitude(chord_at(at, 0.05), 250.0, rate) for at in (end, end + rate * 3 // 10))
if not (early > 1e-3 and early > 3.0 * late):
    fail("after the chord, 250 Hz is %.5f then %.5f: no dying tail of the reverb zone" % (early, late))
print("app audio sample: chord 250 Hz %.4f (want %.4f), 2 kHz %.1f dB, 4 kHz %.1f dB, tail %.5f then %.5f"
      % (low, CHORD_LOW, mid_db, high_db, early, late))
