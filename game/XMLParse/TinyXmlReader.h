// A forward-only scanner over the game's XML subset: one tag per Read, with its name,
// attributes and (for opening tags) trimmed content. Declarations and comments are skipped;
// malformed text ends the scan, it never raises.
#pragma once

#include "game/XMLParse/XMLAttribute.h"

#include <string>
#include <vector>

namespace XMLParse
{
class TinyXmlReader
{
public:
    explicit TinyXmlReader(std::string text) : m_Text(std::move(text)) {}

    // Advances to the next tag; false at the end of the text or of what could be read.
    bool Read();
    // As Read, and false at the closing (or self-closing) tag named endTag.
    bool Read(const std::string& endTag);
    int IndexOf(char c, int from) const;
    // Ends the scan: every later Read answers false.
    void Stop() { m_Position = -1; }

    std::string tagName;
    std::string content;
    std::vector<XMLAttribute> attributes;
    bool isOpeningTag = false;
    bool isShortTag = false;

private:
    // Splits the text between a tag's name and its '>' into attributes; true when it ends
    // with a lone slash (the tag closes itself).
    bool ParseAttributes(const std::string& text);

    std::string m_Text;
    int m_Position = 0;
};
} // namespace XMLParse
