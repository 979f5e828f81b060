// What the tag trees keep while their tags share pages: the bytes the writer prints, the order
// a sorted read gives equal names, tags that outlive the rest of their document, and trees
// built through AddChild equal to trees built one shared tag at a time.
#include "game/XMLParse/XML.h"
#include "game/XMLParse/XMLTag.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace XMLParse;

namespace
{
std::string Contents(const XMLTag& tag)
{
    std::string text;
    for (const XMLTagPtr& child : tag.children)
        text += child->name + "=" + child->content + ";";
    return text;
}

// A store-like file of many tags, built the way the stores built them before AddChild.
XMLTagPtr BuiltOneByOne(int records, bool sorted = false)
{
    auto root = std::make_shared<XMLTag>("Root", sorted);
    for (int i = 0; i < records; ++i)
    {
        auto record = std::make_shared<XMLTag>("Record", sorted);
        record->insert(std::make_shared<XMLTag>("Ip", "10.0.0." + std::to_string(i % 256)));
        record->insert(std::make_shared<XMLTag>("Location", "a place with a long name " + std::to_string(i)));
        record->insert(std::make_shared<XMLTag>("Empty", sorted));
        root->insert(record);
    }
    return root;
}
} // namespace

// The writer's bytes, escapes and layout, pinned.
TEST(XmlTagStorage, WriterBytes)
{
    XMLTag root("r", "a<b>&\"c\" d");
    root.addAttribute(XMLAttribute("v", "x y&<>\"z"));
    root.addAttribute(XMLAttribute("null"));
    root.addAttribute(XMLAttribute("empty", ""));
    const XMLTagPtr child = root.AddChild("c", " spaced ");
    child->AddChild("leaf");
    root.AddChild("d", "&amp;");
    EXPECT_EQ(root.ToString(), "<r v=x&#32;y&amp;&lt;&gt;&quot;z null empty=>a&lt;b&gt;&amp;&quot;c&quot; d\n"
                               "\t<c> spaced \n"
                               "\t\t<leaf></leaf>\n"
                               "\t</c>\n"
                               "\t<d>&amp;amp;</d>\n"
                               "</r>\n");
    EXPECT_EQ(child->ToString(2), "\t\t<c> spaced \n\t\t\t<leaf></leaf>\n\t\t</c>\n");
    EXPECT_EQ(XMLTag("e").ToString(-1), "<e></e>\n");
    EXPECT_EQ(EscapeXmlValue("a b\"&"), "a&#32;b&quot;&amp;");
    EXPECT_EQ(EscapeXmlContent("a b\"&<>"), "a b&quot;&amp;&lt;&gt;");
    EXPECT_EQ(DecodeXmlText("&amp;amp;&#32&#32;&&lt"), "&amp;&#32 &&lt");
}

// A sorted read places equal names where inserting the tags one by one places them.
TEST(XmlTagStorage, SortedReadMatchesInsertingOneByOne)
{
    const char* names[] = {"b", "a", "b", "c", "b", "a", "b", "d", "b", "a", "b"};
    std::string text = "<r>";
    auto expected = std::make_shared<XMLTag>("r", true);
    for (size_t i = 0; i < std::size(names); ++i)
    {
        const std::string content = std::to_string(i);
        text += std::string("<") + names[i] + ">" + content + "<in" + content + " /></" + names[i] + ">";
        auto child = std::make_shared<XMLTag>(names[i], content, true);
        child->insert(std::make_shared<XMLTag>("in" + content, std::string(), true));
        expected->insert(child);
    }
    text += "<b k=v /></r>";
    expected->insert(std::make_shared<XMLTag>("b", std::string(), XMLAttribute("k", "v"), true));
    const XMLTagPtr read = XML::parseAsXML(text, true);
    EXPECT_EQ(Contents(*read), Contents(*expected));
    EXPECT_TRUE(read->perfectlyEquals(*expected)) << Contents(*read);
    for (const XMLTagPtr& child : read->children)
    {
        EXPECT_EQ(child->GetParent(), read);
        EXPECT_TRUE(child->get_isSorted());
    }
}

