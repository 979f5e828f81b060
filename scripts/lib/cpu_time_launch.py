#!/usr/bin/env python3
"""Compiler launcher for timed builds: runs the rest of its command line and appends the step's
CPU seconds (user and system, over every process it started) and its output file to the log
named first. scripts/ci-time.sh sums the log; the wall times ninja keeps grow with the host's
load, the CPU time much less.
usage: cpu_time_launch.py LOG COMMAND..."""
import os
import resource
import subprocess
import sys


def main():
    log, command = sys.argv[1], sys.argv[2:]
    status = subprocess.call(command)
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    output = command[command.index("-o") + 1] if "-o" in command[:-1] else "?"
    output = os.path.join(os.getcwd(), output)  # the build folder tells the builds apart
    # One short line in append mode: parallel steps never interleave within it.
    with open(log, "a", encoding="utf-8") as f:
        f.write(f"{usage.ru_utime + usage.ru_stime:.3f}\t{output}\n")
    return status


if __name__ == "__main__":
    sys.exit(main())
