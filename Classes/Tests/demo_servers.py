"""What the app's end-to-end runs against the simulated servers share: the failure line, colour
comparison, the update server started once for a script, and an application server started for
each run on the demo account's script."""
import atexit
import re
import subprocess
import sys


def fail(text):
    print("FAIL: " + text, flush=True)
    sys.exit(1)


def near(got, want, slack):
    return all(abs(a - b) <= slack for a, b in zip(got, want))


def start_update_server(update_sim, root):
    """The update server over root, stopped when the script ends; its address."""
    update = subprocess.Popen([update_sim, "--port", "0", "--root", root], stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, text=True)
    atexit.register(update.kill)
    match = re.match(r"updateserver-sim: (http://127\.0\.0\.1:\d+) serving ", update.stdout.readline())
    if not match:
        fail("the update server did not start")
    return match.group(1)


def start_app_server(app_sim, script, extra=()):
    """An application server on the script (the caller stops it); the process and its
    "127.0.0.1:PORT"."""
    server = subprocess.Popen([app_sim, "--port", "0", "--script", script] + list(extra),
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    listening = re.match(r"listening on (127\.0\.0\.1:\d+)$", server.stdout.readline().strip())
    if not listening:
        server.kill()
        fail("the application server did not start")
    return server, listening.group(1)
