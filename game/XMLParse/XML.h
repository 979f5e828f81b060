// Builds tag trees from text of the game's XML subset (see TinyXmlReader). Nesting deeper than
// kMaxXmlDepth ends the scan with what was read and an error line.
#pragma once

#include "game/XMLParse/XMLTag.h"

#include <optional>
#include <string>
#include <vector>

namespace XMLParse
{
class TinyXmlReader;

constexpr int kMaxXmlDepth = 256;

class XML
{
public:
    // The only top-level element, or a root named kXmlRootName holding all of them (the
    // elements' parent links are not set).
    static XMLTagPtr parseAsXML(const std::string& text, bool sorted = false);
    // The first tag's subtree when it opens; else an empty tag.
    static XMLTagPtr parseXmlString(const std::string& text, bool sorted = false);
    // Every top-level opening or self-closing tag's subtree; sorted inserts in name order.
    static std::vector<XMLTagPtr> parseXmlList(const std::string& text, bool sorted = false);
    // The list of the text asset at a resource path of the bundle cache; nothing when the asset
    // is missing.
    static std::optional<std::vector<XMLTagPtr>> parseXmlResource(const std::string& path, bool sorted = false);
    // As parseAsXML over the asset, the root named after the path's last component; null when
    // the asset is missing.
    static XMLTagPtr parseXmlResourceTag(const std::string& path, bool sorted = false);
    // The subtree of the reader's current (opening) tag, read up to its closing tag.
    static XMLTagPtr parseTag(TinyXmlReader& reader, bool sorted = false);
    static XMLTagPtr parseShortTag(TinyXmlReader& reader, bool sorted);
};
} // namespace XMLParse
