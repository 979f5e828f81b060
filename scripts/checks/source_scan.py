"""What the checks in this folder share: the tree's files, C++ statements with their line,
and one way to report. Each check prints FILE:LINE: WHY for every break of its rule and exits
1 when there is one."""
import os
import re
import subprocess
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))


def tree_files():
    """The files of the tree, relative to its root: what git tracks, and new files not yet added."""
    try:
        out = subprocess.run(["git", "ls-files", "--cached", "--others", "--exclude-standard"], cwd=ROOT,
                             capture_output=True, text=True, check=True).stdout
        return sorted(set(f for f in out.split("\n") if f and os.path.isfile(os.path.join(ROOT, f))))
    except (OSError, subprocess.CalledProcessError):
        found = []
        for folder, dirs, files in os.walk(ROOT):
            dirs[:] = [d for d in dirs if not d.startswith(".") and d != "build"]
            found += [os.path.relpath(os.path.join(folder, f), ROOT) for f in files]
        return sorted(found)


def sources(folders, skip=()):
    """C++ sources and headers under folders, tests, test fakes and skipped paths left out."""
    for path in tree_files():
        if not path.endswith((".cpp", ".h", ".hpp", ".cc", ".mm")):
            continue
        if not any(path.startswith(f + "/") for f in folders):
            continue
        if "/Tests/" in path or "/Testing/" in path or any(path.startswith(s) for s in skip):
            continue
        yield path


def read(path):
    with open(os.path.join(ROOT, path), encoding="utf-8", errors="replace") as f:
        return f.read()


_COMMENT_OR_STRING = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)


def blank_comments(text):
    """The text with comments blanked out (newlines kept), string literals left as they are."""

    def blank(match):
        piece = match.group(0)
        return piece if piece[0] in "\"'" else re.sub(r"[^\n]", " ", piece)

    return _COMMENT_OR_STRING.sub(blank, text)


def without_strings(text):
    """String and character literals replaced by empty ones."""
    return re.sub(r'"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', '""', text)


def calls(code, name_pattern):
    """(line, call text) for every call whose name matches name_pattern, up to its closing
    parenthesis, in code whose comments are blanked (blank_comments)."""
    for match in re.finditer(r"(?<![\w.:>])(?:" + name_pattern + r")\s*\(", code):
        depth, i = 0, match.end() - 1
        in_string = None
        while i < len(code):
            c = code[i]
            if in_string:
                if c == "\\":
                    i += 1
                elif c == in_string:
                    in_string = None
            elif c in "\"'":
                in_string = c
            elif c == "(":
                depth += 1
            elif c == ")":
                depth -= 1
                if depth == 0:
                    break
            i += 1
        yield code.count("\n", 0, match.start()) + 1, code[match.start():i + 1]


def report(check, problems, rule):
    for problem in problems:
        print(problem)
    if problems:
        print(f"{check}: {len(problems)} break(s) of the rule: {rule}", file=sys.stderr)
        return 1
    return 0
