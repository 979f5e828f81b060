/*
 * Checks the rules behind the novel list without any screen objects. A list of titles is cut into
 * a grid and the grid into the places of a row; the cover, button and percent rules are plain
 * functions of their arguments. Only the stall timer keeps state between calls, so its steps have
 * to run in order on one timer. Most tests are tables of inputs and expected results, and a new
 * edge case is one more entry.
 */
#include "game/AppLogic/MainScene/Novel/NovelListLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace AppLogic::MainScene::Novel;
using AppLogic::Novel::NovelTitle;
using AppLogic::Novel::NovelTitlePtr;

// The id is 100 plus the place in the list, so an id found in the grid tells which title landed
// there.
std::vector<NovelTitlePtr> Titles(int count)
{
    std::vector<NovelTitlePtr> titles;
    for (int i = 0; i < count; ++i)
    {
        auto title = std::make_shared<NovelTitle>();
        title->novelId = static_cast<uint32_t>(100 + i);
        titles.push_back(title);
    }
    return titles;
}

// The change from two to three per row lies between 8 and 9 titles. A started row counts as a row:
// 5 titles at two per row make 3, and 10 at three make 4. An empty list keeps the two-per-row
// sizes and has no rows.
TEST(NovelListLayout, EightTitlesMakeRowsOfTwoAndNineRowsOfThree)
{
    struct Case
    {
        int titles;
        int perRow;
        float rowHeight;
        float cellSize;
        size_t rows;
    };
    for (const Case& c : {Case{8, 2, 480.0f, 360.0f, 4}, Case{9, 3, 360.0f, 250.0f, 3}, Case{5, 2, 480.0f, 360.0f, 3},
                          Case{0, 2, 480.0f, 360.0f, 0}, Case{10, 3, 360.0f, 250.0f, 4}})
    {
        const NovelGrid grid = BuildNovelGrid(Titles(c.titles));
        EXPECT_EQ(grid.perRow, c.perRow) << c.titles;
        EXPECT_EQ(grid.rowHeight, c.rowHeight) << c.titles;
        EXPECT_EQ(grid.cellSize, c.cellSize) << c.titles;
        EXPECT_EQ(grid.rows.size(), c.rows) << c.titles;
    }
    // Catalogue order, row by row.
    const NovelGrid nine = BuildNovelGrid(Titles(9));
    // Row 1, place 0 at three per row is index 3, so id 103; row 2, place 2 is index 8, so id 108.
    EXPECT_EQ(nine.rows[1][0]->novelId, 103u);
    EXPECT_EQ(nine.rows[2][2]->novelId, 108u);
}

TEST(NovelListLayout, TheLastRowOfFiveTitlesHasAnEmptyPlace)
{
    const NovelGrid grid = BuildNovelGrid(Titles(5));
    // Row 2 begins at index 4, the last of the five titles. RowPlaces fills the row up to perRow
    // with null, so a row view finds an entry for each of its cells.
    const std::vector<NovelTitlePtr> last = RowPlaces(grid, 2);
    ASSERT_EQ(last.size(), 2u);
    EXPECT_EQ(last[0]->novelId, 104u);
    EXPECT_EQ(last[1], nullptr);
    EXPECT_EQ(RowPlaces(grid, 0).size(), 2u);
    EXPECT_EQ(RowPlaces(grid, 0)[1]->novelId, 101u);
}

TEST(NovelListLayout, OnlyPlainCoverNamesGetAPathAndAnAddress)
{
    for (const char* good : {"cover1.png", "A-b_c.9.jpg", "x"})
    {
        EXPECT_EQ(NovelCoverPath("/data", good), std::string("/data/NovelCache/Covers/") + good);
        EXPECT_EQ(NovelCoverUrl("https://h/covers/", good), std::string("https://h/covers/") + good);
    }
    // A refused name gives an empty string from both functions. Single dots are fine, as in
    // "A-b_c.9.jpg", but two in a row are refused anywhere, even in "a..png".
    for (const char* bad : {"", "..", "a..png", "../secret", "dir/x.png", "x\\y.png", "a b.png", "%2e%2e", "x?y=1",
                            "c\xC3\xA9.png", "/etc/passwd"})
    {
        EXPECT_EQ(NovelCoverPath("/data", bad), "") << bad;
        EXPECT_EQ(NovelCoverUrl("https://h/covers/", bad), "") << bad;
    }
}

TEST(NovelListLayout, DownloadButtonAndPercent)
{
    NovelTitle title;
    title.hasUpdate = true;
    EXPECT_TRUE(ShowDownloadButton(title, false));
    EXPECT_FALSE(ShowDownloadButton(title, true));
    title.hasUpdate = false;
    EXPECT_FALSE(ShowDownloadButton(title, false));
    // The percent is cut and not rounded, so 0.999 stays at 99% and 100% appears only when the
    // fill is complete. Values outside 0 to 1 are clamped, and not-a-number counts as 0.
    const std::vector<std::pair<float, std::string>> cases = {{0.0f, "0%"},         {0.999f, "99%"}, {1.0f, "100%"},
                                                              {0.5f, "50%"},        {-1.0f, "0%"},   {7.0f, "100%"},
                                                              {std::nanf(""), "0%"}};
    for (const auto& [fill, text] : cases)
        EXPECT_EQ(DownloadPercentText(fill), text) << fill;
}
} // namespace

// The verdict looks at the wait gathered before the current frame, and that frame's time is added
// afterwards. With 50 bytes at 5 seconds a frame, the first call only notes the new count, the
// next two bring the wait to 5 and 10, and the fourth reports the stall even with a frame time of
// 0.
TEST(NovelListLayout, ACoverFetchStallsAfterTenSecondsOfFrameTimeWithoutNewBytes)
{
    struct Step
    {
        size_t received;
        float frameSeconds;
        bool stalled;
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"quiet from the start: ten seconds, then the next frame gives up",
         {{0, 4.0f, false}, {0, 4.0f, false}, {0, 2.0f, false}, {0, 0.1f, true}}},
        {"bytes restart the wait",
         {{0, 9.0f, false}, {100, 9.0f, false}, {100, 0.5f, false}, {200, 9.9f, false}, {200, 0.0f, false}}},
        {"the same count again is no progress",
         {{50, 5.0f, false}, {50, 5.0f, false}, {50, 5.0f, false}, {50, 0.0f, true}}},
        {"no-number and negative frame times count as none",
         {{0, std::numeric_limits<float>::quiet_NaN(), false}, {0, -50.0f, false},
          {0, std::numeric_limits<float>::infinity(), false}, {0, 9.0f, false}, {0, 0.0f, false}}},
        {"one long frame passes the limit", {{10, 0.0f, false}, {10, 30.0f, false}, {10, 0.0f, true}}},
    };
    for (const Case& c : cases)
    {
        // A new timer starts from zero bytes received, so a first step of 0 already counts as
        // waiting while a first step of 50 counts as progress.
        CoverStallTimer timer;
        for (size_t i = 0; i < c.steps.size(); ++i)
            EXPECT_EQ(timer.Stalled(c.steps[i].received, c.steps[i].frameSeconds), c.steps[i].stalled)
                << c.name << ", step " << i;
    }
}
