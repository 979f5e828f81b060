#pragma once
// OrvaneStr: the engine's ordinary mutable string, a standard string whose storage is
// allocated under the String memory label. It converts from and to std::string by
// copying the characters.
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/stl_allocator.h"

#include <string>
#include <string_view>

using OrvaneStrBase = std::basic_string<char, std::char_traits<char>, stl_allocator<char, kMemString>>;

class OrvaneStr : public OrvaneStrBase
{
public:
    using OrvaneStrBase::OrvaneStrBase;
    OrvaneStr() = default;
    OrvaneStr(const OrvaneStrBase& other) : OrvaneStrBase(other) {}
    OrvaneStr(OrvaneStrBase&& other) noexcept : OrvaneStrBase(std::move(other)) {}
    OrvaneStr(const std::string& text) : OrvaneStrBase(text.data(), text.size()) {}

    OrvaneStr& operator=(const std::string& text)
    {
        assign(text.data(), text.size());
        return *this;
    }
    OrvaneStr& operator=(const char* text)
    {
        OrvaneStrBase::operator=(text);
        return *this;
    }

    std::string ToStdString() const { return std::string(data(), size()); }
};

inline bool operator==(const OrvaneStr& a, const OrvaneStr& b)
{
    return std::string_view(a) == std::string_view(b);
}
inline bool operator==(const OrvaneStr& a, const std::string& b)
{
    return std::string_view(a) == std::string_view(b);
}
inline bool operator==(const std::string& a, const OrvaneStr& b)
{
    return b == a;
}
inline bool operator==(const OrvaneStr& a, const char* b)
{
    return std::string_view(a) == std::string_view(b);
}
inline bool operator<(const OrvaneStr& a, const OrvaneStr& b)
{
    return std::string_view(a) < std::string_view(b);
}

// FormatString<OrvaneStr>(format, ...) comes from Format.h.
