// The reading engine over a fake device: chapters as texts in memory (or missing), a monospaced
// page measure, and the tips, waits, questions and fetches it asks for, recorded as lines.
#include "Runtime/Utilities/UTF8.h"
#include "game/AppLogic/MainScene/Novel/NovelReaderPages.h"
#include "game/GameContent/Config/StrDefConfig.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace AppLogic::MainScene::Novel;
using AppLogic::Novel::NovelContent;
using AppLogic::Novel::NovelContents;
using AppLogic::Novel::NovelProgressData;

// Ten cells a line, three lines a page.
bool TenByThree(std::string_view text)
{
    // Counting characters is enough because the test texts repeat one letter and hold no line
    // feeds: 30 fit and 31 do not.
    return UTF8CodePointCount(text) <= 30;
}

std::string Text(char letter, int count)
{
    return std::string(static_cast<size_t>(count), letter);
}

class NovelReaderPagesTest : public ::testing::Test
{
protected:
    // Also called directly by a test that needs a fresh reader for each case, so it has to clear
    // what an earlier run left behind. It does not reset online and askWifi.
    void SetUp() override
    {
        // The template of the progress line: volume, chapter, and the percentage with one decimal.
        GameContent::Config::StrDefConfig::SetStr(10324, "{0}-{1} {2:F1}%");
        contents.clear();
        lines.clear();
        // Volume 1: chapters 11 and 12; volume 2 empty; volume 3: chapter 31.
        for (const auto& [contentId, chapters] :
             std::vector<std::pair<uint32_t, std::vector<uint32_t>>>{{1, {11, 12}}, {2, {}}, {3, {31}}})
        {
            auto volume = std::make_shared<NovelContent>();
            volume->contentId = contentId;
            for (const uint32_t id : chapters)
                volume->chapters.push_back({"c", "k" + std::to_string(id), contentId, 0, id});
            contents.push_back(volume);
        }
        // At 30 characters a page and read from the start, chapter 11 makes pages of 30, 30, 30
        // and 10, chapter 12 of 30 and 15, and chapter 31 of 30, 30 and 10.
        texts = {{11, Text('a', 100)}, {12, Text('b', 45)}, {31, Text('c', 70)}};
        NovelReaderPages::Hooks hooks;
        hooks.contents = [this] { return &contents; };
        // No value means that the chapter is not stored on the device, which is what leads the
        // reader to fetch it. Tests erase an entry from texts to get there.
        hooks.chapterText = [this](const AppLogic::Novel::NovelContentChapterListUnit& chapter)
        {
            const auto it = texts.find(chapter.chapterId);
            return it != texts.end() ? std::optional<std::string>(it->second) : std::nullopt;
        };
        hooks.saveProgress = [this](NovelProgressData& progress) {
            lines.push_back("save " + std::to_string(progress.chapterId) + "@" +
                            std::to_string(progress.pageBeginIndex));
        };
        hooks.online = [this] { return online; };
        hooks.mustAskWifi = [this] { return askWifi; };
        // The answer is kept instead of being called at once, so a test can look at the reader's
        // state while the question is open and then answer either way.
        hooks.askWifi = [this](std::function<void(bool)> answer)
        {
            lines.push_back("wifi?");
            wifiAnswer = std::move(answer);
        };
        // Only records the request. A test plays the arrival itself by filling texts and calling
        // NovelTextReceived.
        hooks.fetchText = [this](uint32_t content, uint32_t chapter)
        { lines.push_back("fetch " + std::to_string(content) + "/" + std::to_string(chapter)); };
        hooks.tip = [this](int id) { lines.push_back("tip " + std::to_string(id)); };
        hooks.text = [](int id) { return "text " + std::to_string(id); };
        hooks.showWait = [this](int id) { lines.push_back("wait " + std::to_string(id)); };
        hooks.showMenu = [this](bool shown) { lines.push_back(shown ? "menu" : "nomenu"); };
        hooks.fits = &TenByThree;
        reader = std::make_unique<NovelReaderPages>(std::move(hooks));
    }
    void TearDown() override { GameContent::Config::StrDefConfig::ResetForTests(); }
    // Sets the position and the serial state before the refresh that lays out the page, then drops
    // the lines this produced so that a test sees only what its own steps cause.
    void Open(std::optional<NovelProgressData> progress, uint16_t serialState = 1)
    {
        reader->SetProgress(progress);
        reader->SetTitleSerialState(serialState);
        reader->ReflashInfoFromLocal();
        lines.clear();
    }
    // Needs a position to be set, as it reads through the optional.
    uint32_t Chapter() const { return reader->Progress()->chapterId; }
    // The first character of the page shown; the reader must have pages laid out.
    int32_t Begin() const { return reader->Pages()[reader->CurrentPage()].beginIndex; }

