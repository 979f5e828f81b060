#!/usr/bin/env python3
"""Every road script that runs the app on a data folder reports a run that never ends as a hang:
run against a stand-in app that only sleeps, with a short hang guard, each must print one "HANG:"
line naming what it waited for and end with status 1, never with a traceback or by the test's
own time-out.
usage: road_hangs_reported.py"""
import os
import stat
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
# The scripts whose arguments are the app and a data folder (the pixel checker also takes
# probes); the ones that start simulated servers first need those servers' programs.
SCRIPTS = {
    "app_audio_sample.py": [],
    "app_audio_start.py": [],
    "app_button_scene.py": [],
    "app_camera_qr.py": [],
    "app_chat_sample.py": [],
    "app_controls_scene.py": [],
    "app_frame_sample.py": [],
    "app_imgui_clip_keys.py": [],
    "app_imgui_layout.py": [],
    "app_screenshot_pixels.py": ["0,0=0,0,0"],
}
GUARD = 2  # seconds: the stand-in never ends, so any guard is passed
OUTER = 120  # seconds for a whole script: a hang of the script itself


def main():
    failures = []
    with tempfile.TemporaryDirectory(prefix="orvane-road-hangs-") as work:
        app = os.path.join(work, "app")
        with open(app, "w") as f:
            f.write("#!/bin/sh\nexec sleep 3600\n")
        os.chmod(app, stat.S_IRWXU)
        data = os.path.join(work, "Data")
        os.mkdir(data)
        env = dict(os.environ, ORVANE_HANG_GUARD=str(GUARD), PYTHONDONTWRITEBYTECODE="1")
        for script, extra in SCRIPTS.items():
            try:
                proc = subprocess.run([sys.executable, os.path.join(HERE, script), app, data, *extra],
                                      stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, env=env, cwd=work,
                                      timeout=OUTER)
            except subprocess.TimeoutExpired:
                failures.append("%s did not end within %d s after its app's hang guard" % (script, OUTER))
                continue
            hangs = [line for line in proc.stdout.splitlines() if line.startswith("HANG: ")]
            if proc.returncode != 1 or len(hangs) != 1 or "Traceback" in proc.stdout:
                failures.append("%s ended %d without one HANG line:\n%s" % (script, proc.returncode, proc.stdout))
            elif "the app" not in hangs[0]:
                failures.append("%s's HANG line does not say what it waited for: %s" % (script, hangs[0]))
    if failures:
        print("FAIL: " + "\n".join(failures), flush=True)
        sys.exit(1)
    print("every road script reported its hung app (%d scripts)" % len(SCRIPTS))


main()
