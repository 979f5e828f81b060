#include "game/XMLParse/TinyXmlReader.h"
#include "game/XMLParse/XmlText.h"

#include "game/XMLParse/XMLTag.h"

#include <cstring>

namespace XMLParse
{
int TinyXmlReader::IndexOf(char c, int from) const
{
    if (from < 0 || static_cast<size_t>(from) >= m_Text.size())
        return -1;
    const size_t at = m_Text.find(c, static_cast<size_t>(from));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

bool TinyXmlReader::Read()
{
    // Declarations, comments and document types are skipped up to the next '<', even one
    // inside a comment; a loop rather than a call per skipped tag.
    for (;;)
    {
        if (m_Position < 0)
            return false;
        m_Position = IndexOf('<', m_Position);
        if (m_Position < 0)
            return false;
        ++m_Position;
        // A text that ends with '<' ends the scan there.
        if (static_cast<size_t>(m_Position) >= m_Text.size())
        {
            m_Position = -1;
            return false;
        }
        const char first = m_Text[m_Position];
        if (first != '?' && first != '!')
            break;
    }

    // The name ends at the first space inside the tag; the search stops at the tag's end, so a
    // text without spaces is not scanned to its end once per tag.
    const char* const text = m_Text.data();
    const int tagEnd = IndexOf('>', m_Position);
    int nameEnd = tagEnd;
    if (tagEnd != -1)
    {
        const void* space = std::memchr(text + m_Position, ' ', static_cast<size_t>(tagEnd - m_Position));
        if (space != nullptr)
            nameEnd = static_cast<int>(static_cast<const char*>(space) - text);
    }

    isShortTag = false;
    attributes.clear();
    if (tagEnd == -1)
    {
        m_Position = -1;
        return false;
    }
    if (tagEnd - nameEnd > 1)
        isShortTag = ParseAttributes(m_Text.substr(nameEnd, tagEnd - nameEnd));

    // Assigned in place: the reader's strings keep their storage from tag to tag. A closing
    // tag's name is read without its slash.
    const bool closing = text[m_Position] == '/';
    const size_t nameBegin = static_cast<size_t>(m_Position) + (closing ? 1 : 0);
    tagName.assign(text + nameBegin, static_cast<size_t>(nameEnd) - nameBegin);
    m_Position = tagEnd;

    if (closing)
    {
        isOpeningTag = false;
        return true;
    }
    if (isShortTag)
    {
        isOpeningTag = false;
        return true;
    }
    isOpeningTag = true;
    const int next = IndexOf('<', tagEnd + 1);
    if (next == -1)
    {
        m_Position = -1;
        return false;
    }
    // The next Read starts there: nothing before it is a tag.
    m_Position = next;
    size_t begin = static_cast<size_t>(tagEnd + 1);
    size_t end = static_cast<size_t>(next);
    while (begin < end && IsXmlTrimmedSpace(m_Text[begin]))
        ++begin;
    while (end > begin && IsXmlTrimmedSpace(m_Text[end - 1]))
        --end;
    content.clear();
    AppendDecodedXmlText(content, m_Text.substr(begin, end - begin));
    return true;
}

bool TinyXmlReader::Read(const std::string& endTag)
{
    if (!Read())
        return false;
    if (tagName == endTag)
        return isOpeningTag;
    return true;
}

bool TinyXmlReader::ParseAttributes(std::string_view text)
{
    size_t first = 0;
    size_t last = text.size();
    while (first < last && IsXmlTrimmedSpace(text[first]))
        ++first;
    while (last > first && IsXmlTrimmedSpace(text[last - 1]))
        --last;
    const std::string_view trimmed = text.substr(first, last - first);
    if (trimmed.empty())
        return false;
    // Tokens between single spaces (two spaces make an empty one); a lone slash closes the tag
    // only as the last token.
    bool closesItself = false;
    for (size_t start = 0;;)
    {
        const size_t space = trimmed.find(' ', start);
        const bool isLast = space == std::string_view::npos;
        const std::string_view token = trimmed.substr(start, isLast ? std::string_view::npos : space - start);
        if (token == "/")
            closesItself = isLast;
        else
        {
            size_t split = token.find('=');
            if (split == std::string_view::npos)
                split = token.find(':');
            if (split == std::string_view::npos)
                attributes.emplace_back(std::string(token));
            else
            {
                std::string value;
                AppendDecodedXmlText(value, token.substr(split + 1));
                attributes.emplace_back(std::string(token.substr(0, split)),
                                        std::optional<std::string>(std::move(value)));
            }
        }
        if (isLast)
            break;
        start = space + 1;
    }
    return closesItself;
}
} // namespace XMLParse
