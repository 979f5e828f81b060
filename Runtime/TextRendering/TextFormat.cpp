/*
 * Scans a UTF-16 string for markup tags, turns them into a flat list of pushes and pops, and
 * applies such entries to a stack of formats. GetFormatString drives the scan: it jumps from '<'
 * to '<', lets GetTag identify the tag, reads values through GetParameter or ParseImageParameters,
 * and has ValidateFormat decide whether the list is kept. One index is passed by reference through
 * these helpers, so each reader starts where the one before it stopped. FormatStack::PushFormat is
 * the consuming side and takes one change at a time, in list order.
 */
#include "Runtime/TextRendering/TextFormat.h"

#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Utilities/UTF16String.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace TextRenderingPrivate
{
// Indexed by FormattingTag, so both must keep the same order. Names are lower case because only
// the text's side is folded when they are compared.
const char* const kFormattingTagStrings[kFormatTagCount] = {"b",    "i", "color", "size",  "material",
                                                            "quad", "x", "y",     "width", "height"};

namespace
{
// Tag text is compared byte-wise: each unit contributes its low 8 bits.
char TagUnit(const UTF16String& text, int pos)
{
    return static_cast<char>(text.text[pos] & 0xFF);
}

// The first '<' at or after p, or the length when there is none: most text holds no tag, and
// only a '<' can start one, so eight units are looked at a step.
int NextTagStart(const UTF16String& text, int p)
{
#if defined(__SSE2__)
    static_assert(sizeof(UTF16) == 2, "a unit is two bytes");
    const __m128i open = _mm_set1_epi16('<');
    for (; p + 8 <= text.length; p += 8)
    {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.text + p));
        // The mask has two bits per unit, hence the halving below: a '<' in unit 3 sets bits 6 and
        // 7, and 6 / 2 gives 3.
        const int found = _mm_movemask_epi8(_mm_cmpeq_epi16(units, open));
        if (found != 0)
            return p + __builtin_ctz(static_cast<unsigned>(found)) / 2;
    }
#endif
    // Finishes the last units, fewer than eight after the vector loop, or scans the whole text
    // without SSE2.
    while (p < text.length && text.text[p] != '<')
        ++p;
    return p;
}

char FoldTagLetter(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// Whether the name's characters follow at pos; end is the index after the name.
bool TagNameMatches(const UTF16String& text, int pos, const char* name, int& end)
{
    int at = pos;
    for (const char* c = name; *c != 0; ++c, ++at)
    {
        if (at >= text.length || FoldTagLetter(TagUnit(text, at)) != *c)
            return false;
    }
    // Written only on a full match; a failed try leaves the caller's value alone.
    end = at;
    return true;
}

ColorRGBA32 ParseTagColor(const std::string& value)
{
    ColorRGBA32 color(255, 255, 255, 255);
    if (!TryParseHtmlColor(value, color))
        color = ColorRGBA32(255, 255, 255, 255);
    return color;
}

// A leading number the way "%f" reads one, in every locale; false when there is none, so
// the component keeps its default.
bool ParseTagFloat(const std::string& value, float& out, bool& finite)
{
    size_t at = 0;
    // std::from_chars skips no white space and takes no leading '+', so both are stepped over by
    // hand.
    while (at < value.size() && (value[at] == ' ' || value[at] == '\t' || value[at] == '\n' || value[at] == '\r' ||
                                 value[at] == '\f' || value[at] == '\v'))
        ++at;
    if (at < value.size() && value[at] == '+')
        ++at;
    float parsed = 0.0f;
    const auto result = std::from_chars(value.data() + at, value.data() + value.size(), parsed);
    if (result.ec == std::errc::invalid_argument)
        return false;
    if (result.ec == std::errc::result_out_of_range)
    {
        finite = false;
        return false;
    }
    // from_chars also accepts "inf" and "nan", which parse without an error and are caught only
    // here.
    finite = std::isfinite(parsed);
    out = parsed;
    return true;
}
} // namespace