// A tag kept from a document outlives the rest of it; its parent link then reads null.
TEST(XmlTagStorage, KeptTagsOutliveTheirDocument)
{
    XMLTagPtr kept;
    {
        const XMLTagPtr root = XML::parseAsXML("<r><a><b k=v>text that is longer than fifteen</b></a><c/></r>");
        kept = root->inside("b", true);
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->GetParent(), root->children[0]);
    }
    EXPECT_FALSE(kept->GetParent());
    EXPECT_EQ(kept->content, "text that is longer than fifteen");
    EXPECT_EQ(kept->attributeValue("k"), "v");

    XMLTagPtr built;
    {
        XMLTag root("r");
        built = root.AddChild("x")->AddChild("y", "built and kept past the root");
    }
    EXPECT_FALSE(built->GetParent());
    EXPECT_EQ(built->AddChild("z")->GetParent(), built);
    EXPECT_EQ(built->ToString(), "<y>built and kept past the root\n\t<z></z>\n</y>\n");
}

// Documents far larger than one page read and build into the same trees as before.
TEST(XmlTagStorage, LargeTreesMatchTreesOfSharedTags)
{
    const XMLTagPtr oneByOne = BuiltOneByOne(1000);
    XMLTag root("Root");
    for (int i = 0; i < 1000; ++i)
    {
        const XMLTagPtr record = root.AddChild("Record");
        record->AddChild("Ip", "10.0.0." + std::to_string(i % 256));
        record->AddChild("Location", "a place with a long name " + std::to_string(i));
        record->AddChild("Empty");
        EXPECT_EQ(record->GetParent(), nullptr); // the root lives on the stack
        EXPECT_EQ(record->children[1]->GetParent(), record);
    }
    EXPECT_TRUE(root.perfectlyEquals(*oneByOne));
    const std::string text = oneByOne->ToString();
    EXPECT_EQ(root.ToString(), text);

    const XMLTagPtr read = XML::parseAsXML(text);
    EXPECT_TRUE(read->perfectlyEquals(*oneByOne));
    EXPECT_EQ(read->ToString(), text);
    EXPECT_EQ(read->children[999]->GetParent(), read);
    // Several documents in one text; a sorted read.
    const auto list = XML::parseXmlList(text + text);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_TRUE(list[1]->perfectlyEquals(*oneByOne));
    EXPECT_TRUE(XML::parseAsXML(text, true)->perfectlyEquals(*BuiltOneByOne(1000, true)));
}

TEST(XmlTagStorage, AddChildKeepsInsertOrder)
{
    auto sorted = std::make_shared<XMLTag>("s", true);
    for (const char* name : {"c", "a", "b", "a"})
        sorted->AddChild(name, name);
    EXPECT_EQ(Contents(*sorted), "a=a;a=a;b=b;c=c;");
    EXPECT_EQ(sorted->children[0]->GetParent(), sorted);
    EXPECT_FALSE(sorted->children[0]->get_isSorted());
    // A copy of a tree built so is deep and equal.
    const XMLTagPtr copy = sorted->copy();
    EXPECT_TRUE(copy->perfectlyEquals(*sorted));
    EXPECT_NE(copy->children[0], sorted->children[0]);
}

// Two threads building two parts of one document.
TEST(XmlTagStorage, PartsOfOneDocumentBuiltOnTwoThreads)
{
    XMLTag root("r");
    const XMLTagPtr left = root.AddChild("left");
    const XMLTagPtr right = root.AddChild("right");
    auto build = [](const XMLTagPtr& part)
    {
        for (int i = 0; i < 2000; ++i)
            part->AddChild("n", std::to_string(i));
    };
    std::thread other(build, left);
    build(right);
    other.join();
    ASSERT_EQ(left->children.size(), 2000u);
    ASSERT_EQ(right->children.size(), 2000u);
    EXPECT_EQ(left->children[1999]->content, "1999");
    for (size_t i = 0; i < 2000; ++i)
        ASSERT_EQ(left->children[i]->content, right->children[i]->content);
}
