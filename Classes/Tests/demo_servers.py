"""What the app's end-to-end runs against the simulated servers share: the failure line, colour
comparison, the search for a logged secret, a run of the app in the game against both demo
servers, the update server started once for a script, and an application server started for
each run on the demo account's script."""
import atexit
import os
import re
import shutil
import subprocess
import sys
import threading

import png_pixels


# The demo login's key and secrets (content/sim/appserver-demo.txt), which no run may log.
DEMO_LOGIN_SECRETS = ("C0FFEE11", "c0ffee11", "3221225489", "123456")


def fail(text):
    print("FAIL: " + text, flush=True)
    sys.exit(1)


def hang_guard():
    """Seconds a run of the app may take before it counts as hung: ORVANE_HANG_GUARD, which CTest
    sets to ten times the entry's time on a loaded two-core machine (Classes/CMakeLists.txt), or
    ten minutes for a run by hand. The runs end after their frames: no result waits on a clock."""
    return float(os.environ.get("ORVANE_HANG_GUARD", "600"))


def hang(what, guard):
    """A run that passed its hang guard hung: said as such, not as a failed probe."""
    print("HANG: %s did not end within %.0f s, ten times the time it takes on a loaded two-core machine; "
          "no probe was taken" % (what, guard), flush=True)
    sys.exit(1)


def run_app(what, args, guard, env=None):
    """The app run to its end (its --frames), standard output and error together as text; a run
    past the guard is reported as a hang."""
    try:
        return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, env=env,
                              timeout=guard)
    except subprocess.TimeoutExpired:
        hang(what, guard)


def server_line(proc, guard=None):
    """The next line a started server prints (its address, its certificate), read with the hang
    guard: a server that never says it is listening is reported as a hang, not left to the
    test's time-out."""
    guard = hang_guard() if guard is None else guard
    got = []
    reader = threading.Thread(target=lambda: got.append(proc.stdout.readline()), daemon=True)
    reader.start()
    reader.join(guard)
    if not got:
        proc.kill()
        hang("a line from %s" % os.path.basename(proc.args[0]), guard)
    return got[0]


def near(got, want, slack):
    return all(abs(a - b) <= slack for a, b in zip(got, want))


def ink(rows, box):
    """Dark text pixels in the box (left, top, right, bottom)."""
    left, top, right, bottom = box
    return sum(1 for y in range(top, bottom) for x in range(left, right) if max(rows[y][x]) < 80)


def logged_secret(output, secrets):
    """The first of secrets the output holds, or None. A secret of digits counts only as a number
    of its own: timings such as "45.677391 ms" hold any short code's digits now and then."""
    for secret in secrets:
        if secret.isdigit():
            if re.search(r"(?<![0-9.])" + secret + r"(?![0-9])", output):
                return secret
        elif secret in output:
            return secret
    return None


def start_update_server(update_sim, root):
    """The update server over root, stopped when the script ends; its address."""
    update = subprocess.Popen([update_sim, "--port", "0", "--root", root], stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, text=True)
    atexit.register(update.kill)
    match = re.match(r"updateserver-sim: (http://127\.0\.0\.1:\d+) serving ", server_line(update))
    if not match:
        fail("the update server did not start")
    return match.group(1)


