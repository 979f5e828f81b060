/*
 * Checks the JSON tree against the XML parser and against exact printed text. The first two tests
 * start from parsed XML and follow how neighbouring and scattered equal names are grouped. The
 * other two build nodes by hand to pin down printing, escaping and what counts as an attribute.
 */
#include "game/JSONParse/JSONObject.h"
#include "game/XMLParse/XML.h"

#include <gtest/gtest.h>

#include <string>

using namespace JSONParse;
using XMLParse::XML;
using XMLParse::XMLTag;

TEST(JsonTree, XmlConvertsToObjectsArraysAndBack)
{
    const auto tag = XML::parseAsXML("<r k=v><a>1</a><a>2</a><b>3</b></r>");
    const auto object = JSONObject::fromXMLTag(*tag);
    // Four parts make three children: the attribute, one array for the two neighbouring "a" tags,
    // and "b".
    ASSERT_EQ(object->children.size(), 3u);
    const auto* attribute = dynamic_cast<JSONObject*>(object->children[0].get());
    ASSERT_TRUE(attribute);
    EXPECT_EQ(attribute->name, "@k");
    EXPECT_EQ(attribute->value, "v");
    // The failed cast shows a plain JOA, which is how an array differs from an object.
    EXPECT_FALSE(dynamic_cast<JSONObject*>(object->children[1].get()));
    EXPECT_EQ(object->children[1]->children.size(), 2u);
    EXPECT_EQ(object->ToString(true), R"({"r":{"@k":"v","a":["1","2"],"b":"3"}})");

    const auto back = object->toXMLTag();
    EXPECT_EQ(back->name, "r");
    EXPECT_EQ(back->attributeValue("k"), "v");
    // The attribute has left the child list, and the array has spread into two wrappers, so the
    // three are a, a and b.
    ASSERT_EQ(back->children.size(), 3u);
    for (int i = 0; i < 2; ++i)
    {
        const auto& wrapper = back->children[i];
        EXPECT_EQ(wrapper->name, "a");
        ASSERT_EQ(wrapper->children.size(), 1u);
        EXPECT_EQ(wrapper->children[0]->name, "a");
        EXPECT_EQ(wrapper->children[0]->content, i == 0 ? "1" : "2");
    }
    EXPECT_EQ(back->children[2]->name, "b");
    EXPECT_EQ(back->children[2]->content, "3");
}

TEST(JsonTree, ScatteredEqualNamesStaySeparateObjects)
{
    // The oddly slashed tags are expected to parse as one "a", giving a, b, a. No equal names are
    // neighbours, so no array forms.
    const auto object = JSONObject::fromXMLTag(*XML::parseAsXML("<r><a/ ></a/><b></b><a>x</a></r>"));
    ASSERT_EQ(object->children.size(), 3u);
    for (const auto& child : object->children)
        EXPECT_TRUE(dynamic_cast<JSONObject*>(child.get()));
}

TEST(JsonTree, PrintsValuesObjectsAndEscapes)
{
    struct Case
    {
        // Held by the base type, so ToString() has to reach the object's override through the
        // virtual call.
        std::shared_ptr<JOA> node;
        const char* text;
    };
    // With both a value and a child, the value moves under "#text" ahead of the children.
    auto withValueAndChild = std::make_shared<JSONObject>("o", "top");
    withValueAndChild->children.push_back(std::make_shared<JSONObject>("c", "1"));
    auto emptyArray = std::make_shared<JOA>("list");
    auto escaped = std::make_shared<JSONObject>("q\"\\", "line\nnext\x01");
    const Case cases[] = {
        {std::make_shared<JSONObject>("n"), R"("n":"")"},
        {std::make_shared<JSONObject>("n", "v"), R"("n":"v")"},
        {withValueAndChild, R"("o":{"#text":"top","c":"1"})"},
        {emptyArray, R"("list":[""])"},
        {escaped, R"("q\"\\":"line\nnext\u0001")"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.node->ToString(), c.text);
    }
    EXPECT_EQ(JSONObject("n").ToStringWithoutName(), kJsonEmpty);
}

TEST(JsonTree, UnnamedChildrenAreNoAttributes)
{
    // Neither child may become an attribute: the first has no name to carry the "@", the second
    // has the mark but an empty value.
    JSONObject root("r");
    root.children.push_back(std::make_shared<JSONObject>("", "x"));
    root.children.push_back(std::make_shared<JSONObject>("@a", ""));
    const auto tag = root.toXMLTag();
    EXPECT_TRUE(tag->attributes.empty());
    ASSERT_EQ(tag->children.size(), 2u);
    EXPECT_EQ(tag->children[0]->content, "x");
}
