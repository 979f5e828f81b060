"""Hearing what the app plays: OpenAL Soft's wave writer as a run's only driver (as scripts/run.sh
--audio-wav sets it), the WAV file it writes read back as samples, and the measures the audio
roads take of them: the level, the strength of one frequency, and where tones set in."""
import atexit
import functools
import math
import os
import shutil
import struct
import tempfile

import demo_servers
from demo_servers import fail


def wave_writer(folder):
    """The environment that makes a run write its sound into folder/out.wav, and that file's path."""
    wav = os.path.join(folder, "out.wav")
    conf = os.path.join(folder, "alsoft.conf")
    with open(conf, "w") as f:
        f.write("[general]\ndrivers = wave\n\n[wave]\nfile = %s\n" % wav)
    return {"ALSOFT_CONF": conf}, wav


def heard_run(what, app, data, frames, prefix):
    """The app run headless on a data folder for its frames with the wave writer as its only
    driver, in a folder of its own that goes at exit: (the run, the written WAV's path). A run
    that fails or writes no file fails here."""
    work = tempfile.mkdtemp(prefix=prefix)
    atexit.register(shutil.rmtree, work, True)
    sound, wav = wave_writer(work)
    proc = demo_servers.run_app(what, [app, "--data", data, "--frames", str(frames)], demo_servers.hang_guard(),
                                dict(os.environ, ORVANE_STATE_DIR=os.path.join(work, "state"), **sound))
    if proc.returncode != 0:
        fail("the app exited %d; output:\n%s" % (proc.returncode, proc.stdout))
    if not os.path.exists(wav):
        fail("the wave writer wrote no file; output:\n%s" % proc.stdout)
    return proc, wav


def wav_parts(path):
    """(sample kind tag, channels, rate, block size, bits a sample, the data's bytes) of a WAV file."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        fail("%s is not a WAV file" % path)
    at, fmt, body = 12, None, None
    while at + 8 <= len(data):
        kind, length = struct.unpack("<4sI", data[at:at + 8])
        if kind == b"fmt ":
            fmt = list(struct.unpack("<HHIIHH", data[at + 8:at + 24]))
            # The extensible form names its sample kind in the first two bytes of its sub-format.
            if fmt[0] == 0xFFFE and length >= 26:
                fmt[0] = struct.unpack("<H", data[at + 32:at + 34])[0]
        elif kind == b"data":
            # The writer may leave the length open while it runs: take what is there.
            body = data[at + 8:at + 8 + length] if length and at + 8 + length <= len(data) else data[at + 8:]
            break
        at += 8 + length + (length & 1)
    if fmt is None or body is None:
        fail("the WAV file has no format or no data")
    tag, channels, rate, _, block, bits = fmt
    return tag, channels, rate, block, bits, body


def read_wav(path):
    """(rate, the channels as lists of floats) of a PCM or float WAV file."""
    tag, channels, rate, block, bits, body = wav_parts(path)
    count = len(body) // block
    if tag == 3 and bits == 32:
        values = struct.unpack("<%df" % (count * channels), body[:count * block])
    elif tag == 1 and bits == 16:
        values = [v / 32768.0 for v in struct.unpack("<%dh" % (count * channels), body[:count * block])]
    elif tag == 1 and bits == 8:
        values = [(v - 128) / 128.0 for v in body[:count * block]]
    else:
        fail("unexpected sample form: tag %d, %d bits" % (tag, bits))
    return rate, [list(values[c::channels]) for c in range(channels)]


def rms(samples):
    return math.sqrt(sum(v * v for v in samples) / len(samples)) if samples else 0.0


def goertzel(samples, frequency, rate):
    """Magnitude of one frequency in the samples."""
    k = 2.0 * math.cos(2.0 * math.pi * frequency / rate)
    s1 = s2 = 0.0
    for v in samples:
        s1, s2 = v + k * s1 - s2, s1
    return math.sqrt(max(s1 * s1 + s2 * s2 - k * s1 * s2, 0.0))


@functools.lru_cache(maxsize=8)
def hann(count):
    return tuple(0.5 - 0.5 * math.cos(2.0 * math.pi * i / count) for i in range(count))


def amplitude(samples, frequency, rate):
    """The amplitude of one frequency in a Hann-windowed block (a sine of amplitude A gives A)."""
    k = 2.0 * math.cos(2.0 * math.pi * frequency / rate)
    s1 = s2 = 0.0
    for v, w in zip(samples, hann(len(samples))):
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