// On a match pos moves to the unit right after the name, where GetParameter expects its '='; on -1
// it stays put.
int GetTag(const UTF16String& text, int& pos, bool& closing)
{
    if (pos < 0 || pos + 1 >= text.length || text.text[pos] != '<')
        return -1;
    int nameStart = pos + 1;
    closing = text.text[nameStart] == '/';
    if (closing)
        ++nameStart;
    for (int id = 0; id < kFormatTagCount; ++id)
    {
        int end = 0;
        if (!TagNameMatches(text, nameStart, kFormattingTagStrings[id], end) || end >= text.length)
            continue;
        const UTF16 next = text.text[end];
        // The unit after the name must end it: "<bold>" matches "b" but goes on with 'o', so it is
        // no tag. A closing tag takes no value, and only "quad" may be followed by a space.
        const bool accepted = (next == '=' && !closing) || (next == ' ' && id == kFormatTagQuad) || next == '>';
        if (!accepted)
            continue;
        pos = end;
        return id;
    }
    return -1;
}

int GetImageTag(const UTF16String& text, int& pos)
{
    for (int id = 0; id < kFormatTagCount; ++id)
    {
        int end = 0;
        if (TagNameMatches(text, pos, kFormattingTagStrings[id], end) && end < text.length && text.text[end] == '=')
        {
            pos = end;
            return id;
        }
    }
    return -1;
}

// Leaves pos on the '>' or space that ended the value, or at the text's end. Without an '=' at pos
// nothing is consumed and the value is empty.
std::string GetParameter(const UTF16String& text, int& pos, bool stopAtSpace)
{
    std::string value;
    if (pos >= text.length || text.text[pos] != '=')
        return value;
    ++pos;
    while (pos < text.length && text.text[pos] != '>' && !(stopAtSpace && text.text[pos] == ' '))
    {
        value += TagUnit(text, pos);
        ++pos;
    }
    // One pair of matching quotes is dropped: "'red'" has 5 characters and keeps the 3 from index
    // 1. Quotes do not shield a '>' or a separating space, as the value was already cut there.
    if (value.size() >= 3 && value.front() == value.back() && (value.front() == '\'' || value.front() == '"'))
        value = value.substr(1, value.size() - 2);
    return value;
}

bool ParseImageParameters(const UTF16String& text, int& pos, TextFormatChange& change)
{
    bool finite = true;
    // Each pass must move pos or the loop would not end: a value reader steps over its '=', and an
    // unmatched unit is skipped singly.
    while (pos < text.length && text.text[pos] != '>')
    {
        const int id = GetImageTag(text, pos);
        switch (id)
        {
        case kFormatTagColor:
            change.flags |= kFormatColor;
            change.color = ParseTagColor(GetParameter(text, pos, true));
            break;
        case kFormatTagSize:
            change.flags |= kFormatSize;
            change.size = StringToInt(GetParameter(text, pos, true));
            break;
        case kFormatTagMaterial:
            change.flags |= kFormatMaterial;
            change.material = StringToInt(GetParameter(text, pos, true));
            break;
        case kFormatTagX:
        case kFormatTagY:
        case kFormatTagWidth:
        case kFormatTagHeight:
        {
            // In the order of the tag ids from kFormatTagX on: width is id 8, and 8 - 6 picks
            // entry 2.
            float* components[] = {&change.imageRect.x, &change.imageRect.y, &change.imageRect.width,
                                   &change.imageRect.height};
            float value = 0.0f;
            bool valueFinite = true;
            if (ParseTagFloat(GetParameter(text, pos, true), value, valueFinite) && valueFinite)
                *components[id - kFormatTagX] = value;
            // Sticky: a later good value does not rescue the tag. Text that is no number at all
            // only keeps the component's default.
            finite = finite && valueFinite;
            break;
        }
        case -1:
            ++pos;
            break;
        default: // "b", "i" and "quad" read nothing; the scan goes on from the "=".
            break;
        }
    }
    return finite;
}

