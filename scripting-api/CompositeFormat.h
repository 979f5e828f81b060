#pragma once
// Composite formatting of the script runtime ("{1,-8:F2}", "{{"), in the invariant culture:
// the standard numeric formats C, D, E, F, G, N, P, R and X with a precision, and custom
// numeric formats ("0.00#", "#,##0;(#,##0)", "0.###E+0"). Floating values take their digits
// from the shortest round-trip text, limited to 7 (float) or 15 (double) significant digits
// unless the format asks for more, and round half away from zero. A bad index, brace,
// format or alignment (magnitude above 10,000) raises System::FormatException; format texts
// never reach a printf format.
#include "scripting-api/FormatArgument.h"

#include <string>
#include <string_view>

namespace OrvaneEngine
{
constexpr int kMaxFormatAlignment = 10000;
constexpr int kMaxFormatPrecision = 99;

void AppendComposite(std::string& out, std::string_view format, const FormatArgument* args, size_t count);
std::string FormatComposite(std::string_view format, const FormatArgument* args, size_t count);
// One value with a format text ("F2", "0.00", or empty for the default form).
void AppendFormattedValue(std::string& out, const FormatArgument& value, std::string_view format);
// The text of a value as "{0}" formats it.
std::string ValueToString(const FormatArgument& value);
} // namespace OrvaneEngine
