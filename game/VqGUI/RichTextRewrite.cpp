#include "game/VqGUI/RichTextRewrite.h"

#include "Runtime/Utilities/UTF8.h"
#include "game/GameLogic/ChatMarkup.h"
#include "game/GameLogic/ChatMarkupScan.h"

#include <algorithm>
#include <cstdint>

namespace VqGUI
{
namespace CM = GameLogic::ChatMarkup;
using OrvaneEngine::Vector3;

namespace
{
// Where the emotion replacement shortened the text: indexes at or after `end` (in the text
// before the replacement) move back by `total`, the shortening up to and including this token.
struct Shrink
{
    int end;
    int total;
};

int Rebase(int index, const std::vector<Shrink>& shrinks)
{
    const auto after =
        std::upper_bound(shrinks.begin(), shrinks.end(), index, [](int i, const Shrink& s) { return i < s.end; });
    return after == shrinks.begin() ? index : index - std::prev(after)->total;
}
} // namespace

namespace
{
// A tag taken out between a broken lead byte and a continuation byte joins them into one
// character when the whole text is decoded, after the indices before it were counted: none
// may point past the text that is shown.
void KeepIndicesInside(int units, std::vector<HrefInfo>& hrefs, std::vector<PosIndexInfo>& positions)
{
    for (HrefInfo& href : hrefs)
    {
        href.EndIndex = std::min(href.EndIndex, 4 * units - 1);
        href.StartIndex = std::min(href.StartIndex, href.EndIndex + 1);
    }
    for (PosIndexInfo& pos : positions)
        pos.VertexIndex = std::min(pos.VertexIndex, 4 * units);
}
} // namespace

std::string RewriteLinksAndPositions(const std::string& markup, std::vector<HrefInfo>& hrefs,
                                     std::vector<PosIndexInfo>& positions)
{
    hrefs.clear();
    positions.clear();
    struct Tag
    {
        CM::MarkerMatch match;
        int kind; // 0 link, 1 position
    };
    // The widget's own text: its markup is what the owner wrote, so it is not cut; each scan
    // is linear in the text.
    CM::MarkerMatches found;
    std::vector<Tag> tags;
    CM::ScanLinkTags(markup, found, SIZE_MAX);
    for (const auto& m : found)
        tags.push_back({m, 0});
    found.clear();
    CM::ScanPositionTags(markup, found, SIZE_MAX);
    for (const auto& m : found)
        tags.push_back({m, 1});
    std::stable_sort(tags.begin(), tags.end(),
                     [](const Tag& a, const Tag& b) { return a.match.begin() < b.match.begin(); });

    std::string out;
    int units = 0; // UTF-16 length of `out`: the generator's character index
    // Counted over the whole of `out`, as the layout decodes it: a piece that ends inside a
    // broken sequence would count it differently on its own.
    const auto append = [&](std::string_view piece)
    {
        out.append(piece);
        units = static_cast<int>(UTF16UnitCount(out));
    };
    size_t p = 0;
    for (const Tag& tag : tags)
    {
        const CM::MarkerMatch& m = tag.match;
        // Overlapping tags have no meaning: the first one wins.
        if (m.begin() < p)
            continue;
        append(std::string_view(markup).substr(p, m.begin() - p));
        if (tag.kind == 0)
        {
            append(CM::kLinkColourOpenTag);
            HrefInfo info;
            info.Name = std::string(m.group(markup, 1));
            info.StartIndex = 4 * units;
            append(m.group(markup, 2));
            info.EndIndex = 4 * units - 1;
            hrefs.push_back(std::move(info));
            append(CM::kLinkStyleClose);
        }
        else
        {
            positions.push_back({std::string(m.group(markup, 1)), 4 * units, Vector3()});
        }
        p = m.end();
    }
    append(std::string_view(markup).substr(p));
    KeepIndicesInside(units, hrefs, positions);
    return out;
}

std::string ReplaceEmotionTokens(const std::string& u, std::vector<TextEmotionIndexInfo2>& emotions,
                                 std::vector<HrefInfo>& hrefs, std::vector<PosIndexInfo>& positions)
{
    emotions.clear();
    CM::MarkerMatches tokens;
    CM::ScanEmotionTokens(u, tokens, SIZE_MAX);
    std::string out;
    int outUnits = 0;
    int inUnits = 0; // UTF-16 index in `u` of position q
    std::vector<Shrink> shrinks;
    const int placeholderUnits = static_cast<int>(UTF16UnitCount(CM::kEmotionPlaceholder));
    size_t q = 0;
    for (const auto& m : tokens)
    {
        if (m.groups[0].size() != CM::kEmotionTokenLength)
            continue;
        out.append(std::string_view(u).substr(q, m.begin() - q));
        // Units are counted over the whole text up to here, as the layout decodes it: a piece
        // that ends inside a broken sequence would count it differently on its own.
        inUnits = static_cast<int>(UTF16UnitCount(std::string_view(u).substr(0, m.begin())));
        q = m.begin() + CM::kEmotionTokenLength;
        int consumed = static_cast<int>(CM::kEmotionTokenLength);
        // One space after a token is dropped, unless it ends the text.
        if (q + 1 < u.size() && u[q] == ' ')
        {
            ++q;
            ++consumed;
        }
        out.append(CM::kEmotionPlaceholder);
        outUnits = static_cast<int>(UTF16UnitCount(out));
        inUnits += consumed;
        shrinks.push_back({inUnits, (shrinks.empty() ? 0 : shrinks.back().total) + consumed - placeholderUnits});
        emotions.push_back({std::string(m.group(u, 0)), outUnits - 1, 32.0f});
    }
    out.append(std::string_view(u).substr(q));

    // Links and position tags were found before the tokens shrank: move them onto the
    // characters shown.
    if (!shrinks.empty())
    {
        for (HrefInfo& href : hrefs)
        {
            const int start = Rebase(href.StartIndex / 4, shrinks);
            const int end = Rebase((href.EndIndex + 1) / 4, shrinks);
            href.StartIndex = 4 * start;
            href.EndIndex = 4 * end - 1;
        }
        for (PosIndexInfo& pos : positions)
            pos.VertexIndex = 4 * Rebase(pos.VertexIndex / 4, shrinks);
    }
    KeepIndicesInside(static_cast<int>(UTF16UnitCount(out)), hrefs, positions);
    return out;
}

} // namespace VqGUI
