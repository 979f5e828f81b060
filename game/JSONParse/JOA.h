// A named JSON array node of the game's small JSON tree, printed as JSON text and converted
// to XML tags. Names and values are escaped, so what it prints is JSON.
#pragma once

#include "game/XMLParse/XMLTag.h"

#include <memory>
#include <string>
#include <vector>

namespace JSONParse
{
class JOA;
using JOAPtr = std::shared_ptr<JOA>;

class JOA
{
public:
    JOA() = default;
    explicit JOA(std::string name) : name(std::move(name)) {}
    virtual ~JOA() = default;

    std::string ToString() const { return ToString(false); }
    virtual std::string ToString(bool braces) const;
    // A tag named kJsonRootName holding toXMLTags().
    virtual XMLParse::XMLTagPtr toXMLTag() const;
    std::vector<XMLParse::XMLTagPtr> toXMLTags() const;

    std::string name;
    std::vector<JOAPtr> children;
};

// Printed where a name or a value is missing.
constexpr const char* kJsonEmpty = "\"\"";
// Follows a quoted array name and opens the array.
constexpr const char* kJsonOpen = ":[";
// The key of an object's own value, printed before its children.
constexpr const char* kJsonValueKey = "\"#text\":";
constexpr const char* kJsonRootName = "JSONRoot";

// A JSON string's inside: quotes, backslashes and control characters escaped.
std::string EscapeJson(const std::string& text);
} // namespace JSONParse
