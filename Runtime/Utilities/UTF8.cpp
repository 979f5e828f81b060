/*
 * Converts text between UTF-8 and UTF-16 and classifies single UTF-16 units. Two decoders share
 * the lead-byte lengths, the offset table and isLegalUTF8: ConvertUTF8toUTF16 fills a caller's
 * buffer and stops at the first bad sequence, while DecodeUTF8 turns one bad byte into U+FFFD and
 * goes on. The counting, string-building and well-formedness functions loop over DecodeUTF8, so
 * they agree on where each character starts. The way back runs through UTF16UnitsToUTF8 and
 * AppendUTF8. The letter and case functions settle ASCII by range and ask one locale, opened on
 * first use and shared, about the rest.
 */
#include "Runtime/Utilities/UTF8.h"

#include <algorithm>
#include <clocale>
#include <cwctype>
#include <iterator>
#include <locale.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// Judges by the lead byte alone. A stray continuation byte (0x80 to 0xBF) counts as a sequence of
// one, and the old five and six byte forms get 4 and 5, so callers must still pass the result
// through isLegalUTF8, which refuses both.
int TrailingBytesForUTF8(UTF8 first)
{
    if (first < 0xC0)
        return 0;
    if (first < 0xE0)
        return 1;
    if (first < 0xF0)
        return 2;
    if (first < 0xF8)
        return 3;
    if (first < 0xFC)
        return 4;
    return 5;
}

// What the shifted sum of a sequence's bytes exceeds its code point by, per trailing count.
const uint32_t kOffsetsFromUTF8[6] = {0x00000000u, 0x00003080u, 0x000E2080u, 0x03C82080u, 0xFA082080u, 0x82082080u};

const UTF16 kReplacementCharacter = 0xFFFD;
} // namespace

// The length must be the one the lead byte announces: it is not compared with source[0] here, and
// that many bytes must be readable.
bool isLegalUTF8(const UTF8* source, int length)
{
    if (length < 1 || length > 4)
        return false;
    // Trailing bytes from the last back to the third.
    for (int i = length - 1; i >= 2; --i)
    {
        if (source[i] < 0x80 || source[i] > 0xBF)
            return false;
    }
    if (length >= 2)
    {
        UTF8 second = source[1];
        if (second > 0xBF)
            return false;
        // Four lead bytes narrow the range of the second byte. After 0xE0 a lower one is overlong
        // (E0 9F BF would be U+07FF), after 0xED a higher one is a surrogate (ED A0 80 is U+D800),
        // after 0xF0 a lower one is overlong again, and after 0xF4 a higher one passes U+10FFFF.
        switch (source[0])
        {
        case 0xE0:
            if (second < 0xA0)
                return false;
            break;
        case 0xED:
            if (second > 0x9F)
                return false;
            break;
        case 0xF0:
            if (second < 0x90)
                return false;
            break;
        case 0xF4:
            if (second > 0x8F)
                return false;
            break;
        default:
            if (second < 0x80)
                return false;
            break;
        }
    }
    // Refuses continuation bytes in the lead position, and 0xC0 and 0xC1, which could only start
    // overlong forms of ASCII.
    if (source[0] >= 0x80 && source[0] < 0xC2)
        return false;
    return source[0] <= 0xF4;
}

ConversionResult ConvertUTF8toUTF16(const UTF8** sourceStart, const UTF8* sourceEnd, UTF16** targetStart,
                                    UTF16* targetEnd, ConversionFlags flags)
{
    ConversionResult result = conversionOK;
    const UTF8* source = *sourceStart;
    UTF16* target = *targetStart;
    while (source < sourceEnd)
    {
#if defined(__SSE2__)
        // Sixteen single-byte sequences at once, widened to their units, while both buffers
        // have room for them.
        while (sourceEnd - source >= 16 && targetEnd - target >= 16)
        {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source));
            // A set top bit means that at least one of the sixteen bytes is not ASCII. The scalar
            // code below then takes one character, and the outer loop tries a block again from
            // there.
            if (_mm_movemask_epi8(bytes) != 0)
                break;
            // Interleaving with zero bytes puts each source byte in the low half of a
            // little-endian unit, so 0x41 becomes 0x0041. The low eight bytes fill the first eight
            // units, the high eight the next.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(target), _mm_unpacklo_epi8(bytes, _mm_setzero_si128()));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(target + 8), _mm_unpackhi_epi8(bytes, _mm_setzero_si128()));
            source += 16;
            target += 16;
        }
        // The block loop may have used up the source exactly, and the next line reads a byte.
        if (source >= sourceEnd)
            break;
