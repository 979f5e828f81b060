"""What the app's road scripts share: the failure and hang lines, the simulated servers started
for a run (the update server once for a script, an application or game server for each run), a
road's runs of the app on its state folder with the checks every run must pass, and the pixel
probes of the screenshots: colour comparison, counts of pixels in a box, expected colours at
points, the search for a logged secret."""
import atexit
import os
import queue
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import types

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
    """Each channel of got within slack of want's (over the channels both have). Roads call it on
    every pixel of a screenshot: the usual pair of colours is compared without a generator, which
    took four times as long."""
    if len(got) == 3 == len(want):
        r, g, b = got
        want_r, want_g, want_b = want
        return -slack <= r - want_r <= slack and -slack <= g - want_g <= slack and -slack <= b - want_b <= slack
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


def update_server(update_sim, root, options=()):
    """The update server over root (options such as --script go to it), killed when the script
    ends if it still runs; the process and its address."""
    update = subprocess.Popen([update_sim, "--port", "0", "--root", root] + list(options), stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, text=True)
    atexit.register(update.kill)
    line = server_line(update)
    match = re.match(r"updateserver-sim: (http://127\.0\.0\.1:\d+) serving ", line)
    if not match:
        update.kill()
        fail("the update server did not start: %r" % line)
    return update, match.group(1)


def start_update_server(update_sim, root):
    """The update server over root, stopped when the script ends; its address."""
    return update_server(update_sim, root)[1]


def start_listening(sim, options, what):
    """A simulated server that names its address as "listening on 127.0.0.1:PORT" (the application
    and the game server), killed when the script ends if it still runs; the process and that
    address."""
    server = subprocess.Popen([sim, "--port", "0"] + list(options), stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              text=True)
    atexit.register(server.kill)
    listening = re.match(r"listening on (127\.0\.0\.1:\d+)$", server_line(server).strip())
    if not listening:
        server.kill()
        fail("the %s did not start" % what)
    return server, listening.group(1)


def start_app_server(app_sim, script, extra=()):
    """An application server on the script (the caller stops it); the process and its
    "127.0.0.1:PORT"."""
    return start_listening(app_sim, ["--script", script] + list(extra), "application server")


class Server:
    """A simulated server started for one run of the app: the options that point the app at it,
    and what it printed once the run stopped it (label names it in a failure's log, when set)."""

    def __init__(self, proc, options, label=None, terminate=False):
        self.proc, self.options, self.label, self.terminate = proc, list(options), label, terminate
        self.output = None

    def stop(self, guard):
        """Ends the server (a terminate where its end is clean, else a kill) and keeps what it
        printed; one that outlives a terminate by the hang guard is killed."""
        if self.output is not None:
            return self.output
        if self.terminate:
            self.proc.terminate()
        else:
            self.proc.kill()
        try:
            self.output = self.proc.communicate(timeout=guard)[0] or ""
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.output = self.proc.communicate()[0] or ""
        return self.output

    def lines(self):
        return (self.output or "").splitlines()


def app_server(app_sim, script, extra=()):
    """An application server on the script for one run."""
    server, address = start_app_server(app_sim, script, extra)
    return Server(server, ["--app-server", address])


def game_server(game_sim, script):
    """A game server on the script for one run (the application server tells the app its
    address: address); its log is shown with a run's failure."""
    server, address = start_listening(game_sim, ["--script", script], "game server")
    game = Server(server, [], label="game server")
    game.address = address
    return game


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


def check_app_log(name, proc, secrets=(), bad_lines=BAD_LINES, extra=""):
    """What every run of the app must show: a clean exit, no bad line and no secret in its log;
    extra follows the log in a bad line's failure."""
    if proc.returncode != 0:
        fail("%s: the app exited %d; output:\n%s" % (name, proc.returncode, proc.stdout))
    for bad in bad_lines:
        if bad in proc.stdout:
            fail("%s: the run logged %r; output:\n%s%s" % (name, bad, proc.stdout, extra))
    secret = logged_secret(proc.stdout, secrets)
    if secret:
        fail("%s: the log holds %r" % (name, secret))


def check_app_run(name, proc, shot, size, out, out_prefix, secrets=(), bad_lines=BAD_LINES, extra=""):
    """check_app_log, and a screenshot of the screen's size (copied into out, when given, as
    out_prefix + name). Returns the screenshot's rows."""
    check_app_log(name, proc, secrets, bad_lines, extra)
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


