/*
 * Pins down what the XML reader and tag tree make of regular, odd and broken text, so a change in
 * their behaviour fails a named case. Most tests parse a literal with XML::parseAsXML or
 * XML::parseXmlList and compare names, content, attributes and children; others build tags by hand
 * with insert and addAttribute. Two helpers flatten a tag into plain vectors for those
 * comparisons. The tests share no fixture, but the nesting test replaces the global log sink and
 * sets it to nullptr afterwards.
 */
#include "Platform/ManagedRuntime/Corlib.h"
#include "game/Global/GameLog.h"
#include "game/XMLParse/TinyXmlReader.h"
#include "game/XMLParse/XML.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace XMLParse;

namespace
{
using Attr = std::pair<std::string, std::optional<std::string>>;

// A missing value stays nullopt and an empty one stays "", so a comparison tells <a k > from <a k=
// >.
std::vector<Attr> AttributesOf(const XMLTag& tag)
{
    std::vector<Attr> result;
    for (const XMLAttribute& a : tag.attributes)
        result.emplace_back(a.name, a.value);
    return result;
}

std::vector<std::string> ChildNames(const XMLTag& tag)
{
    std::vector<std::string> names;
    for (const XMLTagPtr& child : tag.children)
        names.push_back(child->name);
    return names;
}
} // namespace

// The reader's quirks, each a case: what the subset makes of a text.
TEST(XmlTagTree, ReaderQuirks)
{
    struct Case
    {
        const char* text;
        const char* name;
        const char* content;
        std::vector<Attr> attributes;
        std::vector<std::string> children;
    };
    // Attributes are split at every space, quoted or not, so t="x y" gives t the value "x and
    // leaves y" as a second name without a value. <b/> has no space before its slash, so it counts
    // as an opening tag named b/. Content stops at the next '<', which drops tail, and the
    // unmatched </x> is passed over.
    const Case cases[] = {
        {"<a x=1 y=\"2\"><b/></a>", "a", "", {{"x", "1"}, {"y", "\"2\""}}, {"b/"}},
        {"<a><b k=v /></a>", "a", "", {}, {"b"}},
        {"<a>text<b>in</b>tail</a>", "a", "text", {}, {"b"}},
        {"<?xml version=1?><!-- c --><r>1</r>", "r", "1", {}, {}},
        {"<a t=\"x y\"></a>", "a", "", {{"t", "\"x"}, {"y\"", std::nullopt}}, {}},
        {"<a k:v  j></a>", "a", "", {{"k", "v"}, {"", std::nullopt}, {"j", std::nullopt}}, {}},
        {"<a>  padded \n</a>", "a", "padded", {}, {}},
        {"<a>x &amp; y &lt;&gt;&quot;&#32;&apos;&#33;</a>", "a", "x & y <>\" &apos;&#33;", {}, {}},
        {"<a><c></c></x><d></d></a>", "a", "", {}, {"c", "d"}},
    };
    for (const Case& c : cases)
    {
        const XMLTagPtr tag = XML::parseAsXML(c.text);
        ASSERT_TRUE(tag) << c.text;
        EXPECT_EQ(tag->name, c.name) << c.text;
        EXPECT_EQ(tag->content, c.content) << c.text;
        EXPECT_EQ(AttributesOf(*tag), c.attributes) << c.text;
        EXPECT_EQ(ChildNames(*tag), c.children) << c.text;
    }
    // A self-closing child of the parent's name ends the parent's children.
    const auto ended = XML::parseXmlList("<a><a k=1 /><b></b></a>");
    // The inner <a k=1 /> matches the end name, so it closes the outer a and is itself dropped; b
    // then becomes a second top-level element and the last </a> is skipped.
    ASSERT_EQ(ended.size(), 2u);
    EXPECT_TRUE(ended[0]->children.empty());
    EXPECT_EQ(ended[1]->name, "b");

    const XMLTagPtr child = XML::parseAsXML("<a><b k=v /></a>")->children[0];
    EXPECT_EQ(AttributesOf(*child), (std::vector<Attr>{{"k", "v"}}));
    EXPECT_TRUE(child->children.empty());
}

