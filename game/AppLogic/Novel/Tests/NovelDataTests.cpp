// The novel model without the network: the service's replies merged into titles, contents and
// chapter files, the stamp that only grows, the list order, progress per account, and files
// that are missing, cut short or foreign read as failures that leave the model as it was.
#include "game/AppLogic/Novel/Tests/NovelFixture.h"

namespace
{
using namespace NovelTesting;

// The type and stamp go in as quoted numbers and the id as a bare one, so the tests show that the
// model reads both forms. The name is inserted as it stands, without JSON escaping, so it must not
// hold quotes or backslashes. The fixed values, such as infoNumber 9, serialState 2 and badge 1,
// are the ones later tests look for in the stored title.
std::string TitleJson(uint32_t id, uint16_t type, uint32_t stamp, const std::string& name)
{
    return "{\"novelId\":" + std::to_string(id) + ",\"novelType\":\"" + std::to_string(type) + "\",\"updateTime\":\"" +
           std::to_string(stamp) + "\",\"name\":\"" + name +
           "\",\"cover\":\"c.png\",\"infoNumber\":9,\"serialState\":2,\"subtitle\":\"s\",\"badge\":1}";
}

// The entries are joined without being looked at, so a test can also pass things that are no
// title, such as a number, null or an array.
std::string TitlesReply(const std::vector<std::string>& titles)
{
    std::string data;
    for (const std::string& title : titles)
        data += (data.empty() ? "" : ",") + title;
    return "{\"code\":0,\"data\":[" + data + "]}";
}

// Volumes as (content id, chapter ids).
std::string ContentsReply(const std::vector<std::pair<uint32_t, std::vector<uint32_t>>>& volumes)
{
    // For example {{5, {1, 2}}, {6, {}}} gives volume 5 with two chapters and volume 6 with an
    // empty chapters array; a volume without chapters is still listed.
    std::string data;
    for (const auto& [contentId, chapters] : volumes)
    {
        std::string list;
        // The std::string around the first literal is needed: the separator before it is a plain
        // character pointer, and two of those cannot be added.
        for (const uint32_t chapter : chapters)
            list += (list.empty() ? "" : ",") + std::string("{\"name\":\"Chapter ") + std::to_string(chapter) +
                    "\",\"badge\":0,\"chapterId\":" + std::to_string(chapter) + "}";
        data += (data.empty() ? "" : ",") + std::string("{\"volumeName\":\"Volume ") + std::to_string(contentId) +
                "\",\"contentId\":" + std::to_string(contentId) + ",\"chapters\":[" + list + "]}";
    }
    return "{\"code\":0,\"data\":[" + data + "]}";
}

// Here data is a single object, not an array as in the other two replies. The text is not escaped,
// so markup may go in but quotes may not.
std::string ChapterReply(const std::string& text)
{
    return "{\"code\":0,\"data\":{\"chapterName\":\"One\",\"text\":\"" + text +
           "\",\"wordCount\":3,\"serialNo\":1,\"novelType\":1}}";
}

using NovelDataTest = NovelTest;

TEST_F(NovelDataTest, ATitleListWithAnEmptyDataArrayWritesNothingAndKeepsTheStamp)
{
    m_Data->NovelTitlesJsonDataToLocalData(Reply(TitlesReply({TitleJson(1, 1, 500, "A")})).get());
    ASSERT_TRUE(std::filesystem::exists(m_Data->TitlesFilePath()));
    const std::string before = ReadText(m_Data->TitlesFilePath());
    // The file is removed so that any write by the replies below would show as a file that is
    // there again.
    std::filesystem::remove(m_Data->TitlesFilePath());
    // Three ways of bringing no titles: an empty array, no data member at all, and data of the
    // wrong kind.
    for (const char* reply : {"{\"code\":0,\"data\":[]}", "{\"code\":0}", "{\"code\":0,\"data\":{}}"})
    {
        m_Data->NovelTitlesJsonDataToLocalData(Reply(reply).get());
        EXPECT_FALSE(std::filesystem::exists(m_Data->TitlesFilePath())) << reply;
        EXPECT_EQ(m_Data->LastTitleUpdateTimestamp(), "500") << reply;
    }
    // The copy read before the removal shows that the first reply did write its stamp, so the
    // missing file further on is not just a file that never carried one.
    EXPECT_NE(before.find("<lastTitleUpdateStamp>500</lastTitleUpdateStamp>"), std::string::npos) << before;
}

// Only objects that carry a novel id are titles: the rest of the list is skipped, and a list of
// nothing else changes nothing.
TEST_F(NovelDataTest, EntriesOfATitleListThatAreNoTitleAreSkipped)
{
    // Five entries without a novel id surround one title, so one bad entry must neither end the
    // walk over the list nor cost the good title.
    m_Data->NovelTitlesJsonDataToLocalData(
        Reply(TitlesReply({"7", "\"text\"", "[1,2]", "null", "{\"name\":\"no id\"}", TitleJson(5, 1, 600, "Real")}))
            .get());
    ASSERT_NE(m_Data->Titles(), nullptr);
    ASSERT_EQ(m_Data->Titles()->size(), 1u);
    EXPECT_EQ(m_Data->Titles()->at(0)->novelId, 5u);
    EXPECT_EQ(m_Data->Titles()->at(0)->name, "Real");
    const std::string before = ReadText(m_Data->TitlesFilePath());
    m_Data->NovelTitlesJsonDataToLocalData(Reply(TitlesReply({"1", "{\"subtitle\":\"x\"}"})).get());
    EXPECT_EQ(m_Data->Titles()->size(), 1u);
    // The whole text is compared, so a list without a single title may not change even a stamp in
    // the file.
    EXPECT_EQ(ReadText(m_Data->TitlesFilePath()), before);
}

TEST_F(NovelDataTest, ATitleListedAgainKeepsItsLocalStateTakesTheRestAndStaysTheSameObject)
{
    m_Data->NovelTitlesJsonDataToLocalData(Reply(TitlesReply({TitleJson(7, 2, 100, "Old")})).get());
    // The pointer is taken before the second reply and compared after it: a merge that put a new
    // object in the list would leave holders of the old one with stale data.
    const NovelTitlePtr stored = m_Data->GetNovelTitle(7, 2);
    ASSERT_TRUE(stored);
    // Each local field gets a value the reply does not carry, and both marks are lowered, so the
    // checks below can tell what was kept from what the second reply set.
    stored->lastReadTicks = 123456;
    stored->hasLocal = true;
    stored->contentsCheckStamp = 999;
    stored->isNew = false;
    stored->hasUpdate = false;

    m_Data->NovelTitlesJsonDataToLocalData(Reply(TitlesReply({TitleJson(7, 2, 200, "New")})).get());
    ASSERT_EQ(m_Data->Titles()->size(), 1u);
    EXPECT_EQ(m_Data->GetNovelTitle(7, 2), stored) << "screens keep references to stored titles";
    EXPECT_EQ(stored->lastReadTicks, 123456);
    EXPECT_TRUE(stored->hasLocal);
    EXPECT_EQ(stored->contentsCheckStamp, 999u);
    EXPECT_EQ(stored->name, "New");
    EXPECT_EQ(stored->updateStamp, 200u);
    EXPECT_EQ(stored->serialState, 2);
    EXPECT_EQ(stored->infoNumber, 9u);
    // The newer stamp, 200 after 100, comes with both marks raised again.
    EXPECT_TRUE(stored->isNew);
    EXPECT_TRUE(stored->hasUpdate);
}

TEST_F(NovelDataTest, TheTitleStampOnlyGrows)
{
    struct Case
    {
        std::vector<uint32_t> stamps;
        const char* expected;
    };
    // Each case feeds its stamps one reply at a time. With 200, 300, 100 the model holds 200, then
    // 300, and stays at 300. No reply at all leaves "0", and the last case is the largest value 32
    // bits can hold, which must not turn negative in the text.
    const Case cases[] = {
        {{}, "0"},
        {{0}, "0"},
        {{300}, "300"},
        {{300, 200}, "300"},
        {{200, 300, 100}, "300"},
        {{4294967295u}, "4294967295"},
    };
    for (const Case& c : cases)
    {
        // A new model for each case, because a stamp that only grows would carry over from the
        // case before.
        NovelData data;
        // The id is the stamp plus one, so different stamps belong to different titles: 300 comes
        // with id 301. For 4294967295 the unsigned sum wraps to 0, and the stamp of that title
        // still has to count.
        for (const uint32_t stamp : c.stamps)
            data.NovelTitlesJsonDataToLocalData(Reply(TitlesReply({TitleJson(stamp + 1, 1, stamp, "T")})).get());
        EXPECT_EQ(data.LastTitleUpdateTimestamp(), c.expected) << c.stamps.size();
    }
}

TEST_F(NovelDataTest, ReadTitlesComeFirstByLastReadingThenLocalOnesThenByFallingId)
{
    // The ids arrive in an order that differs from the expected one. The entries have no
    // novelType, so the titles are looked up with type 0.
    const char* kTitles[] = {"{\"novelId\":5}", "{\"novelId\":9}", "{\"novelId\":3}", "{\"novelId\":7}",
                             "{\"novelId\":1}"};
    std::vector<std::string> list(std::begin(kTitles), std::end(kTitles));
    m_Data->NovelTitlesJsonDataToLocalData(Reply(TitlesReply(list)).get());
    m_Data->GetNovelTitle(3, 0)->hasLocal = true;
    // 1 was read before 5; 9 and 7 were never read and 7 has nothing local.
    NovelProgressData early{1, 1, 0, 0};
    Base::TimeStamp::SetNowForTests(kNow);
    m_Data->SaveProgressData(1, 0, early);
    NovelProgressData late{1, 1, 0, 0};
    // One minute later, so that 5 sorts before 1 by time of reading; by falling id it would do so
    // anyway, but 1 before 9 can only come from having been read.
    Base::TimeStamp::SetNowForTests(kNow + 60);
    m_Data->SaveProgressData(5, 0, late);
    m_Data->SortNovelTitle();
    std::vector<uint32_t> order;
    for (const NovelTitlePtr& title : *m_Data->Titles())
        order.push_back(title->novelId);
    // 5 and 1 were read, the later one first; 3 has local files; 9 and 7 have neither and fall by
    // id.
    EXPECT_EQ(order, (std::vector<uint32_t>{5, 1, 3, 9, 7}));
    // After saving and sorting, the title carries the same ticks as its progress record, and a
    // title never read has 0.
    EXPECT_EQ(m_Data->GetNovelTitle(5, 0)->lastReadTicks, late.lastReadTicks);
    EXPECT_EQ(m_Data->GetNovelTitle(9, 0)->lastReadTicks, 0);
}

TEST_F(NovelDataTest, AChapterReplyIsStoredOnlyForAChapterOfTheContents)
{
    const NovelTitlePtr title = std::make_shared<NovelTitle>();
    title->novelId = 42;
    title->novelType = 1;
    // An empty contents list is answered with false, so novel 42 has no chapters to store anything
    // for until the next reply gives it volume 10.
    ASSERT_FALSE(m_Data->NovelContentJsonDataToLocalData(Reply("{\"code\":0,\"data\":[]}").get(), 42, 1));
    ASSERT_TRUE(m_Data->NovelContentJsonDataToLocalData(Reply(ContentsReply({{10, {1, 2}}})).get(), 42, 1));
    struct Case
    {
        uint32_t contentId;
        uint32_t chapterId;
        bool stored;
    };
    // A known volume with an unknown chapter, an unknown volume with a known chapter number, and a
    // pair that exists. Both ids must match together. The pair that is stored comes last, so the
    // refused ones are checked while no text has been written.
    for (const Case c : {Case{10, 3, false}, Case{11, 1, false}, Case{10, 2, true}})
    {
        EXPECT_EQ(m_Data->ApplyNovelChapterDataChange(Reply(ChapterReply("<p>Hi</p>")).get(), title, c.contentId,
                                                      c.chapterId),
                  c.stored)
            << c.contentId << "/" << c.chapterId;
        // The answer and the disk must agree: a refused chapter may not leave a text file behind.
        EXPECT_EQ(
            std::filesystem::exists(m_Data->GetNovelTextUrl(42, 1, NovelData::GetChapterKey(c.contentId, c.chapterId))),
            c.stored);
    }
    EXPECT_EQ(m_Data->LoadLocalContentText(42, 1, NovelData::GetChapterKey(10, 2)), "\u3000\u3000Hi\n");
}

TEST_F(NovelDataTest, ChapterTextsGetTheParagraphLayout)
{
    struct Case
    {
        const char* service;
        const char* reader;
    };
    // Each paragraph starts with two ideographic spaces and a closing tag ends the line. The last
    // closing tag gives a line end but no indented empty line after it, text that is already
    // indented is not indented twice, and an empty text still gets the indent.
    const Case cases[] = {
        {"<p>One</p><p>Two</p>", "\u3000\u3000One\n\u3000\u3000Two\n"},
        {"plain", "\u3000\u3000plain"},
        {"", "\u3000\u3000"},
        {"\u3000\u3000already", "\u3000\u3000already"},
        {"a</p><p>b", "\u3000\u3000a\n\u3000\u3000b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NovelData::NormaliseChapterText(c.service), c.reader) << c.service;
}

TEST_F(NovelDataTest, ContentsWhoseVolumesAllLackChaptersReplaceTheStoredOnesWriteTheFileAndAnswerFalse)
{
    ASSERT_TRUE(m_Data->NovelContentJsonDataToLocalData(Reply(ContentsReply({{1, {1, 2}}, {2, {3}}})).get(), 8, 1));
    // Only the second reply can bring the file back, which is how the test knows that the reply
    // answered with false was written all the same.
    std::filesystem::remove(m_Data->ContentsFilePath(8, 1));
    EXPECT_FALSE(m_Data->NovelContentJsonDataToLocalData(Reply(ContentsReply({{1, {}}, {2, {}}})).get(), 8, 1));
    ASSERT_TRUE(m_Data->CheckContentsExistByNIDandType(8, 1)) << "the file is written all the same";
    const NovelContents* contents = m_Data->GetContentsByNIDandType(8, 1);
    ASSERT_NE(contents, nullptr);
    // The two empty volumes have taken the place of the stored ones with their three chapters;
    // false here means that there is nothing to read, not that the model was left alone.
    ASSERT_EQ(contents->size(), 2u);
    EXPECT_TRUE((*contents)[0]->chapters.empty());
    EXPECT_TRUE((*contents)[1]->chapters.empty());
}

TEST_F(NovelDataTest, AnErrorCodeOfZeroIsASuccessAndAnyOtherIsAFailure)
{
    struct Case
    {
        const char* envelope;
        bool success;
    };
    // The code may be a number or a quoted number. A missing code, and a text that is no number,
    // count as success; 5 and "-1" are failures.
    const Case cases[] = {
        {"\"code\":0,", true},  {"\"code\":\"0\",", true},   {"", true},
        {"\"code\":5,", false}, {"\"code\":\"-1\",", false}, {"\"code\":\"x\",", true},
    };
    for (const Case& c : cases)
    {
        // Each envelope gets its own model, since a title stored by an earlier success would make
        // a later failure look like a success.
        NovelData data;
        const std::string contents =
            std::string("{") + c.envelope + "\"data\":[{\"contentId\":1,\"chapters\":[{\"chapterId\":1}]}]}";
        EXPECT_EQ(data.NovelContentJsonDataToLocalData(Reply(contents).get(), 3, 1), c.success) << c.envelope;
        data.NovelTitlesJsonDataToLocalData(Reply(std::string("{") + c.envelope + "\"data\":[{\"novelId\":4}]}").get());
        // The entry has no novelType, so the title is found under type 0.
        EXPECT_EQ(data.GetNovelTitle(4, 0) != nullptr, c.success) << c.envelope;
    }
}

TEST_F(NovelDataTest, ReadingProgressIsKeptPerAccount)
{
    NovelProgressData first{3, 4, 120, 0};
    m_Data->SaveProgressData(9, 1, first);
    SetAccount("13900000000");
    // The same novel and type under another account: nothing may be found, even though the first
    // account has just saved its place.
    EXPECT_FALSE(m_Data->LoadProgressData(9, 1).has_value());
    NovelProgressData second{5, 6, 7, 0};
    m_Data->SaveProgressData(9, 1, second);
    // Back to the first account after the second has saved other values for the same novel; a
    // shared file would now give 5, 6 and 7.
    SetAccount(kAccount);
    const std::optional<NovelProgressData> back = m_Data->LoadProgressData(9, 1);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->contentId, 3u);
    EXPECT_EQ(back->chapterId, 4u);
    EXPECT_EQ(back->pageBeginIndex, 120u);
    EXPECT_EQ(back->lastReadTicks, first.lastReadTicks);
    // The fixture holds the clock still, so the time written by the save can be compared exactly.
    EXPECT_EQ(first.lastReadTicks, Base::TimeStamp::LocalNow().ticks) << "saved with the local time in ticks";
}

TEST_F(NovelDataTest, AnAccountNameThatIsNoFolderNameGetsNoProgressFile)
{
    // The account name becomes part of a path. An empty name, the parent folder and names with
    // either kind of separator would lead to some other folder, so they get no path at all.
    for (const char* account : {"", "..", "a/b", "..\\up"})
    {
        SetAccount(account);
        NovelProgressData progress{1, 2, 3, 0};
        m_Data->SaveProgressData(1, 1, progress);
        EXPECT_EQ(NovelData::ProgressFilePath(1, 1), "") << account;
        EXPECT_FALSE(m_Data->LoadProgressData(1, 1).has_value()) << account;
    }
    SetAccount(kAccount);
    // The whole data folder is walked, not just the expected place, so that a progress file
    // written elsewhere under it is found too.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Base::PahtUtils::PersistentDataPath()))
        EXPECT_EQ(entry.path().filename().string().find("progress_"), std::string::npos) << entry.path();
}

TEST_F(NovelDataTest, StoredTitlesAndContentsReadBackIntoANewModel)
{
    // The first name holds an entity and tags of its own. It must come back character for
    // character, so "&amp;" may not turn into "&" on the way through the XML file.
    m_Data->NovelTitlesJsonDataToLocalData(
        Reply(TitlesReply({TitleJson(1, 1, 10, "A &amp; <b>"), TitleJson(2, 2, 20, "B")})).get());
    // These two fields are set directly on the stored title, after the reply was merged, so they
    // reach the file only through the explicit write that follows.
    m_Data->GetNovelTitle(2, 2)->hasLocal = true;
    m_Data->GetNovelTitle(2, 2)->contentsCheckStamp = 77;
    m_Data->WriteTitleDataToFile();
    ASSERT_TRUE(m_Data->NovelContentJsonDataToLocalData(Reply(ContentsReply({{5, {1, 2}}, {6, {}}})).get(), 2, 2));

    NovelData fresh;
    ASSERT_TRUE(fresh.LoadLocalTitleXmlData());
    ASSERT_EQ(fresh.Titles()->size(), 2u);
    EXPECT_EQ(fresh.GetNovelTitle(1, 1)->name, "A &amp; <b>");
    EXPECT_TRUE(fresh.GetNovelTitle(2, 2)->hasLocal);
    EXPECT_EQ(fresh.GetNovelTitle(2, 2)->contentsCheckStamp, 77u);
    EXPECT_EQ(fresh.GetNovelTitle(2, 2)->badge, 1);
    EXPECT_EQ(fresh.LastTitleUpdateTimestamp(), "20");
    // No contents were loaded into this model by hand: the lookup itself reads them from the file
    // when the model holds none.
    const NovelContents* contents = fresh.GetContentsByNIDandType(2, 2);
    ASSERT_NE(contents, nullptr);
    ASSERT_EQ(contents->size(), 2u);
    ASSERT_EQ((*contents)[0]->chapters.size(), 2u);
    // The key is compared with one built from volume 5 and chapter 2, so text files written before
    // a restart are found under the same name after it.
    EXPECT_EQ((*contents)[0]->chapters[1].chapterKey, NovelData::GetChapterKey(5, 2));
    EXPECT_EQ((*contents)[0]->chapters[1].name, "Chapter 2");
    EXPECT_TRUE((*contents)[1]->chapters.empty());
    fresh.Clear();
    EXPECT_EQ(fresh.Titles(), nullptr);
    // The contents file is still there, yet the lookup does not read it again after Clear, unlike
    // the first lookup in the new model.
    EXPECT_EQ(fresh.GetContentsByNIDandType(2, 2), nullptr) << "dropped until the next insertion";
}

TEST_F(NovelDataTest, ACutOrForeignContentsFileReadsAsAFailureAndLeavesTheModelAsItWas)
{
    // The order matters: the text of a file with three chapters is kept, then the model is given
    // contents with one. A failed load that let part of the file through would change that count
    // of one.
    ASSERT_TRUE(m_Data->NovelContentJsonDataToLocalData(Reply(ContentsReply({{5, {1, 2, 3}}})).get(), 2, 2));
    const std::string whole = ReadText(m_Data->ContentsFilePath(2, 2));
    ASSERT_TRUE(m_Data->NovelContentJsonDataToLocalData(Reply(ContentsReply({{5, {1}}})).get(), 2, 2));
    const std::string path = m_Data->ContentsFilePath(2, 2);
    // Half of the file, the file without its last three characters, an empty file, well-formed XML
    // with another root element, and bytes that are no XML.
    const std::string cuts[] = {whole.substr(0, whole.size() / 2), whole.substr(0, whole.size() - 3), "",
                                "<Other><Volume><contentId>5</contentId></Volume></Other>", "\x01\x02garbage"};
    for (const std::string& cut : cuts)
    {
        WriteText(path, cut);
        EXPECT_FALSE(m_Data->LoadLocalContentXMLData(2, 2)) << cut.size();
        const NovelContents* contents = m_Data->GetContentsByNIDandType(2, 2);
        ASSERT_NE(contents, nullptr);
        ASSERT_EQ(contents->size(), 1u);
        EXPECT_EQ((*contents)[0]->chapters.size(), 1u) << "the model kept what it held";
    }
    // A fresh model finds no contents in a cut file either.
    WriteText(path, cuts[0]);
    NovelData fresh;
    EXPECT_EQ(fresh.GetContentsByNIDandType(2, 2), nullptr);
    WriteText(path, whole);
    // The lookup that failed on the cut file does not stand in the way of a later load once the
    // file is whole.
    ASSERT_TRUE(fresh.LoadLocalContentXMLData(2, 2));
    EXPECT_EQ((*fresh.GetContentsByNIDandType(2, 2))[0]->chapters.size(), 3u);
}

TEST_F(NovelDataTest, AReplyBringingMoreTitlesOrChaptersThanTheLimitsIsRefusedWhole)
{
    const auto many = [](size_t count, const std::string& item)
    {
        std::string list;
        for (size_t i = 0; i < count; ++i)
            list += (i ? "," : "") + item;
        return list;
    };
    // One entry more than the limit is refused, while exactly the limit is taken by the next
    // reply.
    m_Data->NovelTitlesJsonDataToLocalData(
        Reply("{\"data\":[" + many(NovelData::kMaxTitles + 1, "{\"updateTime\":5}") + "]}").get());
    EXPECT_EQ(m_Data->Titles(), nullptr);
    EXPECT_EQ(m_Data->LastTitleUpdateTimestamp(), "0");
    m_Data->NovelTitlesJsonDataToLocalData(
        Reply("{\"data\":[" + many(NovelData::kMaxTitles, "{\"novelId\":1}") + "]}").get());
    ASSERT_NE(m_Data->Titles(), nullptr);
    EXPECT_EQ(m_Data->Titles()->size(), 1u) << "one id listed many times is one title";

    const std::string chapters = "{\"contentId\":1,\"chapters\":[" + many(1000, "{}") + "]}";
    // The division rounds down, so one volume is added to get past the limit in any case: for a
    // limit of 2500 it would be 2500 / 1000 + 1 = 3 volumes with 3000 chapters.
    EXPECT_FALSE(m_Data->NovelContentJsonDataToLocalData(
        Reply("{\"data\":[" + many(NovelData::kMaxChapters / 1000 + 1, chapters) + "]}").get(), 3, 1));
    EXPECT_FALSE(m_Data->NovelContentJsonDataToLocalData(
        Reply("{\"data\":[" + many(NovelData::kMaxVolumes + 1, "{}") + "]}").get(), 3, 1));
    // Neither refused reply may leave a contents file or an entry in the model.
    EXPECT_FALSE(m_Data->CheckContentsExistByNIDandType(3, 1));
    EXPECT_EQ(m_Data->GetContentsByNIDandType(3, 1), nullptr);
    EXPECT_EQ(m_Data->CheckConsistency(), "");
}

TEST_F(NovelDataTest, AStoredChapterKeyThatIsNoFileNameIsRebuiltFromTheIds)
{
    // The file is written by hand because the key has to be one that the model would not make
    // itself. The key names the chapter's text file, so one with folder parts would point out of
    // the novel's folder.
    WriteText(m_Data->ContentsFilePath(2, 2), "<NovelData>\n<Volume>\n<contentId>5</contentId>\n<chapters>\n"
                                              "<chapterId>1</chapterId>\n<chapterKey>../../escape.txt</chapterKey>\n"
                                              "</chapters>\n</Volume>\n</NovelData>\n");
    const NovelContents* contents = m_Data->GetContentsByNIDandType(2, 2);
    ASSERT_NE(contents, nullptr);
    // The ids in the file, volume 5 and chapter 1, are enough to make the key again, so the
    // chapter is kept and only its key is replaced.
    EXPECT_EQ((*contents)[0]->chapters[0].chapterKey, NovelData::GetChapterKey(5, 1));
}
} // namespace
