#pragma once
// TextEncoding: the script side's text encodings by name. Script strings are UTF-8; other
// encodings convert through iconv. An encoding is a shared, immortal value: compare by pointer,
// null is the missing encoding.
#include <cstdint>
#include <string>
#include <vector>

namespace OrvaneEngine
{
class TextEncoding
{
public:
    static const TextEncoding* UTF8();
    static const TextEncoding* ASCII();
    // Null when no encoding has that name (case-insensitive).
    static const TextEncoding* GetEncoding(const std::string& name);

    // The name sent in charset parameters and encoded words.
    const std::string& GetWebName() const { return m_WebName; }
    // Characters the encoding cannot hold become "?".
    std::vector<uint8_t> GetBytes(const std::string& text) const;
    // Bytes that are not text in the encoding become "?".
    std::string GetString(const uint8_t* bytes, size_t length) const;
    std::string GetString(const std::vector<uint8_t>& bytes) const { return GetString(bytes.data(), bytes.size()); }

    explicit TextEncoding(std::string webName) : m_WebName(std::move(webName)) {}

private:
    std::string m_WebName;
};
} // namespace OrvaneEngine