TEST(XmlTagTree, TopLevelElementsAndEmptyTexts)
{
    // In <b/ > the name stops at the space, and the lone space is too short to hold attributes, so
    // b/ opens and </b/> closes it.
    const XMLTagPtr two = XML::parseAsXML("<a></a><b/ ></b/><c /></x>");
    EXPECT_EQ(two->name, kXmlRootName);
    EXPECT_EQ(ChildNames(*two), (std::vector<std::string>{"a", "b/", "c"}));
    // The root takes over the finished list instead of inserting each tag, so no parent link is
    // made.
    EXPECT_FALSE(two->children[0]->GetParent());

    const XMLTagPtr none = XML::parseAsXML("");
    EXPECT_EQ(none->name, kXmlRootName);
    EXPECT_TRUE(none->children.empty());
    EXPECT_TRUE(XML::parseXmlString("")->IsEmpty());
    // A self-closing first tag does not open, so even its name is lost.
    EXPECT_TRUE(XML::parseXmlString("<x />")->IsEmpty());
    EXPECT_EQ(XML::parseXmlString("<x>1</x><y>2</y>")->content, "1");

    const auto sorted = XML::parseXmlList("<c></c><a></a><b></b>", true);
    ASSERT_EQ(sorted.size(), 3u);
    EXPECT_EQ(sorted[0]->name + sorted[1]->name + sorted[2]->name, "abc");
}

// Truncated and hostile texts end the scan with what was read.
TEST(XmlTagTree, MalformedTextsEndTheScan)
{
    const char* texts[] = {"<",          "<a", "<a>", "<a>text",    "<a><b",
                           "<a><b>x</b", "<!", "<?",  "<a x=\"1\"", "<a><!-- <b> --></a>",
                           "< >",        "<>"};
    for (const char* text : texts)
        EXPECT_NO_THROW(XML::parseXmlList(text)) << text;
    // An opening tag needs a later '<' to end its content, so the final <c> is not reported, while
    // the finished b stays under a.
    const XMLTagPtr partial = XML::parseAsXML("<a><b>x</b><c>");
    EXPECT_EQ(partial->name, "a");
    EXPECT_EQ(ChildNames(*partial), (std::vector<std::string>{"b"}));
}

TEST(XmlTagTree, NestingBeyondTheBoundStopsWithAnErrorLine)
{
    std::vector<std::string> lines;
    SetGameLogSink([&](GameLogLevel, const std::string& text) { lines.push_back(text); });
    std::string text;
    // The surplus tags show that the scan really stops: if reading went on, they would start a
    // second top-level tree and the list would hold more than one entry.
    for (int i = 0; i < kMaxXmlDepth + 50; ++i)
        text += "<n>";
    text += "<after></after>";
    const auto list = XML::parseXmlList(text);
    // The sink holds a reference to the local lines, so it is replaced before an ASSERT can leave
    // the test early.
    SetGameLogSink(nullptr);
    ASSERT_EQ(list.size(), 1u);
    // The top-level tag counts as the first level, as it does in the reader's bound.
    int depth = 1;
    for (XMLTagPtr tag = list[0]; !tag->children.empty(); tag = tag->children[0])
        ++depth;
    EXPECT_EQ(depth, kMaxXmlDepth);
    ASSERT_EQ(lines.size(), 1u);
    // The literal is kMaxXmlDepth as text and must change with it.
    EXPECT_NE(lines[0].find("256"), std::string::npos);
}

TEST(XmlTagTree, SortedTagsKeepNameOrderAndFindEveryEqualName)
{
    auto root = std::make_shared<XMLTag>("r", true);
    for (const char* name : {"b", "a", "c", "b"})
        root->insert(std::make_shared<XMLTag>(name, name));
    EXPECT_EQ(ChildNames(*root), (std::vector<std::string>{"a", "b", "b", "c"}));
    EXPECT_EQ(root->children[1]->GetParent(), root);
    const auto bs = root->allInside("b");
    ASSERT_EQ(bs.size(), 2u);
    EXPECT_NE(bs[0], bs[1]);
    EXPECT_LT(root->IndexOf("bb"), 0);
    // A miss returns the complement of the insertion position: bb belongs after the b tags at 1
    // and 2, so the result is ~3, or -4.
    EXPECT_EQ(~root->IndexOf("bb"), 3);
    EXPECT_FALSE(root->inside("z"));

    auto later = std::make_shared<XMLTag>("r");
    for (const char* name : {"z", "y", "x"})
        later->insert(std::make_shared<XMLTag>(name));
    later->set_isSorted(true);
    EXPECT_EQ(ChildNames(*later), (std::vector<std::string>{"x", "y", "z"}));
}

