#!/usr/bin/env python3
"""The app's options as a new user types them, and the run script's own setting:
  --help and -h print the usage and exit 0;
  an unknown, misspelt or incomplete option, or a malformed value, exits 2 with one line that
  names what was typed; a folder or file that cannot be used exits 1 with one line;
  ORVANE_UPDATE_PORT that is not a port number is refused by scripts/run.sh before it builds;
  --gles 3 and --gles 2 on the default content create the ES 3 and the ES 2 device (the log
  line names it);
  a screenshot into a missing folder exits 1 before the run and names the folder.
usage: app_options.py APP DATA_DIR RUN_SH"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402

APP, DATA, RUN_SH = sys.argv[1:4]
TIMEOUT = demo_servers.hang_guard()
STATE = tempfile.mkdtemp(prefix="orvane-options-state-")
os.environ["ORVANE_STATE_DIR"] = STATE
failures = []


def fail(text):
    failures.append(text)
    print("FAIL: " + text, flush=True)


def run(command, env=None):
    try:
        done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                              env=env, timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        demo_servers.hang("%s (an option ignored?)" % command, TIMEOUT)
    return done.returncode, done.stdout


def app(*args, env=None):
    return run([APP, "--data", DATA, *args], env)


def refusal(args, status, pattern, env=None, reader_said_why=False):
    """The one line; a file's reader may first have logged what it found wrong."""
    code, output = app(*args, env=env)
    if code is None:
        return
    lines = [line for line in output.splitlines() if line.strip()]
    if code != status:
        fail("%s exited %s, not %d; output:\n%s" % (list(args), code, status, output))
    elif not lines or not re.fullmatch(pattern, lines[-1]) or (len(lines) != 1 and not reader_said_why):
        fail("%s printed %r, not one line matching %r" % (list(args), lines, pattern))


# ---- help ----
for flag in ("--help", "-h"):
    code, output = app(flag)
    if code != 0 or not output.startswith("usage: orvane-app") or "--frames N" not in output:
        fail("%s exited %s with %r" % (flag, code, output[:200]))
    for option in ("--data", "--frames", "--device", "--input", "--camera", "--screen", "--window",
                   "--screenshot", "--screenshot-at", "--gfx", "--gles", "--update-url", "--app-server", "--ca-file",
                   "--log-levels"):
        if option not in output:
            fail("the usage does not name %s" % option)

# ---- the option table: what was typed, its status and its one line ----
missing_folder = os.path.join(STATE, "no-such-folder")
CASES = [
    (["--frame", "60"], 2, r"orvane-app: unknown option --frame \(see orvane-app --help\)"),
    (["--bogus"], 2, r"orvane-app: unknown option --bogus .*"),
    (["-x"], 2, r"orvane-app: unknown option -x .*"),
    (["stray"], 2, r'orvane-app: unexpected argument "stray" .*'),
    (["--frames"], 2, r"orvane-app: --frames needs a value .*"),
    (["--frames", "--window"], 2, r"orvane-app: --frames needs a value .*"),
    (["--frames", "-1"], 2, r'orvane-app: --frames needs a count, not "-1" .*'),
    (["--frames", "ten"], 2, r'orvane-app: --frames needs a count, not "ten" .*'),
    (["--gles"], 2, r"orvane-app: --gles needs a value .*"),
    (["--gles", "7"], 2, r'orvane-app: --gles takes 2, 3, 4 or 5, not "7" .*'),
    (["--gfx", "metal"], 2, r'orvane-app: --gfx takes null or gles, not "metal" .*'),
    (["--screen", "wide"], 2, r'orvane-app: --screen takes WxH@S \(points and scale\), not "wide" .*'),
    (["--update-url", "ftp://127.0.0.1/"], 2, r'orvane-app: --update-url takes an http\(s\) URL, not "ftp://127.0.0.1/" .*'),
    (["--app-server"], 2, r"orvane-app: --app-server needs a value .*"),
    (["--app-server", "127.0.0.1"], 2, r'orvane-app: --app-server takes HOST:PORT \(a port of 1 to 65535\), not "127.0.0.1" .*'),
    (["--app-server", "127.0.0.1:0"], 2, r'orvane-app: --app-server takes HOST:PORT .*, not "127.0.0.1:0" .*'),
    (["--app-server", "a/b:80"], 2, r'orvane-app: --app-server takes HOST:PORT .*, not "a/b:80" .*'),
    (["--gfx", "null", "--screenshot", "x.png"], 2, r"orvane-app: --screenshot needs pixels, and --gfx null draws none .*"),
    (["--screenshot-at", "x.png"], 2, r'orvane-app: --screenshot-at takes N=FILE .*, not "x.png" .*'),
    (["--screenshot-at", "0=x.png"], 2, r'orvane-app: --screenshot-at takes N=FILE .*, not "0=x.png" .*'),
    (["--screenshot-at", "5="], 2, r'orvane-app: --screenshot-at takes N=FILE .*, not "5=" .*'),
    (["--frames", "10", "--screenshot-at", "11=x.png"], 2,
     r"orvane-app: --screenshot-at 11 is after the last frame \(--frames 10\) .*"),
    (["--gfx", "null", "--screenshot-at", "1=x.png"], 2, r"orvane-app: --screenshot-at needs pixels, and --gfx null draws none .*"),
    (["-stackTraceLogType", "Loud"], 2, r'orvane-app: -stackTraceLogType takes None, ScriptOnly or Full, not "Loud" .*'),
    (["--screenshot", os.path.join(missing_folder, "shot.png")], 1,
     r"orvane-app: cannot write the screenshot .*shot\.png: no folder .*no-such-folder"),
    (["--camera", missing_folder], 1, r"orvane-app: no camera folder at .*no-such-folder"),
    (["--input", os.path.join(missing_folder, "touches.txt")], 1, r"orvane-app: cannot use the input script .*"),
    (["--device", os.path.join(missing_folder, "phone.txt")], 1, r"orvane-app: cannot use the device profile .*"),
    (["--ca-file"], 2, r"orvane-app: --ca-file needs a value .*"),
    (["--ca-file", os.path.join(missing_folder, "ca.pem")], 1, r"orvane-app: cannot use the certificate file .*ca\.pem"),
]
for args, status, pattern in CASES:
    refusal(args, status, pattern, reader_said_why=args[0] in ("--input", "--device"))