#endif
        if (*source < 0x80)
        {
            // A single-byte sequence is its own unit.
            if (target >= targetEnd)
            {
                result = targetExhausted;
                break;
            }
            *target++ = *source++;
            continue;
        }
        int trailing = TrailingBytesForUTF8(*source);
        // The sequence needs trailing + 1 bytes. With E2 82 at the end, trailing is 2 and two
        // bytes are left, so it is cut off. This has to come before isLegalUTF8, which reads all
        // of them.
        if (trailing >= sourceEnd - source)
        {
            result = sourceExhausted;
            break;
        }
        if (!isLegalUTF8(source, trailing + 1))
        {
            result = sourceIllegal;
            break;
        }
        uint32_t ch = 0;
        for (int i = 0; i <= trailing; ++i)
        {
            // The marker bits of the bytes are summed along with the payload and taken off in one
            // subtraction. For C3 A9 the sum is 0x30C0 + 0xA9 = 0x3169, and less 0x3080 that is
            // U+00E9.
            ch = (ch << 6) + source[i];
        }
        ch -= kOffsetsFromUTF8[trailing];

        // Every sequence writes one unit; a full target stops before the sequence rather
        // than writing past the caller's buffer.
        if (target >= targetEnd)
        {
            result = targetExhausted;
            break;
        }
        if (ch <= 0xFFFF)
        {
            if (ch >= 0xD800 && ch <= 0xDFFF)
            {
                if (flags == strictConversion)
                {
                    result = sourceIllegal;
                    break;
                }
                *target++ = kReplacementCharacter;
            }
            else
                *target++ = static_cast<UTF16>(ch);
        }
        else if (ch <= 0x10FFFF && flags == lenientSurrogatePairs)
        {
            // The earlier check made sure of one unit only. Stopping here keeps half a pair from
            // being written, and source still stands at the sequence's first byte.
            if (targetEnd - target < 2)
            {
                result = targetExhausted;
                break;
            }
            // The remaining 20 bits are split ten and ten. U+1F600 leaves 0xF600, whose upper part
            // 0x3D gives 0xD83D and lower part 0x200 gives 0xDE00.
            ch -= 0x10000;
            *target++ = static_cast<UTF16>(0xD800 + (ch >> 10));
            *target++ = static_cast<UTF16>(0xDC00 + (ch & 0x3FF));
        }
        else if (ch <= 0x10FFFF)
            *target++ = kReplacementCharacter;
        else
        {
            if (flags == strictConversion)
            {
                result = sourceIllegal;
                break;
            }
            *target++ = kReplacementCharacter;
        }
        // Source moves only once the units are written, so each break above leaves it at the first
        // byte of the sequence that stopped the loop.
        source += trailing + 1;
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

bool ConvertUTF8toUTF16(const char* text, size_t length, UTF16* out, int& outLength)
{
    const UTF8* source = reinterpret_cast<const UTF8*>(text);
    UTF16* target = out;
    // A target of length units is enough, since a sequence gives no more units than it has bytes.
    // Running out of source is not an error here: what came before the cut-off sequence is kept.
    ConversionResult result = ConvertUTF8toUTF16(&source, source + length, &target, out + length, lenientConversion);
    if (result == sourceIllegal)
    {
        outLength = 0;
        return false;
    }
    outLength = static_cast<int>(target - out);
    return true;
}

// The cursor must be before end, because the lead byte is read before any length is checked.
char32_t DecodeUTF8(const char*& cursor, const char* end)
{
    const auto* source = reinterpret_cast<const UTF8*>(cursor);
    const int trailing = TrailingBytesForUTF8(*source);
    // The order matters: the bytes must be known to lie before end when isLegalUTF8 reads them.
    if (trailing > 3 || trailing >= end - cursor || !isLegalUTF8(source, trailing + 1))
    {
        ++cursor;
        return kReplacementCharacter;
    }
    uint32_t ch = 0;
    for (int i = 0; i <= trailing; ++i)
        ch = (ch << 6) + source[i];
    cursor += trailing + 1;
    return static_cast<char32_t>(ch - kOffsetsFromUTF8[trailing]);
}

