/*
 * Byte-string helpers for comparing, ASCII case changes, number and hexadecimal parsing, joining,
 * splitting and packing version text into an integer. The functions keep no state between calls,
 * and the case rules come from the ToLower and ToUpper overloads for one char, which leave bytes
 * outside the ASCII letters alone whatever the process locale. The parsers read NUL-terminated
 * text from the front and stop at what they cannot use instead of reporting an error. Joining
 * functions return new strings, while Split appends to the caller's vector.
 */
#include "Runtime/Utilities/Word.h"

#include <climits>
#include <cstring>

// ---- Comparison ----

bool BeginsWith(const char* text, const char* prefix)
{
    // No separate test for the end of text is needed: its terminator differs from any remaining
    // prefix character and ends the loop. An empty prefix matches everything.
    for (; *prefix != '\0'; ++text, ++prefix)
    {
        if (*text != *prefix)
            return false;
    }
    return true;
}

bool EndsWith(const char* text, size_t textLength, const char* suffix, size_t suffixLength)
{
    // The lengths are unsigned, so without this test the subtraction below would wrap and point
    // far outside the text.
    if (textLength < suffixLength)
        return false;
    return std::memcmp(text + textLength - suffixLength, suffix, suffixLength) == 0;
}

bool EndsWithCaseInsensitive(const char* text, size_t textLength, const char* suffix, size_t suffixLength)
{
    if (textLength < suffixLength)
        return false;
    const char* tail = text + textLength - suffixLength;
    for (size_t i = 0; i < suffixLength; ++i)
    {
        if (ToLower(tail[i]) != ToLower(suffix[i]))
            return false;
    }
    return true;
}

// Compares as unsigned bytes, so bytes from 0x80 up sort after ASCII even where char is signed.
// The result is a difference whose sign counts, not just -1, 0 or 1.
int StrCmp(const char* a, const char* b)
{
    const unsigned char* pa = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* pb = reinterpret_cast<const unsigned char*>(b);
    while (*pa != 0 && *pa == *pb)
    {
        ++pa;
        ++pb;
    }
    return static_cast<int>(*pa) - static_cast<int>(*pb);
}

// Letters are compared in lower case, which also decides their order against the characters
// between 'Z' and 'a': "_" sorts before "B" here (0x5F against 0x62) but after it in StrCmp
// (0x42).
int StrICmp(const char* a, const char* b)
{
    const unsigned char* pa = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* pb = reinterpret_cast<const unsigned char*>(b);
    for (;; ++pa, ++pb)
    {
        int ca = static_cast<unsigned char>(ToLower(static_cast<char>(*pa)));
        int cb = static_cast<unsigned char>(ToLower(static_cast<char>(*pb)));
        // Equal characters that are both zero mean both strings ended together; if just one ends,
        // the characters differ.
        if (ca != cb || ca == 0)
            return ca - cb;
    }
}

// ---- ASCII case ----

char ToLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

char ToUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string ToUpper(std::string text)
{
    for (char& c : text)
        c = ToUpper(c);
    return text;
}

std::string ToLower(std::string text)
{
    ToLowerInplace(text);
    return text;
}

void ToLowerInplace(std::string& text)
{
    // Over the bytes directly: every path the memory file system is asked about is lowered, and
    // a loop of iterator calls per character was most of a small bundle's path look-ups in the
    // unoptimised builds.
    char* bytes = text.data();
    for (size_t i = 0, length = text.size(); i < length; ++i)
        if (bytes[i] >= 'A' && bytes[i] <= 'Z')
            bytes[i] = static_cast<char>(bytes[i] - 'A' + 'a');
}

void ToLowerInplace(char* text)
{
    if (text == nullptr)
        return;
    for (; *text != '\0'; ++text)
        *text = ToLower(*text);
}

// ---- Numbers ----

