#!/usr/bin/env python3
"""The simulated novel service as scripts/run.sh starts it: on a free port of 127.0.0.1 over TLS,
its certificate written where --cert-out says, a signed title request answered and a wrongly
signed one refused with the error reply, a knob applied, bad options refused with status 1, and
status 0 on SIGTERM; covers are PNG images.
usage: novelservice_sim.py NOVELSERVICE_SIM CATALOGUE"""
import hashlib
import json
import os
import re
import signal
import ssl
import subprocess
import sys
import tempfile
import urllib.error
import urllib.request

SIM, CATALOGUE = sys.argv[1:3]
KEY = "test-key"
failures = []


def post(base, cafile, account, stamp, key, body, name="novel.titles"):
    sign = hashlib.md5((key + account + stamp).encode("utf-8")).hexdigest()
    url = "%s/novel?account=%s&stamp=%s&sign=%s" % (base, account, stamp, sign)
    request = urllib.request.Request(url, data=json.dumps(body).encode("utf-8"), method="POST", headers={
        "X-Novel-Client": "orvane-reader", "X-Novel-Request": name})
    context = ssl.create_default_context(cafile=cafile)
    with urllib.request.urlopen(request, context=context, timeout=20) as reply:
        return reply.status, reply.read().decode("utf-8")


with tempfile.TemporaryDirectory() as folder:
    cert = os.path.join(folder, "novel-ca.pem")
    server = subprocess.Popen([SIM, "--catalogue", CATALOGUE, "--signing-key", KEY, "--cert-out", cert,
                               "--knob", "contents=error"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              text=True)
    first = server.stdout.readline()
    match = re.match(r"novelservice-sim: (https://127\.0\.0\.1:\d+) serving ", first)
    if not match:
        failures.append("first line %r" % first)
    else:
        base = match.group(1)
        status, text = post(base, cert, "13800000000", "1750000000", KEY, {"updateTime": "0"})
        titles = json.loads(text)
        if status != 200 or titles.get("code") != 0 or len(titles.get("data", [])) != 5:
            failures.append("the title list: %s %r" % (status, text[:200]))
        status, text = post(base, cert, "13800000000", "1750000000", "wrong", {"updateTime": "0"})
        if json.loads(text).get("code") != 401:
            failures.append("a wrong signature was answered: %r" % text[:200])
        status, text = post(base, cert, "1", "2", KEY, {"novelType": "1"}, "novel.contents.1001")
        if json.loads(text).get("code") != 7:
            failures.append("the contents knob did not apply: %r" % text[:200])
        context = ssl.create_default_context(cafile=cert)
        with urllib.request.urlopen(base + "/covers/cover1001.png", context=context, timeout=20) as cover:
            png = cover.read()
            if cover.headers.get("Content-Type") != "image/png" or not png.startswith(b"\x89PNG\r\n\x1a\n"):
                failures.append("the cover is no PNG: %r" % png[:16])
    server.send_signal(signal.SIGTERM)
    if server.wait(timeout=30) != 0:
        failures.append("status %s on SIGTERM" % server.returncode)
    server.stdout.close()

# The portal's pages: "{signed}" follows the sign-in cookie, whose value is never echoed, and
# nothing outside the folder is served.
with tempfile.TemporaryDirectory() as folder:
    cert = os.path.join(folder, "novel-ca.pem")
    pages = os.path.join(folder, "pages")
    os.mkdir(pages)
    with open(os.path.join(pages, "forum.html"), "w") as page:
        page.write("<html><body><p>You are {signed}.</p></body></html>")
    with open(os.path.join(folder, "outside.html"), "w") as page:
        page.write("<html><body>outside</body></html>")
    server = subprocess.Popen([SIM, "--catalogue", CATALOGUE, "--cert-out", cert, "--pages", pages],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    match = re.match(r"novelservice-sim: (https://127\.0\.0\.1:\d+) serving ", server.stdout.readline())
    if not match:
        failures.append("the pages server did not start")
    else:
        base = match.group(1)
        context = ssl.create_default_context(cafile=cert)
        for cookie, expected in ((None, "You are signed out."), ("lang=en; orvane_token=secret-9", "You are signed in."),
                                 ("orvane_token=", "You are signed out.")):
            request = urllib.request.Request(base + "/forum.html", headers={"Cookie": cookie} if cookie else {})
            with urllib.request.urlopen(request, context=context, timeout=20) as reply:
                body = reply.read().decode("utf-8")
            if expected not in body or "secret-9" in body:
                failures.append("the page with cookie %r: %r" % (cookie, body))
            line = server.stdout.readline()
            if not line.startswith("novelservice-sim: page forum.html with") or "secret" in line:
                failures.append("the page note %r" % line)
        for path in ("/outside.html", "/..%2Foutside.html", "/missing.html"):
            try:
                urllib.request.urlopen(base + path, context=context, timeout=20)
                failures.append("%s was served" % path)
            except urllib.error.HTTPError as error:
                if error.code != 404:
                    failures.append("%s answered %s" % (path, error.code))
    server.send_signal(signal.SIGTERM)
    server.wait(timeout=30)
    server.stdout.close()

for args in (["--catalogue", CATALOGUE, "--knob", "titles=sometimes"], ["--catalogue", "/no/such/file"],
             ["--catalogue", CATALOGUE, "--plain", "--cert-out", "/tmp/x.pem"]):
    done = subprocess.run([SIM] + args, capture_output=True, text=True, timeout=30)
    if done.returncode != 1:
        failures.append("%s exited %s" % (args, done.returncode))

for failure in failures:
    print("FAIL: " + failure)
if failures:
    sys.exit(1)
print("novelservice-sim: signed requests answered over TLS, knobs applied, portal pages follow the cookie, "
      "status 0 on SIGTERM")
