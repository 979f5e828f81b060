/*
 * Builds, searches, compares, copies and prints a tree of named tags, and converts text to and
 * from its escaped form. A tag owns its children through shared pointers, while a child's link
 * back is weak. The sorted flag steers insertion and direct-child lookups: while it is set, both
 * rely on one binary search, so the children have to stay in name order. AddChild passes its arena
 * down from parent to child, so a whole built tree carves from the same pages. Printing measures
 * the subtree first, then appends it recursively to one string.
 */
#include "game/XMLParse/XMLTag.h"
#include "game/XMLParse/XmlText.h"

#include "Platform/ManagedRuntime/Corlib.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace XMLParse
{
namespace
{
constexpr size_t kFirstChildSlots = 8;
// The first page of a tree built through AddChild: a small store file's tags.
constexpr size_t kBuiltTreeBytes = 4096;

bool EqualsIgnoringCase(const std::string& a, const std::string& b)
{
    // The size test comes first because std::equal reads as many characters of b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) {
                                                  // std::tolower is undefined for negative values,
                                                  // which a plain char can hold for bytes above 127.
                                                  return std::tolower(static_cast<unsigned char>(x)) ==
                                                         std::tolower(static_cast<unsigned char>(y));
                                              });
}

void SearchDeep(const XMLTag& tag, const std::string& name, bool firstOnly, std::vector<XMLTagPtr>& found)
{
    // Depth first in document order: a child before its descendants, those before the next
    // sibling. An explicit stack, as hand-built trees can be deeper than the call stack.
    std::vector<std::pair<const XMLTag*, size_t>> stack{{&tag, 0}};
    while (!stack.empty())
    {
        // These are references into the stack's last entry, so advancing next is remembered for
        // when the walk returns to this parent. They dangle once the stack grows, so nothing may
        // use them after the emplace_back below.
        auto& [parent, next] = stack.back();
        if (next == parent->children.size())
        {
            stack.pop_back();
            continue;
        }
        const XMLTagPtr& child = parent->children[next++];
        // A null child is stepped over here; the recursive methods further down dereference
        // children without such a test.
        if (!child)
            continue;
        if (child->name == name)
        {
            found.push_back(child);
            if (firstOnly)
                return;
        }
        // A matching child is descended into as well, so a tag nested in one of the same name is
        // also found.
        stack.emplace_back(child.get(), 0);
    }
}
} // namespace

// ---- Escapes ----

namespace
{
// The escape of a character the writer replaces, or null. Values also escape the space.
const char* EscapeOf(char c, bool value)
{
    // Each bit set in the masks below needs a case here, since AppendEscaped appends the result
    // without testing for null.
    switch (c)
    {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '"':
        return "&quot;";
    case ' ':
        return value ? "&#32;" : nullptr;
    default:
        return nullptr;
    }
}

// The characters below 64 that contents and values escape, one bit each.
constexpr uint64_t kContentEscapes = (1ull << '&') | (1ull << '<') | (1ull << '>') | (1ull << '"');
// An unescaped space inside a value would end the attribute when the reader splits at spaces.
constexpr uint64_t kValueEscapes = kContentEscapes | (1ull << ' ');

// Appends the text with the writer's escapes, the runs between escapes in one step each.
void AppendEscaped(std::string& out, std::string_view text, bool value)
{
    const uint64_t escapes = value ? kValueEscapes : kContentEscapes;
    // Start of the text not yet copied. For "a<b" the match at 1 appends "a" and "&lt;" and moves
    // run to 2; the final append adds "b".
    size_t run = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        // Unsigned, so bytes of multi-byte characters come out as 128 or more and are copied
        // unchanged.
        const auto c = static_cast<unsigned char>(text[i]);
        // The range test has to come before the shift, as shifting a 64-bit value by 64 or more is
        // undefined.
        if (c >= 64 || ((escapes >> c) & 1) == 0)
            continue;
        const char* escape = EscapeOf(text[i], value);
        out.append(text.data() + run, i - run);
        out += escape;
        run = i + 1;
    }
    out.append(text.data() + run, text.size() - run);
}
} // namespace

std::string EscapeXmlContent(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    AppendEscaped(out, text, false);
    return out;
}

std::string EscapeXmlValue(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    AppendEscaped(out, text, true);
    return out;
}

