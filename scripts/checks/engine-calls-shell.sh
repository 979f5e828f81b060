#!/usr/bin/env bash
# Layers run one way: the engine, the script API, the game and the libraries they stand on
# reach the app shell (Classes/, the player's entry, the web plugin, the native plug-ins) only
# through the host interfaces the engine declares (Runtime/Graphics/DisplayHost.h,
# Runtime/Input/KeyboardHost.h, Runtime/Misc/DeviceHost.h, Runtime/Misc/WebStreamHost.h, ...),
# which the shell registers at start. The shell is a library of its own (orvane_shell) that the
# engine's libraries do not link (orvane_check_layers stops configuring if one does); an include
# of a shell header from their sources is a break too. Tests and test hosts may include the shell
# to check it.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
# The shell's own sources in PlatformDependent/ (as PlatformDependent/iPhonePlayer/CMakeLists.txt
# and PlatformDependent/CommonWebPlugin/ give them to orvane_shell).
shell_entry='PlatformDependent/iPhonePlayer/(LibEntryPoint|TouchScriptPlayback|CameraCapture)'
found=""
check() {
    local pattern="$1"; shift
    local out status
    out="$(git -C "$root" grep --untracked -nE "#include \"($pattern)" -- "$@" ':!*Tests*' ':!*Testing*')"
    status=$?
    if [ $status -gt 1 ]; then
        echo "engine-calls-shell: git grep failed ($status)" >&2
        exit 1
    fi
    [ -n "$out" ] && found+="$out"$'\n'
    return 0
}
# The engine and the libraries under it: no shell header at all.
check "Classes/|$shell_entry|PlatformDependent/CommonWebPlugin/|Libraries/" \
    Runtime scripting-api Platform LogicCpp External PlatformDependent \
    ':!PlatformDependent/CommonWebPlugin' ':!PlatformDependent/iPhonePlayer/LibEntryPoint*' \
    ':!PlatformDependent/iPhonePlayer/TouchScriptPlayback*' ':!PlatformDependent/iPhonePlayer/CameraCapture*'
# The game links the shell for the native plug-ins its scripts call, and nothing else of it.
check "Classes/|$shell_entry|PlatformDependent/CommonWebPlugin/" game
if [ -n "$found" ]; then
    printf '%s' "$found" | sed 's/$/: the engine includes the shell; reach it through a host interface the engine declares/'
    exit 1
fi
exit 0
