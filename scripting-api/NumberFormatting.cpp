#include "scripting-api/NumberFormatting.h"

#include "Platform/ManagedRuntime/Corlib.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace OrvaneEngine::NumberFormatting
{
namespace
{
constexpr int kDoubleDigits = 15;
constexpr int kSingleDigits = 7;
constexpr std::string_view kCurrencySymbol = "\xC2\xA4";
constexpr std::string_view kPerMille = "\xE2\x80\xB0";

[[noreturn]] void RaiseBadNumberFormat()
{
    throw System::FormatException("The number format is not valid.");
}

void StripZeros(DecimalNumber& number)
{
    const size_t last = number.digits.find_last_not_of('0');
    if (last == std::string::npos)
    {
        number.digits.clear();
        number.point = 0;
        return;
    }
    number.digits.resize(last + 1);
    const size_t first = number.digits.find_first_not_of('0');
    number.digits.erase(0, first);
    number.point -= static_cast<int>(first);
}

// At most 'count' significant digits, rounded half away from zero.
void RoundToSignificant(DecimalNumber& number, int count)
{
    count = std::max(count, 0);
    if (static_cast<int>(number.digits.size()) <= count)
        return;
    const bool up = number.digits[static_cast<size_t>(count)] >= '5';
    number.digits.resize(static_cast<size_t>(count));
    if (up)
    {
        int i = count - 1;
        while (i >= 0 && number.digits[static_cast<size_t>(i)] == '9')
            number.digits[static_cast<size_t>(i--)] = '0';
        if (i < 0)
        {
            number.digits.insert(number.digits.begin(), '1');
            ++number.point;
        }
        else
            ++number.digits[static_cast<size_t>(i)];
    }
    StripZeros(number);
}

// At most 'decimals' digits after the decimal point.
void RoundToDecimals(DecimalNumber& number, int decimals)
{
    if (number.digits.empty())
        return;
    const int keep = number.point + decimals;
    if (keep < 0)
    {
        number.digits.clear();
        number.point = 0;
        return;
    }
    RoundToSignificant(number, keep);
}

std::string IntegerDigits(const DecimalNumber& number)
{
    if (number.point <= 0 || number.digits.empty())
        return "";
    std::string digits = number.digits.substr(0, static_cast<size_t>(number.point));
    digits.append(static_cast<size_t>(number.point) - digits.size(), '0');
    return digits;
}

// The first 'count' digits after the decimal point.
std::string FractionDigits(const DecimalNumber& number, int count)
{
    std::string digits;
    digits.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int j = 0; j < count; ++j)
    {
        const int index = number.point + j;
        digits += index >= 0 && index < static_cast<int>(number.digits.size())
                      ? number.digits[static_cast<size_t>(index)]
                      : '0';
    }
    return digits;
}

// Every digit after the decimal point, none when the number is whole.
std::string AllFractionDigits(const DecimalNumber& number)
{
    const int count = static_cast<int>(number.digits.size()) - number.point;
    return count > 0 ? FractionDigits(number, count) : "";
}

void AppendGrouped(std::string& out, const std::string& digits)
{
    if (digits.empty())
    {
        out += '0';
        return;
    }
    for (size_t i = 0; i < digits.size(); ++i)
    {
        out += digits[i];
        const size_t remaining = digits.size() - 1 - i;
        if (remaining != 0 && remaining % 3 == 0)
            out += ',';
    }
}

void AppendExponent(std::string& out, char letter, int exponent, bool alwaysSign, int minDigits)
{
    out += letter;
    if (exponent < 0)
        out += '-';
    else if (alwaysSign)
        out += '+';
    const std::string digits = std::to_string(std::abs(exponent));
    out.append(static_cast<size_t>(std::max(minDigits - static_cast<int>(digits.size()), 0)), '0');
    out += digits;
}

// Fixed or scientific, as the general format chooses for 'precision' significant digits.
void AppendGeneral(std::string& out, const DecimalNumber& number, int precision, char exponentLetter)
{
    if (number.digits.empty())
    {
        out += '0';
        return;
    }
    if (number.negative)
        out += '-';
    const int exponent = number.point - 1;
    if (exponent >= precision || exponent < -4)
    {
        out += number.digits[0];
        if (number.digits.size() > 1)
            out.append(".").append(number.digits, 1, std::string::npos);
        AppendExponent(out, exponentLetter, exponent, true, 2);
        return;
    }
    const std::string whole = IntegerDigits(number);
    out += whole.empty() ? "0" : whole;
    const std::string fraction = AllFractionDigits(number);
    if (!fraction.empty())
        out.append(".").append(fraction);
}

struct StandardFormat
{
    char letter = 'G';
    int precision = -1; // -1: the format's default
};

// A letter and at most two digits is a standard format; a letter and more digits is refused.
bool ParseStandardFormat(std::string_view format, StandardFormat& standard)
{
    if (format.empty())
        return true;
    const char first = format[0];
    if (!((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z')))
        return false;
    for (size_t i = 1; i < format.size(); ++i)
        if (format[i] < '0' || format[i] > '9')
            return false;
    if (format.size() > 3)
        RaiseBadNumberFormat();
    standard.letter = first;
    if (format.size() > 1)
    {
        standard.precision = 0;
        for (size_t i = 1; i < format.size(); ++i)
            standard.precision = standard.precision * 10 + (format[i] - '0');
    }
    return true;
}

char Upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

void AppendHexadecimal(std::string& out, const IntegerValue& value, bool lower, int precision)
{
    uint64_t bits = value.magnitude;
    if (value.negative)
    {
        bits = ~bits + 1;
        if (value.byteWidth < 8)
            bits &= (uint64_t(1) << (value.byteWidth * 8)) - 1;
    }
    char buffer[17];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), bits, 16);
    std::string digits(buffer, result.ptr);
    if (!lower)
        for (char& c : digits)
            c = Upper(c);
    out.append(static_cast<size_t>(std::max(precision - static_cast<int>(digits.size()), 0)), '0');
    out += digits;
}

void AppendStandard(std::string& out, DecimalNumber number, const IntegerValue* integer, bool isSingle,
                    const StandardFormat& format)
{
    const int defaultDigits = isSingle ? kSingleDigits : kDoubleDigits;
    const char letter = Upper(format.letter);
    const int precision = format.precision;
    const bool lower = format.letter >= 'a';
    if ((letter == 'D' || letter == 'X') && integer == nullptr)
        RaiseBadNumberFormat();
    if (letter == 'R' && integer != nullptr)
        RaiseBadNumberFormat();
    // Floating values keep their type's significant digits, unless the format asks for more.
    if (integer == nullptr && letter != 'R')
    {
        const bool wantsMore =
            (letter == 'G' && precision > defaultDigits) || (letter == 'E' && precision >= defaultDigits);
        if (!wantsMore)
            RoundToSignificant(number, defaultDigits);
    }
    std::string body;
    switch (letter)
    {
    case 'D':
    {
        const std::string digits = number.digits.empty() ? "0" : IntegerDigits(number);
        if (number.negative && !number.digits.empty())
            out += '-';
        out.append(static_cast<size_t>(std::max(precision - static_cast<int>(digits.size()), 0)), '0');
        out += digits;
        return;
    }
    case 'X':
        AppendHexadecimal(out, *integer, lower, precision);
        return;
    case 'G':
    case 'R':
    {
        int digits = precision > 0 ? precision : (integer != nullptr ? 0 : defaultDigits);
        if (letter == 'R')
            digits = defaultDigits;
        else if (digits > 0)
            RoundToSignificant(number, digits);
        if (digits == 0)
            digits = std::max(static_cast<int>(number.digits.size()), number.point) + 1;
        number.negative = number.negative && !number.digits.empty();
        AppendGeneral(out, number, digits, lower ? 'e' : 'E');
        return;
    }
    case 'E':
    {
        const int decimals = precision >= 0 ? precision : 6;
        RoundToSignificant(number, decimals + 1);
        if (number.negative && !number.digits.empty())
            out += '-';
        out += number.digits.empty() ? '0' : number.digits[0];
        if (decimals > 0)
        {
            out += '.';
            for (int j = 1; j <= decimals; ++j)
                out += j < static_cast<int>(number.digits.size()) ? number.digits[static_cast<size_t>(j)] : '0';
        }
        AppendExponent(out, lower ? 'e' : 'E', number.digits.empty() ? 0 : number.point - 1, true, 3);
        return;
    }
    case 'F':
    case 'N':
    case 'P':
    case 'C':
    {
        if (letter == 'P' && !number.digits.empty())
            number.point += 2;
        const int decimals = precision >= 0 ? precision : 2;
        RoundToDecimals(number, decimals);
        const std::string whole = IntegerDigits(number);
        if (letter == 'F')
            body = whole.empty() ? "0" : whole;
        else
            AppendGrouped(body, whole);
        if (decimals > 0)
            body.append(".").append(FractionDigits(number, decimals));
        const bool negative = number.negative && !number.digits.empty();
        if (letter == 'C')
        {
            out += negative ? "(" : "";
            out.append(kCurrencySymbol).append(body);
            out += negative ? ")" : "";
            return;
        }
        if (negative)
            out += '-';
        out += body;
        if (letter == 'P')
            out += " %";
        return;
    }
    default:
        RaiseBadNumberFormat();
    }
}

// ---- Custom formats ----

// The sections of a custom format, split at ';' outside quotes and escapes.
std::vector<std::string_view> SplitSections(std::string_view format)
{
    std::vector<std::string_view> sections;
    size_t begin = 0;
    char quote = 0;
    for (size_t i = 0; i < format.size(); ++i)
    {
        const char c = format[i];
        if (quote != 0)
        {
            if (c == quote)
                quote = 0;
        }
        else if (c == '\'' || c == '"')
            quote = c;
        else if (c == '\\')
            ++i;
        else if (c == ';' && sections.size() < 2)
        {
            sections.push_back(format.substr(begin, i - begin));
            begin = i + 1;
        }
    }
    if (quote != 0)
        RaiseBadNumberFormat();
    sections.push_back(format.substr(begin));
    return sections;
}

struct CustomLayout
{
    int integerPlaceholders = 0;
    int firstIntegerZero = -1;
    int fractionPlaceholders = 0;
    int fractionMinimum = 0;
    bool grouping = false;
    int scaleCommas = 0;
    int percent = 0;
    int perMille = 0;
    bool scientific = false;
};

// Length of an exponent part ("E+00") starting at 'at', or 0 when there is none.
size_t ExponentLength(std::string_view section, size_t at)
{
    size_t i = at + 1;
    if (i < section.size() && (section[i] == '+' || section[i] == '-'))
        ++i;
    const size_t zeros = i;
    while (i < section.size() && section[i] == '0')
        ++i;
    return i > zeros ? i - at : 0;
}

CustomLayout AnalyseSection(std::string_view section)
{
    CustomLayout layout;
    bool afterPoint = false;
    int pendingCommas = 0;
    for (size_t i = 0; i < section.size(); ++i)
    {
        const char c = section[i];
        if (c == '\'' || c == '"')
        {
            const size_t close = section.find(c, i + 1);
            i = close == std::string_view::npos ? section.size() : close;
        }
        else if (c == '\\')
            ++i;
        else if (c == '0' || c == '#')
        {
            if (afterPoint)
            {
                ++layout.fractionPlaceholders;
                if (c == '0')
                    layout.fractionMinimum = layout.fractionPlaceholders;
                continue;
            }
            if (pendingCommas > 0)
                layout.grouping = true;
            pendingCommas = 0;
            if (c == '0' && layout.firstIntegerZero < 0)
                layout.firstIntegerZero = layout.integerPlaceholders;
            ++layout.integerPlaceholders;
        }
        else if (c == '.' && !afterPoint)
        {
            afterPoint = true;
            layout.scaleCommas += pendingCommas;
            pendingCommas = 0;
        }
        else if (c == ',' && !afterPoint && layout.integerPlaceholders > 0)
            ++pendingCommas;
        else if (c == '%')
            ++layout.percent;
        else if (section.substr(i, kPerMille.size()) == kPerMille)
            ++layout.perMille;
        else if ((c == 'E' || c == 'e') && !layout.scientific && ExponentLength(section, i) > 0)
        {
            layout.scientific = true;
            i += ExponentLength(section, i) - 1;
        }
    }
    layout.scaleCommas += pendingCommas;
    return layout;
}

void AppendCustom(std::string& out, DecimalNumber number, bool isSingle, bool isInteger, std::string_view format)
{
    if (!isInteger)
        RoundToSignificant(number, isSingle ? kSingleDigits : kDoubleDigits);
    const std::vector<std::string_view> sections = SplitSections(format);
    // The section is chosen on the value as the first section rounds it: a negative value that
    // rounds to zero (or a negative zero) is zero, not a negative number.
    bool roundsToZero = number.digits.empty();
    if (!roundsToZero)
    {
        const CustomLayout first = AnalyseSection(sections[0]);
        DecimalNumber rounded = number;
        rounded.point += 2 * first.percent + 3 * first.perMille - 3 * first.scaleCommas;
        if (!first.scientific)
            RoundToDecimals(rounded, first.fractionPlaceholders);
        roundsToZero = rounded.digits.empty();
    }
    std::string_view section = sections[0];
    bool ownSign = false;
    if (roundsToZero)
    {
        if (sections.size() == 3 && !sections[2].empty())
            section = sections[2];
        number.negative = false;
    }
    else if (number.negative && sections.size() >= 2 && !sections[1].empty())
    {
        section = sections[1];
        ownSign = true;
    }
    const CustomLayout layout = AnalyseSection(section);
    if (!number.digits.empty())
        number.point += 2 * layout.percent + 3 * layout.perMille - 3 * layout.scaleCommas;

    int exponent = 0;
    const int scientificDigits = std::max(layout.integerPlaceholders, 1);
    if (layout.scientific && !number.digits.empty())
    {
        exponent = number.point - scientificDigits;
        number.point = scientificDigits;
        RoundToDecimals(number, layout.fractionPlaceholders);
        if (number.point > scientificDigits)
        {
            exponent += number.point - scientificDigits;
            number.point = scientificDigits;
        }
    }
    else
        RoundToDecimals(number, layout.fractionPlaceholders);

    std::string whole = IntegerDigits(number);
    const int minimumWhole = layout.firstIntegerZero >= 0 ? layout.integerPlaceholders - layout.firstIntegerZero : 0;
    if (static_cast<int>(whole.size()) < minimumWhole)
        whole.insert(0, static_cast<size_t>(minimumWhole) - whole.size(), '0');
    std::string fraction = FractionDigits(number, layout.fractionPlaceholders);
    while (static_cast<int>(fraction.size()) > layout.fractionMinimum && fraction.back() == '0')
        fraction.pop_back();

    if (number.negative && !number.digits.empty() && !ownSign)
        out += '-';
    const int placeholders = layout.integerPlaceholders;
    const int length = static_cast<int>(whole.size());
    auto appendWholeDigit = [&](int index)
    {
        out += whole[static_cast<size_t>(index)];
        const int remaining = length - 1 - index;
        if (layout.grouping && remaining > 0 && remaining % 3 == 0)
            out += ',';
    };
    int integerIndex = 0;
    int fractionIndex = 0;
    bool afterPoint = false;
    bool exponentWritten = false;
    for (size_t i = 0; i < section.size(); ++i)
    {
        const char c = section[i];
        if (c == '\'' || c == '"')
        {
            const size_t close = section.find(c, i + 1);
            const size_t end = close == std::string_view::npos ? section.size() : close;
            out.append(section.substr(i + 1, end - i - 1));
            i = end;
        }
        else if (c == '\\')
        {
            if (i + 1 < section.size())
                out += section[++i];
        }
        else if ((c == '0' || c == '#') && !afterPoint)
        {
            const int k = integerIndex++;
            if (k == 0)
                for (int d = 0; d < length - placeholders; ++d)
                    appendWholeDigit(d);
            const int d = k - (placeholders - length);
            if (d >= 0)
                appendWholeDigit(d);
        }
        else if (c == '0' || c == '#')
        {
            const int j = fractionIndex++;
            if (j < static_cast<int>(fraction.size()))
                out += fraction[static_cast<size_t>(j)];
        }
        else if (c == '.' && !afterPoint)
        {
            afterPoint = true;
            if (placeholders == 0)
                for (int d = 0; d < length; ++d)
                    appendWholeDigit(d);
            if (!fraction.empty())
                out += '.';
        }
        else if (c == ',' || c == '.')
            continue;
        else if ((c == 'E' || c == 'e') && layout.scientific && !exponentWritten && ExponentLength(section, i) > 0)
        {
            const size_t partLength = ExponentLength(section, i);
            const bool alwaysSign = section[i + 1] == '+';
            const bool hasSign = section[i + 1] == '+' || section[i + 1] == '-';
            AppendExponent(out, c, exponent, alwaysSign, static_cast<int>(partLength) - 1 - (hasSign ? 1 : 0));
            exponentWritten = true;
            i += partLength - 1;
        }
        else
            out += c;
    }
}
} // namespace

DecimalNumber FromUnsigned(uint64_t value)
{
    DecimalNumber number;
    number.digits = std::to_string(value);
    number.point = static_cast<int>(number.digits.size());
    StripZeros(number);
    return number;
}

DecimalNumber FromSigned(int64_t value)
{
    const uint64_t magnitude = value < 0 ? ~static_cast<uint64_t>(value) + 1 : static_cast<uint64_t>(value);
    DecimalNumber number = FromUnsigned(magnitude);
    number.negative = value < 0;
    return number;
}

DecimalNumber FromFloating(double value, bool isSingle)
{
    char buffer[64];
    const auto result = isSingle ? std::to_chars(buffer, buffer + sizeof(buffer), static_cast<float>(value),
                                                 std::chars_format::scientific)
                                 : std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::scientific);
    const std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
    DecimalNumber number;
    size_t i = 0;
    if (i < text.size() && text[i] == '-')
    {
        number.negative = true;
        ++i;
    }
    for (; i < text.size() && text[i] != 'e'; ++i)
        if (text[i] != '.')
            number.digits += text[i];
    int exponent = 0;
    if (i < text.size())
        std::from_chars(text.data() + i + 1 + (text[i + 1] == '+' ? 1 : 0), text.data() + text.size(), exponent);
    number.point = exponent + 1;
    StripZeros(number);
    return number;
}

void AppendNumber(std::string& out, DecimalNumber number, const IntegerValue* integer, bool isSingle,
                  std::string_view format)
{
    StandardFormat standard;
    if (ParseStandardFormat(format, standard))
        AppendStandard(out, std::move(number), integer, isSingle, standard);
    else
        AppendCustom(out, std::move(number), isSingle, integer != nullptr, format);
}

void AppendNonFinite(std::string& out, double value, std::string_view format)
{
    StandardFormat standard;
    if (ParseStandardFormat(format, standard))
    {
        const char letter = Upper(standard.letter);
        if (std::string_view("CEFGNPR").find(letter) == std::string_view::npos)
            RaiseBadNumberFormat();
    }
    else
        SplitSections(format);
    if (std::isnan(value))
        out += "NaN";
    else
        out += value < 0 ? "-Infinity" : "Infinity";
}
} // namespace OrvaneEngine::NumberFormatting
