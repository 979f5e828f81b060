#!/usr/bin/env python3
"""Atomic stores: what the app keeps in its state folder is written through the one helper,
StoreFileAtomically / AtomicFileWriter (Runtime/Utilities/AtomicFileStore.h), so a stopped
or failed write never leaves a cut file where a whole one is expected. A std::ofstream that
does not append, an fopen or a diff_fopen that writes ("w", "r+"), and an open() with
O_TRUNC are breaks. Appending to a journal or log is not a store. The platform layer keeps
its own rename-over stores (it lies below the engine that holds the helper)."""
import re
import sys

import source_scan

FOLDERS = ["game", "LogicCpp", "scripting-api", "Classes", "PlatformDependent", "Libraries", "Runtime", "Platform"]
SKIP = (
    "Runtime/Utilities/AtomicFileStore.",  # the helper
    "Runtime/VirtualFileSystem/",  # the engine's file layer, which callers and the helper stand on
    "Platform/UserDefaults/UserDefaults.cpp",  # a rename-over store of its own, below the engine
    "Platform/Keychain/SecureFile.cpp",  # likewise
    "Platform/Fonts/PlatformFonts.cpp",  # a fontconfig file in a folder of the caller's, not the state folder
)


def main():
    problems = []
    for path in source_scan.sources(FOLDERS, SKIP):
        text = source_scan.blank_comments(source_scan.read(path))
        for match in re.finditer(r"\b(?:std::)?ofstream\b[^;]*;", text):
            if "ios::app" not in match.group(0) and "ios_base::app" not in match.group(0):
                line = text.count("\n", 0, match.start()) + 1
                problems.append(f"{path}:{line}: writes in place with std::ofstream; store through StoreFileAtomically")
        for line, call in source_scan.calls(text, r"fopen|diff_fopen|fdopen") if "fopen" in text else ():
            modes = re.findall(r'"([^"]*)"', call)
            if modes and re.match(r"w|r\+", modes[-1]):
                problems.append(f"{path}:{line}: writes in place with fopen(\"{modes[-1]}\"); store through "
                                "StoreFileAtomically")
        for line, call in source_scan.calls(text, r"::open|open") if "O_TRUNC" in text else ():
            if "O_TRUNC" in call:
                problems.append(f"{path}:{line}: truncates in place with open(O_TRUNC); store through "
                                "StoreFileAtomically")
    return source_scan.report("atomic-stores", problems,
                              "the app's stores go through StoreFileAtomically or AtomicFileWriter")


if __name__ == "__main__":
    sys.exit(main())
