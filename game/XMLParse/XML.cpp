#include "game/XMLParse/XML.h"

#include "game/Global/LogModule.h"
#include "game/Global/ResManager.h"
#include "game/XMLParse/TinyXmlReader.h"
#include "game/XMLParse/XmlTagArena.h"
#include "scripting-api/TextAssetRef.h"

#include <cstddef>
#include <iterator>
#include <span>

namespace XMLParse
{
// One document's reading. Its tags share an arena, and the children of each open tag wait
// here, on one stack for the whole document, until the tag closes: each tag's list is then
// allocated once, at its final size. The stacks are the thread's, kept from document to
// document, unless a reading on this thread is already using them.
class XmlTreeBuilder
{
public:
    // Store files spend some 30 bytes of text per tag.
    explicit XmlTreeBuilder(size_t textLength)
        : m_Arena(XmlTagArena::Create(textLength / 30 * (sizeof(XMLTag) + 4 * sizeof(void*)), false)),
          m_Stacks(s_ThreadStacks.busy ? m_OwnStacks : s_ThreadStacks)
    {
        m_Stacks.busy = true;
    }
    ~XmlTreeBuilder();
    XmlTreeBuilder(const XmlTreeBuilder&) = delete;
    XmlTreeBuilder& operator=(const XmlTreeBuilder&) = delete;

    // The subtree of the reader's current opening tag, read up to its closing tag.
    XMLTagPtr ReadTree(TinyXmlReader& reader, bool sorted);
    XMLTagPtr NewTag(const TinyXmlReader& reader, bool withContent, bool sorted) const;

private:
    struct OpenTag
    {
        XMLTag* tag;
        // Where its children start on the stack.
        size_t firstChild;
    };
    struct Stacks
    {
        std::vector<XMLTagPtr> children;
        std::vector<OpenTag> open;
        bool busy = false;
    };
    void Add(const OpenTag& parent, XMLTagPtr child);
    void Close(const OpenTag& open);