size_t UTF8SequenceLength(const char* cursor, const char* end)
{
    const char* next = cursor;
    DecodeUTF8(next, end);
    return static_cast<size_t>(next - cursor);
}

size_t UTF16UnitCount(std::string_view text)
{
    size_t units = 0;
    const char* cursor = text.data();
    const char* end = cursor + text.size();
    // The same threshold as in UTF8ToUTF16Units, and the two must stay in step for the count to
    // match the text built.
    while (cursor < end)
        units += DecodeUTF8(cursor, end) > 0xFFFF ? 2 : 1;
    return units;
}

size_t UTF8CodePointCount(std::string_view text)
{
    size_t count = 0;
    const char* cursor = text.data();
    const char* end = cursor + text.size();
    for (; cursor < end; ++count)
        DecodeUTF8(cursor, end);
    return count;
}

std::u16string UTF8ToUTF16Units(std::string_view text)
{
    std::u16string out;
    // Enough for the whole result: a four-byte sequence gives two units, a shorter one gives one.
    out.reserve(text.size());
    const char* cursor = text.data();
    const char* end = cursor + text.size();
    while (cursor < end)
    {
        const char32_t code = DecodeUTF8(cursor, end);
        if (code > 0xFFFF)
        {
            out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        }
        else
            out += static_cast<char16_t>(code);
    }
    return out;
}

namespace
{
// The Unicode classification of glibc's C.UTF-8 locale, opened once; the process locale
// (often plain C) is left alone. Null when the host lacks it: ASCII classes only then.
locale_t UnicodeLocale()
{
    // The static is initialised once even when several threads arrive together. The handle is kept
    // for the life of the process.
    static const locale_t s_Locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return s_Locale;
}

bool IsSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDFFF;
}

// First units of the runs of ten decimal digits in the basic plane; the locale's digit class
// holds only the ASCII ones.
constexpr char16_t kDecimalDigitRuns[] = {
    0x0030, 0x0660, 0x06F0, 0x07C0, 0x0966, 0x09E6, 0x0A66, 0x0AE6, 0x0B66, 0x0BE6, 0x0C66, 0x0CE6, 0x0D66,
    0x0DE6, 0x0E50, 0x0ED0, 0x0F20, 0x1040, 0x1090, 0x17E0, 0x1810, 0x1946, 0x19D0, 0x1A80, 0x1A90, 0x1B50,
    0x1BB0, 0x1C40, 0x1C50, 0xA620, 0xA8D0, 0xA900, 0xA9D0, 0xA9F0, 0xAA50, 0xABF0, 0xFF10,
};
} // namespace

bool IsUnicodeDecimalDigit(char16_t unit)
{
    // The search finds the first run that starts after the unit, so the one before it is the
    // candidate. It depends on the table being in ascending order. For 0x0665 the candidate is
    // 0x0660 and the distance 5, a digit; for 0x0041 it is 0x0030 and the distance 17, not one.
    const char16_t* run = std::upper_bound(std::begin(kDecimalDigitRuns), std::end(kDecimalDigitRuns), unit);
    return run != std::begin(kDecimalDigitRuns) && unit - *(run - 1) < 10;
}

bool IsUnicodeLetter(char16_t unit)
{
    if (unit < 0x80)
        return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z');
    // Digits are ruled out first because the locale's alphabetic class also holds digits of other
    // scripts.
    if (IsSurrogate(unit) || IsUnicodeDecimalDigit(unit))
        return false;
    const locale_t locale = UnicodeLocale();
    return locale != static_cast<locale_t>(0) && iswalpha_l(static_cast<wint_t>(unit), locale) != 0;
}

