// Re-indents a JSON text for reading: one member a line, nested containers indented. Its
// scanning state lives in the call, so calls never disturb each other.
#pragma once

#include <string>

class JsonFormatter
{
public:
    static std::string PrettyPrint(const std::string& json);

    static constexpr const char* kIndent = "    ";
    static constexpr const char* kLineBreak = "\n";
    static constexpr const char* kSpacer = " ";
};
