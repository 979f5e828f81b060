#!/usr/bin/env python3
"""URLs in the log: every log call that shows a URL passes it through URLLoading::URLForLog,
which drops the user name, password, query and fragment (tokens travel there). A log call
whose arguments hold a value named as a URL (url, m_URL, notesUrl, GetTextureUrl(...)) and
no URLForLog( is a break."""
import re
import sys

import source_scan

LOG_CALLS = (r"LogModule::(?:Info|Warn|Error|LogDebug|Log|Fatal)|ErrorString|WarningString|LogString|"
             r"FatalErrorString|ErrorStringObject|WarningStringObject|LogStringObject|DebugStringToFile|"
             r"printf_console|Debug::Log\w*|Log")
FOLDERS = ["game", "LogicCpp", "scripting-api", "Platform", "Runtime", "Classes", "PlatformDependent", "Libraries"]


def names_a_url(identifier):
    # The identifier's last word: url, Url, URL, uri (notesUrl, m_URL, GetTextureUrl).
    words = re.findall(r"[A-Z]{2,}(?![a-z])|[A-Z]?[a-z]+|[A-Z]+|\d+", identifier)
    return bool(words) and words[-1].lower() in ("url", "uri", "urls")


def main():
    problems = []
    for path in source_scan.sources(FOLDERS):
        text = source_scan.blank_comments(source_scan.read(path))
        for line, call in source_scan.calls(text, LOG_CALLS):
            arguments = source_scan.without_strings(call[call.index("("):])
            if "URLForLog(" in arguments:
                continue
            shown = [w for w in re.findall(r"[A-Za-z_]\w*", arguments) if names_a_url(w)]
            if shown:
                problems.append(f"{path}:{line}: logs {shown[0]} without URLForLog")
    return source_scan.report("url-logging", problems, "a logged URL goes through URLLoading::URLForLog")


if __name__ == "__main__":
    sys.exit(main())
