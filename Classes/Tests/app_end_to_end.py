#!/usr/bin/env python3
"""The app end to end, as a person at a terminal runs it:
  a run of a few frames exits 0 after the terminate line, having found every built-in resource
  the start asks for;
  a stop (SIGTSTP) resigns and enters the background, then stops the process, and a
  continue (SIGCONT) brings it back to the foreground and active, in that order;
  a terminate (SIGTERM) mid-run cleans up and exits 0;
  the default content's sample behaviour runs in the frame loop: at the quit it reports an
  update per frame, its coroutine's pulses and a turned transform;
  a run with an input script plays it, naming the line it refuses, and exits 0;
  a run with --screenshot writes a PNG of the screen's pixel size, and one with --window runs
  under a private X server (when one can start);
  the scene camera clears each frame to its background (49, 77, 121): a 60-frame screenshot
  of the default content shows it at the corners and edges, with the canvas's white image at
  the centre, and the button sample's corners show it too.
usage: app_end_to_end.py APP DATA_DIR"""
import os
import queue
import shutil
import struct
import re
import signal
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402
from demo_servers import fail  # noqa: E402

APP, DATA = sys.argv[1], sys.argv[2]
TIMEOUT = demo_servers.hang_guard()
# The runs keep their caches and preferences in a state folder of their own, not the user's.
STATE = demo_servers.own_state("orvane-e2e-state-")