bool ValidateFormat(const std::vector<TextFormatChange>& changes)
{
    std::vector<int> open;
    for (const TextFormatChange& change : changes)
    {
        if ((change.flags & kFormatPop) != 0)
        {
            // A pop must carry exactly the flags of the newest open change. In "<b><i></b></i>"
            // the first pop brings 1 while 2 is on top, so the list is refused.
            if (open.empty() || open.back() != (change.flags & ~kFormatPop))
                return false;
            open.pop_back();
            continue;
        }
        if (static_cast<int>(open.size()) >= kMaxFormatNesting)
            return false;
        open.push_back(change.flags);
    }
    // A change never closed fails the list as well.
    return open.empty();
}

void GetFormatString(const UTF16String& text, std::vector<TextFormatChange>& changes)
{
    // Indexed by tag id. The rectangle names are attributes of "quad"; standing alone as tags they
    // carry just the pop bit, which equals no open change, so validation refuses the list.
    static const int kTagFlags[kFormatTagCount] = {kFormatBold,     kFormatItalic, kFormatColor, kFormatSize,
                                                   kFormatMaterial, kFormatImage,  kFormatPop,   kFormatPop,
                                                   kFormatPop,      kFormatPop};
    int p = 0;
    for (;;)
    {
        p = NextTagStart(text, p);
        if (p >= text.length)
            break;
        const int start = p;
        bool closing = false;
        const int id = GetTag(text, p, closing);
        if (id < 0)
        {
            // Only the '<' is passed, so a real tag right behind it is still found, as in "<<b>".
            ++p;
            continue;
        }
        TextFormatChange change;
        change.startPosition = start;
        change.flags = kTagFlags[id];
        bool isTag = true;
        if (closing)
            change.flags |= kFormatPop;
        else if (id == kFormatTagColor)
            change.color = ParseTagColor(GetParameter(text, p, false));
        else if (id == kFormatTagSize)
            change.size = StringToInt(GetParameter(text, p, false));
        else if (id == kFormatTagMaterial)
            change.material = StringToInt(GetParameter(text, p, false));
        else if (id == kFormatTagQuad)
            isTag = ParseImageParameters(text, p, change);
        if (!isTag)
        {
            // The parameter scan has moved p, so it returns to just behind this '<' and the same
            // stretch is searched again as plain text.
            p = start + 1;
            continue;
        }
        // A tag left open at the end of the text covers only what is there.
        change.length = std::min(p, text.length - 1) - start + 1;
        changes.push_back(change);
        if (id == kFormatTagQuad && !closing)
        {
            // An image has no closing tag, so its pop is added here. Copying the change keeps any
            // colour, size or material flags it gathered, which ValidateFormat needs to pair the
            // two.
            TextFormatChange closeImage = change;
            closeImage.flags |= kFormatPop;
            closeImage.length = 0;
            changes.push_back(closeImage);
        }
        p = p + 1;
    }
    if (!ValidateFormat(changes))
        changes.clear();
}

// Needs at least one entry, since a push starts from the top one.
void FormatStack::PushFormat(const TextFormatChange& change)
{
    if ((change.flags & kFormatPop) != 0)
    {
        // The base entry stays: validated lists never pop it, hostile ones must not empty it.
        if (size() > 1)
            pop_back();
        return;
    }
    // Starting from a copy lets nested tags add up: italic inside bold gives style 1 | 2 = 3, and
    // the pop brings back 1.
    TextFormat format = back();
    if ((change.flags & kFormatBold) != 0)
        format.style |= 1;
    if ((change.flags & kFormatItalic) != 0)
        format.style |= 2;
    if ((change.flags & kFormatColor) != 0)
        format.color = change.color;
    if ((change.flags & kFormatSize) != 0)
        format.size = change.size;
    if ((change.flags & kFormatMaterial) != 0)
        format.material = change.material;
    // Pushed even when no field changed, as for a plain image, so that the matching pop removes
    // this entry and not an outer one.
    push_back(format);
}
} // namespace TextRenderingPrivate
