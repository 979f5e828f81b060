// Page fitting over the real text generator: DejaVu Sans in a page text widget. Every page fits
// the area and one more character would not, page 0 starts the chapter and the page shown starts
// at the stored character, at two font sizes.
#include "Runtime/Utilities/UTF8.h"
#include "game/AppLogic/MainScene/Novel/NovelPageLayout.h"
#include "game/AppLogic/MainScene/Novel/NovelPageMeasure.h"
#include "game/AppLogic/MainScene/Novel/Tests/PerCharacterPages.h"
#include "scripting-api/UI/Tests/UIFonts.h"
#include "scripting-api/UI/Tests/UITestHost.h"
#include "scripting-api/UI/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace AppLogic::MainScene::Novel;

class NovelPageMeasureTest : public UITesting::UIHostTest
{
};

TEST_F(NovelPageMeasureTest, PagesOfDejaVuTextFillTheAreaAndKeepTheStoredCharacter)
{
    Build("PageCanvas: Canvas\n  Page: Text size=300x160\n");
    auto& page = Get<OrvaneEngine::UI::Text>("Page");
    std::string chapter;
    for (int i = 0; i < 40; ++i)
        chapter += "\xE3\x80\x80The mill stood by the river, and nobody had lived in it for years.\n";
    const std::u16string units = UTF8ToUTF16Units(chapter);
    const int64_t begin = 1203;
    size_t previousPages = 0;
    for (const int size : {28, 40})
    {
        const OrvaneEngine::Font font = UITesting::DejaVuSans(size);
        if (!font)
            GTEST_SKIP() << "no DejaVu Sans on this host";
        page.set_font(font);
        page.set_fontSize(size);
        const PageFits fits = TextWidgetFits(page, 160.0f);
        const ChapterLayout layout = LayoutChapterPages(std::string_view(chapter), begin, fits);
        ASSERT_GT(layout.pages.size(), 3u) << size;
        EXPECT_NE(layout.pages.size(), previousPages) << "a larger font changes the page count";
        previousPages = layout.pages.size();
        EXPECT_EQ(layout.pages[layout.currentPage].beginIndex, begin) << size;
        EXPECT_EQ(layout.pages[0].beginIndex, 0);
        for (size_t p = 0; p < layout.pages.size(); ++p)
        {
            const ChapterPageInfo& info = layout.pages[p];
            EXPECT_TRUE(fits(info.text)) << size << " page " << p;
            const size_t start = static_cast<size_t>(info.beginIndex);
            const size_t end = start + UTF16UnitCount(info.text);
            // Page 0 and the pages from the one shown on end where the next character would
            // overflow them; the pages between were laid out backwards and begin where the
            // character before them would.
            const bool backward = p > 0 && p < static_cast<size_t>(layout.currentPage);
            if (backward)
                EXPECT_FALSE(fits(UTF16UnitsToUTF8(units.substr(start - 1, 1)) + info.text)) << size << " page " << p;
            else if (end < units.size())
                EXPECT_FALSE(fits(info.text + UTF16UnitsToUTF8(units.substr(end, 1)))) << size << " page " << p;
        }
        EXPECT_LT(layout.measurements, static_cast<int64_t>(units.size()) / 2);
        // The generator's lines guess the page ends; the pages stay the same.
        const ChapterLayout guessed =
            LayoutChapterPages(std::string_view(chapter), begin, fits, TextWidgetPageEnd(page, 160.0f));
        ASSERT_EQ(guessed.pages.size(), layout.pages.size()) << size;
        for (size_t p = 0; p < layout.pages.size(); ++p)
            EXPECT_EQ(guessed.pages[p].beginIndex, layout.pages[p].beginIndex) << size << " page " << p;
        EXPECT_LT(guessed.measurements, layout.measurements);
    }
}

