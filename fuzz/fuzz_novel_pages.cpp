// Page fitting over any chapter text: UTF-16 units with lone and paired surrogates, paragraph
// breaks and long runs without a break, at any font size and stored position, through a
// monospaced measure. Input: byte 0 and 1 give the columns and rows a page holds, bytes 2 to 5
// the stored begin index (little-endian, signed), the rest the text's units (little-endian).
// The layout ends, every page is well-formed UTF-8, page 0 starts the chapter, the page shown
// starts at the stored character (or the chapter's start), and the pages after page 0 follow one
// another without gap or overlap to the chapter's end; a guess of the page ends gives the same
// pages.
#include "Runtime/Utilities/UTF8.h"
#include "game/AppLogic/MainScene/Novel/NovelPageLayout.h"
#include "game/Global/GameLog.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace NovelPagesFuzz
{
using namespace AppLogic::MainScene::Novel;

void Fail(const char* what)
{
    std::fprintf(stderr, "novel pages: %s\n", what);
    std::abort();
}

bool IsHigh(char16_t u)
{
    return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLow(char16_t u)
{
    return u >= 0xDC00 && u <= 0xDFFF;
}
} // namespace NovelPagesFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace NovelPagesFuzz;
    static const bool quiet = []
    {
        SetGameLogSink([](GameLogLevel, const std::string&) {});
        return true;
    }();
    (void)quiet;
    if (size < 6 || size > 65536)
        return 0;
    const int columns = 1 + data[0] % 64;
    const int rows = 1 + data[1] % 16;
    const int32_t stored =
        static_cast<int32_t>(static_cast<uint32_t>(data[2]) | static_cast<uint32_t>(data[3]) << 8 |
                             static_cast<uint32_t>(data[4]) << 16 | static_cast<uint32_t>(data[5]) << 24);
    std::u16string text;
    for (size_t i = 6; i + 1 < size; i += 2)
        text.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));

    const PageFits fits = [columns, rows](std::string_view page)
    {
        int lines = 1;
        int used = 0;
        const char* cursor = page.data();
        const char* end = cursor + page.size();
        while (cursor < end)
        {
            const char32_t c = DecodeUTF8(cursor, end);
            if (c == U'\n')
            {
                ++lines;
                used = 0;
                continue;
            }
            const int width = c > 0xFFFF ? 2 : 1;
            if (used + width > columns)
            {
                ++lines;
                used = 0;
            }
            used += width;
        }
        return lines <= rows;
    };
    const ChapterLayout layout = LayoutChapterPages(std::u16string_view(text), stored, fits);
    if (text.empty())
    {
        if (!layout.pages.empty())
            Fail("pages of an empty text");
        return 0;
    }
    if (layout.pages.empty() || layout.currentPage < 0 ||
        layout.currentPage >= static_cast<int32_t>(layout.pages.size()))
        Fail("no page to show");
    int64_t expected = stored < 0 || stored >= static_cast<int64_t>(text.size()) ? 0 : stored;
    if (expected > 0 && IsLow(text[expected]) && IsHigh(text[expected - 1]))
        --expected;
    if (layout.pages[layout.currentPage].beginIndex != expected)
        Fail("the page shown does not start at the stored character");
    if (layout.pages[0].beginIndex != 0)
        Fail("page 0 does not start the chapter");
    for (const ChapterPageInfo& page : layout.pages)
    {
        if (!IsWellFormedUTF8(page.text) || page.text.empty())
            Fail("a page is empty or not UTF-8");
        if (page.beginIndex > 0 && IsLow(text[page.beginIndex]) && IsHigh(text[page.beginIndex - 1]))
            Fail("a page starts inside a surrogate pair");
    }
    // From page 1 (page 0 alone when it is the only page before the one shown) the pages tile
    // the rest of the chapter.
    const size_t from = layout.currentPage == 0 ? 0 : 1;
    int64_t next = layout.pages[from].beginIndex;
    for (size_t p = from; p < layout.pages.size(); ++p)
    {
        if (layout.pages[p].beginIndex != next)
            Fail("a gap or an overlap between pages");
        next += static_cast<int64_t>(UTF16UnitCount(layout.pages[p].text));
    }
    if (next != static_cast<int64_t>(text.size()))
        Fail("the pages do not reach the chapter's end");

    // A guess of the page ends (the high bits of byte 1 choose one: the whole window, half of
    // it, three times it, a fixed count) changes only how many measurements are made.
    const unsigned scheme = data[1] >> 4;
    const PageEndGuess guess = [scheme](std::string_view window) -> size_t
    {
        const size_t units = UTF16UnitCount(window);
        switch (scheme % 4)
        {
        case 0:
            return units;
        case 1:
            return units / 2;
        case 2:
            return units * 3;
        default:
            return scheme;
        }
    };
    const ChapterLayout guessed = LayoutChapterPages(std::u16string_view(text), stored, fits, guess);
    if (guessed.currentPage != layout.currentPage || guessed.pages.size() != layout.pages.size())
        Fail("a guess changed the pages");
    for (size_t p = 0; p < layout.pages.size(); ++p)
    {
        if (guessed.pages[p].beginIndex != layout.pages[p].beginIndex || guessed.pages[p].text != layout.pages[p].text)
            Fail("a guess changed a page");
    }
    return 0;
}
