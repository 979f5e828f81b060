#!/usr/bin/env python3
"""Every road script that runs the app on a data folder reports a run that never ends as a hang:
run against a stand-in app that only sleeps, with a short hang guard, each must print one "HANG:"
line naming what it waited for and end with status 1, never with a traceback or by the test's
own time-out; and a simulated server that never prints its address is reported the same way.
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
        # A simulated server that never prints its address: the read of its line is guarded too.
        silent = ("import subprocess, demo_servers\n"
                  "demo_servers.server_line(subprocess.Popen(['sleep', '3600'], stdout=subprocess.PIPE, text=True), %d)"
                  % GUARD)
        try:
            proc = subprocess.run([sys.executable, "-c", silent], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                  text=True, env=dict(env, PYTHONPATH=HERE), cwd=work, timeout=OUTER)
            said = proc.stdout.startswith("HANG: a line from sleep") and "Traceback" not in proc.stdout
            if proc.returncode != 1 or not said:
                failures.append("a silent server ended %d without its HANG line:\n%s" % (proc.returncode, proc.stdout))
        except subprocess.TimeoutExpired:
            failures.append("a silent server's line was waited for past %d s" % OUTER)
    if failures:
        print("FAIL: " + "\n".join(failures), flush=True)
        sys.exit(1)
    print("every road script reported its hung app (%d scripts), and a silent server's line" % len(SCRIPTS))


main()
