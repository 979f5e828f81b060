/*
 * Checks the printf-style helpers against exact strings: plain formatting, the cut at the fixed
 * buffer size, the va_list form that fills a caller's buffer, results built as another string
 * type, and numbers turned into text. The size limits include the terminator, so a result holds at
 * most kFormatBufferSize - 1 characters.
 */
#include "Runtime/Utilities/Format.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace
{
TEST(Format, FormatsLikePrintf)
{
    EXPECT_EQ(Format("%s %s", "Linux", "6.1"), "Linux 6.1");
    EXPECT_EQ(Format("%03d|%-3s|%x", 7, "a", 255), "007|a  |ff");
    EXPECT_EQ(Format("no arguments"), "no arguments");
}

TEST(Format, LongResultIsCutToBufferNotFailed)
{
    const std::string longText(kFormatBufferSize + 500, 'y');
    const std::string result = Format("%s", longText.c_str());
    EXPECT_EQ(result.size(), static_cast<size_t>(kFormatBufferSize - 1));
    EXPECT_EQ(result, longText.substr(0, kFormatBufferSize - 1));

    // The longest text that fits whole: its characters plus the terminator fill the buffer
    // exactly.
    const std::string exact(kFormatBufferSize - 1, 'z');
    EXPECT_EQ(Format("%s", exact.c_str()), exact);
}

int CallVFormatBuffer(char* buffer, int size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int result = VFormatBuffer(buffer, size, format, args);
    va_end(args);
    return result;
}

TEST(Format, VFormatBufferCutsAndTerminates)
{
    char buffer[6] = {'#', '#', '#', '#', '#', '#'};
    // Size 4 leaves room for three characters and the terminator, so buffer[3] becomes NUL.
    CallVFormatBuffer(buffer, 4, "%s", "abcdef");
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(buffer[4], '#'); // nothing written past the given size
}

TEST(Format, FormatStringBuildsOtherStringTypes)
{
    struct OtherString
    {
        explicit OtherString(const char* text) : value(text) {}
        std::string value;
    };
    EXPECT_EQ(FormatString<OtherString>("%d-%d", 1, 2).value, "1-2");
}

TEST(Format, NumberTexts)
{
    EXPECT_EQ(IntToString(-42), "-42");
    EXPECT_EQ(IntToString(INT_MIN), "-2147483648");
    EXPECT_EQ(UnsignedIntToString(4294967295u), "4294967295");
    // Written as a subtraction because 9223372036854775808 does not fit a signed 64-bit literal.
    EXPECT_EQ(Int64ToString(-9223372036854775807LL - 1), "-9223372036854775808");
    EXPECT_EQ(UnsignedInt64ToString(18446744073709551615ULL), "18446744073709551615");
    EXPECT_EQ(DoubleToString(1.5), "1.500000");
    // Six decimals round the value to zero, but printf keeps the minus sign.
    EXPECT_EQ(DoubleToString(-0.0000004), "-0.000000");
}
} // namespace
