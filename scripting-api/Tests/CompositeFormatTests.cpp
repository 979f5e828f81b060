/*
 * Runs composite format strings through OrvaneString::Format and compares the text, or expects a
 * FormatException for a malformed pattern. Both tests are tables of FormatCase rows, each with one
 * argument, followed by a few direct calls for what one argument cannot show. The number formats
 * are checked on exact text, so rounding, signs, padding and exponent width all count.
 */
#include "scripting-api/OrvaneString.h"

#include "Platform/ManagedRuntime/Corlib.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace
{
using OrvaneEngine::FormatArgument;
using OrvaneEngine::OrvaneString;

// One pattern, its only argument and the text it should give. Rows for bad patterns leave the
// expected text empty, as only the exception is checked there.
struct FormatCase
{
    const char* format;
    FormatArgument argument;
    const char* expected;
};

TEST(CompositeFormat, EachFormatWithPrecisionAndAlignment)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Rounding works on the decimal digits, not on the binary value: 2.675 is stored slightly
    // below itself and still gives 2.68. With sections, the rounded value picks one: -0.01 under
    // 0.0;(0.0) rounds to zero and uses the first, while -0.05 rounds to -0.1 and uses the second.
    // Each trailing comma divides by 1000, so 1234567890 under 0,, gives 1235. Hex width follows
    // the argument's type: -1 is FFFF as int16_t and FFFFFFFF as int.
    const FormatCase cases[] = {
        // composite syntax
        {"{0}", 42, "42"},
        {"{0,5}|{0,-5}|", 42, "   42|42   |"},
        {"{{{0}}}", 7, "{7}"},
        {"{0 ,-4:D2}|", 5, "05  |"},
        {"{0}", nullptr, ""},
        {"[{0,3}]", nullptr, "[   ]"},
        {"{0}", true, "True"},
        {"{0:F2}", "text", "text"},
        {"{0,-3}|", "\xC3\xA9", "\xC3\xA9  |"},
        // a malformed byte pads as one character, as it would show as one replacement
        {"{0,-3}|", "\x80", "\x80  |"},
        // floating defaults: 7 digits for float, 15 for double, digits of the shortest text
        {"{0}", 0.1f, "0.1"},
        {"{0}", 0.1, "0.1"},
        {"{0}", 1 / 3.0, "0.333333333333333"},
        {"{0}", 1 / 3.0f, "0.3333333"},
        {"{0:R}", 1 / 3.0, "0.3333333333333333"},
        {"{0:R}", 0.1f, "0.1"},
        {"{0}", -0.0, "0"},
        {"{0:F2}", -0.0, "0.00"},
        {"{0:F2}", -0.001, "0.00"},
        {"{0}", std::nan(""), "NaN"},
        {"{0:F2}", inf, "Infinity"},
        {"{0:0.00}", -inf, "-Infinity"},
        {"{0}", 1e15, "1E+15"},
        {"{0}", 123456789012345.0, "123456789012345"},
        {"{0}", 1e-5, "1E-05"},
        {"{0}", 0.0001, "0.0001"},
        {"{0}", 1234567.0f, "1234567"},
        {"{0}", 12345678.0f, "1.234568E+07"},
        // rounding ties away from zero, on the decimal digits
        {"{0:F0}", 2.5, "3"},
        {"{0:F0}", -2.5, "-3"},
        {"{0:F0}", 0.5, "1"},
        {"{0:F2}", 0.125, "0.13"},
        {"{0:F2}", 2.675, "2.68"},
        {"{0:F2}", 1.005, "1.01"},
        {"{0:F1}", 9.96, "10.0"},
        // the standard formats
        {"{0:E}", 12345.678, "1.234568E+004"},
        {"{0:e2}", 0.000123, "1.23e-004"},
        {"{0:E0}", 5.0, "5E+000"},
        {"{0:G3}", 12345.0, "1.23E+04"},
        {"{0:G}", 12345.0, "12345"},
        {"{0:g}", 1e20, "1e+20"},
        {"{0:N}", 1234567.891, "1,234,567.89"},
        {"{0:N0}", -1234.5, "-1,235"},
        {"{0:P}", 0.1234, "12.34 %"},
        {"{0:P1}", -0.5, "-50.0 %"},
        {"{0:C}", 1234.5,
         "\xC2\xA4"
         "1,234.50"},
        {"{0:C}", -3.0,
         "(\xC2\xA4"
         "3.00)"},
        {"{0,8:F2}|", 3.14159, "    3.14|"},
        {"{0,-8:F2}|", 3.14159, "3.14    |"},
        // integers
        {"{0:D5}", 42, "00042"},
        {"{0:D}", -42, "-42"},
        {"{0:D3}", -5, "-005"},
        {"{0:X}", 255, "FF"},
        {"{0:x4}", 255, "00ff"},
        {"{0:X}", -1, "FFFFFFFF"},
        {"{0:X}", int64_t(-1), "FFFFFFFFFFFFFFFF"},
        {"{0:X}", int16_t(-1), "FFFF"},
        {"{0:X}", uint8_t(255), "FF"},
        {"{0:N0}", 1234567, "1,234,567"},
        {"{0:F2}", 5, "5.00"},
        {"{0:E2}", 12345, "1.23E+004"},
        {"{0:G2}", 12345, "1.2E+04"},
        {"{0:P0}", 1, "100 %"},
        {"{0}", std::numeric_limits<int64_t>::min(), "-9223372036854775808"},
        {"{0}", std::numeric_limits<uint64_t>::max(), "18446744073709551615"},
        // custom formats
        {"{0:0.00#}", 1.5, "1.50"},
        {"{0:0.00#}", 1.23456, "1.235"},
        {"{0:0.00#}", 1.0, "1.00"},
        {"{0:#,##0}", 1234567, "1,234,567"},
        {"{0:#,##0}", 0, "0"},
        {"{0:#,##0;(#,##0);zero}", -1234, "(1,234)"},
        {"{0:#,##0;(#,##0);zero}", 0, "zero"},
        // the section follows the value as the first section rounds it
        {"{0:0;(0)}", -0.0, "0"},
        {"{0:0;(0);zero}", -0.0, "zero"},
        {"{0:0.0;(0.0)}", -0.01, "0.0"},
        {"{0:0.0;(0.0);zero}", -0.01, "zero"},
        {"{0:0.0;(0.0)}", -0.05, "(0.1)"},
        {"{0:00.##}", 3.1, "03.1"},
        {"{0:#.##}", 0.5, ".5"},
        {"{0:0.###E+0}", 12345.0, "1.235E+4"},
        {"{0:0.0e-00}", 0.00123, "1.2e-03"},
        {"{0:0.0E+0}", 99999.0, "1.0E+5"},
        {"{0:0%}", 0.25, "25%"},
        {"{0:0,,}", 1234567890, "1235"},
        {"{0:'#'0}", 5, "#5"},
        {"{0:0}}0}", 5, "0}5"},
        {"{0:\\#0}", 5, "#5"},
        {"{0:(###) ###-####}", int64_t(5551234567), "(555) 123-4567"},
        {"{0:0.00}", -0.001, "0.00"},
        {"{0:0.00}", -1.5, "-1.50"},
    };
    for (const FormatCase& c : cases)
    {
        // A pattern that raises is reported with its text and message, and the remaining rows
        // still run.
        try
        {
            // The span covers just this row's argument, so index 0 is the only valid one.
            EXPECT_EQ(OrvaneString::Format(c.format, std::span<const FormatArgument>(&c.argument, 1)), c.expected)
                << c.format;
        }
        catch (const MonoException& exception)
        {
            ADD_FAILURE() << c.format << " raised " << exception.GetMessage();
        }
    }
    // Arguments can be used out of order and more than once.
    EXPECT_EQ(OrvaneString::Format("{1} {0} {1}", "a", "b"), "b a b");
    EXPECT_EQ(OrvaneString::Format("no items, {{braces}}"), "no items, {braces}");
    // 10000 is the widest alignment accepted; the next test refuses 10001 on either side.
    EXPECT_EQ(OrvaneString::Format("{0,10000}", "x").size(), 10000u);
}