class App:
    def __init__(self, *args):
        self.proc = subprocess.Popen([APP, "--data", DATA, *args], stdout=subprocess.PIPE,
                                     stderr=subprocess.STDOUT, text=True)
        self.lines = []
        self.queue = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            self.queue.put(line.rstrip("\n"))
        self.queue.put(None)

    def wait_for(self, wanted):
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline:
            try:
                line = self.queue.get(timeout=0.5)
            except queue.Empty:
                continue
            if line is None:
                fail("the app ended before printing %r; output:\n%s" % (wanted, "\n".join(self.lines)))
            self.lines.append(line)
            if line == wanted:
                return
        print("\n".join(self.lines), flush=True)
        demo_servers.hang("the app's line %r" % wanted, TIMEOUT)

    def finish(self):
        try:
            code = self.proc.wait(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            print("\n".join(self.lines), flush=True)
            demo_servers.hang("the app", TIMEOUT)
        while True:
            try:
                line = self.queue.get(timeout=TIMEOUT)
            except queue.Empty:
                demo_servers.hang("the end of the app's output", TIMEOUT)
            if line is None:
                break
            self.lines.append(line)
        return code

    def state(self):
        with open("/proc/%d/stat" % self.proc.pid) as stat:
            return stat.read().rsplit(")", 1)[1].split()[0]


def life_cycle(lines):
    return [line for line in lines if line.startswith("-> application")]


def frames_then_exit():
    app = App("--frames", "5")
    code = app.finish()
    if code != 0:
        fail("--frames 5 exited %d; output:\n%s" % (code, "\n".join(app.lines)))
    events = life_cycle(app.lines)
    expected = ["-> applicationDidFinishLaunching()", "-> applicationDidBecomeActive()",
                "-> applicationWillTerminate()"]
    if events != expected:
        fail("--frames 5 gave %s" % events)
    # Every built-in resource the engine asks for at start-up is in the pack.
    missing = [line for line in app.lines if "could not be loaded from the resource file" in line]
    if missing:
        fail("the start could not load built-in resources: %s" % missing)


def stop_continue_terminate():
    app = App()
    app.wait_for("-> applicationDidBecomeActive()")
    time.sleep(0.3)  # some frames
    app.proc.send_signal(signal.SIGTSTP)
    app.wait_for("-> applicationDidEnterBackground()")
    deadline = time.monotonic() + TIMEOUT
    while app.state() != "T":
        if time.monotonic() > deadline:
            demo_servers.hang("the stop after SIGTSTP (state %s)" % app.state(), TIMEOUT)
        time.sleep(0.05)
    app.proc.send_signal(signal.SIGCONT)
    app.wait_for("-> applicationWillEnterForeground()")
    app.wait_for("-> applicationDidBecomeActive()")
    time.sleep(0.3)  # running again
    app.proc.send_signal(signal.SIGTERM)
    code = app.finish()
    if code != 0:
        fail("SIGTERM mid-run exited %d; output:\n%s" % (code, "\n".join(app.lines)))
    events = life_cycle(app.lines)
    expected = ["-> applicationDidFinishLaunching()", "-> applicationDidBecomeActive()",
                "-> applicationWillResignActive()", "-> applicationDidEnterBackground()",
                "-> applicationWillEnterForeground()", "-> applicationDidBecomeActive()",
                "-> applicationWillTerminate()"]
    if events != expected:
        fail("stop, continue, terminate gave %s" % events)


def sample_behaviour_runs():
    # 45 frames: at the sample's 15 frames per second three seconds, well inside one turn.
    frames = 45
    app = App("--frames", str(frames))
    code = app.finish()
    if code != 0:
        fail("--frames %d exited %d; output:\n%s" % (frames, code, "\n".join(app.lines)))
    pattern = re.compile(r"SampleSpinner: (\d+) updates, (\d+) pulses, turned to (-?[\d.]+) degrees$")
    reports = [match for match in map(pattern.match, app.lines) if match]
    if len(reports) != 1:
        fail("expected one sample report; output:\n" + "\n".join(app.lines))
    updates, pulses, degrees = int(reports[0][1]), int(reports[0][2]), float(reports[0][3])
    # Frames are at least 1/60 s apart, so 45 frames pass the first half-second wait. The frame
    # limit counts presented frames; the first frame, rendered while the game's view is shown,
    # is not presented.
    if updates != frames + 1 or pulses < 1 or not 0.0 < degrees < 360.0:
        fail("the sample reported %d updates, %d pulses, %.1f degrees after %d frames"
             % (updates, pulses, degrees, frames))


def preferences_survive_every_quit():
    """The sample counts its runs in the preferences: each way of quitting (a frame limit, a
    terminate signal, the script's own quit) must leave the next run counting one more."""
    state = tempfile.mkdtemp(prefix="orvane-e2e-prefs-")
    saved = os.environ["ORVANE_STATE_DIR"]
    os.environ["ORVANE_STATE_DIR"] = state
    try:
        def expect_run(app, number):
            app.wait_for("SampleSpinner: run %d" % number)

        app = App("--frames", "5")
        expect_run(app, 1)
        if app.finish() != 0:
            fail("the frame-limited run failed; output:\n" + "\n".join(app.lines))

        app = App()
        expect_run(app, 2)
        app.proc.send_signal(signal.SIGTERM)
        if app.finish() != 0:
            fail("the terminated run failed; output:\n" + "\n".join(app.lines))

        # The sample quits by itself after the pulses this preference names.
        with open(os.path.join(state, "preferences"), "a") as prefs:
            prefs.write("i\tSampleSpinner quit after pulses\t1\n")
        app = App()
        expect_run(app, 3)
        if app.finish() != 0:
            fail("the run the script quit failed; output:\n" + "\n".join(app.lines))

        app = App("--frames", "1")
        expect_run(app, 4)
        app.finish()
    finally:
        os.environ["ORVANE_STATE_DIR"] = saved
        shutil.rmtree(state, True)


def input_script():
    import tempfile
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as script:
        script.write("1 began 1 100 200\n2 moved 1 110 210\nnot a touch\n3 ended 1 110 210\n")
    try:
        app = App("--frames", "5", "--input", script.name)
        code = app.finish()
    finally:
        os.unlink(script.name)
    if code != 0:
        fail("--input exited %d; output:\n%s" % (code, "\n".join(app.lines)))
    if not any("line 3: expected FRAME PHASE ID X Y" in line for line in app.lines):
        fail("the refused input line was not named; output:\n" + "\n".join(app.lines))
    missing = App("--frames", "1", "--input", "/nonexistent/input.txt")
    if missing.finish() != 1:
        fail("an unreadable input script did not end the start with status 1")


def png_size(path):
    with open(path, "rb") as png:
        header = png.read(24)
    if header[1:4] != b"PNG":
        fail("%s is not a PNG" % path)
    return struct.unpack(">II", header[16:24])


def screenshot_and_window():
    import tempfile
    folder = tempfile.mkdtemp()
    try:
        shot = os.path.join(folder, "out.png")
        app = App("--frames", "3", "--screenshot", shot)
        if app.finish() != 0:
            fail("--screenshot exited non-zero; output:\n" + "\n".join(app.lines))
        if png_size(shot) != (750, 1334):
            fail("the screenshot is %dx%d, not the screen's 750x1334" % png_size(shot))
        shot = os.path.join(folder, "small.png")
        app = App("--frames", "2", "--screen", "90x160@2", "--screenshot", shot)
        if app.finish() != 0 or png_size(shot) != (180, 320):
            fail("--screen 90x160@2 did not give a 180x320 screenshot; output:\n" + "\n".join(app.lines))
        bad = App("--screen", "wide")
        if bad.finish() != 2:
            fail("a malformed --screen did not end the start with status 2")
        # The URL goes into the update's URL table as JSON text: only plain http(s) URLs pass.
        for url in ("ftp://127.0.0.1/", "http://a\"b", "http://a b"):
            bad = App("--update-url", url)
            if bad.finish() != 2:
                fail("--update-url %r did not end the start with status 2" % url)
        if shutil.which("xvfb-run") is None:
            print("app end to end: no xvfb-run, --window skipped")
            return
        shot = os.path.join(folder, "window.png")
        # Leak checks stay on for our code; SDL's D-Bus start-up buffers are never freed.
        suppressions = os.path.join(os.path.dirname(os.path.abspath(__file__)), "lsan-window.supp")
        env = dict(os.environ, SDL_VIDEODRIVER="x11", LSAN_OPTIONS="suppressions=" + suppressions)
        proc = demo_servers.run_app("the app's --window run under xvfb-run",
                                    ["xvfb-run", "-a", "-s", "-screen 0 800x600x24", APP, "--data", DATA, "--window",
                                     "--frames", "3", "--screen", "150x200@1", "--screenshot", shot], TIMEOUT, env)
        if proc.returncode != 0 or png_size(shot) != (150, 200):
            fail("--window under xvfb-run failed (%d); output:\n%s" % (proc.returncode, proc.stdout))
        if "presenting headless" in proc.stdout:
            fail("--window under xvfb-run opened no window; output:\n" + proc.stdout)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def camera_clear_behind_canvas():
    # The pixel checker runs the app for 60 frames and reads its screenshot (top-left origin).
    checker = os.path.join(os.path.dirname(os.path.abspath(__file__)), "app_screenshot_pixels.py")
    clear = "49,77,121"
    edges = ["0,0", "749,0", "0,1333", "749,1333", "375,0", "0,667", "749,667", "375,1333"]
    runs = [(DATA, edges + ["375,667=255,255,255"])]
    button = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(DATA))), "content-samples", "button",
                          "Data")
    if os.path.isdir(button):
        # The button's white beside its centred label.
        runs.append((button, edges[:4] + ["300,650=255,255,255"]))
    for data, probes in runs:
        args = [p if "=" in p else p + "=" + clear for p in probes]
        # The checker has a hang guard of its own for the app; this one is for the checker.
        proc = demo_servers.run_app("the pixel checker over %s" % data, [sys.executable, checker, APP, data, *args],
                                    TIMEOUT * 3)
        if proc.returncode != 0:
            fail("the camera's clear colour is not behind the canvas of %s:\n%s" % (data, proc.stdout))


frames_then_exit()
stop_continue_terminate()
sample_behaviour_runs()
preferences_survive_every_quit()
input_script()
screenshot_and_window()
camera_clear_behind_canvas()
print("app end to end: passed")