    NovelContents contents;
    std::map<uint32_t, std::string> texts;
    std::vector<std::string> lines;
    std::function<void(bool)> wifiAnswer;
    bool online = true;
    bool askWifi = false;
    // Declared last and so destroyed first: its hooks point into the members above, which have to
    // outlive it.
    std::unique_ptr<NovelReaderPages> reader;
};

TEST_F(NovelReaderPagesTest, AStoredPositionOpensItsPageAndPageZeroIsFull)
{
    reader->SetProgress(NovelProgressData{1, 11, 45, 0});
    reader->SetTitleSerialState(1);
    reader->ReflashInfoFromLocal();
    // The position is saved before the menu is hidden.
    EXPECT_EQ(lines, (std::vector<std::string>{"save 11@45", "nomenu"}));
    // [0,30) full, then backwards [15,45), the page shown [45,75), then [75,100).
    ASSERT_EQ(reader->Pages().size(), 4u);
    EXPECT_EQ(reader->CurrentPage(), 2);
    EXPECT_EQ(reader->Pages()[0].text, Text('a', 30));
    EXPECT_EQ(reader->Pages()[1].beginIndex, 15);
    EXPECT_EQ(reader->PageText(), Text('a', 30));
    // The percentage comes from the first character of the page shown: 45 of 100.
    EXPECT_DOUBLE_EQ(reader->Percent(), 45.0);
    EXPECT_EQ(reader->ProgressText(), "1-11 45.0%");

    // Back to page 0, then forward: laid out again from the start, no repeated characters.
    ASSERT_TRUE(reader->PrevPage());
    ASSERT_TRUE(reader->PrevPage());
    EXPECT_EQ(reader->CurrentPage(), 0);
    EXPECT_DOUBLE_EQ(reader->Percent(), 0.0);
    // If the old pages were kept, page 1 would begin at 15 and show characters 15 to 29 a second
    // time. The new layout is [0,30), [30,60), [60,90), [90,100), which is four pages again.
    ASSERT_TRUE(reader->NextPage());
    EXPECT_FALSE(reader->HasTextBefore());
    EXPECT_EQ(Begin(), 30);
    EXPECT_EQ(reader->Pages().size(), 4u);
}

TEST_F(NovelReaderPagesTest, AnUnreadNovelStartsAtTheFirstChapterAndAPositionPastTheEndAtItsStart)
{
    Open(std::nullopt);
    EXPECT_EQ(Chapter(), 11u);
    EXPECT_EQ(reader->CurrentPage(), 0);
    Open(NovelProgressData{1, 12, 999, 0});
    EXPECT_EQ(Chapter(), 12u);
    EXPECT_EQ(Begin(), 0);
    // The stored position itself is corrected to 0, not just the page shown.
    EXPECT_EQ(reader->Progress()->pageBeginIndex, 0u);
}

TEST_F(NovelReaderPagesTest, TurningBackCrossesIntoThePreviousChaptersLastPage)
{
    Open(NovelProgressData{3, 31, 0, 0});
    ASSERT_TRUE(reader->PrevPage());
    EXPECT_EQ(Chapter(), 12u) << "volume 2 holds nothing";
    // Chapter 12 has 45 characters, so its last page is page 1, holding the 15 from 30 on.
    EXPECT_EQ(reader->CurrentPage(), 1);
    EXPECT_EQ(reader->PageText(), Text('b', 15));
    EXPECT_GT(reader->Percent(), 0.0);
    // Moving by chapter opens the previous one at its start, unlike turning a page back, which
    // lands on its last page.
    ASSERT_TRUE(reader->PrevChapter(false));
    EXPECT_EQ(Chapter(), 11u);
    EXPECT_DOUBLE_EQ(reader->Percent(), 0.0) << "a chapter opened at its start shows 0";
    lines.clear();
    // Chapter 11 is the first one and its first page is showing, so neither button can move. Each
    // has its own tip.
    reader->BtnPrevPageClick();
    EXPECT_EQ(lines, (std::vector<std::string>{"tip 10288"}));
    lines.clear();
    reader->BtnPrevChapterClick();
    EXPECT_EQ(lines, (std::vector<std::string>{"tip 10289"}));
}

