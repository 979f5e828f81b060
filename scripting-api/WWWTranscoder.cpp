/*
 * Encodes and decodes bytes with one pair of loops, which the URL and quoted-printable forms call
 * with their own escape character, space character and forbidden set. The string forms convert to
 * bytes in the chosen encoding, run the byte form and convert back, with ASCII on the encoded
 * side. A null encoding means UTF-8.
 */
#include "scripting-api/WWWTranscoder.h"

namespace OrvaneEngine
{
namespace
{
// The tables and sets are fixed texts turned into bytes with the default (ASCII) encoding.
WWWTranscoder::Bytes FixedBytes(const char* text)
{
    return TextEncoding::ASCII()->GetBytes(text);
}

// Built on the first call and shared afterwards, which avoids depending on the order in which
// static objects of different files are initialised.
const WWWTranscoder::Bytes& UpperHex()
{
    static const WWWTranscoder::Bytes s_Table = FixedBytes("0123456789ABCDEF");
    return s_Table;
}

const WWWTranscoder::Bytes& LowerHex()
{
    static const WWWTranscoder::Bytes s_Table = FixedBytes("0123456789abcdef");
    return s_Table;
}

// Loses nothing on encoded output, since Encode leaves only bytes from 32 to 126 for the sets and
// characters used here.
std::string AsASCII(const WWWTranscoder::Bytes& bytes)
{
    return TextEncoding::ASCII()->GetString(bytes);
}

const TextEncoding* OrUTF8(const TextEncoding* encoding)
{
    return encoding != nullptr ? encoding : TextEncoding::UTF8();
}
} // namespace

// The set must contain both % and +, the escape and space characters of this form. Otherwise a
// literal plus would come back from decoding as a blank.
const WWWTranscoder::Bytes& WWWTranscoder::URLForbidden()
{
    static const Bytes s_Set = FixedBytes("@&;:<>=?\"'/\\!#%+");
    return s_Set;
}

const WWWTranscoder::Bytes& WWWTranscoder::QPForbidden()
{
    // Also what could end an encoded word or a quoted header parameter early.
    static const Bytes s_Set = FixedBytes("&;=?\"'%+_\\");
    return s_Set;
}

// The table needs 16 entries, indexed by the high and then the low four bits: 175 gives indexes 10
// and 15, so AF with the upper-case table.
WWWTranscoder::Bytes WWWTranscoder::Byte2Hex(uint8_t b, const Bytes& table)
{
    return Bytes{table[b >> 4], table[b & 15]};
}

bool WWWTranscoder::ByteArrayContains(const Bytes& array, uint8_t b)
{
    for (uint8_t element : array)
        if (element == b)
            return true;
    return false;
}

WWWTranscoder::Bytes WWWTranscoder::Encode(const Bytes& input, uint8_t escapeChar, uint8_t spaceChar,
                                           const Bytes& forbidden, bool upperCase)
{
    const Bytes& table = upperCase ? UpperHex() : LowerHex();
    Bytes out;
    // A first estimate only: a fully escaped input takes three bytes for each one, and the vector
    // then grows.
    out.reserve(input.size() * 2);
    for (uint8_t b : input)
    {
        // Blanks are handled first because 32 lies inside the printable range and would otherwise
        // be copied unchanged. In the URL form "a b+" becomes a+b%2b.
        if (b == 32)
            out.push_back(spaceChar);
        else if (b < 32 || b > 126 || ByteArrayContains(forbidden, b))
        {
            out.push_back(escapeChar);
            out.push_back(table[b >> 4]);
            out.push_back(table[b & 15]);
        }
        else
            out.push_back(b);
    }
    return out;
}

uint8_t WWWTranscoder::Hex2Byte(const Bytes& input, size_t offset)
{
    uint8_t value = 0;
    // Stops at the end of the input, so a single remaining digit gives just its own value and an
    // offset past the end gives 0.
    for (size_t i = offset; i < offset + 2 && i < input.size(); ++i)
    {
        const uint8_t c = input[i];
        int digit = c;
        if (c >= 48 && c <= 57)
            digit = c - 48;
        else if (c >= 65 && c <= 75)
            digit = c - 55;
        else if (c >= 97 && c <= 102)
            digit = c - 87;
        // The upper-case range above runs past F, and this test rejects the excess: G gives 71 -
        // 55 = 16 and so the result 63, a question mark. For 41 the digits 4 and 1 give 4 * 16 + 1
        // = 65.
        if (digit > 15)
            return 63;
        value = static_cast<uint8_t>(value * 16 + digit);
    }
    return value;
}

WWWTranscoder::Bytes WWWTranscoder::Decode(const Bytes& input, uint8_t escapeChar, uint8_t spaceChar)
{
    Bytes out;
    out.reserve(input.size());
    for (size_t i = 0; i < input.size(); ++i)
    {
        const uint8_t b = input[i];
        // A raw space character always means a blank here; a literal one arrives escaped and takes
        // the next branch.
        if (b == spaceChar)
            out.push_back(32);
        else if (b == escapeChar && i + 2 < input.size())
        {
            out.push_back(Hex2Byte(input, i + 1));
            // Skips the two digits even when they were invalid, so %G1 yields one question mark
            // and no stray text.
            i += 2;
        }
        else
            out.push_back(b);
    }
    return out;
}

// ---- the named forms ----

WWWTranscoder::Bytes WWWTranscoder::URLEncode(const Bytes& input)
{
    return Encode(input, kURLEscapeChar, kURLSpaceChar, URLForbidden(), false);
}

// The encoding decides which bytes are escaped: é is %c3%a9 through UTF-8.
std::string WWWTranscoder::URLEncode(const std::string& input, const TextEncoding* encoding)
{
    return AsASCII(URLEncode(OrUTF8(encoding)->GetBytes(input)));
}

WWWTranscoder::Bytes WWWTranscoder::QPEncode(const Bytes& input)
{
    return Encode(input, kQPEscapeChar, kQPSpaceChar, QPForbidden(), true);
}

std::string WWWTranscoder::QPEncode(const std::string& input, const TextEncoding* encoding)
{
    return AsASCII(QPEncode(OrUTF8(encoding)->GetBytes(input)));
}

WWWTranscoder::Bytes WWWTranscoder::URLDecode(const Bytes& input)
{
    return Decode(input, kURLEscapeChar, kURLSpaceChar);
}

std::string WWWTranscoder::URLDecode(const std::string& input, const TextEncoding* encoding)
{
    return OrUTF8(encoding)->GetString(URLDecode(TextEncoding::ASCII()->GetBytes(input)));
}

WWWTranscoder::Bytes WWWTranscoder::QPDecode(const Bytes& input)
{
    return Decode(input, kQPEscapeChar, kQPSpaceChar);
}

std::string WWWTranscoder::QPDecode(const std::string& input, const TextEncoding* encoding)
{
    return OrUTF8(encoding)->GetString(QPDecode(TextEncoding::ASCII()->GetBytes(input)));
}

// Blanks pass, while tabs, line breaks and other control bytes fail; empty input counts as clean.
bool WWWTranscoder::SevenBitClean(const Bytes& input)
{
    for (uint8_t b : input)
        if (b < 32 || b > 126)
            return false;
    return true;
}

bool WWWTranscoder::SevenBitClean(const std::string& input, const TextEncoding* encoding)
{
    return SevenBitClean(OrUTF8(encoding)->GetBytes(input));
}
} // namespace OrvaneEngine
