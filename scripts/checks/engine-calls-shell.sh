#!/usr/bin/env bash
# Layers run one way: the engine, the script API, the game and the libraries they stand on
# reach the app shell (Classes/, the player's entry, the web plugin) only through the host
# interfaces the engine declares (Runtime/Graphics/DisplayHost.h, Runtime/Input/KeyboardHost.h,
# Runtime/Misc/DeviceHost.h, Runtime/Misc/WebStreamHost.h), which the shell registers at start.
# An include of a shell header from their sources is a break; tests and test hosts may include
# the shell to check it.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
found="$(git -C "$root" grep --untracked -nE '#include "(Classes/|PlatformDependent/iPhonePlayer/LibEntryPoint|PlatformDependent/CommonWebPlugin/)' \
    -- Runtime scripting-api Platform LogicCpp game ':!*Tests*' ':!*Testing*')"
status=$?
if [ $status -gt 1 ]; then
    echo "engine-calls-shell: git grep failed ($status)" >&2
    exit 1
fi
if [ -n "$found" ]; then
    echo "$found" | sed 's/$/: the engine includes the shell; reach it through a host interface the engine declares/'
    exit 1
fi
exit 0
