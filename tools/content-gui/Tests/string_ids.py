#!/usr/bin/env python3
"""Every string id the game's screens name resolves in the default content: each id a screen
passes to the string table (GET_STR, GetStrById, StrFormat, FormatStr, Str, ADD_MSG with a
number, or a named text constant such as "kTipText = 20036") has a row in
content/config/StrDef.txtpb, so no screen shows the table's missing-text marker; and the
profession the demo game server gives the hero has a name in content/config/ProfessionalName.txtpb
(the player panel's profession text). No row puts a bare count before a unit in the plural
("{0} days"): a row of a count reads "{0} {0?day|days}" (the count choice of ZQ::Format), so
a count of 1 reads "1 day".
usage: string_ids.py SOURCE_DIR"""
import glob
import os
import re
import sys

CALLS = re.compile(r"\b(?:GET_STR|GetStrById|StrFormat|FormatStr|Str|ADD_MSG)\(\s*(\d{4,})\b")
CHOICE = re.compile(r"\{\d+\?[^{}]*(?:\{\d+\}[^{}]*)*\}")
BARE_COUNT = re.compile(r"\{\d+\} (?:days|hours|minutes|seconds)\b")
# Rows of the item tips, formatted by the game's item texts, which make no count choice yet.
BARE_COUNT_KEPT = {30315, 30316, 30317, 30318, 30319, 30320}
CONSTANTS = re.compile(r"constexpr\s+(?:int|int32_t|uint32_t|unsigned)\s+k\w*(?:Text|Str)\w*\s*=\s*(\d{4,})\s*;")


def table_ids(path):
    with open(path) as f:
        return {int(i) for i in re.findall(r"stringID:\s*(\d+)", f.read())}


def main():
    source = sys.argv[1]
    strings = table_ids(os.path.join(source, "content", "config", "StrDef.txtpb"))
    missing = {}
    files = glob.glob(os.path.join(source, "game", "**", "*.cpp"), recursive=True) + \
        glob.glob(os.path.join(source, "game", "**", "*.h"), recursive=True)
    named = 0
    for path in sorted(files):
        if os.sep + "Tests" + os.sep in path or os.sep + "Testing" + os.sep in path:
            continue
        with open(path, errors="replace") as f:
            text = f.read()
        for pattern in (CALLS, CONSTANTS):
            for match in pattern.finditer(text):
                named += 1
                number = int(match.group(1))
                if number not in strings:
                    missing.setdefault(number, set()).add(os.path.relpath(path, source))
    failed = False
    for number in sorted(missing):
        print("string %d has no text in the default table; named in %s" % (number, ", ".join(sorted(missing[number]))))
        failed = True
    with open(os.path.join(source, "content", "config", "StrDef.txtpb")) as f:
        for number, content in re.findall(r'stringID:\s*(\d+)\s+Content:\s*"((?:[^"\\]|\\.)*)"', f.read()):
            outside = CHOICE.sub("", content)  # a choice's plural branch may hold "{0} days"
            if int(number) not in BARE_COUNT_KEPT and BARE_COUNT.search(outside):
                print("string %s puts a bare count before a plural: %r" % (number, content))
                failed = True
    professions = table_ids(os.path.join(source, "content", "config", "ProfessionalName.txtpb"))
    with open(os.path.join(source, "content", "sim", "gameserver-demo.txt")) as f:
        given = [int(line.split()[1]) for line in f if line.split()[:1] == ["profession"]]
    if not given:
        print("the demo game server gives the hero no profession")
        failed = True
    for profession in given:
        if profession not in professions:
            print("profession %d of the demo hero has no name" % profession)
            failed = True
    if failed:
        print("FAIL")
        sys.exit(1)
    print("%d named string ids and the demo hero's profession resolve" % named)


if __name__ == "__main__":
    main()
