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
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402
from demo_servers import fail  # noqa: E402
import wav_sound  # noqa: E402

APP, DATA, UPDATE_SIM, ROOT, APP_SIM, SOURCE = sys.argv[1:7]
ROAD = demo_servers.Road(APP, DATA, "interface-sounds", source=SOURCE, update=(UPDATE_SIM, ROOT), app_sim=APP_SIM)
PRESS_FRAMES = (42, 64, 90)
FRAME_SECONDS = 1.0 / 15.0  # the entry behaviour's frame rate
TONE, CHIME = 1760.0, 880.0

sound, wav = wav_sound.wave_writer(ROAD.state)
done = ROAD.run("phone-login", 120, "phone-login.txt", [ROAD.app_server()], ["--log-levels"], bad_lines=(),
                screenshot=False, env=sound)
errors = demo_servers.error_lines(done.log)
if errors:
    fail("the run logged errors:\n%s\noutput:\n%s" % ("\n".join(errors), done.log))
if not os.path.exists(wav):
    fail("the wave writer wrote no file; output:\n%s" % done.log)
rate, channels = wav_sound.read_wav(wav)
samples = channels[0]

# Blocks of 10 ms: fine enough to place an onset, long enough to tell 1760 Hz from 880 and 1320.
size = rate // 100
blocks = [samples[at:at + size] for at in range(0, len(samples) - size + 1, size)]
tones = wav_sound.onsets([wav_sound.amplitude(b, TONE, rate) for b in blocks], 0.05, 5)
chimes = wav_sound.onsets([wav_sound.amplitude(b, CHIME, rate) for b in blocks], 0.05, 5)
seconds = [t * size / rate for t in tones]
chime_seconds = [c * size / rate for c in chimes]
heard = "tones at %s s, chimes at %s s" % (["%.3f" % s for s in seconds], ["%.3f" % s for s in chime_seconds])
if len(tones) != len(PRESS_FRAMES):
    fail("%d button tones for %d presses: %s; output:\n%s" % (len(tones), len(PRESS_FRAMES), heard, done.log))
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
