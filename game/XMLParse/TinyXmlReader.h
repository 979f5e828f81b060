// A forward-only scanner over the game's XML subset: one tag per Read, with its name,
// attributes and (for opening tags) trimmed content. Declarations and comments are skipped;
// malformed text ends the scan, it never raises.
#pragma once

#include "game/XMLParse/XMLAttribute.h"

#include <string>
#include <string_view>
#include <vector>

namespace XMLParse
{
class TinyXmlReader
{
public:
    explicit TinyXmlReader(std::string text) : m_Owned(std::move(text)), m_Text(m_Owned) {}
    // Reads a text the caller keeps alive and unchanged for the reader's life, without a copy.
    struct Borrowed
    {
    };
    TinyXmlReader(Borrowed, std::string_view text) : m_Text(text) {}
    // The text may live inside the reader.
    TinyXmlReader(const TinyXmlReader&) = delete;
    TinyXmlReader& operator=(const TinyXmlReader&) = delete;

    // Advances to the next tag; false at the end of the text or of what could be read.
    bool Read();
    // As Read, and false at the closing (or self-closing) tag named endTag.
    bool Read(const std::string& endTag);
    int IndexOf(char c, int from) const;
    // Ends the scan: every later Read answers false.
    void Stop() { m_Position = -1; }
    size_t TextLength() const { return m_Text.size(); }

    std::string tagName;
    std::string content;
    std::vector<XMLAttribute> attributes;
    bool isOpeningTag = false;
    bool isShortTag = false;

private:
    // Splits the text between a tag's name and its '>' into attributes; true when it ends
    // with a lone slash (the tag closes itself).
    bool ParseAttributes(std::string_view text);

    std::string m_Owned;
    std::string_view m_Text;
    int m_Position = 0;
};
} // namespace XMLParse
