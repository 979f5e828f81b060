#include "Runtime/Utilities/UTF8.h"

namespace
{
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
        int trailing = TrailingBytesForUTF8(*source);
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
            if (targetEnd - target < 2)
            {
                result = targetExhausted;
                break;
            }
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
    ConversionResult result = ConvertUTF8toUTF16(&source, source + length, &target, out + length, lenientConversion);
    if (result == sourceIllegal)
    {
        outLength = 0;
        return false;
    }
    outLength = static_cast<int>(target - out);
    return true;
}
