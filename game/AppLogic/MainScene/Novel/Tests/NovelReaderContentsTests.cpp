/*
 * Checks the volume and chapter rows of the reader's contents list. VolumeList builds the novel's
 * volumes, MakeContentRows turns them into rows, and ReflashContentRows then updates those same
 * rows in place for a reading position, setting which volume is open, which chapter is marked and
 * how high each row is. The label test covers the text of a single chapter row, with its templates
 * set in the shared string configuration and reset at the end.
 */
#include "game/AppLogic/MainScene/Novel/NovelReaderContents.h"

#include "game/GameContent/Config/StrDefConfig.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace AppLogic::MainScene::Novel;
using AppLogic::Novel::NovelContent;
using AppLogic::Novel::NovelContents;

// Builds volumes in the given order; an empty id list makes a volume without chapters. The badge
// is the chapter id modulo 2, so odd ids such as 11 and 23 carry a badge and even ones do not.
NovelContents VolumeList(const std::vector<std::pair<uint32_t, std::vector<uint32_t>>>& volumes)
{
    NovelContents contents;
    for (const auto& [contentId, chapters] : volumes)
    {
        auto volume = std::make_shared<NovelContent>();
        volume->contentId = contentId;
        volume->name = "Volume " + std::to_string(contentId);
        for (const uint32_t id : chapters)
            volume->chapters.push_back({"Chapter " + std::to_string(id), "key" + std::to_string(id), contentId,
                                        static_cast<uint16_t>(id % 2), id});
        contents.push_back(volume);
    }
    return contents;
}

// A wrong index or a row of another type throws here, which GoogleTest reports as a failure. The
// reference is valid only as long as the row holds the chapter.
const NovelReadChapterUIData& ChapterRowAt(const NovelReadContentUIData& row, size_t index)
{
    return dynamic_cast<const NovelReadChapterUIData&>(*row.chapters.at(index));
}

TEST(NovelReaderContents, OnlyTheVolumeBeingReadIsExpandedWithItsChapterMarkedAndRowsAreAsHighAsTheyShow)
{
    NovelReadContentRows rows = MakeContentRows(VolumeList({{1, {11, 12}}, {2, {21, 22, 23}}, {3, {}}}), 9, 2);
    // These two size checks stop the test before the indexing below could go out of range.
    ASSERT_EQ(rows.size(), 3u);
    ASSERT_EQ(rows[1]->chapters.size(), 3u);
    EXPECT_EQ(rows[1]->title, "Volume 2");
    EXPECT_EQ(ChapterRowAt(*rows[1], 2).chapterKey, "key23");
    EXPECT_EQ(ChapterRowAt(*rows[1], 2).contentId, 2u);
    EXPECT_EQ(ChapterRowAt(*rows[1], 2).novelId, 9u);
    EXPECT_EQ(ChapterRowAt(*rows[1], 2).novelType, 2u);
    EXPECT_EQ(ChapterRowAt(*rows[1], 2).badge, 1u);

    // The position is volume 2, chapter 22; 80 is the height of a volume row and 70 that of a
    // chapter row. The open volume is 80 + 3 * 70 = 290 high, while a closed one counts only its
    // own 80.
    ReflashContentRows(rows, AppLogic::Novel::NovelProgressData{2, 22, 0, 0}, 80.0f, 70.0f);
    EXPECT_TRUE(rows[0]->collapsed);
    EXPECT_FALSE(rows[1]->collapsed);
    EXPECT_TRUE(rows[2]->collapsed);
    EXPECT_EQ(rows[0]->height, 80.0f) << "collapsed: the volume row only";
    EXPECT_EQ(rows[1]->height, 80.0f + 3 * 70.0f);
    EXPECT_EQ(rows[2]->height, 80.0f);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(ChapterRowAt(*rows[1], i).current, i == 1) << i;
    EXPECT_FALSE(ChapterRowAt(*rows[0], 1).current);

    // Reading moved to volume 1: the marks follow; a chapter id of another volume marks nothing.
    ReflashContentRows(rows, AppLogic::Novel::NovelProgressData{1, 22, 0, 0}, 80.0f, 70.0f);
    EXPECT_FALSE(rows[0]->collapsed);
    EXPECT_TRUE(rows[1]->collapsed);
    // The same rows are updated again, so the mark set on chapter 22 by the first call has to be
    // cleared, not just left out of the new volume.
    EXPECT_FALSE(ChapterRowAt(*rows[1], 1).current);
    EXPECT_FALSE(ChapterRowAt(*rows[0], 0).current);
    EXPECT_EQ(rows[0]->height, 80.0f + 2 * 70.0f);

    // Without the row templates' heights the heights stay; never read: everything folded.
    ReflashContentRows(rows, std::nullopt, std::nullopt, std::nullopt);
    for (const auto& row : rows)
        EXPECT_TRUE(row->collapsed);
    // Volume 1 is folded now but keeps the 220 of the previous call, because no heights were given
    // to compute a new one.
    EXPECT_EQ(rows[0]->height, 80.0f + 2 * 70.0f);
}

TEST(NovelReaderContents, ChapterLabelsAreCutAndColouredByWhetherTheChapterIsCurrentOrNew)
{
    // An ordinary row's template takes the colour, the name and the suffix. The template of the
    // current row has its own fixed colour, so there the name is {0} and the suffix {1}.
    GameContent::Config::StrDefConfig::SetStr(kChapterRowText, "<color=#{0}>{1}{2}</color>");
    GameContent::Config::StrDefConfig::SetStr(kCurrentChapterRowText, "<color=#F59E2E>{0}{1}</color>");
    GameContent::Config::StrDefConfig::SetStr(kNewChapterSuffix, " (new)");
    struct Case
    {
        std::string name;
        uint16_t badge;
        bool current;
        std::string label;
    };
    const Case cases[] = {
        {"Short", 0, false, "<color=#102030FF>Short</color>"},
        {"Short", 0, true, "<color=#F59E2E>Short</color>"},
        {"Short", 1, false, "<color=#102030FF>Short (new)</color>"},
        // 17 characters fit; 18 are cut to 16 and the ellipsis.
        {"Seventeen letters", 0, false, "<color=#102030FF>Seventeen letters</color>"},
        {"Eighteen letters!!", 0, true, "<color=#F59E2E>Eighteen letters...</color>"},
        // With the badge the limit is 14: 15 characters are cut to 13.
        {"Fifteen letter!", 1, false, "<color=#102030FF>Fifteen lette... (new)</color>"},
        {"Fourteen lette", 1, true, "<color=#F59E2E>Fourteen lette (new)</color>"},
    };
    for (const Case& c : cases)
    {
        NovelReadChapterUIData row;
        row.name = c.name;
        row.badge = c.badge;
        row.current = c.current;
        // The length limits apply to the name alone, not to the suffix or the colour tags. The
        // colour passed in shows up only in rows that are not current.
        EXPECT_EQ(ChapterRowLabel(row, "102030FF"), c.label) << c.name << " badge " << c.badge;
    }
    // The strings are shared by the whole process, so they are reset for later tests. The loop
    // uses EXPECT rather than ASSERT, so a failed case still reaches this line.
    GameContent::Config::StrDefConfig::ResetForTests();
}
} // namespace
