#!/usr/bin/env python3
"""The simulated servers as a user stops them: each starts on a free port of 127.0.0.1,
prints its first line, and ends with status 0 on SIGTERM and on SIGINT (Ctrl-C).
usage: sim_stop_signals.py APPSERVER GAMESERVER UPDATESERVER ACCOUNTSITE HTTPTEST SERVE_ROOT"""
import os
import signal
import subprocess
import sys
import tempfile

APPSERVER, GAMESERVER, UPDATESERVER, ACCOUNTSITE, HTTPTEST, ROOT = sys.argv[1:7]
TIMEOUT = 30.0
failures = []

with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as empty:
    empty_script = empty.name

SERVERS = [
    ("appserver-sim", [APPSERVER, "--port", "0"]),
    ("gameserver-sim", [GAMESERVER, "--port", "0", "--script", empty_script]),
    ("updateserver-sim", [UPDATESERVER, "--port", "0", "--root", ROOT]),
    ("accountsite-sim", [ACCOUNTSITE, "--port", "0"]),
    ("httptest-server", [HTTPTEST, "--port", "0", "--root", ROOT]),
]

for name, command in SERVERS:
    for stop in (signal.SIGTERM, signal.SIGINT):
        server = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        first = server.stdout.readline()  # the server is serving once it has said where
        if not first:
            failures.append("%s did not start" % name)
            server.kill()
            server.wait()
            continue
        server.send_signal(stop)
        try:
            status = server.wait(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            server.kill()
            server.wait()
            failures.append("%s did not end on %s" % (name, stop.name))
            continue
        server.stdout.close()
        if status != 0:
            failures.append("%s ended with status %d on %s" % (name, status, stop.name))

os.unlink(empty_script)
for failure in failures:
    print("FAIL: " + failure)
if failures:
    sys.exit(1)
print("simulated servers: every one ends with status 0 on SIGTERM and SIGINT")
