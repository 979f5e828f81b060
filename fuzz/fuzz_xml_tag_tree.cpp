// The game's XML files, read with its own tag-tree reader. Input: the first byte picks the
// form. Odd: the rest is read as text and must end the scan with what was read, never crash,
// overrun or recurse without bound. Even: the rest drives a generator of well-formed
// documents of the subset the game writes (single-spaced quoted attributes, content before the
// first child, the five escapes); the reference XML library must read each the same way:
// names, contents, attribute values (ours keep their quotes) and children in order.
#include "fuzz/FuzzGameFolders.h"
#include "game/XMLParse/XML.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace XmlTagTreeFuzz
{
struct ByteSource
{
    const uint8_t* data;
    size_t size;
    uint8_t Next()
    {
        if (size == 0)
            return 0;
        --size;
        return *data++;
    }
};

const char* const kNames[] = {"a", "b", "item", "x1", "Row", "_n"};

// Text of the subset: plain characters raw, the five specials as their escapes (a space raw in
// contents, escaped in values, where the reader splits at spaces).
std::string GenerateText(ByteSource& in, bool value)
{
    static const char kAlphabet[] = "abcXYZ019.=:/'-_ &<>\"";
    std::string text;
    const int length = in.Next() % 8;
    for (int i = 0; i < length; ++i)
    {
        const char c = kAlphabet[in.Next() % (sizeof(kAlphabet) - 1)];
        if (c == ' ' && (value || i == 0 || i == length - 1))
            text += value ? "&#32;" : "_";
        else if (c == '&')
            text += "&amp;";
        else if (c == '<')
            text += "&lt;";
        else if (c == '>')
            text += "&gt;";
        else if (c == '"')
            text += "&quot;";
        else
            text += c;
    }
    return text;
}

void GenerateElement(ByteSource& in, std::string& out, int depth, const char* parentName)
{
    const char* name = kNames[in.Next() % 6];
    out += '<';
    out += name;
    const int attributes = in.Next() % 3;
    for (int i = 0; i < attributes; ++i)
        out += " k" + std::to_string(i) + "=\"" + GenerateText(in, true) + "\"";
    // A self-closing child of its parent's name would end the parent in this reader.
    if ((in.Next() & 3) == 0 && std::string(name) != parentName)
    {
        out += " />";
        return;
    }
    out += '>';
    out += GenerateText(in, false);
    const int children = depth < 6 ? in.Next() % 4 : 0;
    for (int i = 0; i < children; ++i)
    {
        if (in.Next() & 1)
            out += "\n\t";
        GenerateElement(in, out, depth + 1, name);
    }
    out += "</";
    out += name;
    out += '>';
}

bool Same(const XMLParse::XMLTag& ours, const pugi::xml_node& theirs)
{
    if (ours.name != theirs.name() || ours.content != theirs.child_value())
        return false;
    size_t index = 0;
    for (const pugi::xml_attribute& attribute : theirs.attributes())
    {
        if (index >= ours.attributes.size() || ours.attributes[index].name != attribute.name() ||
            ours.attributes[index].value != "\"" + std::string(attribute.value()) + "\"")
            return false;
        ++index;
    }
    if (index != ours.attributes.size())
        return false;
    index = 0;
    for (const pugi::xml_node& child : theirs.children())
    {
        if (child.type() != pugi::node_element)
            continue;
        if (index >= ours.children.size() || !Same(*ours.children[index], child))
            return false;
        ++index;
    }
    return index == ours.children.size();
}
} // namespace XmlTagTreeFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace XmlTagTreeFuzz;
    QuietGameFolders();
    if (size == 0 || size > 65536)
        return 0;
    if (data[0] & 1)
    {
        const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
        XMLParse::XML::parseXmlList(text);
        XMLParse::XML::parseXmlList(text, true);
        XMLParse::XML::parseXmlString(text);
        return 0;
    }
    ByteSource in{data + 1, size - 1};
    std::string document = (in.Next() & 1) ? "<?xml version=\"1.0\"?><!-- generated -->\n" : "";
    GenerateElement(in, document, 0, "");
    const XMLParse::XMLTagPtr ours = XMLParse::XML::parseAsXML(document);
    pugi::xml_document reference;
    // Contents are read trimmed, as this reader does.
    if (!reference.load_string(document.c_str(), pugi::parse_default | pugi::parse_trim_pcdata))
        abort(); // the generator wrote something that is not XML
    if (!Same(*ours, reference.document_element()))
        abort();
    // What the writer prints reads back as the same tree.
    if (!XMLParse::XML::parseAsXML(ours->ToString())->perfectlyEquals(*ours))
        abort();
    return 0;
}
