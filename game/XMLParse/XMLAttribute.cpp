/*
 * Orders, hashes, prints and copies a name with an optional value, keeping a missing value apart
 * from an empty one except when printing or copying.
 */
#include "game/XMLParse/XMLAttribute.h"
#include "game/XMLParse/XmlText.h"

#include <functional>

namespace XMLParse
{
int XMLAttribute::CompareTo(const XMLAttribute& other) const
{
    if (const int byName = OrderSign(name.compare(other.name)); byName != 0)
        return byName;
    // A missing value sorts before a present one, even an empty one: 0 - 1 gives -1.
    if (!value || !other.value)
        return static_cast<int>(value.has_value()) - static_cast<int>(other.value.has_value());
    return OrderSign(value->compare(*other.value));
}

size_t XMLAttribute::GetHashCode() const
{
    const size_t valueHash = value ? std::hash<std::string>()(*value) : 0;
    return std::hash<std::string>()(name) ^ valueHash;
}

std::string XMLAttribute::ToString() const
{
    return name + kXmlAttributeSeparator + value.value_or("");
}

XMLAttribute XMLAttribute::copy() const
{
    XMLAttribute result;
    if (!name.empty())
        result.name = name;
    // An empty value is left unset, so such a copy differs from its source.
    if (value && !value->empty())
        result.value = value;
    return result;
}
} // namespace XMLParse