void AppendDecodedXmlText(std::string& out, std::string_view text)
{
    static constexpr std::pair<std::string_view, char> kEntities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#32;", ' '}};
    for (size_t run = 0;;)
    {
        const size_t at = text.find('&', run);
        if (at == std::string_view::npos)
        {
            out.append(text.data() + run, text.size() - run);
            return;
        }
        out.append(text.data() + run, at - run);
        const std::string_view rest = text.substr(at);
        // Unless an entity matches, only the '&' itself is consumed and written back, so "&x"
        // stays "&x".
        run = at + 1;
        char decoded = '&';
        for (const auto& [entity, c] : kEntities)
        {
            if (rest.substr(0, entity.size()) == entity)
            {
                decoded = c;
                // Decoding resumes after the entity and never looks at its own output: "&amp;lt;"
                // becomes "&lt;", not "<".
                run = at + entity.size();
                break;
            }
        }
        out += decoded;
    }
}

std::string DecodeXmlText(const std::string& text)
{
    // Text without '&' has nothing to decode and is returned as it is.
    if (text.find('&') == std::string::npos)
        return text;
    std::string out;
    out.reserve(text.size());
    AppendDecodedXmlText(out, text);
    return out;
}

// ---- Construction and properties ----

float XMLTag::contentToFloat() const
{
    const std::string text = TrimXmlText(content, 0, content.size());
    char* stop = nullptr;
    errno = 0;
    const float value = text.empty() ? 0.0f : std::strtof(text.c_str(), &stop);
    // The parse has to reach the end of the trimmed text, so "1.5x" throws although strtof would
    // accept "1.5". Empty content throws too, and the test for it comes first because stop is
    // still null then.
    if (text.empty() || stop != text.c_str() + text.size())
        throw System::FormatException("Input string was not in a correct format.");
    return value;
}

void XMLTag::set_isSorted(bool sorted)
{
    // Sorting happens only when the flag goes from off to on. The sort is stable, so children with
    // equal names keep their earlier order. Code that changes the children or their names directly
    // while the flag is set has to keep the name order itself.
    if (sorted && !m_IsSorted)
        std::stable_sort(children.begin(), children.end(),
                         [](const XMLTagPtr& a, const XMLTagPtr& b) { return a->name < b->name; });
    m_IsSorted = sorted;
}

bool XMLTag::IsParentEmpty() const
{
    // The locked pointer keeps the parent alive during the test. A missing parent and a nameless
    // one count alike.
    const XMLTagPtr parent = GetParent();
    return !parent || parent->IsEmpty();
}

int XMLTag::depth() const
{
    int result = 0;
    // The count stops at the first nameless ancestor, which is not counted: below a nameless root,
    // a top-level tag has depth 0 and its child depth 1.
    for (XMLTagPtr parent = GetParent(); parent && !parent->IsEmpty(); parent = parent->GetParent())
        ++result;
    return result;
}

// ---- Children and attributes ----

int XMLTag::BinarySearch(const std::string& childName) const
{
    return BinarySearch(children, childName);
}

int XMLTag::BinarySearch(std::span<const XMLTagPtr> list, const std::string& childName)
{
    // Everything before low sorts below the name and everything after high sorts above it, so low
    // ends as the insertion point. With a, c, e and the name d, low ends at 2 and the result is
    // ~2, which is -3.
    int low = 0;
    int high = static_cast<int>(list.size()) - 1;
    while (low <= high)
    {
        const int middle = low + (high - low) / 2;
        const int order = list[middle]->name.compare(childName);
        if (order == 0)
            return middle;
        if (order < 0)
            low = middle + 1;
        else
            high = middle - 1;
    }
    // The complement is negative even for position 0, which keeps "absent, belongs first" (-1)
    // apart from "found at 0".
    return ~low;
}

void XMLTag::insert(const XMLTagPtr& child)
{
    if (!child)
        return;
    // The tag has to be owned by a shared_ptr already; for one on the stack weak_from_this() is
    // empty and the child gets no parent.
    child->m_Parent = weak_from_this();
    // Room for a record's fields at once rather than four steps of growth.
    if (children.capacity() == 0)
        children.reserve(kFirstChildSlots);
    if (!m_IsSorted)
    {
        children.push_back(child);
        return;
    }
    const int found = BinarySearch(child->name);
    // A child whose name is already present goes directly before the match the search hit, which
    // need not be the first of several.
    children.insert(children.begin() + (found >= 0 ? found : ~found), child);
}

