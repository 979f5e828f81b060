/*
 * Checks how LayoutChapterPages cuts a chapter into pages so that one of them begins at a given
 * position, with a monospaced grid standing in for a real font. Words builds repeatable text,
 * GridFits decides whether a candidate page fits, and ExpectCoverage checks that the resulting
 * pages join up. Positions and lengths count UTF-16 units while page texts are UTF-8, so the tests
 * convert between the two before comparing. The per-character layout of PerCharacterPages serves
 * as the reference result, and the last test repeats a layout with page-end guesses, which must
 * leave the pages unchanged.
 */
#include "Runtime/Utilities/UTF8.h"
#include "game/AppLogic/MainScene/Novel/NovelPageLayout.h"
#include "game/AppLogic/MainScene/Novel/Tests/PerCharacterPages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using AppLogic::MainScene::Novel::ChapterLayout;
using AppLogic::MainScene::Novel::ChapterPageInfo;
using AppLogic::MainScene::Novel::LayoutChapterPages;
using AppLogic::MainScene::Novel::PageEndGuess;
using AppLogic::MainScene::Novel::PageFits;
using NovelPagesTesting::PerCharacterPages;

// A monospaced text area: `columns` cells a line, `rows` lines; a character above U+FFFF takes
// two cells, a line feed ends the line. Longer text never takes fewer lines.
PageFits GridFits(int columns, int rows)
{
    // The grid size is captured by value, so the returned function stays usable after GridFits
    // returns. Empty text counts as one line, and a trailing line feed opens a further line:
    // "ab\n" needs two rows.
    return [=](std::string_view text)
    {
        int lines = 1;
        int used = 0;
        const char* cursor = text.data();
        const char* end = cursor + text.size();
        while (cursor < end)
        {
            const char32_t c = DecodeUTF8(cursor, end);
            if (c == U'\n')
            {
                ++lines;
                used = 0;
                continue;
            }
            // A wide character is not split between lines. With 6 columns and 5 used, a two-cell
            // character gives 5 + 2 > 6, so it moves to the next line and leaves one cell unused.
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
}

// The text depends only on count, so failures repeat exactly. Words 0 to 3 pick indexes 0, 7, 4
// and 2: "the where past ran". Each 17th word is followed by a line feed instead of a space, and
// since all of it is ASCII, one unit is one character. The word pattern repeats after 30 words, or
// 152 characters, so Words(300) is 1520 units long.
std::u16string Words(int count)
{
    static const char* kWords[] = {"the", "river", "ran", "north", "past", "a", "mill", "where", "nobody", "lived"};
    std::string out;
    for (int i = 0; i < count; ++i)
    {
        out += kWords[(i * 7 + i / 3) % 10];
        out += (i % 17 == 16) ? "\n" : " ";
    }
    return UTF8ToUTF16Units(out);
}

// Pages from the current one on cover [begin, end) one after another; those before it, from page
// 1, run without gaps up to the current one; page 0 starts the chapter.
void ExpectCoverage(const std::u16string& text, const ChapterLayout& layout, int64_t begin)
{
    // A failed ASSERT leaves only this helper, not the test that called it; it is here to keep the
    // indexing below within the vector.
    ASSERT_FALSE(layout.pages.empty());
    const int32_t current = layout.currentPage;
    ASSERT_LT(current, static_cast<int32_t>(layout.pages.size()));
    EXPECT_EQ(layout.pages[current].beginIndex, begin);
    EXPECT_EQ(layout.pages[0].beginIndex, 0);
    std::string whole;
    // Page 0 is left out of the joined text when the current page is a later one, because page 1
    // is laid out backwards from the position and may begin before page 0 ends.
    for (size_t p = current == 0 ? 0 : 1; p < layout.pages.size(); ++p)
        whole += layout.pages[p].text;
    if (current == 0)
        EXPECT_EQ(whole, UTF16UnitsToUTF8(text));
    else
        EXPECT_EQ(whole, UTF16UnitsToUTF8(text.substr(layout.pages[1].beginIndex)));
    for (size_t p = 1; p < layout.pages.size(); ++p)
    {
        // The page text is UTF-8, so its byte size cannot be added to beginIndex: an emoji is four
        // bytes but two units. The check skips page 1, whose start need not match the end of page
        // 0.
        const int32_t expected =
            layout.pages[p - 1].beginIndex + static_cast<int32_t>(UTF16UnitCount(layout.pages[p - 1].text));
        if (p > 1)
            EXPECT_EQ(layout.pages[p].beginIndex, expected) << "page " << p;
    }
}

TEST(NovelPageLayout, MidChapterPositionStartsThePageThereAndPageZeroIsFull)
{
    const std::u16string text = Words(400);
    const PageFits fits = GridFits(20, 6);
    const int64_t begin = 1001;
    const ChapterLayout layout = LayoutChapterPages(std::u16string_view(text), begin, fits);

    EXPECT_TRUE(layout.hasTextBefore);
    // A page of 20 by 6 has 120 cells, so the 1001 characters before the position need several
    // pages.
    EXPECT_GT(layout.currentPage, 1);
    EXPECT_EQ(layout.chapterLength, static_cast<int32_t>(text.size()));
    EXPECT_EQ(UTF8ToUTF16Units(layout.pages[layout.currentPage].text)[0], text[begin]);
    ExpectCoverage(text, layout, begin);
    // Page 0 is the longest prefix that fits: one more character overflows.
    const std::string& first = layout.pages[0].text;
    EXPECT_TRUE(fits(first));
    // Taking a single unit is enough for the next character because Words produces ASCII only;
    // with emoji in the text this would cut a pair in half.
    EXPECT_FALSE(fits(first + UTF16UnitsToUTF8(text.substr(UTF16UnitCount(first), 1))));
}

// Compares the layout with the plain method of growing pages one character at a time. Both must
// agree on the page count, the current page, and the start and text of each page, whatever search
// the layout uses to find the page ends.
TEST(NovelPageLayout, SameAsAppendingOneCharacterAtATime)
{
    struct Case
    {
        std::u16string text;
        int64_t begin;
        int columns;
        int rows;
    };
    const std::u16string emoji = u"ab\U0001F600cd\U0001F680\U0001F680efghij\U0001F600";
    std::u16string longRun(700, u'x');
    // The cases include positions at the start, mid-text and past the end (5000). Position 9 in
    // the tripled emoji text is the second unit of a pair, the line-feed case fills pages with
    // blank lines, and a 1 by 1 grid puts one character on each page. The three Words(300) cases
    // are also long enough for the measurement limit checked at the end of the loop.
    const std::vector<Case> cases = {
        {Words(300), 0, 18, 5}, {Words(300), 777, 18, 5},         {Words(300), 777, 30, 9}, {Words(50), 130, 12, 2},
        {longRun, 333, 7, 3},   {emoji + emoji + emoji, 9, 3, 1}, {emoji + emoji, 1, 2, 1}, {Words(40), 5000, 10, 4},
        {u"short", 3, 80, 10},  {u"\n\n\n\n\nx\n\n", 6, 5, 2},    {longRun, 451, 1, 1},
    };
    for (const Case& c : cases)
    {
        const PageFits fits = GridFits(c.columns, c.rows);
        int32_t expectedCurrent = -1;
        const std::vector<ChapterPageInfo> expected = PerCharacterPages(c.text, c.begin, fits, expectedCurrent);
        const ChapterLayout layout = LayoutChapterPages(std::u16string_view(c.text), c.begin, fits);
        SCOPED_TRACE(UTF16UnitsToUTF8(c.text.substr(0, 20)) + " at " + std::to_string(c.begin));
        EXPECT_EQ(layout.currentPage, expectedCurrent);
        // Must stop the test on a mismatch, since the loop below indexes layout.pages up to the
        // expected size.
        ASSERT_EQ(layout.pages.size(), expected.size());
        for (size_t p = 0; p < expected.size(); ++p)
        {
            EXPECT_EQ(layout.pages[p].beginIndex, expected[p].beginIndex) << "page " << p;
            EXPECT_EQ(layout.pages[p].text, expected[p].text) << "page " << p;
        }
        // A fraction of the per-character measurements on a long chapter.
        if (c.text.size() > 1000 && c.columns * c.rows > 50)
            EXPECT_LT(layout.measurements, static_cast<int64_t>(c.text.size()) / 3);
    }
}

// A larger font is modelled as a smaller grid: 16 by 6 cells instead of 30 by 10. The page shown
// must begin at the same character in both, so a change of font size keeps the reader's place even
// though page numbers shift.
TEST(NovelPageLayout, LargerFontKeepsTheFirstCharacterAndChangesThePageCount)
{
    const std::u16string text = Words(500);
    const int64_t begin = 1499;
    const ChapterLayout small = LayoutChapterPages(std::u16string_view(text), begin, GridFits(30, 10));
    const ChapterLayout large = LayoutChapterPages(std::u16string_view(text), begin, GridFits(16, 6));
    EXPECT_EQ(small.pages[small.currentPage].beginIndex, begin);
    EXPECT_EQ(large.pages[large.currentPage].beginIndex, begin);
    EXPECT_GT(large.pages.size(), small.pages.size());
    ExpectCoverage(text, small, begin);
    ExpectCoverage(text, large, begin);
}

TEST(NovelPageLayout, PositionOutsideTheTextStartsAtTheBeginning)
{
    const std::u16string text = Words(60);
    // The text's own length is already outside, since the last valid index is one less. 1 << 40
    // does not fit the int32_t used for page starts, so the range has to be judged on the 64-bit
    // value.
    for (const int64_t begin :
         {static_cast<int64_t>(text.size()), static_cast<int64_t>(text.size()) + 40, int64_t{-3}, int64_t{1} << 40})
    {
        const ChapterLayout layout = LayoutChapterPages(std::u16string_view(text), begin, GridFits(15, 3));
        EXPECT_EQ(layout.currentPage, 0) << begin;
        EXPECT_FALSE(layout.hasTextBefore) << begin;
        ExpectCoverage(text, layout, 0);
    }
}

TEST(NovelPageLayout, AnEmojiAtAPageEndStaysWholeAndPagesAreValidUtf8)
{
    // Six cells a page: "abcde" then the emoji would straddle the page end by units.
    const std::u16string text = u"abcde\U0001F600fghij\U0001F680klmn\U0001F600";
    // The emoji occupy units 5-6, 12-13 and 18-19. Positions 6 and 13 therefore point into the
    // middle of a pair, 5 at the start of one, and 11 at the "j" just before one.
    for (const int64_t begin : {int64_t{0}, int64_t{6}, int64_t{5}, int64_t{11}, int64_t{13}})
    {
        const ChapterLayout layout = LayoutChapterPages(std::u16string_view(text), begin, GridFits(6, 1));
        for (const ChapterPageInfo& page : layout.pages)
        {
            EXPECT_TRUE(IsWellFormedUTF8(page.text)) << begin;
            // 0xDC00 to 0xDFFF are the second units of surrogate pairs; a page beginning on one
            // would have split a character.
            EXPECT_FALSE(text[page.beginIndex] >= 0xDC00 && text[page.beginIndex] <= 0xDFFF) << page.beginIndex;
        }
        // A begin index on the pair's second unit starts at the pair.
        const int64_t expected = begin == 6 ? 5 : begin == 13 ? 12 : begin;
        EXPECT_EQ(layout.pages[layout.currentPage].beginIndex, expected);
    }
    const ChapterLayout layout = LayoutChapterPages(std::u16string_view(text), 0, GridFits(6, 1));
    EXPECT_EQ(layout.pages[0].text, "abcde");
    EXPECT_EQ(layout.pages[1].text, "\U0001F600fghi");
}

TEST(NovelPageLayout, LoneSurrogatesReadAsReplacementCharacters)
{
    // Each unpaired surrogate is one unit and becomes one replacement character of one cell. The
    // final 0xD83D is the first half of a pair with no unit after it, which tests the end of the
    // text.
    const std::u16string text = {u'a', 0xD800, u'b', 0xDC00, 0xDC00, u'c', 0xD83D};
    const ChapterLayout layout = LayoutChapterPages(std::u16string_view(text), 3, GridFits(2, 1));
    std::string whole;
    // Page 0 is skipped because it overlaps page 1: two cells a page give [0,2), then [1,3)
    // backwards from position 3, then [3,5) and [5,7).
    for (size_t p = 1; p < layout.pages.size(); ++p)
        whole += layout.pages[p].text;
    EXPECT_EQ(layout.pages[layout.currentPage].beginIndex, 3);
    // The literal is split because a hex escape takes in every hex digit that follows it: "\xBDb"
    // would be read as one escape, as "b" and "c" are hex digits.
    EXPECT_EQ(whole, "\xEF\xBF\xBD"
                     "b\xEF\xBF\xBD\xEF\xBF\xBD"
                     "c\xEF\xBF\xBD");
}

// If even one character does not fit, the layout must still take one per page, otherwise it would
// never advance. The emoji counts as one character, so the six units make five pages, and unit 3
// is on page 3.
TEST(NovelPageLayout, NothingFitsGivesOneCharacterPagesAndEnds)
{
    const std::u16string text = u"abc\U0001F600d";
    const PageFits never = [](std::string_view text) { return text.empty(); };
    const ChapterLayout layout = LayoutChapterPages(std::u16string_view(text), 3, never);
    ASSERT_EQ(layout.pages.size(), 5u);
    EXPECT_EQ(layout.currentPage, 3);
    EXPECT_EQ(layout.pages[0].text, "a");
    EXPECT_EQ(layout.pages[1].text, "b");
    EXPECT_EQ(layout.pages[2].text, "c");
    EXPECT_EQ(layout.pages[3].text, "\U0001F600");
    EXPECT_EQ(layout.pages[4].text, "d");
}

TEST(NovelPageLayout, EmptyTextGivesNoPagesAndUtf8InputIndexesUnits)
{
    EXPECT_TRUE(LayoutChapterPages(std::string_view(""), 0, GridFits(5, 5)).pages.empty());
    // "é" is one unit, the emoji two: unit 3 is "x".
    const ChapterLayout layout = LayoutChapterPages(std::string_view("\xC3\xA9\xF0\x9F\x98\x80xyz"), 3, GridFits(2, 1));
    // The input is nine bytes long but six units: one for the accented letter, two for the emoji
    // and three for "xyz".
    EXPECT_EQ(layout.chapterLength, 6);
    EXPECT_EQ(layout.pages[layout.currentPage].text, "xy");
    EXPECT_EQ(layout.pages[layout.currentPage].beginIndex, 3);
}
} // namespace

namespace
{
TEST(NovelPageLayout, AGuessOnlyChangesHowManyMeasurementsAreMade)
{
    const std::u16string text = Words(600);
    const PageFits fits = GridFits(24, 7);
    const ChapterLayout plain = LayoutChapterPages(std::u16string_view(text), 1777, fits);
    // The exact page length (found by the fit itself), and guesses that are short, long, empty,
    // past the window and mid-pair.
    const PageEndGuess exact = [&](std::string_view window)
    {
        size_t n = 0;
        const std::u16string units = UTF8ToUTF16Units(window);
        while (n < units.size() && fits(UTF16UnitsToUTF8(std::u16string_view(units).substr(0, n + 1))))
            ++n;
        return n;
    };
    struct Case
    {
        const char* name;
        PageEndGuess guess;
    };
    // The wrong guesses err in both directions, by half a page, by nine units, by everything, and
    // far beyond the window. Each must be corrected by measuring, so a guess can cost time but
    // cannot move a page break.
    const std::vector<Case> cases = {
        {"exact", exact},
        {"short", [&](std::string_view w) { return exact(w) / 2; }},
        {"long", [&](std::string_view w) { return exact(w) + 9; }},
        {"zero", [](std::string_view) { return size_t{0}; }},
        {"huge", [](std::string_view) { return size_t{1} << 40; }},
    };
    for (const Case& c : cases)
    {
        const ChapterLayout guessed = LayoutChapterPages(std::u16string_view(text), 1777, fits, c.guess);
        ASSERT_EQ(guessed.pages.size(), plain.pages.size()) << c.name;
        EXPECT_EQ(guessed.currentPage, plain.currentPage) << c.name;
        for (size_t p = 0; p < plain.pages.size(); ++p)
        {
            EXPECT_EQ(guessed.pages[p].beginIndex, plain.pages[p].beginIndex) << c.name << " page " << p;
            EXPECT_EQ(guessed.pages[p].text, plain.pages[p].text) << c.name << " page " << p;
        }
        // Only the exact guess is required to save measurements; a wrong one may need extra ones
        // to recover.
        if (std::string(c.name) == "exact")
            EXPECT_LT(guessed.measurements, plain.measurements);
    }
    // A guess into the middle of a pair is moved to the pair's start.
    const std::u16string emoji = u"abcde\U0001F600fghij\U0001F680klmn";
    // The first emoji holds units 5 and 6, so a page of six units would end between its two
    // halves.
    const PageEndGuess midPair = [](std::string_view) { return size_t{6}; };
    const ChapterLayout paired = LayoutChapterPages(std::u16string_view(emoji), 0, GridFits(6, 1), midPair);
    for (const ChapterPageInfo& page : paired.pages)
        EXPECT_TRUE(IsWellFormedUTF8(page.text));
    EXPECT_EQ(paired.pages[0].text, "abcde");
}
} // namespace
