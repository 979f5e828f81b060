// Page fitting over the real text generator: DejaVu Sans in a page text widget. Every page fits
// the area and one more character would not, page 0 starts the chapter and the page shown starts
// at the stored character, at two font sizes.
#include "Runtime/Utilities/UTF8.h"
#include "game/AppLogic/MainScene/Novel/NovelPageLayout.h"
#include "game/AppLogic/MainScene/Novel/NovelPageMeasure.h"
#include "scripting-api/UI/Tests/UIFonts.h"
#include "scripting-api/UI/Tests/UITestHost.h"
#include "scripting-api/UI/Text.h"

#include <gtest/gtest.h>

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
} // namespace
