#!/usr/bin/env python3
"""Every sample is one command for a user: scripts/run.sh --sample NAME builds the sample's content
and runs it. Over the build folder the test pass built (the configuration scripts/run.sh builds),
each folder of content/samples runs this way for 60 frames, exits 0 and leaves a screenshot that
is not one flat colour; the first run finds nothing to build, since the run script configures the
app as the shipping pass does. scripts/run.sh --help names every sample with its line, and an
unknown sample is refused with status 2 and that list, before anything is built.
usage: app_samples.py RUN_SH BUILD_DIR SOURCE_DIR"""
import atexit
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402
from demo_servers import fail  # noqa: E402

RUN_SH, BUILD, SOURCE = sys.argv[1:4]
TIMEOUT = demo_servers.hang_guard()
WIDTH, HEIGHT, SCALE = 375, 667, 2
STATE = tempfile.mkdtemp(prefix="orvane-samples-")
atexit.register(shutil.rmtree, STATE, True)
SAMPLES = sorted(name for name in os.listdir(os.path.join(SOURCE, "content", "samples"))
                 if os.path.isdir(os.path.join(SOURCE, "content", "samples", name)))
ENV = dict(os.environ, ORVANE_APP_BUILD=BUILD, ORVANE_JOBS="2")


def about(name):
    with open(os.path.join(SOURCE, "content", "samples", name, "about.txt")) as text:
        return text.readline().strip()


def run_sh(what, *args, env=ENV):
    try:
        return subprocess.run([RUN_SH, *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=env,
                              timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        demo_servers.hang(what, TIMEOUT)


def expect_listed(what, text):
    for name in SAMPLES:
        line = [line for line in text.splitlines() if line.split()[:1] == [name]]
        if len(line) != 1 or about(name) not in line[0]:
            fail("%s does not list the sample %s with its line %r:\n%s" % (what, name, about(name), text))


if not SAMPLES:
    fail("no sample folder in content/samples")
for name in SAMPLES:
    if not about(name):
        fail("content/samples/%s/about.txt has no line saying what the sample shows" % name)

# ---- an unknown name: status 2 and the list, before the build (a folder that was never built) ----
never = os.path.join(STATE, "never-built")
for bad in ("no-such-sample", "../samples", "tips/../chat"):
    done = run_sh("--sample %s" % bad, "--sample", bad, "--frames", "1", env=dict(ENV, ORVANE_APP_BUILD=never))
    if done.returncode != 2 or done.stdout:
        fail("--sample %r exited %d with %r" % (bad, done.returncode, done.stdout + done.stderr))
    expect_listed("the refusal of --sample %r" % bad, done.stderr)
    if os.path.exists(never):
        fail("--sample %r was refused only after a build" % bad)

# ---- the help: the app's options, then the samples ----
done = run_sh("--help", "--help")
if done.returncode != 0 or not done.stdout.startswith("usage: orvane-app") or "--sample NAME" not in done.stdout:
    fail("scripts/run.sh --help exited %d with %r" % (done.returncode, done.stdout[:300] + done.stderr[-2000:]))
expect_listed("scripts/run.sh --help", done.stdout)
# The test pass built every sample in this folder, with the options the run script configures.
if "ninja: no work to do." not in done.stderr:
    fail("scripts/run.sh rebuilt what the test pass built (its configuration differs):\n" + done.stderr[-3000:])

# ---- every sample for 60 frames, a few at once: each run mostly waits for its frames' time ----
def run_sample(name):
    """The sample's count of colours in its screenshot (sampled every 8th pixel); a run that fails
    fails the script."""
    shot = os.path.join(STATE, name + ".png")
    done = run_sh("--sample " + name, "--sample", name, "--frames", "60",
                  "--screen", "%dx%d@%d" % (WIDTH, HEIGHT, SCALE), "--screenshot", shot,
                  env=dict(ENV, ORVANE_STATE_DIR=os.path.join(STATE, "state-" + name)))
    if done.returncode != 0:
        fail("--sample %s exited %d; output:\n%s%s" % (name, done.returncode, done.stdout, done.stderr))
    rows = demo_servers.read_screenshot(name, shot, (WIDTH * SCALE, HEIGHT * SCALE), None, "", every=8)
    count = len({pixel for row in rows for pixel in row})
    if count < 2:
        fail("--sample %s: the screenshot is one flat colour %s" % (name, rows[0][0]))
    return count


with concurrent.futures.ThreadPoolExecutor(3) as pool:
    colours = dict(zip(SAMPLES, pool.map(run_sample, SAMPLES)))
print("app samples: %s" % ", ".join("%s %d colours" % (name, colours[name]) for name in SAMPLES))
