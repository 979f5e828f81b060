// The reader's pages: a chapter's text cut into pages that each fill the text area at the current
// font, laid out around the stored reading position so that the page shown begins exactly at the
// stored character whatever the font size. Pages before that position are laid out backwards
// from it; the chapter's first page is always a full page from the start (it may repeat the
// characters that begin the page after it).
//
// Indexes count UTF-16 units, as the stored positions do. A surrogate pair is measured and moved
// as one character, so no page ends inside one and every page's text is well-formed UTF-8 (a
// lone surrogate reads as U+FFFD). A character too large to fit on a page alone still gets a page
// of its own, so the layout always moves on.
//
// Each page end is found by a galloping and then binary search over the measure (or, with a guess
// from the text generator's lines, by checking the guess and its next character), which treats
// "fits" as monotonic in the page's length (a longer text never measures lower); for such a
// measure the pages are those of appending one character at a time until the page overflows,
// at a fraction of the measurements.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace AppLogic::MainScene::Novel
{
struct ChapterPageInfo
{
    // The page's characters as UTF-8.
    std::string text;
    // The UTF-16 index of the page's first character in the chapter text.
    int32_t beginIndex = 0;
};

// Whether a page holding this UTF-8 text fits the text area.
using PageFits = std::function<bool(std::string_view)>;
// A guess of how many UTF-16 units of this UTF-8 text a page holds (the generator's lines that
// fit), from one look at the whole text; the layout checks it with the fit, so a wrong guess
// costs measurements, never a wrong page.
using PageEndGuess = std::function<size_t(std::string_view)>;

struct ChapterLayout
{
    std::vector<ChapterPageInfo> pages;
    // The page that begins at the stored position (0 when the chapter is laid out from its start).
    int32_t currentPage = 0;
    // The chapter's length in UTF-16 units.
    int32_t chapterLength = 0;
    // The pages were laid out around a position that is not the chapter's start.
    bool hasTextBefore = false;
    // The number of measurements made (the benchmark and the tests watch it).
    int64_t measurements = 0;
};

// Lays out the chapter text around beginIndex (UTF-16 units). A begin index outside the text
// starts at the chapter's beginning; one inside a surrogate pair starts at the pair.
ChapterLayout LayoutChapterPages(std::u16string_view text, int64_t beginIndex, const PageFits& fits,
                                 const PageEndGuess& guess = nullptr);
// The same for a text stored as UTF-8.
ChapterLayout LayoutChapterPages(std::string_view utf8Text, int64_t beginIndex, const PageFits& fits,
                                 const PageEndGuess& guess = nullptr);

// Chapters are refused above this many UTF-16 units (the stored files are bounded far below).
constexpr size_t kMaxChapterUnits = 4u << 20;
} // namespace AppLogic::MainScene::Novel
