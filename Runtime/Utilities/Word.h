#pragma once
// The engine's small text toolkit: comparisons with and without ASCII case, case
// conversion, number parsing, hexadecimal encoding, trimming, splitting, joining and the
// packed numeric form of a version text. Every function is stateless. "Case-insensitive"
// always means ASCII only: bytes of 128 and above compare and convert unchanged, so UTF-8
// text is never corrupted by a case operation.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// ---- Comparison ----

bool BeginsWith(const char* text, const char* prefix);
inline bool BeginsWith(const std::string& text, const char* prefix)
{
    return BeginsWith(text.c_str(), prefix);
}

// False when the text is shorter than the suffix.
bool EndsWith(const char* text, size_t textLength, const char* suffix, size_t suffixLength);
bool EndsWithCaseInsensitive(const char* text, size_t textLength, const char* suffix, size_t suffixLength);
inline bool EndsWith(const std::string& text, const std::string& suffix)
{
    return EndsWith(text.c_str(), text.size(), suffix.c_str(), suffix.size());
}

// Difference of the first differing bytes, taken as unsigned values; 0 when equal.
int StrCmp(const char* a, const char* b);
// The same after mapping 'A'-'Z' onto 'a'-'z' in both texts.
int StrICmp(const char* a, const char* b);
inline int StrICmp(const std::string& a, const std::string& b)
{
    return StrICmp(a.c_str(), b.c_str());
}

// ---- ASCII case ----

char ToLower(char c);
char ToUpper(char c);
std::string ToUpper(std::string text);
std::string ToLower(std::string text);
void ToLowerInplace(std::string& text);
void ToLowerInplace(char* text);

// ---- Numbers ----

// Leading white space, an optional sign, decimal digits; 0 when there are none. Values
// beyond the int range saturate instead of overflowing.
int StringToInt(const char* text);
inline int StringToInt(const std::string& text)
{
    return StringToInt(text.c_str());
}

// Optional sign, digits, optional '.' and fraction digits; no exponent, no leading blanks.
// charsUsed (when given) receives the number of characters read.
float SimpleStringToFloat(const char* text, int* charsUsed = nullptr);

// ---- Hexadecimal ----

// Writes 2 * count lowercase digits, high nibble first, without a terminator.
void BytesToHexString(const void* data, size_t count, char* out);
std::string BytesToHexString(const void* data, size_t count);

// 0..15 for a hexadecimal digit of either case, -1 for anything else.
int HexDigitValue(char c);

// Reads count bytes from 2 * count characters. Characters are not validated: anything
// above '9' is read as a letter of either case. The caller guarantees the length.
void HexStringToBytes(const char* text, size_t count, void* out);

// ---- Joining, trimming, splitting ----

std::string Append(const char* a, const char* b);
std::string Append(const std::string& a, const char* b);

// a, the separator only when a and b are both non-empty, then b.
std::string ConcatWithSeparator(const std::string& a, const std::string& separator, const std::string& b);
std::string ConcatWithSeparator(const std::string& a, char separator, const std::string& b);

// The text without leading and trailing characters that occur in characters.
std::string Trim(const std::string& text, const char* characters);

// Appends the non-empty pieces between separators to parts. maxParts >= 1 limits the
// count: the last part is the rest of the text, unchanged. maxParts <= 0 is unlimited.
void Split(const std::string& text, char separator, std::vector<std::string>& parts, int maxParts = 0);

// ---- Versions ----

// The packed version value: major (two digit groups), minor, revision, release kind
// (0x2 'd', 0x4 'a', 0x6 'b', 0x8 'f'/'r', 0xA 'p'), three build digits.
uint32_t GetNumericVersion(const char* text);
inline uint32_t GetNumericVersion(const std::string& text)
{
    return GetNumericVersion(text.c_str());
}
