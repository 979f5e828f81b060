#!/usr/bin/env bash
# Builds the app (optimised, g++) with its default content and starts it headless.
#   scripts/run.sh [--data DIR] [--frames N] [--device FILE] [more app options...]
#     --data DIR     the bundle's "Data" folder (default: the content the build writes,
#                    <build>/content/Data)
#     --frames N     terminate after N frames (default: run until Ctrl-C or SIGTERM;
#                    Ctrl-Z stops it in the background, fg brings it back)
#     --device FILE  a device profile: key = value lines over the host's facts
#     --screen WxH@S, --window, --screenshot FILE.png, --gfx null: see README
#   ORVANE_APP_BUILD=DIR  the build folder (default build/app); ORVANE_JOBS=N  build jobs
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="${ORVANE_JOBS:-$(nproc)}"
build="${ORVANE_APP_BUILD:-$root/build/app}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANE_TESTS=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target orvane-app orvane_default_content >&2
exec "$build/Classes/orvane-app" "$@"
