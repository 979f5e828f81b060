#include "game/XMLParse/XML.h"

#include "game/Global/LogModule.h"
#include "game/Global/ResManager.h"
#include "game/XMLParse/TinyXmlReader.h"
#include "scripting-api/TextAssetRef.h"

namespace XMLParse
{
XMLTagPtr XML::parseShortTag(TinyXmlReader& reader, bool sorted)
{
    return std::make_shared<XMLTag>(reader.tagName, std::string(), reader.attributes, sorted);
}

XMLTagPtr XML::parseTag(TinyXmlReader& reader, bool sorted)
{
    auto root = std::make_shared<XMLTag>(reader.tagName, reader.content, reader.attributes, sorted);
    // The open tags, innermost last: a loop rather than a call per level, and a bound on the
    // nesting so a hostile file can neither exhaust the stack here nor in the tree's teardown.
    std::vector<XMLTagPtr> open{root};
    while (!open.empty())
    {
        XMLTag& current = *open.back();
        if (!reader.Read(current.name))
        {
            open.pop_back();
            continue;
        }
        if (reader.isOpeningTag)
        {
            if (open.size() >= static_cast<size_t>(kMaxXmlDepth))
            {
                LogModule::Error("XML nested deeper than {0} levels; reading stops at <{1}>", kMaxXmlDepth,
                                 reader.tagName);
                reader.Stop();
                break;
            }
            auto child = std::make_shared<XMLTag>(reader.tagName, reader.content);
            if (!reader.attributes.empty())
                child->attributes = reader.attributes;
            if (sorted)
                child->set_isSorted(true);
            current.insert(child);
            open.push_back(std::move(child));
        }
        else if (reader.isShortTag)
        {
            current.insert(parseShortTag(reader, sorted));
        }
    }
    return root;
}

std::vector<XMLTagPtr> XML::parseXmlList(const std::string& text, bool sorted)
{
    std::vector<XMLTagPtr> list;
    TinyXmlReader reader(text);
    while (reader.Read())
    {
        XMLTagPtr tag;
        if (reader.isOpeningTag)
            tag = parseTag(reader, sorted);
        else if (reader.isShortTag)
            tag = parseShortTag(reader, sorted);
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
    TinyXmlReader reader(text);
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
