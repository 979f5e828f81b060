#!/usr/bin/env python3
"""Prints a GoogleTest filter of the test suites under the given folders that run threads, for
the ThreadSanitizer pass. A test file runs threads when it names something that starts one (the
markers below: the classes of the tree that start threads, the simulators' TCP faces, the test
HTTP server, std::thread), or includes a test header that does, followed to a fixed point.
Files of a folder's Tests/ and Testing/ count; a suite is kept whole.
usage: threaded_tests.py ROOT FOLDER..."""
import os
import re
import sys

# Whatever starts a thread of its own when a test uses it. A class that gains a thread belongs
# here, so its tests join the pass.
MARKERS = re.compile(
    r"std::thread|std::jthread|std::async|PassPortOlvic|NetWorkLogic|NetConnectThread|"
    r"AutoUpdateProcessWnd|URLConnection|\bWWW\b|WebView|NovelRequestManager|NovelTransport|"
    r"CaptureSession|WebCamTexture|TestServer|TcpFace|AccountSiteSim|SoundManager|AudioManager|"
    r"ResManager")
SUITE = re.compile(r"^\s*(?:TYPED_)?TEST(?:_F|_P)?\s*\(\s*(\w+)\s*,", re.M)


def main(root, folders):
    texts = {}
    for folder in folders:
        for path, _, names in os.walk(os.path.join(root, folder)):
            parts = path.split(os.sep)
            if "Tests" not in parts and "Testing" not in parts:
                continue
            for name in names:
                if name.endswith((".cpp", ".h")):
                    full = os.path.join(path, name)
                    with open(full, encoding="utf-8", errors="replace") as f:
                        texts[full] = f.read()
    threaded = {f for f, t in texts.items() if MARKERS.search(t)}
    while True:
        headers = {os.path.basename(f) for f in threaded if f.endswith(".h")}
        if not headers:
            break
        include = re.compile(r'#include\s+"(?:[^"]*/)?(' + "|".join(map(re.escape, sorted(headers))) + r')"')
        more = {f for f, t in texts.items() if f not in threaded and include.search(t)}
        if not more:
            break
        threaded |= more
    suites = set()
    for f in threaded:
        suites.update(SUITE.findall(texts[f]))
    print(":".join(f"{s}.*" for s in sorted(suites)))


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2:])
