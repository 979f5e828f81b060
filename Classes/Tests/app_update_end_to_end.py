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
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_servers  # noqa: E402
from demo_servers import fail  # noqa: E402

APP, DATA, SIM, ROOT = sys.argv[1:5]
ROAD = demo_servers.Road(APP, DATA, "update-e2e")


def run_app(run):
    # The OpenGL ES device, as a user's run draws: the null device's small texture limit logs
    # an error of its own for the sample's 1024-texel texture.
    return ROAD.run(run, 120, options=["--log-levels"], bad_lines=(), screenshot=False).log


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
    server, ROAD.url = demo_servers.update_server(SIM, ROOT)
    try:
        first = run_app("first")
        expect_in_order(first, [
            "ResManager: package app 1.0.0, resources 1",
            "ResManager: server app 1.0.0, resources 2",
            "ResManager: 1 bundles to download",
            "ResManager: resources ready",
            "AppStart: entering the main scene AppMainScene",
            "AppMainScene: the main scene started",
        ])
        second = run_app("second")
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