def start_app_server(app_sim, script, extra=()):
    """An application server on the script (the caller stops it); the process and its
    "127.0.0.1:PORT"."""
    server = subprocess.Popen([app_sim, "--port", "0", "--script", script] + list(extra),
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    listening = re.match(r"listening on (127\.0\.0\.1:\d+)$", server_line(server).strip())
    if not listening:
        server.kill()
        fail("the application server did not start")
    return server, listening.group(1)


# What a run with --log-levels starts each line of an entry of these levels with.
ERROR_LEVELS = ("[error] ", "[assert] ", "[exception] ")
# Error entries a default run still logs, by their exact text, each with the reason it is let pass.
# Error entries a default run may log: none.
ALLOWED_ERRORS = ()


def error_lines(output, allowed=ALLOWED_ERRORS):
    """The lines of a run's log (--log-levels) that belong to an error, assert or exception entry,
    other than the allowed entries' (their message line, and the blank and "(Filename: ...)" lines
    that follow it)."""
    found, excused = [], False
    for line in output.splitlines():
        tag = next((tag for tag in ERROR_LEVELS if line.startswith(tag)), None)
        if tag is None:
            excused = False
            continue
        text = line[len(tag):]
        if not text.strip() or text.startswith(("(Filename:", "(Error:")):
            if not excused:
                found.append(line)
            continue
        excused = text in allowed
        if not excused:
            found.append(line)
    return found


# Lines no run may log.
BAD_LINES = ("[ERROR]", "[EXCEPTION]", "no dialog prefab", "holds no dialog", "script on this Behaviour is missing")


def check_app_run(name, proc, shot, size, out, out_prefix, secrets=(), bad_lines=BAD_LINES, extra=""):
    """What every run of the app must show: a clean exit, no bad line and no secret in its log, a
    screenshot of the screen's size (copied into out, when given, as out_prefix + name). Returns
    the screenshot's rows; extra follows the log in a bad line's failure."""
    if proc.returncode != 0:
        fail("%s: the app exited %d; output:\n%s" % (name, proc.returncode, proc.stdout))
    for bad in bad_lines:
        if bad in proc.stdout:
            fail("%s: the run logged %r; output:\n%s%s" % (name, bad, proc.stdout, extra))
    secret = logged_secret(proc.stdout, secrets)
    if secret:
        fail("%s: the log holds %r" % (name, secret))
    return read_screenshot(name, shot, size, out, out_prefix)


def moment_args(folder, moments):
    """The app's options that keep a screenshot in folder at each (frame, name) of moments."""
    args = []
    for frame, name in moments:
        args += ["--screenshot-at", "%d=%s" % (frame, os.path.join(folder, name + ".png"))]
    return args


def read_moments(folder, moments, size, out, out_prefix):
    """The rows of each moment's screenshot (moment_args), by name."""
    return {name: read_screenshot(name, os.path.join(folder, name + ".png"), size, out, out_prefix)
            for _, name in moments}


def read_screenshot(name, shot, size, out, out_prefix):
    """The rows of a screenshot of the screen's size (copied into out, when given, as out_prefix
    + name): the one a run wrote at its end, or one of its --screenshot-at moments."""
    if out:
        shutil.copy(shot, os.path.join(out, out_prefix + name + ".png"))
    try:
        width, height, rows = png_pixels.read_png(shot)
    except (OSError, png_pixels.PNGError) as error:
        fail("%s: no readable screenshot: %s" % (name, error))
    if (width, height) != size:
        fail("%s: the screenshot is %dx%d" % (name, width, height))
    return rows


def run_game_demo(paths, name, inputs, frames, secrets, out_prefix, moments=()):
    """One run of the app against the demo application server pointed at a fresh demo game
    server: paths holds app, data, url (the update server's), app_sim, game_sim, source, state,
    width, height, scale, timeout and out (a folder for the screenshots, or None). The run must
    end cleanly, log no bad line and no secret, and leave a screenshot of the screen's size.
    moments are (frame, name) pairs of earlier screenshots of the same run (--screenshot-at).
    Returns the screenshot's rows, what the game server logged and what the app logged; with
    moments, the rows of each moment's screenshot follow in a dictionary by name."""
    p = paths
    sim = os.path.join(p["source"], "content", "sim")
    game = subprocess.Popen([p["game_sim"], "--port", "0", "--script", os.path.join(sim, "gameserver-demo.txt")],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    listening = re.match(r"listening on (127\.0\.0\.1:\d+)$", server_line(game).strip())
    if not listening:
        game.kill()
        fail("%s: the game server did not start" % name)
    server, address = start_app_server(p["app_sim"], os.path.join(sim, "appserver-demo.txt"),
                                       ["--game-server", listening.group(1)])
    shot = os.path.join(p["state"], name + ".png")
    args = [p["app"], "--data", p["data"], "--frames", str(frames), "--update-url", p["url"], "--app-server", address,
            "--service", "web=%s/web" % p["url"], "--screen", "%dx%d@%d" % (p["width"], p["height"], p["scale"]),
            "--screenshot", shot]
    args += moment_args(p["state"], moments)
    if inputs:
        args += ["--input", os.path.join(p["source"], "content", "demo", inputs)]
    env = dict(os.environ, ORVANE_STATE_DIR=os.path.join(p["state"], "state"))
    try:
        proc = run_app(name, args, p["timeout"], env)
    finally:
        game.kill()
        server.kill()
    game_seen = game.communicate()[0]
    server.communicate()
    size = (p["width"] * p["scale"], p["height"] * p["scale"])
    rows = check_app_run(name, proc, shot, size, p["out"], out_prefix, secrets, extra="\ngame server:\n" + game_seen)
    if not moments:
        return rows, game_seen, proc.stdout
    return rows, game_seen, proc.stdout, read_moments(p["state"], moments, size, p["out"], out_prefix)