TEST(XmlTagTree, LookupsByNameAttributeAndDepth)
{
    const XMLTagPtr root = XML::parseAsXML("<r name=One Other=2><a><x>1</x></a><b><x>2</x><x>3</x></b><x>4</x></r>");
    EXPECT_EQ(root->attributeValue("NAME"), "One");
    EXPECT_EQ(root->attributeValue("NAME", false), std::nullopt);
    EXPECT_EQ(root->attributeIndex("other"), 1);
    EXPECT_EQ(root->attributeIndex("none"), -1);
    EXPECT_EQ(root->inside("x")->content, "4");
    // The deep search goes in document order, so the x inside a wins over the root's own x, which
    // comes later.
    EXPECT_EQ(root->inside("x", true)->content, "1");
    std::string deep;
    for (const XMLTagPtr& x : root->allInside("x", true))
        deep += x->content;
    EXPECT_EQ(deep, "1234");
    EXPECT_EQ(root->allInside("x").size(), 1u);
    EXPECT_EQ(root->inside("b")->children[1]->depth(), 2);
    EXPECT_EQ(root->depth(), 0);
}

// A tree with every character the subset needs escaped is written and read back equal.
TEST(XmlTagTree, WrittenTreesReadBackEqual)
{
    auto root = std::make_shared<XMLTag>("config", "a < b & \"c\" > d");
    // The reader cuts at spaces and '>' before it decodes entities, so a value survives only if
    // both are written escaped.
    root->addAttribute(XMLAttribute("path", "C:/Program Files/<game> & \"more\""));
    root->addAttribute(XMLAttribute("flag"));
    // Unlike flag, this has a value, and the two must stay distinct after reading.
    root->addAttribute(XMLAttribute("empty", ""));
    auto child = std::make_shared<XMLTag>("child", "two words");
    child->addAttribute(XMLAttribute("k", "a=b:c"));
    child->insert(std::make_shared<XMLTag>("leaf", "&amp; stays"));
    root->insert(child);
    root->insert(std::make_shared<XMLTag>("second"));

    const std::string text = root->ToString();
    const XMLTagPtr back = XML::parseAsXML(text);
    EXPECT_TRUE(back->perfectlyEquals(*root)) << text;
    EXPECT_EQ(back->inside("child")->inside("leaf")->content, "&amp; stays");
}

TEST(XmlTagTree, CopiesAreDeepAndShareTheParentLink)
{
    const XMLTagPtr root = XML::parseAsXML("<r><a k=v e=><b>1</b></a></r>");
    const XMLTagPtr a = root->children[0];
    const XMLTagPtr copy = a->copy();
    // The copy knows its parent, but the parent does not list it as a child.
    EXPECT_EQ(copy->GetParent(), root);
    EXPECT_EQ(root->children.size(), 1u);
    EXPECT_EQ(copy->children[0]->GetParent(), copy);
    EXPECT_NE(copy->children[0], a->children[0]);
    // An empty value becomes null in the copy.
    EXPECT_EQ(copy->attributes[1].value, std::nullopt);
    EXPECT_FALSE(copy->perfectlyEquals(*a));
    // Restoring the empty value makes the tags equal again, so it was the only difference.
    copy->attributes[1].value = "";
    EXPECT_TRUE(copy->perfectlyEquals(*a));
}

TEST(XmlTagTree, AttributesCompareByNameThenValue)
{
    EXPECT_EQ(XMLAttribute("a", "1").CompareTo(XMLAttribute("b", "0")), -1);
    EXPECT_EQ(XMLAttribute("a", "2").CompareTo(XMLAttribute("a", "1")), 1);
    EXPECT_TRUE(XMLAttribute("a", "1") == XMLAttribute("a", "1"));
    EXPECT_TRUE(XMLAttribute("a") != XMLAttribute("a", ""));
    EXPECT_EQ(XMLAttribute("a", "1").ToString(), "a=1");
    EXPECT_EQ(XMLAttribute::FromObject("n", 42).value, "42");
    XMLTag tag("t");
    tag.addAttribute(XMLAttribute("a", "1"));
    tag.addAttribute(XMLAttribute("a", "2"));
    tag.removeAttribute(XMLAttribute("a", "2"));
    ASSERT_EQ(tag.attributes.size(), 1u);
    EXPECT_EQ(tag.CompareTo(nullptr), -2);
}

TEST(XmlTagTree, ContentAsFloat)
{
    EXPECT_FLOAT_EQ(XMLTag("v", "2.5").contentToFloat(), 2.5f);
    // The whole content must be a number; a valid start such as 2.5 is not enough.
    EXPECT_THROW(XMLTag("v", "2.5x").contentToFloat(), System::FormatException);
    EXPECT_THROW(XMLTag("v", "").contentToFloat(), System::FormatException);
}
