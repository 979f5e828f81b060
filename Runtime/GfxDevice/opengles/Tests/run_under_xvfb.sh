#!/bin/sh
# Runs a command under a private X server; exit status 77 (skipped) when none can start.
if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "run_under_xvfb: no xvfb-run: skipped"
    exit 77
fi
if ! xvfb-run -a -s "-screen 0 640x480x24" true >/dev/null 2>&1; then
    echo "run_under_xvfb: no X server can start: skipped"
    exit 77
fi
exec xvfb-run -a -s "-screen 0 640x480x24" "$@"
