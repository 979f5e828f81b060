#!/usr/bin/env python3
"""The app's default run updating its resources from the simulated update server:
  the server starts on a free port of 127.0.0.1 over the update tree the build wrote;
  a first run with a fresh state folder checks the version, downloads the changed bundle,
  reports every resource current and enters the main scene;
  a second run on the same state folder finds the resources already current and enters the
  main scene again;
  neither run logs an error line, and the plain-http warning comes at most once a run;
  the server ends with status 0 when it is terminated.
usage: app_update_end_to_end.py APP DATA_DIR UPDATESERVER_SIM SERVER_ROOT"""
import os
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402

APP, DATA, SIM, ROOT = sys.argv[1:5]
TIMEOUT = demo_servers.hang_guard()
FRAMES = "120"


def fail(text):
    print("FAIL: " + text, flush=True)
    sys.exit(1)


def start_server():
    server = subprocess.Popen([SIM, "--port", "0", "--root", ROOT], stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, text=True)
    line = demo_servers.server_line(server)
    match = re.match(r"updateserver-sim: (http://127\.0\.0\.1:\d+) serving ", line)
    if not match:
        server.kill()
        fail("the update server did not start: %r" % line)
    return server, match.group(1)


def run_app(url, state):
    env = dict(os.environ, ORVANE_STATE_DIR=state)
    try:
        # The OpenGL ES device, as a user's run draws: the null device's small texture limit logs
        # an error of its own for the sample's 1024-texel texture.
        done = subprocess.run([APP, "--data", DATA, "--frames", FRAMES, "--update-url", url,
                               "--log-levels"], stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, text=True, env=env, timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        demo_servers.hang("the app", TIMEOUT)
    if done.returncode != 0:
        fail("the app exited %d; output:\n%s" % (done.returncode, done.stdout))
    return done.stdout


def expect_quiet(output, run):
    # Read by each line's level (--log-levels), not by its words: an error need not say "error".
    errors = demo_servers.error_lines(output)
    if errors:
        fail("the %s run logged error lines %s; output:\n%s" % (run, errors, output))
    warnings = output.count("You are using download over http.")
    if warnings > 1:
        fail("the %s run warned of plain http %d times" % (run, warnings))


def expect_in_order(output, pieces):
    at = 0
    for piece in pieces:
        found = output.find(piece, at)
        if found < 0:
            fail("no %r after the earlier lines; output:\n%s" % (piece, output))
        at = found + len(piece)


def main():
    server, url = start_server()
    try:
        with tempfile.TemporaryDirectory(prefix="orvane-update-e2e-") as state:
            first = run_app(url, state)
            expect_in_order(first, [
                "ResManager: package app 1.0.0, resources 1",
                "ResManager: server app 1.0.0, resources 2",
                "ResManager: 1 bundles to download",
                "ResManager: resources ready",
                "AppStart: entering the main scene AppMainScene",
                "AppMainScene: the main scene started",
            ])
            second = run_app(url, state)
            expect_in_order(second, [
                "ResManager: server app 1.0.0, resources 2",
                "ResManager: resources 2 are current",
                "ResManager: resources ready",
                "AppMainScene: the main scene started",
            ])
            if "bundles to download" in second:
                fail("the second run downloaded again; output:\n" + second)
            expect_quiet(first, "first")
            expect_quiet(second, "second")
    finally:
        server.terminate()
        try:
            status = server.wait(timeout=10)
        except subprocess.TimeoutExpired:
            server.kill()
            fail("the update server did not end on SIGTERM")
    if status != 0:
        fail("the update server ended with status %d on SIGTERM" % status)
    print("ok: the default run updates and enters the main scene", flush=True)


main()
