#!/usr/bin/env python3
"""Writes the game's sound clips into content/audio/: "theme.wav", a second of a soft two-note
chord that loops without a click (whole periods of both notes), "click.wav", a short decaying
1760 Hz tone for buttons, and "chime.wav", a decaying 880 Hz and 1320 Hz chime for dialogs that
open and close (far enough from the button's tone that a listener, or a test, tells the two
apart when they sound together). 16-bit mono PCM at 22050 Hz.
usage: game_clips.py OUT_FOLDER"""
import math
import os
import struct
import sys
import wave

RATE = 22050


def write(path, samples):
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, int(s * 32767)))) for s in samples))


def theme():
    # 220 Hz and 330 Hz both complete whole periods in one second, so the loop joins cleanly.
    return [0.25 * math.sin(2 * math.pi * 220 * i / RATE) + 0.15 * math.sin(2 * math.pi * 330 * i / RATE)
            for i in range(RATE)]


def click():
    frames = RATE // 25
    return [0.6 * math.sin(2 * math.pi * 1760 * i / RATE) * math.exp(-i / (frames / 5)) for i in range(frames)]


def chime():
    frames = RATE * 3 // 10
    return [(0.3 * math.sin(2 * math.pi * 880 * i / RATE) + 0.2 * math.sin(2 * math.pi * 1320 * i / RATE))
            * math.exp(-i / (frames / 6)) for i in range(frames)]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    write(os.path.join(sys.argv[1], "theme.wav"), theme())
    write(os.path.join(sys.argv[1], "click.wav"), click())
    write(os.path.join(sys.argv[1], "chime.wav"), chime())


if __name__ == "__main__":
    main()