def read_screenshot(name, shot, size, out, out_prefix, every=1):
    """The rows of a screenshot of the screen's size (copied into out, when given, as out_prefix
    + name): the one a run wrote at its end, or one of its --screenshot-at moments. With every
    above 1, only every every-th row, each with every every-th pixel (png_pixels.read_png)."""
    if out:
        shutil.copy(shot, os.path.join(out, out_prefix + name + ".png"))
    try:
        width, height, rows = png_pixels.read_png(shot, every)
    except (OSError, png_pixels.PNGError) as error:
        fail("%s: no readable screenshot: %s" % (name, error))
    if (width, height) != size:
        fail("%s: the screenshot is %dx%d" % (name, width, height))
    return rows


# The phone screen the roads draw on: points and scale.
SCREEN = (375, 667, 2)


class Road:
    """The runs of the app one road script makes: on data, each with a state folder of the road's
    own (removed when the script ends), on the phone screen, pointed at the road's update server
    when it has one, with the hang guard. name names the state folder and the screenshots a run
    copies into out (when given) as NAME-RUN.png; source is the repository, whose content/demo
    holds the demo inputs and content/sim the demo servers' scripts."""

    def __init__(self, app, data, name, out=None, source=None, update=None, app_sim=None, game_sim=None):
        self.app, self.data, self.out, self.out_prefix = app, data, out, name + "-"
        self.timeout = hang_guard()
        self.state = tempfile.mkdtemp(prefix="orvane-%s-" % name)
        atexit.register(shutil.rmtree, self.state, True)
        self.width, self.height, self.scale = SCREEN
        self.size = (self.width * self.scale, self.height * self.scale)
        self.source, self.update, self.app_sim, self.game_sim = source, update, app_sim, game_sim
        self.url = start_update_server(*update) if update else None
        # The one moment every application server of the road dates its "now" notices by, so
        # the notices of two runs' logins are the same notices, as a real server's would be.
        self.now = int(time.time())

    def content(self, *parts):
        """A file of the repository's content folder, such as demo/phone-login.txt."""
        return os.path.join(self.source, "content", *parts)

    def app_server(self, script="appserver-demo.txt", extra=()):
        """An application server for one run on a script of content/sim (the demo account's)."""
        return app_server(self.app_sim, self.content("sim", script), ["--now", str(self.now)] + list(extra))

    def run(self, name, frames, inputs=None, servers=(), options=(), state="state", moments=(), secrets=(),
            bad_lines=BAD_LINES, screenshot=True, input_text=None, env=None):
        """One run of frames frames on the servers started for it (stopped after it), given the
        options, the demo input inputs (content/demo) or an input script of input_text, on the
        state folder state. The run must end cleanly and log no bad line and no secret; with
        screenshot, it must leave one of the screen's size, also at each (frame, name) of moments.
        Returns the run: its log, the screenshot's rows and the moments' rows by name."""
        shot = os.path.join(self.state, name + ".png")
        args = [self.app, "--data", self.data, "--frames", str(frames)]
        if self.url:
            args += ["--update-url", self.url]
        for server in servers:
            args += server.options
        args += list(options)
        if screenshot:
            args += ["--screen", "%dx%d@%d" % SCREEN, "--screenshot", shot] + moment_args(self.state, moments)
        if input_text is not None:
            script = os.path.join(self.state, name + "-input.txt")
            with open(script, "w") as f:
                f.write(input_text)
            args += ["--input", script]
        elif inputs:
            args += ["--input", self.content("demo", inputs)]
        run_env = dict(os.environ, ORVANE_STATE_DIR=os.path.join(self.state, state), **(env or {}))
        try:
            proc = run_app("the app's %s run" % name, args, self.timeout, run_env)
        finally:
            for server in servers:
                server.stop(self.timeout)
        extra = "".join("\n%s:\n%s" % (server.label, server.output) for server in servers if server.label)
        check_app_log(name, proc, secrets, bad_lines, extra)
        done = types.SimpleNamespace(log=proc.stdout, rows=None, shots={})
        if screenshot:
            done.rows = read_screenshot(name, shot, self.size, self.out, self.out_prefix)
            done.shots = read_moments(self.state, moments, self.size, self.out, self.out_prefix)
        return done

    def game_run(self, name, inputs, frames, moments=(), secrets=DEMO_LOGIN_SECRETS):
        """A run against the demo application server pointed at a fresh demo game server, with the
        update server's web pages; the run, and what the game server logged as its game_log."""
        game = game_server(self.game_sim, self.content("sim", "gameserver-demo.txt"))
        server = self.app_server(extra=["--game-server", game.address])
        done = self.run(name, frames, inputs, [game, server], ["--service", "web=%s/web" % self.url], moments=moments,
                        secrets=secrets)
        done.game_log = game.output
        return done

    def debug_mode(self, state="state"):
        """The next runs on the state folder in debug mode: the marker file in its Documents."""
        documents = os.path.join(self.state, state, "Documents")
        if not os.path.isdir(documents):
            fail("no Documents folder in the state folder")
        with open(os.path.join(documents, "orvane_debug.txt"), "w") as marker:
            marker.write("debug\n")