    static thread_local Stacks s_ThreadStacks;
    XmlTagArena* m_Arena;
    Stacks m_OwnStacks;
    Stacks& m_Stacks;
    std::vector<XMLTagPtr>& m_Children = m_Stacks.children;
    std::vector<OpenTag>& m_Open = m_Stacks.open;
};

thread_local XmlTreeBuilder::Stacks XmlTreeBuilder::s_ThreadStacks;

XmlTreeBuilder::~XmlTreeBuilder()
{
    // A reading stopped by an exception leaves tags behind.
    m_Children.clear();
    m_Open.clear();
    // A document of very many siblings does not leave its stack with the thread for good.
    constexpr size_t kKeptEntries = 1024;
    if (m_Children.capacity() > kKeptEntries)
        std::vector<XMLTagPtr>().swap(m_Children);
    if (m_Open.capacity() > kKeptEntries)
        std::vector<OpenTag>().swap(m_Open);
    m_Stacks.busy = false;
    m_Arena->Release();
}

XMLTagPtr XmlTreeBuilder::NewTag(const TinyXmlReader& reader, bool withContent, bool sorted) const
{
    // Copied once each, straight from the reader's texts.
    XMLTagPtr tag = std::allocate_shared<XMLTag>(XmlTagArenaAllocator<XMLTag>(m_Arena));
    tag->name = reader.tagName;
    if (withContent)
        tag->content = reader.content;
    if (!reader.attributes.empty())
        tag->attributes = reader.attributes;
    // It has no children yet, which set_isSorted would sort.
    tag->m_IsSorted = sorted;
    return tag;
}

void XmlTreeBuilder::Add(const OpenTag& parent, XMLTagPtr child)
{
    // As XMLTag::insert does, so a document reads into the tree that inserting its tags one by
    // one would build.
    child->m_Parent = parent.tag->weak_from_this();
    if (!parent.tag->m_IsSorted)
    {
        m_Children.push_back(std::move(child));
        return;
    }
    const std::span<const XMLTagPtr> siblings(m_Children.data() + parent.firstChild,
                                              m_Children.size() - parent.firstChild);
    const int found = XMLTag::BinarySearch(siblings, child->name);
    m_Children.insert(m_Children.begin() + static_cast<std::ptrdiff_t>(parent.firstChild) +
                          (found >= 0 ? found : ~found),
                      std::move(child));
}

void XmlTreeBuilder::Close(const OpenTag& open)
{
    const auto first = m_Children.begin() + static_cast<std::ptrdiff_t>(open.firstChild);
    open.tag->children.assign(std::make_move_iterator(first), std::make_move_iterator(m_Children.end()));
    m_Children.erase(first, m_Children.end());
}

XMLTagPtr XmlTreeBuilder::ReadTree(TinyXmlReader& reader, bool sorted)
{
    XMLTagPtr root = NewTag(reader, true, sorted);
    // The open tags, innermost last: a loop rather than a call per level, and a bound on the
    // nesting so a hostile file can neither exhaust the stack here nor in the tree's teardown.
    // The stack of children keeps every open tag but the root alive.
    m_Open.clear();
    m_Open.push_back({root.get(), m_Children.size()});
    while (!m_Open.empty())
    {
        const OpenTag current = m_Open.back();
        if (!reader.Read(current.tag->name))
        {
            Close(current);
            m_Open.pop_back();
            continue;
        }
        if (reader.isOpeningTag)
        {
            if (m_Open.size() >= static_cast<size_t>(kMaxXmlDepth))
            {
                LogModule::Error("XML nested deeper than {0} levels; reading stops at <{1}>", kMaxXmlDepth,
                                 reader.tagName);
                reader.Stop();
                break;
            }
            XMLTagPtr child = NewTag(reader, true, sorted);
            XMLTag* opened = child.get();
            Add(current, std::move(child));
            m_Open.push_back({opened, m_Children.size()});
        }
        else if (reader.isShortTag)
        {
            Add(current, NewTag(reader, false, sorted));
        }
    }
    // What was read of the tags left open when the scan stopped.
    for (; !m_Open.empty(); m_Open.pop_back())
        Close(m_Open.back());
    return root;
}

XMLTagPtr XML::parseShortTag(TinyXmlReader& reader, bool sorted)
{
    return std::make_shared<XMLTag>(reader.tagName, std::string(), reader.attributes, sorted);
}

XMLTagPtr XML::parseTag(TinyXmlReader& reader, bool sorted)
{
    XmlTreeBuilder builder(reader.TextLength());
    return builder.ReadTree(reader, sorted);
}

std::vector<XMLTagPtr> XML::parseXmlList(const std::string& text, bool sorted)
{
    std::vector<XMLTagPtr> list;
    TinyXmlReader reader(TinyXmlReader::Borrowed{}, text);
    XmlTreeBuilder builder(text.size());
    while (reader.Read())
    {
        XMLTagPtr tag;
        if (reader.isOpeningTag)
            tag = builder.ReadTree(reader, sorted);
        else if (reader.isShortTag)
            tag = builder.NewTag(reader, false, sorted);
        else
            continue;
        if (!sorted)
        {
            list.push_back(std::move(tag));
            continue;
        }
        const int found = XMLTag::BinarySearch(list, tag->name);
        list.insert(list.begin() + (found >= 0 ? found : ~found), std::move(tag));
    }
    return list;
}

XMLTagPtr XML::parseAsXML(const std::string& text, bool sorted)
{
    std::vector<XMLTagPtr> list = parseXmlList(text, sorted);
    if (list.size() == 1)
        return list.front();
    auto root = std::make_shared<XMLTag>(kXmlRootName);
    root->children = std::move(list);
    root->m_IsSorted = sorted;
    return root;
}

XMLTagPtr XML::parseXmlString(const std::string& text, bool sorted)
{
    TinyXmlReader reader(TinyXmlReader::Borrowed{}, text);
    if (reader.Read() && reader.isOpeningTag)
        return parseTag(reader, sorted);
    return std::make_shared<XMLTag>(sorted);
}

std::optional<std::vector<XMLTagPtr>> XML::parseXmlResource(const std::string& path, bool sorted)
{
    const OrvaneEngine::TextAssetRef asset = ResManager::LoadAsset<OrvaneEngine::TextAsset>(path);
    if (!asset)
        return std::nullopt;
    return parseXmlList(asset.get_text(), sorted);
}

XMLTagPtr XML::parseXmlResourceTag(const std::string& path, bool sorted)
{
    std::optional<std::vector<XMLTagPtr>> list = parseXmlResource(path, sorted);
    if (!list)
        return nullptr;
    if (list->size() == 1)
        return list->front();
    const size_t slash = path.rfind('/');
    auto root = std::make_shared<XMLTag>(slash == std::string::npos ? path : path.substr(slash + 1));
    root->children = std::move(*list);
    root->m_IsSorted = sorted;
    return root;
}
} // namespace XMLParse
