#include "game/Network/StringEncodingConvert.h"

#include "Runtime/Utilities/UTF8.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace Network
{
namespace
{
// Converts with iconv; an input sequence the target cannot take is replaced by `replacement`
// and skipped (a whole UTF-8 character when the source is UTF-8, one byte otherwise; a
// malformed UTF-8 byte is a character of its own).
std::string Convert(const char* to, const char* from, const char* data, size_t length, const char* replacement,
                    bool sourceIsUtf8)
{
    std::string out;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return out;
    // iconv writes straight into the result; one and a half times the input covers GB to UTF-8
    // (at most three bytes for two) and UTF-8 to GB, and a larger need grows it.
    out.resize(length + length / 2 + 16);
    size_t written = 0;
    char* in = const_cast<char*>(data);
    size_t inLeft = length;
    while (inLeft > 0)
    {
        char* outPtr = out.data() + written;
        size_t outLeft = out.size() - written;
        const size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        written = out.size() - outLeft;
        if (result != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG)
        {
            out.resize(out.size() * 2);
            continue;
        }
        // EILSEQ or a truncated sequence at the end (EINVAL).
        const size_t replacementLength = std::strlen(replacement);
        if (out.size() - written < replacementLength)
            out.resize(out.size() * 2 + replacementLength);
        out.replace(written, replacementLength, replacement);
        written += replacementLength;
        size_t skip = sourceIsUtf8 ? UTF8SequenceLength(in, in + inLeft) : 1;
        skip = std::min(std::max<size_t>(skip, 1), inLeft);
        in += skip;
        inLeft -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    out.resize(written);
    return out;
}
} // namespace

std::string StringEncodingConvert::GetUniStr(const uint8_t* bytes, size_t length)
{
    if (bytes == nullptr)
        return std::string();
    const void* zero = std::memchr(bytes, 0, length);
    if (zero != nullptr)
        length = static_cast<size_t>(static_cast<const uint8_t*>(zero) - bytes);
    // The code page keeps the bytes below 0x80 as ASCII: such a text is its own UTF-8.
    if (std::all_of(bytes, bytes + length, [](uint8_t b) { return b < 0x80; }))
        return std::string(reinterpret_cast<const char*>(bytes), length);
    return Convert("UTF-8", kGbCodePage, reinterpret_cast<const char*>(bytes), length, "?", false);
}

std::string StringEncodingConvert::GetUniStr(const std::string& text)
{
    return GetUniStr(ConvertToGb(text));
}

std::vector<uint8_t> StringEncodingConvert::ConvertToGb(const std::string& text)
{
    const std::string gb = Convert(kGbCodePage, "UTF-8", text.data(), text.size(), "?", true);
    return std::vector<uint8_t>(gb.begin(), gb.end());
}

std::string StringEncodingConvert::ConvertToUTF8(const std::string& text)
{
    return Convert("UTF-8", "UTF-8", text.data(), text.size(), "\xEF\xBF\xBD", true);
}

void NetStringPacker::AddStr(const std::string* text)
{
    if (text != nullptr)
        m_Texts.push_back(*text);
    m_Filled = true;
}

std::string NetStringPacker::GetStr(size_t index) const
{
    return index < m_Texts.size() ? m_Texts[index] : std::string();
}

void NetStringPacker::Clear()
{
    m_Texts.clear();
    m_Filled = false;
}

void NetStringPacker::ClearIfNeed()
{
    if (m_Filled)
        Clear();
}

bool NetStringPacker::GetBuf(uint8_t* buffer, size_t bufferLength, size_t& position) const
{
    if (m_Texts.empty() || buffer == nullptr || position >= bufferLength)
        return false;
    const size_t countAt = position++;
    uint8_t packed = 0;
    for (const std::string& text : m_Texts)
    {
        if (packed == 255)
            break;
        const std::vector<uint8_t> gb = StringEncodingConvert::ConvertToGb(text);
        if (gb.size() > 255)
            continue;
        // The last byte of the buffer is never used.
        if (position + 1 + gb.size() >= bufferLength)
            break;
        buffer[position] = static_cast<uint8_t>(gb.size());
        if (!gb.empty())
            std::memcpy(buffer + position + 1, gb.data(), gb.size());
        position += gb.size() + 1;
        ++packed;
    }
    buffer[countAt] = packed;
    return true;
}

void NetStringPacker::SetBuf(const uint8_t* buffer, size_t bufferLength, size_t position, size_t length)
{
    if (buffer == nullptr || length == 0 || position >= bufferLength)
        return;
    const uint8_t count = buffer[position];
    ClearIfNeed();
    size_t p = position + 1;
    for (uint8_t i = 0; i < count; ++i)
    {
        if (p >= bufferLength)
            break;
        const size_t textLength = buffer[p];
        if (p + 1 + textLength > bufferLength)
            break;
        m_Texts.push_back(Convert("UTF-8", StringEncodingConvert::kGbCodePage,
                                  reinterpret_cast<const char*>(buffer + p + 1), textLength, "?", false));
        p += 1 + textLength;
    }
    m_Filled = true;
}
} // namespace Network
