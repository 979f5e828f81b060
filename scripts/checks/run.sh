#!/usr/bin/env bash
# Runs every rule check of this folder (its executable scripts) and fails when one does; each
# prints FILE:LINE for every break of its rule. Cheap: it reads the sources, builds nothing.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
failed=0
for check in "$here"/*; do
    [ -x "$check" ] && [ -f "$check" ] && [ "$check" != "$here/run.sh" ] || continue
    if ! "$check"; then
        echo "checks: $(basename "$check") failed" >&2
        failed=1
    fi
done
exit $failed