refusal(["--data", missing_folder], 1, r"orvane-app: no data folder at .*no-such-folder")

# --window where no display can be opened: the display is named, nothing runs headless.
# Leak checks stay on for our code; SDL's D-Bus start-up buffers are never freed.
suppressions = os.path.join(os.path.dirname(os.path.abspath(__file__)), "lsan-window.supp")
no_display = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
no_display["LSAN_OPTIONS"] = "print_suppressions=0:suppressions=" + suppressions
refusal(["--window", "--frames", "1"], 1, r"orvane-app: --window: no display: neither DISPLAY nor WAYLAND_DISPLAY is set .*",
        env=no_display)
refusal(["--window", "--frames", "1"], 1, r"orvane-app: --window: cannot open the display \(DISPLAY=:9999\): .*",
        env=dict(no_display, DISPLAY=":9999", XDG_RUNTIME_DIR=STATE))

# The engine's own options pass through; the run goes on.
code, output = app("--frames", "2", "--gfx", "null", "-batchmode", "-stackTraceLogType", "None")
if code != 0:
    fail("engine options stopped the run (%s); output:\n%s" % (code, output))

# ---- --log-levels: every line of an engine entry starts with its level ----
# Without an update server the resource update logs an error; the sample behaviour a plain line.
code, output = app("--frames", "2", "--gfx", "null", "--log-levels")
lines = output.splitlines()
if code != 0 or not any(line.startswith("[error] ") and "ResManager: no URL table" in line for line in lines) \
        or not any(re.fullmatch(r"\[log\] SampleSpinner: run \d+", line) for line in lines) \
        or not any(line.startswith("[log] (Filename: ") for line in lines):
    fail("--log-levels gave no level on the error, the log line and its source line (exit %s); output:\n%s"
         % (code, output))
if any(line.startswith("[error] ") for line in app("--frames", "2", "--gfx", "null")[1].splitlines()):
    fail("a run without --log-levels tags its lines")

# ---- the run script's own setting, refused before anything is built ----
for port in ("http", "99999", "-1", "80x"):
    code, output = run([RUN_SH, "--frames", "1"], env=dict(os.environ, ORVANE_UPDATE_PORT=port,
                                                           ORVANE_APP_BUILD=os.path.join(STATE, "never-built")))
    lines = [line for line in output.splitlines() if line.strip()]
    if code != 2 or len(lines) != 1 or "ORVANE_UPDATE_PORT takes a port number" not in lines[0] or port not in lines[0]:
        fail("ORVANE_UPDATE_PORT=%s gave %s: %r" % (port, code, lines))
    if os.path.exists(os.path.join(STATE, "never-built")):
        fail("ORVANE_UPDATE_PORT=%s was refused only after a build" % port)

# ---- the device each --gles value creates ----
for version, device in (("3", r"OPENGL LOG: Creating OpenGL ES 3\.\d graphics device"),
                        ("2", r"OPENGL LOG: Creating OpenGL ES 2\.0 graphics device")):
    code, output = app("--frames", "2", "--gles", version)
    created = [line for line in output.splitlines() if line.startswith("OPENGL LOG: Creating")]
    if code != 0 or len(created) != 1 or not re.fullmatch(device, created[0]):
        fail("--gles %s created %s (exit %s), not %r; output:\n%s" % (version, created, code, device, output))

# ---- a folder the user may not write to (root may write anywhere) ----
if os.geteuid() != 0:
    locked = tempfile.mkdtemp(prefix="orvane-options-locked-")
    os.chmod(locked, 0o500)
    try:
        refusal(["--frames", "1", "--screenshot", os.path.join(locked, "shot.png")], 1,
                r"orvane-app: cannot write the screenshot .*: the folder .* is not writable")
    finally:
        os.chmod(locked, 0o700)
        shutil.rmtree(locked, ignore_errors=True)

shutil.rmtree(STATE, ignore_errors=True)
if failures:
    sys.exit(1)
print("app options: passed")
