#!/usr/bin/env python3
"""Where a build's compile time goes, over many units at once.

  scripts/compile-cost.py trace BUILD OUT UNIT...   compile each unit (a suffix of its source path in
                                                    BUILD's compile_commands.json) with clang's
                                                    -ftime-trace into OUT, four at a time
  scripts/compile-cost.py events JSON...            the traces' phase totals, the code generator's
                                                    passes, the headers by parse time (each with what
                                                    it includes, so nested headers count again), then
                                                    the instantiations and code generation by name,
                                                    summed over units
  scripts/compile-cost.py code DIR                  the object files' code below DIR by symbol origin,
                                                    and per class template (with its arguments) the
                                                    bytes emitted again in other objects

The figures are CPU time of one compiler each (the traces) and bytes of code (the objects): a
loaded host changes the first, nothing changes the second, and at -O0 code generation follows
the amount of code.
"""
import collections
import json
import os
import re
import shlex
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

TOP = int(os.environ.get("TOP", "40"))


def trace(build, out, units):
    commands = json.load(open(os.path.join(build, "compile_commands.json")))
    jobs = []
    for unit in units:
        entries = [e for e in commands if e["file"].endswith(unit)]
        if len(entries) != 1:
            sys.exit(f"compile-cost: {len(entries)} sources end in {unit}")
        args = shlex.split(entries[0]["command"])
        args[args.index("-o") + 1] = os.path.join(os.path.abspath(out), os.path.basename(unit) + ".o")
        jobs.append((entries[0]["directory"], args + ["-ftime-trace", "-ftime-trace-granularity=20"]))
    os.makedirs(out, exist_ok=True)
    with ThreadPoolExecutor(4) as pool:
        for result in pool.map(lambda j: subprocess.run(j[1], cwd=j[0], stderr=subprocess.DEVNULL), jobs):
            if result.returncode != 0:
                sys.exit("compile-cost: a unit failed to compile: " + " ".join(result.args[-8:]))


def events(files):
    kinds = ("InstantiateClass", "InstantiateFunction", "CodeGen Function", "OptFunction")
    phases = collections.Counter()
    named = collections.defaultdict(lambda: [0.0, 0, set()])
    passes = collections.Counter()
    headers = collections.defaultdict(lambda: [0.0, set()])
    for path in files:
        for event in json.load(open(path))["traceEvents"]:
            if event.get("ph") != "X":
                continue
            if event["name"].startswith("Total "):
                phases[event["name"][6:]] += event["dur"] / 1e6
            elif event["name"] == "RunPass":
                passes[event.get("args", {}).get("detail", "")] += event["dur"] / 1e6
            elif event["name"] == "Source":
                # A merged unit's own file is the whole unit; the sources it includes stay.
                header = event.get("args", {}).get("detail", "")
                if "/merged/" not in header:
                    headers[header][0] += event["dur"] / 1e6
                    headers[header][1].add(path)
            elif event["name"] in kinds:
                entry = named[(event["name"], event.get("args", {}).get("detail", ""))]
                entry[0] += event["dur"] / 1e6
                entry[1] += 1
                entry[2].add(path)
    for name, seconds in phases.most_common(16):
        print(f"{seconds:9.2f} s  {name}")
    print("==== code generator passes: seconds")
    for name, seconds in passes.most_common(12):
        print(f"{seconds:8.2f}  {name}")
    print("==== parsed files: seconds, units")
    rows = sorted(headers.items(), key=lambda r: -r[1][0])
    for header, (seconds, units) in rows[:TOP]:
        print(f"{seconds:8.2f} {len(units):3d}  {os.path.relpath(header) if header.startswith('/') else header}")
    for kind in kinds:
        print(f"==== {kind}: seconds, count, units")
        rows = sorted(((k[1], v) for k, v in named.items() if k[0] == kind), key=lambda r: -r[1][0])
        for detail, (seconds, count, units) in rows[:TOP]:
            print(f"{seconds:8.2f} {count:6d} {len(units):3d}  {detail[:160]}")


def symbols(path):
    listing = subprocess.run(["nm", "-C", "-S", path], capture_output=True, text=True).stdout
    for line in listing.splitlines():
        parts = line.split(" ", 3)
        if len(parts) == 4 and len(parts[1]) == 16 and parts[2] in "tTwW":
            yield int(parts[1], 16), parts[2], parts[3]


def origin(name):
    plain = re.sub(r"^(void|bool|int|unsigned long|auto) ", "", name)
    for prefix, label in (("testing::", "GoogleTest"), ("std::", "standard library"), ("__gnu_cxx::", "standard library")):
        if plain.startswith(prefix):
            return label
    return "project"


def class_template(name):
    """The outermost class template with its arguments ("std::vector<int, ...>"), or None."""
    name = re.sub(r"^(void|bool|int|unsigned long|auto) ", "", name)
    start = name.find("<")
    if start < 0:
        return None
    depth = 0
    for i in range(start, len(name)):
        depth += {"<": 1, ">": -1}.get(name[i], 0)
        if depth == 0:
            return name[: i + 1]
    return None


def code(directory):
    objects = [os.path.join(root, f) for root, _, files in os.walk(directory) for f in files if f.endswith(".o")]
    by_origin = collections.Counter()
    copies = collections.defaultdict(lambda: [0, 0])
    with ThreadPoolExecutor(4) as pool:
        for listing in pool.map(lambda o: list(symbols(o)), objects):
            for size, kind, name in listing:
                linkage = "inline or template" if kind in "wW" else "local" if kind == "t" else "global"
                by_origin[(linkage, origin(name))] += size
                if kind in "wW":
                    copies[name][0] = size
                    copies[name][1] += 1
    print(f"{len(objects)} objects; code by linkage and origin, MB:")
    for (linkage, where), size in by_origin.most_common():
        print(f"{size / 1e6:8.1f}  {linkage}, {where}")
    again = collections.defaultdict(lambda: [0, 0, 0])
    for name, (size, count) in copies.items():
        owner = class_template(name)
        if owner:
            entry = again[owner]
            entry[0] += size * (count - 1)
            entry[1] += size * count
            entry[2] += 1
    print("==== per class template: MB emitted again in other objects, MB in all, functions")
    for owner, (repeated, total, functions) in sorted(again.items(), key=lambda r: -r[1][0])[:TOP]:
        print(f"{repeated / 1e6:7.2f} {total / 1e6:7.2f} {functions:6d}  {owner[:150]}")


if __name__ == "__main__":
    if len(sys.argv) >= 5 and sys.argv[1] == "trace":
        trace(sys.argv[2], sys.argv[3], sys.argv[4:])
    elif len(sys.argv) >= 3 and sys.argv[1] == "events":
        events(sys.argv[2:])
    elif len(sys.argv) == 3 and sys.argv[1] == "code":
        code(sys.argv[2])
    else:
        sys.exit(__doc__)
