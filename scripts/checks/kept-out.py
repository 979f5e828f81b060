#!/usr/bin/env python3
"""Kept-out words: the scene file extension this project replaced with its own ".level" (and
any word listed in kept-out.sha256 beside this script) stands nowhere in the tree, neither in
a file's text nor in its name. The list holds SHA-256 digests of the lower-case words, so the
check never spells what it keeps out; a hit is reported by place, not by word."""
import hashlib
import os
import re
import sys

import source_scan

DIGESTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "kept-out.sha256")


def main():
    kept = set(open(DIGESTS).read().split())
    seen = {}

    def is_kept(word):
        word = word.lower()
        if word not in seen:
            seen[word] = hashlib.sha256(word.encode()).hexdigest() in kept
        return seen[word]

    problems = []
    for path in source_scan.tree_files():
        if any(is_kept(w) for w in re.findall(r"[A-Za-z0-9]+", path)):
            problems.append(f"{path}:1: the file name holds a kept-out word")
        try:
            with open(os.path.join(source_scan.ROOT, path), encoding="utf-8") as f:
                text = f.read()
        except (UnicodeDecodeError, OSError):
            continue  # binary files hold no text to check
        if not any(is_kept(w) for w in set(re.findall(r"[A-Za-z0-9]+", text))):
            continue
        for number, line in enumerate(text.split("\n"), 1):
            if any(is_kept(w) for w in re.findall(r"[A-Za-z0-9]+", line)):
                problems.append(f"{path}:{number}: a kept-out word")
    return source_scan.report("kept-out", problems, "no kept-out word in the tree (scripts/checks/kept-out.sha256)")


if __name__ == "__main__":
    sys.exit(main())
