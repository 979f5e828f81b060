/*
 * Prints array nodes as JSON text and turns them into XML tags, recursing through the children in
 * both cases. Printing leaves out an object element's name, since array elements have none in
 * JSON. The tag conversion goes the other way and repeats the array's name on a tag for each
 * element.
 */
#include "game/JSONParse/JOA.h"

#include "game/JSONParse/JSONObject.h"

#include <cstdio>
#include <typeinfo>

namespace JSONParse
{
std::string EscapeJson(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text)
    {
        switch (c)
        {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            // The cast matters where char is signed: the UTF-8 byte 0xC3 would be -61, pass as
            // below 0x20 and be escaped. As unsigned it is 195 and is copied unchanged.
            if (static_cast<unsigned char>(c) < 0x20)
            {
                char escaped[8];
                std::snprintf(escaped, sizeof(escaped), "\\u%04x", static_cast<unsigned>(c));
                out += escaped;
            }
            else
            {
                out += c;
            }
        }
    }
    return out;
}

std::string JOA::ToString(bool braces) const
{
    std::string out = braces ? "{" : "";
    if (name.empty())
        out += kJsonEmpty;
    else
        out += "\"" + EscapeJson(name) + "\"" + kJsonOpen;
    // An array without children prints one empty string, so "list" gives "list":[""].
    if (children.empty())
        out += kJsonEmpty;
    for (size_t i = 0; i < children.size(); ++i)
    {
        if (i != 0)
            out += ',';
        const JOA& child = *children[i];
        // Only a plain object prints without its name; anything else is a nested array.
        if (typeid(child) == typeid(JSONObject))
            out += static_cast<const JSONObject&>(child).ToStringWithoutName();
        else
            out += child.JOA::ToString(false);
    }
    out += ']';
    if (braces)
        out += '}';
    return out;
}

XMLParse::XMLTagPtr JOA::toXMLTag() const
{
    auto tag = std::make_shared<XMLParse::XMLTag>(kJsonRootName);
    tag->children = toXMLTags();
    return tag;
}

// An array "a" of two objects named "a" gives two "a" tags, each holding the element's own tag.
std::vector<XMLParse::XMLTagPtr> JOA::toXMLTags() const
{
    std::vector<XMLParse::XMLTagPtr> tags;
    for (const JOAPtr& child : children)
    {
        auto tag = std::make_shared<XMLParse::XMLTag>(name);
        // An object, or an array with a single child, is kept as one inner tag. Any other nested
        // array has its tags placed directly under this one, and an empty one leaves the tag
        // without children.
        if (dynamic_cast<const JSONObject*>(child.get()) != nullptr || child->children.size() == 1)
            tag->children.push_back(child->toXMLTag());
        else
            tag->children = child->toXMLTags();
        tags.push_back(std::move(tag));
    }
    return tags;
}
} // namespace JSONParse