// A chapter whose page ends fall everywhere the generator can break: inside words (the next
// word's first letters still fit the last line), at line feeds and blank lines, inside a word
// wider than a line, after runs of spaces and tabs, at accented letters and at a pair the font
// lacks.
std::string LongChapter()
{
    const char* const words[] = {"the",    "river",  "ran",         "north",        "past",  "a",   "mill", "where",
                                 "nobody", "had",    "lived",       "for",          "years", "and", "its",  "wheel",
                                 "still",  "turned", "caf\xC3\xA9", "na\xC3\xAFve", "I",     "wo"};
    std::string chapter;
    for (int i = 0; chapter.size() < 4000; ++i)
    {
        chapter += words[(i * 7 + i / 5) % 22];
        if (i % 97 == 40)
            chapter += " Riverbankwatermillwheelhousekeeper";
        if (i % 61 == 30)
            chapter += " \xF0\x9F\x98\x80";
        // Tabs, where the generator's lines and the guess part, only after the stored position:
        // a tab's width depends on where its line starts, so a page laid out backwards from
        // the stored position is not monotonic in its length and the search may find a longer
        // one than prepending a character at a time.
        const bool tab = i % 7 == 3 && chapter.size() > 2500;
        chapter += i % 43 == 42 ? "\n\n" : i % 29 == 28 ? "\n" : i % 13 == 12 ? "   " : tab ? "\t" : " ";
    }
    return chapter;
}

TEST_F(NovelPageMeasureTest, PagesFoundWithTheLinesGuessAreThoseOfAppendingOneCharacterAtATime)
{
    Build("PageCanvas: Canvas\n  Page: Text size=300x160\n");
    auto& page = Get<OrvaneEngine::UI::Text>("Page");
    const std::string chapter = LongChapter();
    const std::u16string units = UTF8ToUTF16Units(chapter);
    struct Case
    {
        int size;
        OrvaneEngine::TextAnchor alignment;
        int64_t begin;
    };
    const std::vector<Case> cases = {
        {28, OrvaneEngine::TextAnchor::UpperLeft, 0},
        {40, OrvaneEngine::TextAnchor::UpperLeft, 0},
        {32, OrvaneEngine::TextAnchor::UpperCenter, 0},
        {28, OrvaneEngine::TextAnchor::UpperLeft, 2001},
    };
    for (const Case& c : cases)
    {
        const OrvaneEngine::Font font = UITesting::DejaVuSans(c.size);
        if (!font)
            GTEST_SKIP() << "no DejaVu Sans on this host";
        page.set_font(font);
        page.set_fontSize(c.size);
        page.set_alignment(c.alignment);
        SCOPED_TRACE("size " + std::to_string(c.size) + " begin " + std::to_string(c.begin));
        const PageFits fits = TextWidgetFits(page, 160.0f);
        int32_t plainCurrent = -1;
        const std::vector<ChapterPageInfo> plain =
            NovelPagesTesting::PerCharacterPages(units, c.begin, fits, plainCurrent);
        const ChapterLayout guessed =
            LayoutChapterPages(std::string_view(chapter), c.begin, fits, TextWidgetPageEnd(page, 160.0f));
        ASSERT_GT(plain.size(), 30u);
        EXPECT_EQ(guessed.currentPage, plainCurrent);
        ASSERT_EQ(guessed.pages.size(), plain.size());
        size_t midWord = 0;
        size_t atFeed = 0;
        for (size_t p = 0; p < plain.size(); ++p)
        {
            EXPECT_EQ(guessed.pages[p].beginIndex, plain[p].beginIndex) << "page " << p;
            EXPECT_EQ(guessed.pages[p].text, plain[p].text) << "page " << p;
            const size_t end = static_cast<size_t>(plain[p].beginIndex) + UTF16UnitCount(plain[p].text);
            if (end > 0 && end < units.size())
            {
                midWord +=
                    units[end - 1] != u' ' && units[end - 1] != u'\n' && units[end] != u' ' && units[end] != u'\n';
                atFeed += units[end] == u'\n';
            }
        }
        // The chapter does break pages in both ways the guess must foresee.
        EXPECT_GT(midWord, 0u);
        EXPECT_GT(atFeed, 0u);
        // From the chapter's start, the guess is mostly right: a page costs its two checks.
        if (c.begin == 0 && c.alignment == OrvaneEngine::TextAnchor::UpperLeft)
            EXPECT_LE(guessed.measurements, static_cast<int64_t>(plain.size() * 5 / 2));
    }
}
} // namespace
