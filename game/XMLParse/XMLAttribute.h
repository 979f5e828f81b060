// One attribute of a tag of the game's XML files: a name and a value that may be null.
#pragma once

#include <optional>
#include <string>

namespace XMLParse
{
class XMLAttribute
{
public:
    XMLAttribute() = default;
    explicit XMLAttribute(std::string name) : name(std::move(name)) {}
    XMLAttribute(std::string name, std::optional<std::string> value) : name(std::move(name)), value(std::move(value)) {}
    XMLAttribute(std::string name, const char* value)
        : name(std::move(name)), value(value ? std::optional<std::string>(value) : std::nullopt)
    {
    }
    // Any value with a text form (numbers through std::to_string, or anything with ToString()).
    template<class T>
    static XMLAttribute FromObject(std::string name, const T& value)
    {
        if constexpr (requires { value.ToString(); })
            return XMLAttribute(std::move(name), std::optional<std::string>(value.ToString()));
        else
            return XMLAttribute(std::move(name), std::optional<std::string>(std::to_string(value)));
    }

    // Name order, then value order (a null value before every text).
    int CompareTo(const XMLAttribute& other) const;
    bool Equals(const XMLAttribute& other) const { return CompareTo(other) == 0; }
    bool operator==(const XMLAttribute& other) const { return Equals(other); }
    bool operator!=(const XMLAttribute& other) const { return !Equals(other); }
    size_t GetHashCode() const;
    // name=value, the form the reader splits back.
    std::string ToString() const;
    // Name and value kept only when not empty: an empty value becomes null in the copy.
    XMLAttribute copy() const;

    std::string name;
    std::optional<std::string> value;
};

// The writer's separator between an attribute's name and its value; the reader splits at it.
constexpr char kXmlAttributeSeparator = '=';
} // namespace XMLParse