namespace
{
bool IsBlank(char c)
{
    // The C locale's white space, as atol skips it.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
} // namespace

// Null, empty text and text without leading digits give 0, and parsing ends at the first character
// that is not a digit.
int StringToInt(const char* text)
{
    if (text == nullptr)
        return 0;
    while (IsBlank(*text))
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
    {
        negative = *text == '-';
        ++text;
    }
    // Accumulate the magnitude with a cap: atol's overflow is undefined, and outside text
    // may carry any number of digits.
    const long long cap = static_cast<long long>(INT_MAX) + 1;
    long long magnitude = 0;
    for (; IsDigit(*text); ++text)
    {
        magnitude = magnitude * 10 + (*text - '0');
        // Capping after each digit keeps the next multiplication well within long long. The cap is
        // 2147483648, one more than INT_MAX, so that the magnitude of INT_MIN can be held:
        // "-99999999999" gives INT_MIN, and the same digits without the sign are cut to INT_MAX
        // below.
        if (magnitude > cap)
            magnitude = cap;
    }
    long long value = negative ? -magnitude : magnitude;
    if (value > INT_MAX)
        value = INT_MAX;
    return static_cast<int>(value);
}

float SimpleStringToFloat(const char* text, int* charsUsed)
{
    const char* p = text;
    bool negative = false;
    if (*p == '+' || *p == '-')
    {
        negative = *p == '-';
        ++p;
    }
    double value = 0.0;
    for (; IsDigit(*p); ++p)
        value = value * 10.0 + (*p - '0');
    if (*p == '.')
    {
        ++p;
        // The weight of the next decimal place. In "2.25" the fraction adds 2 * 0.1 and then 5 *
        // 0.01.
        double f = 0.1;
        for (; IsDigit(*p); ++p)
        {
            value += (*p - '0') * f;
            f *= 0.1;
        }
    }
    if (negative)
        value = -value;
    if (charsUsed != nullptr)
        *charsUsed = static_cast<int>(p - text);
    return static_cast<float>(value);
}

// ---- Hexadecimal ----

void BytesToHexString(const void* data, size_t count, char* out)
{
    static const char kDigits[] = "0123456789abcdef";
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < count; ++i)
    {
        // The high half goes first, so 0x3F is written as "3f". The buffer must hold 2 * count
        // characters, and no terminator is added.
        out[2 * i] = kDigits[bytes[i] >> 4];
        out[2 * i + 1] = kDigits[bytes[i] & 0xF];
    }
}

std::string BytesToHexString(const void* data, size_t count)
{
    std::string result(count * 2, '\0');
    BytesToHexString(data, count, result.data());
    return result;
}

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

namespace
{
// Expects a hexadecimal digit and does not report anything else; HexDigitValue is the function
// that tells with -1.
unsigned HexNibble(char c)
{
    unsigned u = static_cast<unsigned char>(c);
    if (u <= '9')
        return u - '0';
    return static_cast<unsigned char>(ToLower(c)) - 'a' + 10;
}
} // namespace

// The count is in output bytes, so text must hold twice as many characters. "3f" gives (3 << 4) +
// 15 = 63.
void HexStringToBytes(const char* text, size_t count, void* out)
{
    unsigned char* bytes = static_cast<unsigned char*>(out);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<unsigned char>((HexNibble(text[2 * i]) << 4) + HexNibble(text[2 * i + 1]));
}

// ---- Joining, trimming, splitting ----

std::string Append(const char* a, const char* b)
{
    std::string result(a);
    result += b;
    return result;
}

std::string Append(const std::string& a, const char* b)
{
    std::string result(a);
    result += b;
    return result;
}

// The separator appears only between two non-empty parts, so building a list from an empty string
// leaves none at its front.
std::string ConcatWithSeparator(const std::string& a, const std::string& separator, const std::string& b)
{
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    std::string result;
    result.reserve(a.size() + separator.size() + b.size());
    result += a;
    result += separator;
    result += b;
    return result;
}

std::string ConcatWithSeparator(const std::string& a, char separator, const std::string& b)
{
    return ConcatWithSeparator(a, std::string(1, separator), b);
}

std::string Trim(const std::string& text, const char* characters)
{
    size_t first = text.find_first_not_of(characters);
    if (first == std::string::npos)
        return std::string();
    // This search must succeed, since a character to keep was found above. In "  ab " first is 2
    // and last is 3, which keeps two characters.
    size_t last = text.find_last_not_of(characters);
    return text.substr(first, last - first + 1);
}

