"""What the app's end-to-end runs against the simulated servers share: the failure line, colour
comparison, the search for a logged secret, the update server started once for a script, and an application server started for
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
