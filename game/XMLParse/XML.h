// Builds tag trees from text of the game's XML subset (see TinyXmlReader). Nesting deeper than
// kMaxXmlDepth ends the scan with what was read and an error line.
#pragma once

#include "game/XMLParse/XMLTag.h"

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
    // The subtree of the reader's current (opening) tag, read up to its closing tag.
    static XMLTagPtr parseTag(TinyXmlReader& reader, bool sorted = false);
    static XMLTagPtr parseShortTag(TinyXmlReader& reader, bool sorted);
};
} // namespace XMLParse
