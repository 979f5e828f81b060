/*
 * Checks how the reader finds its way through a novel: the chapters before and after a position,
 * the position for a novel never read, and the shortening of names. The lookups work on a volume
 * list made by Contents and return a pointer to a chapter, or null if there is none. Name turns
 * that pointer into short text, so each expectation is a plain string comparison.
 */
#include "game/AppLogic/MainScene/Novel/NovelReaderNavigation.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace AppLogic::MainScene::Novel;
using AppLogic::Novel::NovelContent;

// Volumes by content id, each with its chapter ids (an empty list: a volume without chapters).
NovelContents Contents(const std::vector<std::pair<uint32_t, std::vector<uint32_t>>>& volumes)
{
    // The order of the list matters more than the ids, since stepping to a neighbour follows the
    // volumes as they are listed.
    NovelContents contents;
    for (const auto& [contentId, chapters] : volumes)
    {
        auto volume = std::make_shared<NovelContent>();
        volume->contentId = contentId;
        volume->name = "v" + std::to_string(contentId);
        for (const uint32_t id : chapters)
            volume->chapters.push_back({"c" + std::to_string(id), "k", contentId, 0, id});
        contents.push_back(volume);
    }
    return contents;
}

// "content/chapter" of a chapter, "-" for none.
std::string Name(const NovelContentChapterListUnit* chapter)
{
    // Null is the normal answer for "no such chapter" and becomes "-", so one table can hold both
    // kinds of result.
    return chapter ? std::to_string(chapter->contentId) + "/" + std::to_string(chapter->chapterId) : "-";
}

TEST(NovelReaderNavigation, NeighboursStepOverEmptyVolumesAndStopAtTheEnds)
{
    // Volume 20 and 40 hold nothing; volume 60 is last and empty too.
    const NovelContents contents = Contents({{10, {1, 2}}, {20, {}}, {30, {3}}, {40, {}}, {50, {4, 5}}, {60, {}}});
    struct Case
    {
        uint32_t content;
        uint32_t chapter;
        const char* prev;
        const char* next;
    };
    // The steps work in both directions across an empty volume: from 10/2 forward over volume 20
    // to 30/3, and from 30/3 back to 10/2. The last three rows are positions that do not exist: an
    // unknown chapter in a known volume, a chapter in an empty volume, and an unknown volume. They
    // have no neighbours at all, rather than the nearest chapter.
    for (const Case& c : std::vector<Case>{{10, 1, "-", "10/2"},
                                           {10, 2, "10/1", "30/3"},
                                           {30, 3, "10/2", "50/4"},
                                           {50, 4, "30/3", "50/5"},
                                           {50, 5, "50/4", "-"},
                                           {50, 9, "-", "-"},
                                           {20, 1, "-", "-"},
                                           {77, 1, "-", "-"}})
    {
        const NovelProgressData at{c.content, c.chapter, 0, 0};
        EXPECT_EQ(Name(GetPrevChapter(&contents, at)), c.prev) << c.content << "/" << c.chapter;
        EXPECT_EQ(Name(GetNextChapter(&contents, at)), c.next) << c.content << "/" << c.chapter;
    }
    EXPECT_EQ(Name(GetNovelChapterInfo(&contents, {30, 3, 0, 0})), "30/3");
    EXPECT_EQ(Name(GetNovelChapterInfo(&contents, {30, 4, 0, 0})), "-");
    // Without a contents list the answer is also null, so a caller can ask before the list has
    // arrived.
    EXPECT_EQ(Name(GetNextChapter(nullptr, {10, 1, 0, 0})), "-");
}

TEST(NovelReaderNavigation, TheFirstVolumeOfAnIdIsTheCurrentOne)
{
    // A repeated content id: the chapter is looked up in the first volume only.
    const NovelContents contents = Contents({{10, {1}}, {10, {2}}});
    EXPECT_EQ(Name(GetNovelChapterInfo(&contents, {10, 2, 0, 0})), "-");
    // Stepping forward goes by place in the list, so it reaches the second volume although both
    // share id 10. Looking up that same 10/2 directly finds nothing, as the line above shows.
    EXPECT_EQ(Name(GetNextChapter(&contents, {10, 1, 0, 0})), "10/2");
}

TEST(NovelReaderNavigation, ANovelNeverReadStartsAtTheFirstChapter)
{
    const NovelContents contents = Contents({{7, {70, 71}}, {8, {80}}});
    const auto progress = DefaultProgress(&contents);
    // Stops the test here, since the lines below read through the optional.
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->contentId, 7u);
    EXPECT_EQ(progress->chapterId, 70u);
    EXPECT_EQ(progress->pageBeginIndex, 0u);
    // A first volume without chapters still gives a position, with chapter id 0. Only a missing
    // contents list gives none.
    const NovelContents empty = Contents({{9, {}}});
    EXPECT_EQ(DefaultProgress(&empty)->contentId, 9u);
    EXPECT_EQ(DefaultProgress(&empty)->chapterId, 0u);
    EXPECT_FALSE(DefaultProgress(nullptr));
}

// A title of up to 14 units is shown at size 36, one of 15 to 18 units at size 28, and a longer
// one is cut to 16 units plus an ellipsis, also at 28. The names of 14, 15, 18 and 19 units sit on
// both sides of each limit.
TEST(NovelReaderNavigation, TitleAndChapterNamesAreCutByLength)
{
    struct Case
    {
        std::string name;
        std::string text;
        int size;
    };
    const std::string fourteen(14, 'a');
    const std::string fifteen(15, 'b');
    const std::string eighteen(18, 'c');
    const std::string nineteen = "0123456789abcdefXYZ";
    // Sixteen units would end inside the emoji's pair: the cut keeps fifteen.
    const std::string pairAtCut = std::string(15, 'd') + "\U0001F600xyz";
    for (const Case& c : std::vector<Case>{{fourteen, fourteen, 36},
                                           {fifteen, fifteen, 28},
                                           {eighteen, eighteen, 28},
                                           {nineteen, "0123456789abcdef...", 28},
                                           {pairAtCut, std::string(15, 'd') + "...", 28},
                                           {"", "", 36}})
    {
        const ReaderTitleText title = CutReaderTitle(c.name);
        EXPECT_EQ(title.text, c.text) << c.name;
        EXPECT_EQ(title.fontSize, c.size) << c.name;
    }
    // Chapter rows have limits of their own: 17 units, or 14 when the second argument is true. A
    // longer name keeps one unit less than its limit, 16 or 13, before the ellipsis.
    EXPECT_EQ(CutChapterRowName(std::string(17, 'e'), false), std::string(17, 'e'));
    EXPECT_EQ(CutChapterRowName(std::string(18, 'e'), false), std::string(16, 'e') + "...");
    EXPECT_EQ(CutChapterRowName(std::string(14, 'f'), true), std::string(14, 'f'));
    EXPECT_EQ(CutChapterRowName(std::string(15, 'f'), true), std::string(13, 'f') + "...");
}
} // namespace