XMLTagPtr XMLTag::AddChild(std::string childName, std::string childContent)
{
    // The arena is made on the first AddChild, so tags that never gain children this way cost no
    // page. It is a shared one, as different threads may add to different parts of the tree.
    if (m_Arena.get() == nullptr)
        m_Arena = XmlTagArenaRef::Adopt(XmlTagArena::Create(kBuiltTreeBytes, true));
    XmlTagArena* arena = m_Arena.get();
    // One block holds the tag and its reference counts. That block holds its own arena reference,
    // so the pages outlive this tag if the child does.
    XMLTagPtr child = std::allocate_shared<XMLTag>(XmlTagArenaAllocator<XMLTag>(arena), std::move(childName),
                                                   std::move(childContent));
    // Without this the child's first AddChild would start another arena.
    child->m_Arena = m_Arena;
    insert(child);
    return child;
}

void XMLTag::removeInnerTag(const XMLTagPtr& child)
{
    // Matches the very same object, not an equal name. A child that is not in the list changes
    // nothing.
    const auto at = std::find(children.begin(), children.end(), child);
    if (at != children.end())
        children.erase(at);
}

void XMLTag::removeInnerTag(int index)
{
    // An index out of range is ignored, so a negative IndexOf result can be passed directly.
    if (index >= 0 && index < static_cast<int>(children.size()))
        children.erase(children.begin() + index);
}

void XMLTag::removeAttribute(const XMLAttribute& attribute)
{
    const auto at = std::find(attributes.begin(), attributes.end(), attribute);
    if (at != attributes.end())
        attributes.erase(at);
}

void XMLTag::removeAttribute(int index)
{
    if (index >= 0 && index < static_cast<int>(attributes.size()))
        attributes.erase(attributes.begin() + index);
}

// ---- Lookups ----

int XMLTag::IndexOf(const std::string& childName) const
{
    // With several children of that name the search may return any one of them, not necessarily
    // the first.
    if (m_IsSorted)
        return BinarySearch(childName);
    for (size_t i = 0; i < children.size(); ++i)
    {
        if (children[i]->name == childName)
            return static_cast<int>(i);
    }
    return -1;
}

XMLTagPtr XMLTag::inside(const std::string& childName) const
{
    const int index = IndexOf(childName);
    // Covers both forms of "absent": -1 from an unsorted tag and the complement from a sorted one.
    return index < 0 ? nullptr : children[index];
}

XMLTagPtr XMLTag::inside(const std::string& childName, bool deep) const
{
    if (!deep)
        return inside(childName);
    std::vector<XMLTagPtr> found;
    SearchDeep(*this, childName, true, found);
    return found.empty() ? nullptr : found.front();
}

std::vector<XMLTagPtr> XMLTag::allInside(const std::string& childName) const
{
    std::vector<XMLTagPtr> result;
    if (!m_IsSorted)
    {
        for (const XMLTagPtr& child : children)
        {
            if (child->name == childName)
                result.push_back(child);
        }
        return result;
    }
    const int found = BinarySearch(childName);
    if (found < 0)
        return result;
    // The search lands somewhere within the run of equal names, so the run is collected in both
    // directions. If it spans 2 to 4 and the hit is 3, the result order is 3, 2, 4.
    result.push_back(children[found]);
    for (int i = found - 1; i >= 0 && children[i]->name == childName; --i)
        result.push_back(children[i]);
    for (size_t i = found + 1; i < children.size() && children[i]->name == childName; ++i)
        result.push_back(children[i]);
    return result;
}

std::vector<XMLTagPtr> XMLTag::allInside(const std::string& childName, bool deep) const
{
    if (!deep)
        return allInside(childName);
    std::vector<XMLTagPtr> result;
    SearchDeep(*this, childName, false, result);
    return result;
}

std::optional<std::string> XMLTag::attributeValue(const std::string& attributeName, bool ignoreCase) const
{
    for (const XMLAttribute& attribute : attributes)
    {
        // A null value and a missing attribute both give nullopt; attributeIndex tells them apart,
        // though it always ignores case.
        if (ignoreCase ? EqualsIgnoringCase(attribute.name, attributeName) : attribute.name == attributeName)
            return attribute.value;
    }
    return std::nullopt;
}

int XMLTag::attributeIndex(const std::string& attributeName) const
{
    for (size_t i = 0; i < attributes.size(); ++i)
    {
        if (EqualsIgnoringCase(attributes[i].name, attributeName))
            return static_cast<int>(i);
    }
    return -1;
}