def follow_lines(proc, sink, tag):
    """Puts every line the process prints, in order, onto the queue as (tag, line), then
    (tag, None) at its end; run it on a thread of its own."""
    for line in proc.stdout:
        sink.put((tag, line.rstrip("\n")))
    sink.put((tag, None))


def next_event(sink, what, guard):
    """The next (tag, line) of the followed processes; a wait past the hang guard is a hang."""
    try:
        return sink.get(timeout=guard)
    except queue.Empty:
        hang(what, guard)


def game_road(name):
    """The road of a script whose arguments are the game roads': APP DATA_DIR UPDATESERVER_SIM
    SERVER_ROOT APPSERVER_SIM GAMESERVER_SIM SOURCE_DIR [OUT_DIR]."""
    app, data, update_sim, root, app_sim, game_sim, source = sys.argv[1:8]
    out = sys.argv[8] if len(sys.argv) > 8 else None
    return Road(app, data, name, out, source=source, update=(update_sim, root), app_sim=app_sim, game_sim=game_sim)


def count(rows, box, test):
    """(the pixels in the box (left, top, right, bottom) that pass the test, the box's area)."""
    x0, y0, x1, y1 = box
    return sum(1 for y in range(y0, y1) for x in range(x0, x1) if test(rows[y][x])), (x1 - x0) * (y1 - y0)


def expect(rows, name, points, colour, what, slack):
    """Each (x, y) of points holds the colour, within slack a channel."""
    for x, y in points:
        if not near(rows[y][x], colour, slack):
            fail("%s: pixel (%d, %d) is %s, not %s's %s" % (name, x, y, rows[y][x], what, colour))


def own_state(prefix):
    """A state folder (ORVANE_STATE_DIR) for every run of the app the script makes, not the
    user's, removed when the script ends."""
    state = tempfile.mkdtemp(prefix=prefix)
    atexit.register(shutil.rmtree, state, True)
    os.environ["ORVANE_STATE_DIR"] = state
    return state


def read_png(path):
    """The screenshot's (width, height, rows); one that is no PNG fails the script."""
    try:
        return png_pixels.read_png(path)
    except png_pixels.PNGError as error:
        fail(str(error))


SAMPLE_SIZE = (375, 667, 2)


def sample_screenshot(what, app, data, frames, state, size=SAMPLE_SIZE, extra=()):
    """A headless run of the app on a data folder for a number of frames, at the phone size the
    sample road tests use, that writes its screenshot: (the run, the screenshot's rows). A run
    that fails, writes no screenshot or one of another size fails the script. Extra arguments
    (an --input script) follow the app's own."""
    width, height, scale = size
    shot = os.path.join(state, "shot.png")
    proc = run_app(what, [app, "--data", data, "--frames", str(frames), "--screen", "%dx%d@%d" % size,
                          "--screenshot", shot, *extra], hang_guard())
    if proc.returncode != 0:
        fail("the app exited %d; output:\n%s" % (proc.returncode, proc.stdout))
    if not os.path.exists(shot):
        fail("no screenshot was written; output:\n%s" % proc.stdout)
    got_width, got_height, rows = read_png(shot)
    if (got_width, got_height) != (width * scale, height * scale):
        fail("the screenshot is %dx%d, not %dx%d" % (got_width, got_height, width * scale, height * scale))
    return proc, rows


def check_agents_joined(proc):
    """A navigation sample's agents join the crowd as their scene wakes, on the mesh it brings:
    its log holds no warning of an agent that found no mesh or stood too far from it."""
    for line in proc.stdout.splitlines():
        if line.startswith("Failed to create agent"):
            fail("the run logged %r; output:\n%s" % (line, proc.stdout))


def parse_probes(texts):
    """Probes given on a command line as X,Y=R,G,B: [((x, y), (r, g, b)), ...]."""
    probes = []
    for text in texts:
        place, colour = text.split("=")
        probes.append((tuple(int(v) for v in place.split(",")), tuple(int(v) for v in colour.split(","))))
    return probes


def check_probes(rows, probes, slack=2):
    """Each probe ((x, y), colour[, what]) holds its colour, within slack a channel."""
    for probe in probes:
        (x, y), want = probe[0], probe[1]
        got = rows[y][x]
        if not near(got, want, slack):
            where = "pixel (%d, %d)" % (x, y) + (", %s," % probe[2] if len(probe) > 2 else "")
            fail("%s is %s, not %s" % (where, got, want))
