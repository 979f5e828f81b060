#include "scripting-api/TextEncoding.h"

#include "Runtime/Utilities/UTF8.h"
#include "Runtime/Utilities/Word.h"

#include <iconv.h>

#include <cerrno>
#include <map>
#include <memory>
#include <mutex>

namespace OrvaneEngine
{
namespace
{
bool IsUTF8Name(const std::string& lower)
{
    return lower == "utf-8" || lower == "utf8";
}

bool IsASCIIName(const std::string& lower)
{
    return lower == "us-ascii" || lower == "ascii";
}

// One conversion (skip 0: the input is UTF-8, a character is skipped whole); an input sequence the target cannot take
// becomes one "?" and is skipped.
std::string Convert(const char* to, const char* from, const char* input, size_t length, size_t skip)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::string();
    std::string out;
    out.reserve(length * 2 + 4);
    char buffer[1024];
    char* in = const_cast<char*>(input);
    size_t left = length;
    while (left > 0)
    {
        char* o = buffer;
        size_t room = sizeof(buffer);
        const size_t result = iconv(cd, &in, &left, &o, &room);
        out.append(buffer, static_cast<size_t>(o - buffer));
        if (result != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG)
            continue;
        // EILSEQ or EINVAL (a truncated sequence): replace and go on.
        out.push_back('?');
        size_t step = skip != 0 ? skip : UTF8SequenceLength(in, in + left);
        step = step < left ? step : left;
        in += step;
        left -= step;
    }
    iconv_close(cd);
    return out;
}

} // namespace

const TextEncoding* TextEncoding::UTF8()
{
    static const TextEncoding s_UTF8("utf-8");
    return &s_UTF8;
}

const TextEncoding* TextEncoding::ASCII()
{
    static const TextEncoding s_ASCII("us-ascii");
    return &s_ASCII;
}

const TextEncoding* TextEncoding::GetEncoding(const std::string& name)
{
    const std::string lower = ToLower(name);
    if (IsUTF8Name(lower))
        return UTF8();
    if (IsASCIIName(lower))
        return ASCII();
    // iconv forgives punctuation and takes "//" suffixes; a charset name has neither.
    if (lower.empty() || lower.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-_.:") != std::string::npos)
        return nullptr;
    static std::mutex s_Lock;
    static std::map<std::string, std::unique_ptr<TextEncoding>> s_Known;
    std::lock_guard<std::mutex> lock(s_Lock);
    auto found = s_Known.find(lower);
    if (found != s_Known.end())
        return found->second.get();
    iconv_t probe = iconv_open("UTF-8", lower.c_str());
    if (probe == reinterpret_cast<iconv_t>(-1))
        return nullptr;
    iconv_close(probe);
    auto& entry = s_Known[lower];
    entry = std::make_unique<TextEncoding>(lower);
    return entry.get();
}

std::vector<uint8_t> TextEncoding::GetBytes(const std::string& text) const
{
    if (this == UTF8())
        return std::vector<uint8_t>(text.begin(), text.end());
    if (this == ASCII())
    {
        std::vector<uint8_t> bytes;
        bytes.reserve(text.size());
        for (size_t i = 0; i < text.size();)
        {
            const auto c = static_cast<unsigned char>(text[i]);
            bytes.push_back(c < 0x80 ? c : '?');
            i += UTF8SequenceLength(text.data() + i, text.data() + text.size());
        }
        return bytes;
    }
    const std::string converted = Convert(m_WebName.c_str(), "UTF-8", text.data(), text.size(), 0);
    return std::vector<uint8_t>(converted.begin(), converted.end());
}

std::string TextEncoding::GetString(const uint8_t* bytes, size_t length) const
{
    if (length == 0)
        return std::string();
    if (this == UTF8())
        return std::string(reinterpret_cast<const char*>(bytes), length);
    if (this == ASCII())
    {
        std::string text(reinterpret_cast<const char*>(bytes), length);
        for (char& c : text)
            if (static_cast<unsigned char>(c) >= 0x80)
                c = '?';
        return text;
    }
    return Convert("UTF-8", m_WebName.c_str(), reinterpret_cast<const char*>(bytes), length, 1);
}
} // namespace OrvaneEngine
