/*
 * Holds a token's bytes and turns them into Base64 text and back. A token keeps a shared pointer,
 * so copies of it see one array, and a change made through any holder shows in all of them. The
 * text constructor accepts well-formed Base64 of any length; whether the bytes can serve as a
 * token is left to the validity check, which looks at the array as it is when called.
 */
#include "scripting-api/Transport/Types/NetworkAccessToken.h"

#include "Platform/ManagedRuntime/Corlib.h"

#include <algorithm>

namespace OrvaneEngine::Networking::Types
{
namespace
{
// The index is the 6-bit value. DigitValue is the inverse of this table, so the two must change
// together.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The padding sign also answers -1, so the decoder has to handle it before asking here.
int DigitValue(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}
} // namespace

std::string Base64Encode(const uint8_t* bytes, size_t count)
{
    std::string out;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 = 2 groups, so 8 characters.
    out.reserve((count + 2) / 3 * 4);
    for (size_t i = 0; i < count; i += 3)
    {
        const size_t n = std::min<size_t>(3, count - i);
        // Bytes missing from the last group stay zero. For "f" (0x66) the group is 0x660000, whose
        // first two digits are 25 and 32, "Zg", followed by two padding signs.
        uint32_t group = static_cast<uint32_t>(bytes[i]) << 16;
        if (n > 1)
            group |= static_cast<uint32_t>(bytes[i + 1]) << 8;
        if (n > 2)
            group |= bytes[i + 2];
        out += kAlphabet[(group >> 18) & 63];
        out += kAlphabet[(group >> 12) & 63];
        out += n > 1 ? kAlphabet[(group >> 6) & 63] : '=';
        out += n > 2 ? kAlphabet[group & 63] : '=';
    }
    return out;
}

// Empty text succeeds with no bytes. On failure the output may hold the groups decoded before the
// bad one, so it means nothing unless the answer is true.
bool Base64Decode(const std::string& text, std::vector<uint8_t>& out)
{
    out.clear();
    if (text.size() % 4 != 0)
        return false;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4)
    {
        const bool last = i + 4 == text.size();
        int pad = 0;
        uint32_t group = 0;
        for (size_t k = 0; k < 4; ++k)
        {
            const char c = text[i + k];
            // Padding counts only as the third or fourth character of the last group; elsewhere it
            // falls through and fails as a non-digit.
            if (c == '=' && last && k >= 2)
            {
                ++pad;
                group <<= 6;
                continue;
            }
            const int v = DigitValue(c);
            // The second test refuses a digit after padding, as in "Zm=v".
            if (v < 0 || pad > 0)
                return false;
            group = (group << 6) | static_cast<uint32_t>(v);
        }
        // Bits under the padding must be zero, so one text has one decoding.
        if ((pad == 1 && (group & 0xFF) != 0) || (pad == 2 && (group & 0xFFFF) != 0))
            return false;
        out.push_back(static_cast<uint8_t>(group >> 16));
        // One padding sign leaves two bytes in the group, two leave one.
        if (pad < 2)
            out.push_back(static_cast<uint8_t>(group >> 8));
        if (pad < 1)
            out.push_back(static_cast<uint8_t>(group));
    }
    return true;
}

NetworkAccessToken::NetworkAccessToken() : m_Array(std::make_shared<std::vector<uint8_t>>(kTokenSize, 0)) {}

NetworkAccessToken::NetworkAccessToken(Bytes bytes) : m_Array(std::move(bytes)) {}

NetworkAccessToken::NetworkAccessToken(const std::string& text) : m_Array(std::make_shared<std::vector<uint8_t>>())
{
    if (!Base64Decode(text, *m_Array))
        throw System::FormatException("The input is not a valid Base-64 string");
}

std::string NetworkAccessToken::GetByteString() const
{
    // A null array raises here, while IsValid just answers false for it.
    if (m_Array == nullptr)
        throw System::ArgumentNullException("token bytes are null");
    return Base64Encode(m_Array->data(), m_Array->size());
}

bool NetworkAccessToken::IsValid() const
{
    if (m_Array == nullptr || m_Array->size() != kTokenSize)
        return false;
    return std::any_of(m_Array->begin(), m_Array->end(), [](uint8_t b) { return b != 0; });
}
} // namespace OrvaneEngine::Networking::Types