char16_t UnicodeToLower(char16_t unit)
{
    if (unit < 0x80)
        return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + (u'a' - u'A')) : unit;
    const locale_t locale = UnicodeLocale();
    if (IsSurrogate(unit) || locale == static_cast<locale_t>(0))
        return unit;
    const wint_t lower = towlower_l(static_cast<wint_t>(unit), locale);
    // A lower case beyond the basic plane does not fit one unit: the unit stays.
    return lower <= 0xFFFF ? static_cast<char16_t>(lower) : unit;
}

std::string UTF16UnitsToUTF8(std::u16string_view units)
{
    // Text is mostly ASCII: its leading run is narrowed eight units at a time in the pass that
    // finds where it ends.
    std::string out(units.size(), '\0');
    size_t ascii = 0;
#if defined(__SSE2__)
    // Bits that are clear in an ASCII unit. The block below goes on only if all eight units have
    // them clear, which sets all sixteen mask bits; the narrowing then loses nothing.
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
    for (; ascii + 8 <= units.size(); ascii += 8)
    {
        const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units.data() + ascii));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(eight, high), _mm_setzero_si128())) != 0xFFFF)
            break;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out.data() + ascii), _mm_packus_epi16(eight, eight));
    }
#endif
    // Finishes a tail of fewer than eight units, or walks up to the unit that stopped the block
    // loop.
    for (; ascii < units.size() && units[ascii] < 0x80; ++ascii)
        out[ascii] = static_cast<char>(units[ascii]);
    if (ascii == units.size())
        return out;
    // Drops the zero bytes beyond the ASCII run so that the rest can be appended.
    out.resize(ascii);
    // Allows three bytes for each remaining unit. With 10 units of which 4 are ASCII that is 10 +
    // 12 = 22, or 4 + 6 * 3. A surrogate pair needs only four bytes for its two units.
    out.reserve(units.size() + (units.size() - ascii) * 2);
    for (size_t i = ascii; i < units.size(); ++i)
    {
        char32_t code = units[i];
        // A high surrogate joins only with a low one right behind it, which the ++i consumes: D83D
        // DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. Any other surrogate falls to the next
        // branch.
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF)
            code = 0x10000 + ((code - 0xD800) << 10) + (units[++i] - 0xDC00);
        else if (code >= 0xD800 && code <= 0xDFFF)
            code = 0xFFFD;
        AppendUTF8(out, code);
    }
    return out;
}

void AppendUTF8(std::string& out, char32_t code)
{
    if (code < 0x80)
        out += static_cast<char>(code);
    else if (code < 0x800)
    {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    else if (code < 0x10000)
    {
        // The lead byte carries the top four bits and each following byte six more: U+20AC becomes
        // E2 82 AC. A surrogate value would be encoded just as it stands, which is why
        // UTF16UnitsToUTF8 replaces unpaired ones beforehand.
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

bool IsWellFormedUTF8(std::string_view text)
{
    const char* cursor = text.data();
    const char* end = cursor + text.size();
    while (cursor < end)
    {
        // Measured before DecodeUTF8 moves the cursor, as the length is what tells a real U+FFFD
        // from a replacement.
        const size_t length = UTF8SequenceLength(cursor, end);
        const char* start = cursor;
        const char32_t code = DecodeUTF8(cursor, end);
        // A lone byte decoding to U+FFFD is malformed; the real U+FFFD takes three bytes.
        if (code == 0xFFFD && (length != 3 || static_cast<unsigned char>(*start) != 0xEF))
            return false;
    }
    return true;
}

char16_t UnicodeToUpper(char16_t unit)
{
    if (unit < 0x80)
        return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - (u'a' - u'A')) : unit;
    const locale_t locale = UnicodeLocale();
    if (IsSurrogate(unit) || locale == static_cast<locale_t>(0))
        return unit;
    const wint_t upper = towupper_l(static_cast<wint_t>(unit), locale);
    return upper <= 0xFFFF ? static_cast<char16_t>(upper) : unit;
}

bool IsUnicodeUpper(char16_t unit)
{
    // Case is derived from the mapping: a letter that maps to itself both ways, such as an
    // ideograph, is neither upper nor lower.
    return IsUnicodeLetter(unit) && UnicodeToLower(unit) != unit;
}

bool IsUnicodeLower(char16_t unit)
{
    return IsUnicodeLetter(unit) && UnicodeToUpper(unit) != unit;
}
