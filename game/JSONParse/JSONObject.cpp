/*
 * Prints object nodes and converts them from and to XML tags, recursing over the tree. ToString
 * adds the name to what ToStringWithoutName gives, and arrays use the latter alone for their
 * elements. The two conversions are not exact inverses: the elements of an array come back inside
 * an extra tag of the array's name.
 */
#include "game/JSONParse/JSONObject.h"

namespace JSONParse
{
std::string JSONObject::ToString(bool braces) const
{
    std::string out = braces ? "{" : "";
    if (name.empty())
        out += kJsonEmpty;
    else
        out += "\"" + EscapeJson(name) + "\":";
    out += ToStringWithoutName();
    if (braces)
        out += '}';
    return out;
}

std::string JSONObject::ToStringWithoutName() const
{
    if (children.empty())
        return value.empty() ? std::string(kJsonEmpty) : "\"" + EscapeJson(value) + "\"";
    std::string out = "{";
    // The comma can follow at once because at least one child is known to come next.
    if (!value.empty())
        out += std::string(kJsonValueKey) + "\"" + EscapeJson(value) + "\",";
    for (size_t i = 0; i < children.size(); ++i)
    {
        if (i != 0)
            out += ',';
        out += children[i]->ToString(false);
    }
    out += '}';
    return out;
}

std::shared_ptr<JSONObject> JSONObject::fromXMLTag(const XMLParse::XMLTag& tag)
{
    auto result = std::make_shared<JSONObject>(tag.name, tag.content);
    // Attributes go first, marked with "@" so that toXMLTag can tell them from child tags; one
    // without a value gets an empty string.
    for (const XMLParse::XMLAttribute& attribute : tag.attributes)
        result->children.push_back(std::make_shared<JSONObject>("@" + attribute.name, attribute.value.value_or("")));
    const auto& children = tag.children;
    for (size_t i = 0; i < children.size();)
    {
        const std::string& runName = children[i]->name;
        size_t end = i + 1;
        // Only neighbours are grouped: a, a, b gives an array and an object, while a, b, a gives
        // three objects and keeps the order.
        while (end < children.size() && children[end]->name == runName)
            ++end;
        if (end - i < 2)
        {
            result->children.push_back(fromXMLTag(*children[i]));
            ++i;
            continue;
        }
        // A run of equal names becomes one array of that name.
        auto array = std::make_shared<JOA>(runName);
        // Elements keep their own name though printing drops it; toXMLTag uses it for the inner
        // tag.
        for (; i < end; ++i)
            array->children.push_back(fromXMLTag(*children[i]));
        result->children.push_back(std::move(array));
    }
    return result;
}

XMLParse::XMLTagPtr JSONObject::toXMLTag() const
{
    auto tag = std::make_shared<XMLParse::XMLTag>(name);
    if (!value.empty())
        tag->content = value;
    for (const JOAPtr& child : children)
    {
        // "@k" with the value "v" becomes the attribute k. With an empty value it stays a child
        // tag whose name keeps the "@".
        if (const auto* object = dynamic_cast<const JSONObject*>(child.get()))
        {
            // An unnamed child has no at-sign to test: it is a plain child.
            if (!object->name.empty() && object->name[0] == '@' && !object->value.empty())
                tag->attributes.emplace_back(object->name.substr(1), std::optional<std::string>(object->value));
            else
                tag->children.push_back(object->toXMLTag());
            continue;
        }
        // What is left is an array. Each element gets a wrapper with the array's name, so "a" of 1
        // and 2 gives <a><a>1</a></a><a><a>2</a></a>; an empty array adds no tag.
        for (const JOAPtr& element : child->children)
        {
            auto wrapper = std::make_shared<XMLParse::XMLTag>(child->name);
            wrapper->children.push_back(element->toXMLTag());
            tag->children.push_back(std::move(wrapper));
        }
    }
    return tag;
}
} // namespace JSONParse
