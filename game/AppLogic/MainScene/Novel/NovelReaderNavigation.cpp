/*
 * Locates a reading position in the volume list, steps from there to the neighbouring chapters,
 * and shortens names by their UTF-16 length. Find turns the position's ids into a pair of indexes,
 * and the lookups and steps start from that pair. The chapter pointers handed out point into the
 * contents themselves, so they hold only while those vectors stay unchanged.
 */
#include "game/AppLogic/MainScene/Novel/NovelReaderNavigation.h"

#include "Runtime/Utilities/UTF8.h"

#include <string_view>

namespace AppLogic::MainScene::Novel
{
namespace
{
// Built only for a chapter that was found, so both indexes are in range for the contents searched.
struct Position
{
    size_t volume = 0;
    size_t chapter = 0;
};

std::optional<Position> Find(const NovelContents* contents, const NovelProgressData& progress)
{
    if (contents == nullptr)
        return std::nullopt;
    for (size_t v = 0; v < contents->size(); ++v)
    {
        const auto& volume = (*contents)[v];
        if (volume == nullptr || volume->contentId != progress.contentId)
            continue;
        // The first volume of the id is the current one, found chapter or not.
        for (size_t c = 0; c < volume->chapters.size(); ++c)
            if (volume->chapters[c].chapterId == progress.chapterId)
                return Position{v, c};
        return std::nullopt;
    }
    return std::nullopt;
}

// The index must be in range; a null volume counts as one without chapters.
bool HasChapters(const NovelContents& contents, size_t volume)
{
    return contents[volume] != nullptr && !contents[volume]->chapters.empty();
}

// The first `limit` UTF-16 units of the text, one less when the cut would split a pair.
std::string FirstUnits(const std::string& text, size_t limit)
{
    std::u16string units = UTF8ToUTF16Units(text);
    if (units.size() <= limit)
        return text;
    // A high surrogate as the last kept unit would lose its other half. With limit 16 and a pair
    // at units 15 and 16, the limit drops to 15 and the whole pair goes.
    if (limit > 0 && units[limit - 1] >= 0xD800 && units[limit - 1] <= 0xDBFF)
        --limit;
    return UTF16UnitsToUTF8(std::u16string_view(units).substr(0, limit));
}
} // namespace

const NovelContentChapterListUnit* GetNovelChapterInfo(const NovelContents* contents, const NovelProgressData& progress)
{
    const std::optional<Position> at = Find(contents, progress);
    // Find gives no position for null contents, so a found one makes the dereference valid.
    return at ? &(*contents)[at->volume]->chapters[at->chapter] : nullptr;
}

const NovelContentChapterListUnit* GetPrevChapter(const NovelContents* contents, const NovelProgressData& progress)
{
    const std::optional<Position> at = Find(contents, progress);
    if (!at)
        return nullptr;
    if (at->chapter > 0)
        return &(*contents)[at->volume]->chapters[at->chapter - 1];
    // The test comes before the decrement: from volume 2 the body sees 1, then 0, and from volume
    // 0 it never runs, so the unsigned index is not used after wrapping. The nearest earlier
    // volume with chapters gives its last one.
    for (size_t v = at->volume; v-- > 0;)
        if (HasChapters(*contents, v))
            return &(*contents)[v]->chapters.back();
    return nullptr;
}

const NovelContentChapterListUnit* GetNextChapter(const NovelContents* contents, const NovelProgressData& progress)
{
    const std::optional<Position> at = Find(contents, progress);
    if (!at)
        return nullptr;
    const auto& chapters = (*contents)[at->volume]->chapters;
    // At chapter index 4 of 5, 4 + 1 is not below 5, so the search moves on to the first chapter
    // of a later volume.
    if (at->chapter + 1 < chapters.size())
        return &chapters[at->chapter + 1];
    for (size_t v = at->volume + 1; v < contents->size(); ++v)
        if (HasChapters(*contents, v))
            return &(*contents)[v]->chapters.front();
    return nullptr;
}

std::optional<NovelProgressData> DefaultProgress(const NovelContents* contents)
{
    if (contents == nullptr)
        return std::nullopt;
    NovelProgressData progress;
    // Only the first volume is consulted; later ones are not searched when it is null or has no
    // chapters.
    if (!contents->empty() && contents->front() != nullptr)
    {
        progress.contentId = contents->front()->contentId;
        if (!contents->front()->chapters.empty())
            progress.chapterId = contents->front()->chapters.front().chapterId;
    }
    return progress;
}

ReaderTitleText CutReaderTitle(const std::string& name)
{
    const size_t length = UTF16UnitCount(name);
    // Lengths are UTF-16 units, so a character outside the basic plane counts as two. A name of 18
    // units stays whole at 28, while one of 19 becomes 16 units plus three dots.
    if (length <= 14)
        return {name, 36};
    if (length <= 18)
        return {name, 28};
    return {FirstUnits(name, 16) + kNameEllipsis, 28};
}

std::string CutChapterRowName(const std::string& name, bool badged)
{
    const size_t limit = badged ? 14 : 17;
    if (UTF16UnitCount(name) <= limit)
        return name;
    // One unit under the limit is kept before the dots: an 18-unit name without a badge keeps 16,
    // a 15-unit name with one keeps 13.
    return FirstUnits(name, limit - 1) + kNameEllipsis;
}
} // namespace AppLogic::MainScene::Novel
