/*
 * Both parsers trim the text, convert it with a library call and then check that the conversion
 * stopped at the very end, so trailing characters are refused instead of ignored.
 */
#include "game/Global/PlatformNumbers.h"

#include "Platform/ManagedRuntime/Corlib.h"

#include <charconv>
#include <cstdlib>
#include <string>

namespace
{
std::string_view TrimNumberText(std::string_view text)
{
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return text;
}

[[noreturn]] void NotANumber()
{
    throw System::FormatException("Input string was not in a correct format.");
}
} // namespace

float ParsePlatformSingle(std::string_view text)
{
    // strtof needs a terminated string, which a string_view does not promise, hence the copy.
    const std::string trimmed(TrimNumberText(text));
    // Hexadecimal floats, infinities and NaN spelled out are no decimal numbers here.
    if (trimmed.empty() || trimmed.find_first_of("xXnNiI") != std::string::npos)
        NotANumber();
    char* stop = nullptr;
    const float value = std::strtof(trimmed.c_str(), &stop);
    if (stop != trimmed.c_str() + trimmed.size())
        NotANumber();
    return value;
}

int32_t ParsePlatformInt32(std::string_view text)
{
    text = TrimNumberText(text);
    // from_chars accepts a minus sign but no plus, so " +42 " is trimmed, loses the plus and gives
    // 42.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int32_t value = 0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Tested before the end check: 99999999999x reports an overflow, not a format error.
    if (error == std::errc::result_out_of_range)
        throw System::OverflowException("Value was either too large or too small for an Int32.");
    if (text.empty() || error != std::errc() || stop != text.data() + text.size())
        NotANumber();
    return value;
}
