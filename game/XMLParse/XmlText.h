// Small text helpers the XML reader and tree share.
#pragma once

#include <string>
#include <string_view>

namespace XMLParse
{
inline int OrderSign(int value)
{
    return (value > 0) - (value < 0);
}

// The white space a trim removes.
inline bool IsXmlTrimmedSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

inline std::string TrimXmlText(const std::string& text, size_t begin, size_t end)
{
    while (begin < end && IsXmlTrimmedSpace(text[begin]))
        ++begin;
    while (end > begin && IsXmlTrimmedSpace(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}
// Appends the text with the reader's escapes decoded (see DecodeXmlText).
void AppendDecodedXmlText(std::string& out, std::string_view text);
} // namespace XMLParse
