#!/usr/bin/env python3
"""Every road script that runs the app on a data folder reports a run that never ends as a hang:
run against a stand-in app that only sleeps, with a short hang guard, each must print one "HANG:"
line naming what it waited for and end with status 1, never with a traceback or by the test's
own time-out. The scripts that run the app against simulated servers get stand-ins for those too,
which name their address as the real ones do and then only sleep, so each script reaches its
first run of the app. A simulated server that never prints its address is reported the same way.
usage: road_hangs_reported.py"""
import concurrent.futures
import os
import stat
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
# The scripts and their arguments after the app and a data folder (the pixel checker takes
# probes; the others the servers' programs and folders, by the names of STAND_INS and FOLDERS).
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
    "app_debug_tools.py": ["update-sim", "root"],
    "app_start_login_screen.py": ["update-sim", "root"],
    "app_tips_sample.py": ["update-sim", "root"],
    "app_update_end_to_end.py": ["update-sim", "root"],
    "app_account_screens.py": ["update-sim", "root", "app-sim", "source"],
    "app_content_screens.py": ["update-sim", "root", "app-sim", "source"],
    "app_interface_sounds.py": ["update-sim", "root", "app-sim", "source"],
    "app_security_tools.py": ["update-sim", "root", "app-sim", "source"],
    "app_hostile_texts.py": ["update-sim", "root", "app-sim", "source", "camera"],
    "app_qr_login.py": ["update-sim", "root", "app-sim", "source", "camera"],
    "app_passport_screens.py": ["update-sim", "root", "app-sim", "site-sim", "source"],
    "app_portal_novels.py": ["update-sim", "root", "app-sim", "novel-sim", "source"],
    "app_game_session.py": ["update-sim", "root", "app-sim", "game-sim", "source"],
    "app_market.py": ["update-sim", "root", "app-sim", "game-sim", "source"],
    "app_pets.py": ["update-sim", "root", "app-sim", "game-sim", "source"],
    "app_pigeon.py": ["update-sim", "root", "app-sim", "game-sim", "source"],
    "app_social.py": ["update-sim", "root", "app-sim", "game-sim", "source"],
}
# What each stand-in server prints before it sleeps: the lines its real program starts with.
STAND_INS = {
    "update-sim": 'echo "updateserver-sim: http://127.0.0.1:9 serving $4"',
    "app-sim": 'echo "listening on 127.0.0.1:9"',
    "game-sim": 'echo "listening on 127.0.0.1:9"',
    "site-sim": 'echo "https://127.0.0.1:9"; echo "certificate /nonexistent/ca.pem"',
    "novel-sim": 'echo "novelservice-sim: https://127.0.0.1:9 serving the catalogue"',
}
FOLDERS = ("root", "camera")
# Seconds: the stand-in app never ends, so any guard is passed; a stand-in server names its
# address within milliseconds, far inside it.
GUARD = 10
OUTER = 120  # seconds for a whole script: a hang of the script itself


def stand_in(path, body):
    with open(path, "w") as f:
        f.write("#!/bin/sh\n%s\nexec sleep 3600\n" % body)
    os.chmod(path, stat.S_IRWXU)


def check(script, args, env, work):
    """What is wrong with the script's report of its hung app, or None."""
    try:
        proc = subprocess.run([sys.executable, os.path.join(HERE, script), *args], stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, text=True, env=env, cwd=work, timeout=OUTER)
    except subprocess.TimeoutExpired:
        return "%s did not end within %d s after its app's hang guard" % (script, OUTER)
    hangs = [line for line in proc.stdout.splitlines() if line.startswith("HANG: ")]
    if proc.returncode != 1 or len(hangs) != 1 or "Traceback" in proc.stdout:
        return "%s ended %d without one HANG line:\n%s" % (script, proc.returncode, proc.stdout)
    if "the app" not in hangs[0]:
        return "%s's HANG line does not say what it waited for: %s" % (script, hangs[0])
    return None


def check_silent_server(env, work):
    """What is wrong with the report of a simulated server that never prints its address (its
    line's read is guarded too), or None."""
    silent = ("import subprocess, demo_servers\n"
              "demo_servers.server_line(subprocess.Popen(['sleep', '3600'], stdout=subprocess.PIPE, text=True), %d)"
              % GUARD)
    try:
        proc = subprocess.run([sys.executable, "-c", silent], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              text=True, env=dict(env, PYTHONPATH=HERE), cwd=work, timeout=OUTER)
    except subprocess.TimeoutExpired:
        return "a silent server's line was waited for past %d s" % OUTER
    said = proc.stdout.startswith("HANG: a line from sleep") and "Traceback" not in proc.stdout
    if proc.returncode != 1 or not said:
        return "a silent server ended %d without its HANG line:\n%s" % (proc.returncode, proc.stdout)
    return None


def main():
    failures = []
    with tempfile.TemporaryDirectory(prefix="orvane-road-hangs-") as work:
        app = os.path.join(work, "app")
        with open(app, "w") as f:
            f.write("#!/bin/sh\nexec sleep 3600\n")
        os.chmod(app, stat.S_IRWXU)
        data = os.path.join(work, "Data")
        os.mkdir(data)
        named = {"source": SOURCE}
        for name, body in STAND_INS.items():
            named[name] = os.path.join(work, name)
            stand_in(named[name], body)
        for name in FOLDERS:
            named[name] = os.path.join(work, name)
            os.mkdir(named[name])
        env = dict(os.environ, ORVANE_HANG_GUARD=str(GUARD), PYTHONDONTWRITEBYTECODE="1")
        # Every script at once, and the silent server beside them: each only waits out its guard
        # (about 2 CPU-s for all of them), so the check lasts one guard, not one for every few scripts.
        with concurrent.futures.ThreadPoolExecutor(len(SCRIPTS) + 1) as pool:
            silent = pool.submit(check_silent_server, env, work)
            checks = [pool.submit(check, script, [app, data] + [named.get(arg, arg) for arg in extra], env, work)
                      for script, extra in SCRIPTS.items()]
            failures += [wrong for wrong in (c.result() for c in checks + [silent]) if wrong]
    if failures:
        print("FAIL: " + "\n".join(failures), flush=True)
        sys.exit(1)
    print("every road script reported its hung app (%d scripts), and a silent server's line" % len(SCRIPTS))


main()
