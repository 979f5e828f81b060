#pragma once
// The numeric half of composite formatting: a number as decimal digits, and the standard and
// custom numeric formats over them. Used by CompositeFormat.cpp only.
#include <cstdint>
#include <string>
#include <string_view>

namespace OrvaneEngine::NumberFormatting
{
// value = 0.d1d2...dn x 10^point; no leading or trailing zeros in digits; zero has none.
struct DecimalNumber
{
    std::string digits;
    int point = 0;
    bool negative = false;
};

DecimalNumber FromSigned(int64_t value);
DecimalNumber FromUnsigned(uint64_t value);
// Finite values only; the digits of the shortest round-trip text.
DecimalNumber FromFloating(double value, bool isSingle);

struct IntegerValue
{
    uint64_t magnitude = 0;
    bool negative = false;
    int byteWidth = 4;
};

// Appends the number in the format; raises System::FormatException for a bad format.
// 'integer' is set for integer values (D and X need it), null for floating ones.
void AppendNumber(std::string& out, DecimalNumber number, const IntegerValue* integer, bool isSingle,
                  std::string_view format);
// Infinity and NaN in a format: checked like a number's, then the invariant words.
void AppendNonFinite(std::string& out, double value, std::string_view format);
} // namespace OrvaneEngine::NumberFormatting
