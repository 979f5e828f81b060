// A tag of the game's XML files: name, trimmed content, attributes in document order and
// children in document order or, for a sorted tag, in name order. Tags are shared objects
// (std::shared_ptr), as the game code passes them around by reference; a child's parent link
// does not own its parent.
#pragma once

#include "game/XMLParse/XMLAttribute.h"
#include "game/XMLParse/XmlTagArena.h"

#include <concepts>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace XMLParse
{
class XMLTag;
using XMLTagPtr = std::shared_ptr<XMLTag>;

class XMLTag : public std::enable_shared_from_this<XMLTag>
{
public:
    XMLTag() = default;
    explicit XMLTag(std::string name) : name(std::move(name)) {}
    XMLTag(std::string name, std::string content) : name(std::move(name)), content(std::move(content)) {}
    XMLTag(std::string name, std::string content, XMLAttribute attribute)
        : name(std::move(name)), content(std::move(content)), attributes{std::move(attribute)}
    {
    }
    XMLTag(std::string name, std::string content, std::vector<XMLAttribute> attributes)
        : name(std::move(name)), content(std::move(content)), attributes(std::move(attributes))
    {
    }
    // The sorted variants take a bool and nothing that converts to one, so a text literal
    // never lands in the flag.
    explicit XMLTag(std::same_as<bool> auto sorted) { set_isSorted(sorted); }
    XMLTag(std::string name, std::same_as<bool> auto sorted) : XMLTag(std::move(name)) { set_isSorted(sorted); }
    XMLTag(std::string name, std::string content, std::same_as<bool> auto sorted)
        : XMLTag(std::move(name), std::move(content))
    {
        set_isSorted(sorted);
    }
    XMLTag(std::string name, std::string content, XMLAttribute attribute, std::same_as<bool> auto sorted)
        : XMLTag(std::move(name), std::move(content), std::move(attribute))
    {
        set_isSorted(sorted);
    }
    XMLTag(std::string name, std::string content, std::vector<XMLAttribute> attributes, std::same_as<bool> auto sorted)
        : XMLTag(std::move(name), std::move(content), std::move(attributes))
    {
        set_isSorted(sorted);
    }

    // ---- Properties ----
    // The content read by the platform's float parser; not a number raises
    // System::FormatException.
    float contentToFloat() const;
    bool get_isSorted() const { return m_IsSorted; }
    // Turning it on sorts the children once; turning it off only clears the flag.
    void set_isSorted(bool sorted);
    bool IsEmpty() const { return name.empty(); }
    bool IsParentEmpty() const;
    int depth() const;
    XMLTagPtr GetParent() const { return m_Parent.lock(); }
    void SetParent(const XMLTagPtr& parent) { m_Parent = parent; }

    // ---- Children and attributes ----
    // Sets the child's parent; a sorted tag inserts at the name's binary-search position.
    void insert(const XMLTagPtr& child);
    // Inserts a new child and returns it. The tags a tree gains this way share the pages of one
    // arena (see XmlTagArena), so writing a file costs a few heap blocks, not several per tag.
    XMLTagPtr AddChild(std::string childName, std::string childContent = std::string());
    void removeInnerTag(const XMLTagPtr& child);
    void removeInnerTag(int index);
    void addAttribute(const XMLAttribute& attribute) { attributes.push_back(attribute); }
    // Removes the first attribute equal by name and value.
    void removeAttribute(const XMLAttribute& attribute);
    void removeAttribute(int index);

    // ---- Lookups ----
    // Sorted: the binary-search result (negative, the complement of the insertion point,
    // when absent). Unsorted: the first child of that name, or -1.
    int IndexOf(const std::string& childName) const;
    XMLTagPtr inside(const std::string& childName) const;
    // With deep, depth first in document order over the whole subtree.
    XMLTagPtr inside(const std::string& childName, bool deep) const;
    std::vector<XMLTagPtr> allInside(const std::string& childName) const;
    std::vector<XMLTagPtr> allInside(const std::string& childName, bool deep) const;
    // The value of the first attribute of that name (ordinal, ignoring case when asked).
    std::optional<std::string> attributeValue(const std::string& attributeName, bool ignoreCase = true) const;
    int attributeIndex(const std::string& attributeName) const;
    std::vector<std::optional<std::string>> allAttributeValues() const;

    // ---- Comparison, printing, copying ----
    // Name order; -2 for no tag.
    int CompareTo(const XMLTag* other) const;
    int CompareTo(const XMLTag& other) const;
    bool perfectlyEquals(const XMLTag& other) const;
    std::string ToString() const { return ToString(0); }
    // The writer: one tag a line, children indented by tabs; contents and values escaped.
    std::string ToString(int depth) const;
    static std::string tabsFromInt(int n) { return std::string(n > 0 ? n : 0, '\t'); }
    // A deep copy; the copy's parent link is this tag's parent (whose children do not change).
    XMLTagPtr copy() const;

    std::string name;
    std::string content;
    std::vector<XMLAttribute> attributes;
    std::vector<XMLTagPtr> children;

private:
    friend class XML;
    friend class XmlTreeBuilder;
    // The children's binary search by name: the index, or the complement of where it belongs.
    int BinarySearch(const std::string& childName) const;
    // The same search over any list sorted by name, in place.
    static int BinarySearch(std::span<const XMLTagPtr> list, const std::string& childName);
    void AppendTo(std::string& out, int depth) const;
    // The written text's length when nothing needs an escape.
    size_t UnescapedTextSize(int depth) const;

    std::weak_ptr<XMLTag> m_Parent;
    // Where AddChild carves this tag's new children; this tag's own arena when it was added so.
    XmlTagArenaRef m_Arena;
    bool m_IsSorted = false;
};

// The name of the root that holds several (or no) top-level elements.
constexpr const char* kXmlRootName = "XMLRoot";
// The writer's line end; white space, so contents read back trimmed.
constexpr char kXmlLineEnd = '\n';

// The writer's escapes, which the reader decodes: &amp; &lt; &gt; &quot;, and in values
// &#32; for a space (the reader splits attributes at spaces). Every other '&' sequence is
// left as written, so files written before the escapes stay readable.
std::string EscapeXmlContent(const std::string& text);
std::string EscapeXmlValue(const std::string& text);
std::string DecodeXmlText(const std::string& text);
} // namespace XMLParse
