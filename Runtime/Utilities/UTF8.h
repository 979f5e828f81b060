#pragma once
// UTF-8 to UTF-16 conversion. Code points above U+FFFF become the single unit U+FFFD (no
// surrogate pairs are produced), matching what the text renderer can draw.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using UTF16 = uint16_t;
using UTF8 = uint8_t;

enum ConversionResult
{
    conversionOK = 0,
    sourceExhausted = 1, // the last sequence runs past the end of the source
    targetExhausted = 2, // the next sequence does not fit before targetEnd
    sourceIllegal = 3,
};

enum ConversionFlags
{
    strictConversion = 0,
    lenientConversion = 1,
    // Lenient, and code points above U+FFFF become surrogate pairs (two units), as the
    // system's own strings hold them.
    lenientSurrogatePairs = 2,
};

// On return sourceStart and targetStart point behind what was converted (for an illegal,
// cut-off or non-fitting sequence: at its first byte).
ConversionResult ConvertUTF8toUTF16(const UTF8** sourceStart, const UTF8* sourceEnd, UTF16** targetStart,
                                    UTF16* targetEnd, ConversionFlags flags);

// Lenient conversion of length bytes into out, which must hold length units. False with
// outLength 0 when the text holds an illegal sequence; a sequence cut off at the end is dropped.
bool ConvertUTF8toUTF16(const char* text, size_t length, UTF16* out, int& outLength);

// Well-formedness of one sequence of length bytes (1 to 4).
bool isLegalUTF8(const UTF8* source, int length);

// The code point at `cursor`, which moves past it. A byte that starts no well-formed sequence
// (cut off, overlong, a surrogate, above U+10FFFF) gives U+FFFD and moves one byte.
char32_t DecodeUTF8(const char*& cursor, const char* end);

// The bytes DecodeUTF8 would take at `cursor` (before `end`): a well-formed sequence's
// length, 1 for a byte that starts none. A converter that cannot take a character skips this
// much, so a malformed byte never swallows the well-formed text after it.
size_t UTF8SequenceLength(const char* cursor, const char* end);

// The text as UTF-16 code units, with surrogate pairs above U+FFFF and U+FFFD for each byte
// that starts no well-formed sequence.
std::u16string UTF8ToUTF16Units(std::string_view text);
// How many units UTF8ToUTF16Units gives, and how many code points DecodeUTF8 gives (a
// malformed byte counts as one), without building the text.
size_t UTF16UnitCount(std::string_view text);
size_t UTF8CodePointCount(std::string_view text);

// Unicode character classes of one UTF-16 code unit, as the platform's text classes have them
// (letters: the letter categories; digits: decimal digits of every script), independent of
// the process locale. A surrogate unit is neither.
bool IsUnicodeLetter(char16_t unit);
bool IsUnicodeDecimalDigit(char16_t unit);
char16_t UnicodeToLower(char16_t unit);

// UTF-16 units back to UTF-8; a unit of an unpaired surrogate becomes U+FFFD.
std::string UTF16UnitsToUTF8(std::u16string_view units);
// Appends one code point (at most U+10FFFF) as its UTF-8 bytes.
void AppendUTF8(std::string& out, char32_t code);
// Whether every byte belongs to a well-formed sequence (no cut-off, overlong or surrogate
// sequences, nothing above U+10FFFF).
bool IsWellFormedUTF8(std::string_view text);
// The upper case of one unit as UnicodeToLower has the lower; and the two case tests.
char16_t UnicodeToUpper(char16_t unit);
bool IsUnicodeUpper(char16_t unit);
bool IsUnicodeLower(char16_t unit);