// Pieces are added behind what parts already holds. A maxParts of 0 or less sets no limit.
void Split(const std::string& text, char separator, std::vector<std::string>& parts, int maxParts)
{
    if (maxParts == 1)
    {
        if (!text.empty())
            parts.push_back(text);
        return;
    }
    int produced = 0;
    size_t pos = 0;
    const size_t length = text.size();
    while (pos < length)
    {
        // Checked before separators are skipped, so the last piece keeps them: "a,,b,c" with
        // maxParts 2 gives "a" and ",b,c".
        if (maxParts >= 2 && produced == maxParts - 1)
        {
            // The rest, from just after the separator that ended the last piece, unchanged.
            parts.push_back(text.substr(pos));
            return;
        }
        // Runs of separators, and those at either end, give no empty pieces.
        if (text[pos] == separator)
        {
            ++pos;
            continue;
        }
        size_t end = text.find(separator, pos);
        if (end == std::string::npos)
            end = length;
        parts.push_back(text.substr(pos, end - pos));
        ++produced;
        pos = end + 1;
    }
}

// ---- Versions ----

namespace
{
// Characters are not validated: any byte's value minus '0' is taken, so a digit value may
// be negative or above 9. Each packed group is reduced to one decimal digit.
uint32_t DecimalDigit(int value, int divisor)
{
    int digit = (value / divisor) % 10;
    // The remainder takes the sign of the value in C++, so -3 becomes 7 and the digit fits its
    // four bits.
    if (digit < 0)
        digit += 10;
    return static_cast<uint32_t>(digit);
}

// The values rise from 'd' through 'a', 'b' and 'f' to 'p', so packed versions with equal numbers
// compare in that order. An unknown letter ranks lowest.
uint32_t ReleaseKindNibble(char kind)
{
    switch (kind)
    {
    case 'd':
        return 0x2;
    case 'a':
        return 0x4;
    case 'b':
        return 0x6;
    case 'f':
    case 'r':
        return 0x8;
    case 'p':
        return 0xA;
    default:
        return 0;
    }
}
} // namespace

// Packs one decimal digit per hexadecimal digit: two for major, one each for minor and revision,
// the kind, then three for build. "12.3.1f2" gives 0x12318002. With the most significant part on
// top, results can be compared as plain integers.
uint32_t GetNumericVersion(const char* text)
{
    if (text == nullptr || text[0] == '\0')
        return 0;

    int major = text[0] - '0';
    size_t pos = 1;
    if (text[1] >= '0' && text[1] <= '8')
    {
        major = major * 10 + (text[1] - '0');
        pos = 2;
    }

    int minor = 0;
    int revision = 0;
    uint32_t kind = 0;
    int build = 0;
    bool stopped = false;

    if (text[pos] == '.')
    {
        // Text that ends in a dot leaves kind and build at 0, so "5." gives 0x05000000 while "5"
        // gives 0x05008000.
        if (text[pos + 1] == '\0')
            stopped = true;
        else
        {
            minor = text[pos + 1] - '0';
            pos += 2;
            if (text[pos] == '.')
            {
                if (text[pos + 1] == '\0')
                    stopped = true;
                else
                {
                    revision = text[pos + 1] - '0';
                    pos += 2;
                }
            }
        }
    }

    if (!stopped)
    {
        // Text that ends after its numbers counts as 'r': "5.6" gives 0x05608000.
        if (text[pos] == '\0')
            kind = ReleaseKindNibble('r');
        else
        {
            kind = ReleaseKindNibble(text[pos]);
            ++pos;
            // At most three characters go into build, matching the three digits packed below;
            // whatever follows is ignored.
            for (int i = 0; i < 3 && text[pos] != '\0'; ++i, ++pos)
                build = build * 10 + (text[pos] - '0');
        }
    }

    return (DecimalDigit(major, 10) << 28) | (DecimalDigit(major, 1) << 24) | (DecimalDigit(minor, 1) << 20) |
           (DecimalDigit(revision, 1) << 16) | (kind << 12) | (DecimalDigit(build, 100) << 8) |
           (DecimalDigit(build, 10) << 4) | DecimalDigit(build, 1);
}