TEST_F(NovelReaderPagesTest, TheEndOfTheLastChapterShowsTheNoticeOfTheSerialState)
{
    struct Case
    {
        uint16_t state;
        const char* notice;
        const char* tip;
    };
    for (const Case& c : {Case{2, "end", "tip 10294"}, Case{3, "end", "tip 10294"}, Case{1, "more", "tip 10293"}})
    {
        // Each case needs a reader that has not reached the end yet, so the fixture is built
        // again.
        SetUp();
        Open(NovelProgressData{3, 31, 30, 0}, c.state);
        // From [30,60) one click leads to the last page, [60,70). Arriving there does not show the
        // notice; it takes one more click with nothing left to turn to.
        reader->BtnNextPageClick();
        EXPECT_EQ(reader->CurrentPage(), static_cast<int32_t>(reader->Pages().size()) - 1);
        EXPECT_EQ(reader->EndNotice(), "");
        reader->BtnNextPageClick();
        EXPECT_EQ(reader->EndNotice(), c.notice) << c.state;
        lines.clear();
        reader->BtnNextChapterClick();
        EXPECT_EQ(lines, (std::vector<std::string>{c.tip})) << c.state;
    }
}

TEST_F(NovelReaderPagesTest, AMissingChapterIsFetchedOnlineAndRefusedOffline)
{
    texts.erase(12);
    Open(NovelProgressData{1, 11, 75, 0});
    const std::string shown = reader->PageText();

    online = false;
    // The call returns true although no page was turned, so the result cannot be read as "moved".
    // What happened shows in the tip and in the unchanged position.
    ASSERT_TRUE(reader->NextPage());
    EXPECT_EQ(lines, (std::vector<std::string>{"tip 10298"}));
    EXPECT_EQ(Chapter(), 11u) << "the position goes back";
    EXPECT_EQ(reader->Progress()->pageBeginIndex, 75u);
    EXPECT_EQ(reader->PageText(), shown) << "the page on screen stays";

    online = true;
    askWifi = true;
    lines.clear();
    ASSERT_TRUE(reader->NextChapter());
    EXPECT_EQ(lines, (std::vector<std::string>{"wifi?"}));
    // Declining leaves the reader on chapter 12 without its text, which is why the refresh below
    // asks again and then fetches 1/12.
    wifiAnswer(false);
    EXPECT_FALSE(reader->TextPending()) << "cancel fetches nothing";
    lines.clear();
    reader->ReflashText(true);
    wifiAnswer(true);
    // Nothing is shown or fetched until the answer arrives; then the menu and the wait message
    // come before the request.
    EXPECT_EQ(lines, (std::vector<std::string>{"wifi?", "menu", "wait 10299", "fetch 1/12"}));
    EXPECT_TRUE(reader->TextPending());
    lines.clear();
    // While a text is pending, a refresh neither asks nor fetches again.
    reader->ReflashText(true);
    EXPECT_TRUE(lines.empty()) << "one fetch at a time";

    // The text has to be in place before the call below, which carries only success or failure;
    // the reader gets the text through the chapterText hook.
    texts[12] = Text('b', 45);
    reader->NovelTextReceived(true);
    EXPECT_FALSE(reader->TextPending());
    EXPECT_EQ(reader->PageText(), Text('b', 30));
}

// A chapter fetch that fails (stalled, cut off, malformed) leaves a message on the page, not a
// blank one; a failure the page did not wait for changes nothing.
TEST_F(NovelReaderPagesTest, AChapterThatFailsToArriveShowsAMessageOnThePage)
{
    texts.erase(11);
    Open(std::nullopt);
    // The fixture starts online and without the wifi question, so opening a missing chapter starts
    // a fetch at once.
    ASSERT_TRUE(reader->TextPending());
    reader->NovelTextReceived(false);
    EXPECT_FALSE(reader->TextPending());
    EXPECT_EQ(reader->PageText(), "text " + std::to_string(NovelReaderPages::kChapterFailedText));
    EXPECT_EQ(reader->EndNotice(), "");

    texts[11] = Text('a', 100);
    Open(std::nullopt);
    const std::string shown = reader->PageText();
    ASSERT_EQ(shown, Text('a', 30));
    // No fetch is pending at this point, so the failure must not replace the page with the
    // message.
    reader->NovelTextReceived(false);
    EXPECT_EQ(reader->PageText(), shown) << "nothing was asked for";
}

TEST_F(NovelReaderPagesTest, NothingTurnsBeforeTheContentsAreKnown)
{
    // Open is not called here, so the reader has no position. Both calls still return true, but
    // they record no tip, save or fetch.
    EXPECT_TRUE(reader->NextPage());
    EXPECT_TRUE(reader->PrevChapter(true));
    EXPECT_FALSE(reader->Progress());
    EXPECT_TRUE(lines.empty());
}
} // namespace
