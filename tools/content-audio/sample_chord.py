#!/usr/bin/env python3
"""Writes the audio sample's "chord.wav": a second that loops, half a second of silence in which
only a reverb's tail can sound, then half a second of 250 Hz, 2 kHz and 4 kHz at 0.2 each (whole
periods of all three, so the sound starts and ends at zero). The silence comes first so that the
sample's first tenth of a second holds its 440 Hz source alone. 16-bit mono PCM at 48000 Hz.
usage: sample_chord.py OUT_FOLDER"""
import math
import os
import struct
import sys
import wave

RATE = 48000


def chord():
    half = RATE // 2
    sound = [0.2 * sum(math.sin(2 * math.pi * f * i / RATE) for f in (250, 2000, 4000)) for i in range(half)]
    return [0.0] * half + sound


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    with wave.open(os.path.join(sys.argv[1], "chord.wav"), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", int(round(s * 32767))) for s in chord()))


if __name__ == "__main__":
    main()
