// A named JSON object or value node: with children it prints as an object, without as a
// quoted value. Converts from and to the XML tag tree (attributes as "@name" values, runs of
// equal-named children as arrays).
#pragma once

#include "game/JSONParse/JOA.h"

namespace JSONParse
{
class JSONObject : public JOA
{
public:
    JSONObject() = default;
    explicit JSONObject(std::string name) : JOA(std::move(name)) {}
    JSONObject(std::string name, std::string value) : JOA(std::move(name)), value(std::move(value)) {}

    using JOA::ToString;
    std::string ToString(bool braces) const override;
    std::string ToStringWithoutName() const;
    XMLParse::XMLTagPtr toXMLTag() const override;
    static std::shared_ptr<JSONObject> fromXMLTag(const XMLParse::XMLTag& tag);

    std::string value;
};
} // namespace JSONParse
