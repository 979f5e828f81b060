#pragma once
// WWWTranscoder: URL and quoted-printable encoding of bytes and strings. Bytes below 32 and
// above 126 and the forbidden set are escaped as the escape character and two hex digits; a
// blank becomes the space character. Decoding turns any pair that is not two hex digits into
// "?" and keeps an escape character that has fewer than two bytes after it.
#include "scripting-api/TextEncoding.h"

#include <cstdint>
#include <string>
#include <vector>

namespace OrvaneEngine
{
struct WWWTranscoder
{
    using Bytes = std::vector<uint8_t>;

    static Bytes URLEncode(const Bytes& input);
    static std::string URLEncode(const std::string& input) { return URLEncode(input, TextEncoding::UTF8()); }
    static std::string URLEncode(const std::string& input, const TextEncoding* encoding);
    static Bytes QPEncode(const Bytes& input);
    static std::string QPEncode(const std::string& input) { return QPEncode(input, TextEncoding::UTF8()); }
    static std::string QPEncode(const std::string& input, const TextEncoding* encoding);

    static Bytes URLDecode(const Bytes& input);
    static std::string URLDecode(const std::string& input) { return URLDecode(input, TextEncoding::UTF8()); }
    static std::string URLDecode(const std::string& input, const TextEncoding* encoding);
    static Bytes QPDecode(const Bytes& input);
    static std::string QPDecode(const std::string& input) { return QPDecode(input, TextEncoding::UTF8()); }
    static std::string QPDecode(const std::string& input, const TextEncoding* encoding);

    static bool SevenBitClean(const Bytes& input);
    static bool SevenBitClean(const std::string& input) { return SevenBitClean(input, TextEncoding::UTF8()); }
    static bool SevenBitClean(const std::string& input, const TextEncoding* encoding);

    static Bytes Encode(const Bytes& input, uint8_t escapeChar, uint8_t spaceChar, const Bytes& forbidden,
                        bool upperCase);
    static Bytes Decode(const Bytes& input, uint8_t escapeChar, uint8_t spaceChar);
    static uint8_t Hex2Byte(const Bytes& input, size_t offset);
    static Bytes Byte2Hex(uint8_t b, const Bytes& table);
    static bool ByteArrayContains(const Bytes& array, uint8_t b);

    static constexpr uint8_t kURLEscapeChar = '%';
    static constexpr uint8_t kURLSpaceChar = '+';
    static constexpr uint8_t kQPEscapeChar = '=';
    static constexpr uint8_t kQPSpaceChar = '_';
    static const Bytes& URLForbidden();
    static const Bytes& QPForbidden();
};
} // namespace OrvaneEngine
