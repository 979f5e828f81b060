/*
 * Finds chat markers and widget tags in a text by hand-written scanning, and builds or neutralises
 * such text. Each scanner walks left to right and appends its matches to `out` without clearing
 * it, at most `limit` per call, and matches never overlap. Group 0 is the whole match and the
 * later groups are its fields, all as half-open byte ranges into the scanned text. The three
 * message markers share ScanMarker; the writers at the end produce text that those scanners read
 * back as intended.
 */
#include "game/GameLogic/ChatMarkupScan.h"

#include "game/GameLogic/ChatMarkup.h"

namespace GameLogic::ChatMarkup
{
namespace
{
constexpr std::size_t npos = std::string_view::npos;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The next position of one character at or after `from`, remembered: callers ask with `from`
// never decreasing, so all their questions together read the text once.
class NextOf
{
public:
    NextOf(std::string_view text, char c) : m_Text(text), m_Char(c) {}
    std::size_t From(std::size_t from)
    {
        // A remembered position at or after `from` is still the nearest one, as long as `from`
        // never decreases. A smaller `from` could miss an earlier occurrence.
        if (m_Known != npos && m_Known >= from)
            return m_Known;
        // Once a search has failed, no later start can succeed, so the rest of the text is not
        // read again.
        if (m_Exhausted)
            return npos;
        m_Known = m_Text.find(m_Char, from);
        m_Exhausted = m_Known == npos;
        return m_Known;
    }

private:
    std::string_view m_Text;
    char m_Char;
    std::size_t m_Known = npos;
    bool m_Exhausted = false;
};

// Reads one or more digits at `at`; returns the end, or npos.
std::size_t Digits(std::string_view text, std::size_t at, bool allowEmpty = false)
{
    std::size_t i = at;
    while (i < text.size() && IsDigit(text[i]))
        ++i;
    // With `allowEmpty`, an empty run returns `at` itself, which callers can tell from npos. The
    // run has no length limit, so a group's number may exceed an integer type.
    if (i == at && !allowEmpty)
        return npos;
    return i;
}

bool Expect(std::string_view text, std::size_t at, char c)
{
    return at < text.size() && text[at] == c;
}

// The three chat markers: a prefix, colon-separated digit fields and a free last field that
// runs to the first '}'. `signedField` is the index of the field that may start with '-',
// `emptyField` the one that may be empty (-1 for none).
void ScanMarker(std::string_view text, std::string_view prefix, int digitFields, int signedField, int emptyField,
                MarkerMatches& out, std::size_t limit)
{
    // Example with the item form, "{i:2:15::Sword}": the digit fields become {3,4}, {5,7} and the
    // empty {8,8}, the name {9,14}, and the whole match {0,15}.
    NextOf close(text, kMarkerClose);
    std::size_t found = 0;
    std::size_t pos = 0;
    while (found < limit)
    {
        const std::size_t at = text.find(prefix, pos);
        if (at == npos)
            return;
        MarkerMatch m;
        m.groupCount = digitFields + 2;
        std::size_t i = at + prefix.size();
        bool ok = true;
        for (int f = 0; f < digitFields && ok; ++f)
        {
            // Taken before the sign is skipped, so that a '-' belongs to the group.
            const std::size_t start = i;
            if (f == signedField && Expect(text, i, '-'))
                ++i;
            const std::size_t end = Digits(text, i, f == emptyField);
            if (end == npos || !Expect(text, end, kMarkerSeparator))
            {
                ok = false;
                break;
            }
            m.groups[static_cast<std::size_t>(f + 1)] = {start, end};
            i = end + 1;
        }
        if (!ok)
        {
            // Resume just past the failed start, not past the text already read: in "{l:{l:1:2:x}"
            // the first prefix fails and the real marker begins at 3.
            pos = at + 1;
            continue;
        }
        // The last field may be empty and may contain ':' or '{'; a prefix inside it is part of
        // the name and starts no match of its own.
        const std::size_t last = close.From(i);
        if (last == npos)
            return; // no '}' is left for this or any later marker
        m.groups[static_cast<std::size_t>(digitFields + 1)] = {i, last};
        m.groups[0] = {at, last + 1};
        out.push_back(m);
        ++found;
        pos = last + 1;
    }
}
} // namespace

// The third digit field (index 2) may be empty, and no field may be negative.
void ScanItemLinks(std::string_view text, MarkerMatches& out, std::size_t limit)
{
    ScanMarker(text, kItemLinkPrefix, 3, -1, 2, out, limit);
}

// Only the id, field index 1, may carry a minus sign.
void ScanLinks(std::string_view text, MarkerMatches& out, std::size_t limit)
{
    ScanMarker(text, kLinkPrefix, 2, 1, -1, out, limit);
}

// Only the set must be digits; the rank is the free last field, so callers may receive any text
// without '}' there.
void ScanTitles(std::string_view text, MarkerMatches& out, std::size_t limit)
{
    ScanMarker(text, kTitlePrefix, 1, -1, -1, out, limit);
}

void ScanLinkTags(std::string_view text, MarkerMatches& out, std::size_t limit)
{
    const std::string_view open = kLinkOpenTag;
    const std::string_view closeTag = kLinkCloseTag;
    NextOf gt(text, '>');
    std::size_t found = 0;
    std::size_t pos = 0;
    std::size_t closeKnown = npos;
    while (found < limit)
    {
        const std::size_t at = text.find(open, pos);
        if (at == npos)
            return;
        const std::size_t nameBegin = at + open.size();
        const std::size_t nameEnd = gt.From(nameBegin);
        if (nameEnd == npos)
            return;
        const std::size_t body = nameEnd + 1;
        // Search again only when the remembered closing tag lies before this body. This keeps many
        // opening tags from each rescanning the same text.
        if (closeKnown == npos || closeKnown < body)
            closeKnown = text.find(closeTag, body);
        if (closeKnown == npos)
            return; // the body is lazy: it ends at the first closing tag, and none is left
        MarkerMatch m;
        m.groupCount = 3;
        m.groups[1] = {nameBegin, nameEnd};
        m.groups[2] = {body, closeKnown};
        m.groups[0] = {at, closeKnown + closeTag.size()};
        out.push_back(m);
        ++found;
        // Continuing behind the closing tag means that an opening tag inside the body is not
        // reported separately.
        pos = m.end();
    }
}

void ScanPositionTags(std::string_view text, MarkerMatches& out, std::size_t limit)
{
    const std::string_view open = kPositionTagPrefix;
    NextOf gt(text, '>');
    std::size_t found = 0;
    std::size_t pos = 0;
    while (found < limit)
    {
        const std::size_t at = text.find(open, pos);
        if (at == npos)
            return;
        const std::size_t nameBegin = at + open.size();
        // The name holds no '>', so the tag's end is the first '>' after its start.
        const std::size_t end = gt.From(nameBegin);
        if (end == npos)
            return;
        // The '/' must come after the prefix and directly before '>'. Earlier slashes stay in the
        // name: "<pos=a/b/>" gives the name {5,8}, which is "a/b".
        if (end == nameBegin || text[end - 1] != '/')
        {
            pos = at + 1;
            continue;
        }
        MarkerMatch m;
        m.groupCount = 2;
        m.groups[1] = {nameBegin, end - 1};
        m.groups[0] = {at, end + 1};
        out.push_back(m);
        ++found;
        pos = end + 1;
    }
}

void ScanImageTags(std::string_view text, MarkerMatches& out, std::size_t limit)
{
    const std::string_view open = kImageTagPrefix;
    const std::string_view size = kImageTagSize;
    const std::string_view end = kImageTagEnd;
    std::size_t nameStop = npos; // first ' ' or '>' at or after the current name, remembered
    std::size_t found = 0;
    std::size_t pos = 0;
    while (found < limit)
    {
        const std::size_t at = text.find(open, pos);
        if (at == npos)
            return;
        const std::size_t nameBegin = at + open.size();
        if (nameStop == npos || nameStop < nameBegin)
            nameStop = text.find_first_of(" >", nameBegin);
        MarkerMatch m;
        m.groupCount = 3;
        std::size_t i = nameStop;
        // The npos test has to come first, since compare throws for a start beyond the text. A
        // name stopped by '>' fails the comparison with " size=".
        bool ok = nameStop != npos && nameStop > nameBegin && text.compare(i, size.size(), size) == 0;
        std::size_t numberBegin = 0;
        if (ok)
        {
            numberBegin = i + size.size();
            i = Digits(text, numberBegin);
            ok = i != npos;
        }
        // The point is taken only with a digit behind it. "1.5" is read whole, while "1./>" leaves
        // `i` at the point and the end check refuses the tag.
        if (ok && Expect(text, i, '.') && i + 1 < text.size() && IsDigit(text[i + 1]))
            i = Digits(text, i + 1);
        if (ok)
            ok = text.compare(i, end.size(), end) == 0;
        if (!ok)
        {
            // Without a space or '>' after this name, no later tag can be complete either.
            if (nameStop == npos)
                return;
            pos = at + 1;
            continue;
        }
        m.groups[1] = {nameBegin, nameStop};
        m.groups[2] = {numberBegin, i};
        m.groups[0] = {at, i + end.size()};
        out.push_back(m);
        ++found;
        pos = m.end();
    }
}

void ScanEmotionTokens(std::string_view text, MarkerMatches& out, std::size_t limit)
{
    std::size_t found = 0;
    std::size_t pos = 0;
    while (found < limit)
    {
        const std::size_t at = text.find(kEmotionMarker, pos);
        if (at == npos)
            return;
        // Takes the whole digit run, however long, so "#123" is one match {0,4}. In "##07" the
        // first '#' has no digit and the match is {1,4}.
        const std::size_t end = Digits(text, at + 1);
        if (end == npos)
        {
            pos = at + 1;
            continue;
        }
        MarkerMatch m;
        m.groupCount = 1;
        m.groups[0] = {at, end};
        out.push_back(m);
        ++found;
        pos = end;
    }
}

// Replaces '<' only; braces pass through unchanged. Each replacement turns one byte into three, so
// byte offsets into `text` do not carry over to `out`.
void AppendNeutralised(std::string& out, std::string_view text)
{
    std::size_t pos = 0;
    while (pos < text.size())
    {
        const std::size_t lt = text.find('<', pos);
        if (lt == npos)
        {
            out.append(text.substr(pos));
            return;
        }
        out.append(text.substr(pos, lt - pos));
        out.append(kTagOpenLookAlike);
        pos = lt + 1;
    }
}
void AppendTypedNeutralised(std::string& out, std::string_view text)
{
    // Going byte by byte is sound for UTF-8, because the bytes of a multi-byte character are all
    // 0x80 or above and never equal these ASCII characters.
    for (const char c : text)
    {
        if (c == '<')
            out.append(kTypedTagOpenLookAlike);
        else if (c == '{')
            out.append(kTypedMarkerOpenLookAlike);
        else if (c == kMarkerClose)
            out.append(kTypedMarkerCloseLookAlike);
        else
            out.push_back(c);
    }
}

std::string TypedNeutralised(std::string_view text)
{
    std::string out;
    // A lower bound only: a replaced character grows from one byte to three.
    out.reserve(text.size());
    AppendTypedNeutralised(out, text);
    return out;
}

// Replaces the same three characters as the string form, one unit for one, so a text's length in
// UTF-16 units does not change.
char16_t TypedNeutralised(char16_t c)
{
    switch (c)
    {
    case u'<':
        return kTypedTagOpenLookAlikeUnit;
    case u'{':
        return kTypedMarkerOpenLookAlikeUnit;
    case u'}':
        return kTypedMarkerCloseLookAlikeUnit;
    default:
        return c;
    }
}

// The result has the form ScanItemLinks reads. Kind 2, id 15, colour type -1 and text "Hi" give
// "{i:2:15::Hi}".
std::string PigeonLinkMarker(int kind, long long id, int colourType, std::string_view text)
{
    std::string out = kItemLinkPrefix;
    out += std::to_string(kind < 0 ? 0 : kind);
    out += kMarkerSeparator;
    // The marker's id field holds digits only: a negative id cannot travel.
    out += std::to_string(id < 0 ? 0 : id);
    out += kMarkerSeparator;
    // A negative type leaves the field empty, which is the one field ScanItemLinks allows to be
    // empty.
    if (colourType >= 0)
        out += std::to_string(colourType);
    out += kMarkerSeparator;
    // A raw '}' in the text would end the marker early, so it is replaced before the real closing
    // brace is added.
    AppendTypedNeutralised(out, text);
    out += kMarkerClose;
    return out;
}
} // namespace GameLogic::ChatMarkup