TEST(CompositeFormat, EachBadPatternRaisesAFormatException)
{
    // The rows cover broken braces, bad indexes and widths, and formats that do not suit the
    // argument. D and X refuse floating values, and R refuses an integer. NaN does not excuse a
    // wrong format: it prints as text by default but raises under D. {1} is well formed and fails
    // only because there is a single argument.
    const FormatCase cases[] = {
        {"{", 1, ""},
        {"}", 1, ""},
        {"a}b", 1, ""},
        {"{0", 1, ""},
        {"{0:F2", 1, ""},
        {"{a}", 1, ""},
        {"{ 0}", 1, ""},
        {"{1}", 1, ""},
        {"{0,}", 1, ""},
        {"{0,10001}", 1, ""},
        {"{0,-10001}", 1, ""},
        {"{0:F100}", 1.5, ""},
        {"{0:D}", 1.5, ""},
        {"{0:X}", 1.5, ""},
        {"{0:R}", 5, ""},
        {"{0:Q}", 5, ""},
        {"{0:'abc}", 5, ""},
        {"{0:{}", 5, ""},
        {"{0:D}", std::nan(""), ""},
        {"{9999999}", 1, ""},
    };
    for (const FormatCase& c : cases)
        EXPECT_THROW(OrvaneString::Format(c.format, std::span<const FormatArgument>(&c.argument, 1)),
                     System::FormatException)
            << c.format;
    // With no arguments at all, even index 0 is out of range.
    EXPECT_THROW(OrvaneString::Format("{0}"), System::FormatException);
}
} // namespace