std::vector<std::optional<std::string>> XMLTag::allAttributeValues() const
{
    std::vector<std::optional<std::string>> values;
    for (const XMLAttribute& attribute : attributes)
        values.push_back(attribute.value);
    return values;
}

// ---- Comparison, printing, copying ----

int XMLTag::CompareTo(const XMLTag* other) const
{
    // -2 lies outside the -1, 0 and 1 that OrderSign yields, so a missing tag can be told from a
    // smaller name.
    return other ? CompareTo(*other) : -2;
}

int XMLTag::CompareTo(const XMLTag& other) const
{
    return OrderSign(name.compare(other.name));
}

bool XMLTag::perfectlyEquals(const XMLTag& other) const
{
    // The sizes are compared first because the loops index both lists with one counter. Order
    // matters for attributes and children, while the parent and the sorted flag take no part.
    if (name != other.name || content != other.content || attributes.size() != other.attributes.size() ||
        children.size() != other.children.size())
        return false;
    for (size_t i = 0; i < attributes.size(); ++i)
    {
        if (attributes[i] != other.attributes[i])
            return false;
    }
    for (size_t i = 0; i < children.size(); ++i)
    {
        if (!children[i]->perfectlyEquals(*other.children[i]))
            return false;
    }
    return true;
}

size_t XMLTag::UnescapedTextSize(int depth) const
{
    const size_t tabs = static_cast<size_t>(depth > 0 ? depth : 0);
    // "<name>" "</name>\n", the content, and the tabs and line end around the children.
    size_t size = tabs + 2 * name.size() + 6 + content.size();
    // Two characters for the space and the separator. A null value is written without a separator,
    // so the total is then one too high, which is harmless for a reservation.
    for (const XMLAttribute& attribute : attributes)
        size += 2 + attribute.name.size() + (attribute.value ? attribute.value->size() : 0);
    if (!children.empty())
        size += 1 + tabs;
    for (const XMLTagPtr& child : children)
        size += child->UnescapedTextSize(depth + 1);
    // For a tag b without content at depth 0 this is 2 * 1 + 6 = 8, the length of "<b></b>" and
    // its line end.
    return size;
}

void XMLTag::AppendTo(std::string& out, int depth) const
{
    const size_t tabs = static_cast<size_t>(depth > 0 ? depth : 0);
    out.append(tabs, '\t');
    out += '<';
    out += name;
    for (const XMLAttribute& attribute : attributes)
    {
        out += ' ';
        out += attribute.name;
        // A null value is written as the name alone, which reads back as null.
        if (attribute.value)
        {
            out += kXmlAttributeSeparator;
            AppendEscaped(out, *attribute.value, true);
        }
    }
    out += '>';
    // The content stays on the opening tag's line; with children, the line end and the tabs before
    // the closing tag are the white space that trimming removes.
    AppendEscaped(out, content, false);
    if (!children.empty())
    {
        out += kXmlLineEnd;
        for (const XMLTagPtr& child : children)
            child->AppendTo(out, depth + 1);
        out.append(tabs, '\t');
    }
    out += "</";
    out += name;
    out += '>';
    out += kXmlLineEnd;
}

std::string XMLTag::ToString(int depth) const
{
    // Sized once for the text without escapes; only escapes can make it grow.
    std::string out;
    out.reserve(UnescapedTextSize(depth));
    AppendTo(out, depth);
    return out;
}

XMLTagPtr XMLTag::copy() const
{
    auto result = std::make_shared<XMLTag>(name, content);
    // The flag is copied directly, since the children are appended below in an order that already
    // fits it.
    result->m_IsSorted = m_IsSorted;
    // A nameless parent is not carried over, so the copy then has no parent.
    if (!IsParentEmpty())
        result->m_Parent = m_Parent;
    for (const XMLAttribute& attribute : attributes)
        result->attributes.push_back(attribute.copy());
    // Appended rather than inserted: equal names of a sorted tag keep their order.
    for (const XMLTagPtr& child : children)
    {
        XMLTagPtr childCopy = child->copy();
        // The recursive copy linked the child to this original tag, or to nothing if it is
        // nameless, so the link is redirected to the new parent.
        childCopy->m_Parent = result;
        result->children.push_back(std::move(childCopy));
    }
    return result;
}
} // namespace XMLParse
