// Whole-novel downloads against the simulated service: chapters found on disk cost no request
// (and a frame each once a hundred came in a row), failed and stalled chapters, one download at
// a time, a stop in the middle, and a downloaded novel read back by a new model.
#include "game/AppLogic/Novel/Tests/NovelFixture.h"

namespace
{
using namespace NovelTesting;
using NovelServiceSim::Kind;
using NovelServiceSim::Knob;

// A catalogue of one novel: id, type 1, stamp 1000, volumes of the given chapter counts.
std::string CatalogueOf(uint32_t id, const std::vector<int>& volumes)
{
    std::string text = "title|" + std::to_string(id) + "|1|1000|1|0|0|c.png|Novel " + std::to_string(id) + "|s\n";
    // Chapter ids run on from one volume to the next: {3, 2, 0} gives chapters 1 to 3 in volume 1,
    // 4 and 5 in volume 2, and a volume 3 without chapters.
    uint32_t chapterId = 1;
    for (size_t v = 0; v < volumes.size(); ++v)
    {
        text += "volume|" + std::to_string(v + 1) + "|Volume " + std::to_string(v + 1) + "\n";
        for (int c = 0; c < volumes[v]; ++c, ++chapterId)
            text += "chapter|" + std::to_string(chapterId) + "|0|Chapter " + std::to_string(chapterId) + "\n";
    }
    return text;
}

class NovelDownloadTest : public NovelTest
{
protected:
    NovelTitlePtr Title(uint32_t id)
    {
        // This title is not in the model's list. The tests hold it themselves and read its marks
        // directly after a download.
        auto title = std::make_shared<NovelTitle>();
        title->novelId = id;
        title->novelType = 1;
        return title;
    }
    // The novel's contents fetched from the service; the first onDisk chapters written as files.
    void Prepare(const NovelTitlePtr& title, int onDisk)
    {
        // Needs StartSim to have run and a recorder without an earlier "84 1", since the wait is
        // for a count of exactly one.
        Requests().PostContentRequest(title);
        ASSERT_TRUE(PumpUntil([&] { return m_Recorder->Count("84 1") == 1; }));
        int written = 0;
        for (const auto& volume : *m_Data->GetContentsByNIDandType(title->novelId, title->novelType))
            for (const NovelContentChapterListUnit& chapter : volume->chapters)
                if (written++ < onDisk)
                    WriteText(m_Data->GetNovelTextUrl(title->novelId, 1, chapter.chapterKey), "on disk");
        // The tests count events from zero after this, and the next "84" they see comes from the
        // download itself.
        m_Recorder->Clear();
    }
    // Counts from the start of the service and is not reset by Prepare. A reply that is held back
    // counts as soon as the service has taken it up.
    int ChapterRequests() const { return m_Sim->Answered(Kind::Chapter); }
};

TEST_F(NovelDownloadTest, ANovelWhoseChaptersAreAllOnDiskFinishesWithoutAChapterRequest)
{
    StartSim(CatalogueOf(500, {3, 2, 0}));
    const NovelTitlePtr title = Title(500);
    Prepare(title, 5);
    ASSERT_TRUE(Downloads().DownLoad(title));
    ASSERT_TRUE(PumpUntil([&] { return m_Recorder->Has("90 500 1"); }));
    EXPECT_EQ(ChapterRequests(), 0);
    // Contents that are already stored are checked with the request for changes.
    EXPECT_EQ(SimRequests(std::string(Names::kChangesRequest) + "500"), 1) << "the stored contents were checked";
    EXPECT_FALSE(title->hasUpdate);
    EXPECT_TRUE(title->hasLocal);
    EXPECT_EQ(Downloads().TotalChapters(), 5);
    EXPECT_EQ(Downloads().DoneChapters(), 5);
    EXPECT_FALSE(Downloads().IsDowning());
    EXPECT_EQ(Downloads().GetDoingPercent(500, 1), 1.0f) << "kept after the end";
    EXPECT_TRUE(Downloads().IsAllFileDownLoad(500, 1));
    EXPECT_FALSE(Downloads().IsAllFileDownLoad(501, 1)) << "a novel without contents";
}

TEST_F(NovelDownloadTest, AfterAHundredChaptersOnDiskInARowEachFurtherOneWaitsAFrame)
{
    struct Case
    {
        int chapters;
        int frames;
    };
    // The hundredth chapter in a row is the first to cost a frame, so 99 cost none, 100 cost one
    // and 250 cost 250 - 99 = 151.
    const Case cases[] = {{99, 0}, {100, 1}, {250, 151}};
    std::string catalogue;
    // The ids become 699, 700 and 850. The chapters are split over two volumes, 99 into 49 and 50,
    // so the row has to be counted across the volume border.
    for (const Case c : cases)
        catalogue +=
            CatalogueOf(600 + static_cast<uint32_t>(c.chapters), {c.chapters / 2, c.chapters - c.chapters / 2});
    StartSim(catalogue);
    for (const Case c : cases)
    {
        const uint32_t id = 600 + static_cast<uint32_t>(c.chapters);
        const NovelTitlePtr title = Title(id);
        Prepare(title, c.chapters);
        ASSERT_TRUE(Downloads().DownLoad(title));
        ASSERT_TRUE(PumpUntil([&] { return m_Recorder->Has("90 " + std::to_string(id) + " 1"); }));
        // Measured from the download's own contents event to its end, so the time spent on the
        // network before the walk does not count.
        EXPECT_EQ(m_Recorder->FrameOf("90") - m_Recorder->FrameOf("84"), c.frames) << c.chapters;
        EXPECT_EQ(Downloads().DoneChapters(), c.chapters);
        EXPECT_EQ(ChapterRequests(), 0);
        m_Recorder->Clear();
    }
}

TEST_F(NovelDownloadTest, FailedChaptersAreNotCountedSoTheNovelKeepsItsUpdateMark)
{
    StartSim(CatalogueOf(700, {2, 2}));
    const NovelTitlePtr title = Title(700);
    // One of four chapters is on disk, so three are asked for and all three fail.
    Prepare(title, 1);
    m_Sim->SetKnob(Kind::Chapter, Knob::ErrorCode);
    ASSERT_TRUE(Downloads().DownLoad(title));
    ASSERT_TRUE(PumpUntil([&] { return m_Recorder->Has("90 700 1"); }));
    EXPECT_EQ(ChapterRequests(), 3) << "each missing chapter asked once, none again";
    EXPECT_EQ(m_Recorder->Count("85 0 700 1"), 3);
    // Only the chapter found on disk counts: 1 of 4. The download still ends with its event, and
    // the update mark stays because the count falls short of the total.
    EXPECT_EQ(Downloads().DoneChapters(), 1);
    EXPECT_EQ(Downloads().TotalChapters(), 4);
    EXPECT_TRUE(title->hasUpdate);
    EXPECT_TRUE(title->hasLocal) << "one chapter is there";
    EXPECT_FALSE(Downloads().IsAllFileDownLoad(700, 1));
}

TEST_F(NovelDownloadTest, AChapterReplyThatStallsEndsTheDownloadAfterTenSecondsWithEvent90)
{
    StartSim(CatalogueOf(800, {3}));
    const NovelTitlePtr title = Title(800);
    Prepare(title, 0);
    m_Sim->SetKnob(Kind::Chapter, Knob::Stall);
    ASSERT_TRUE(Downloads().DownLoad(title));
    // The walk asks for the first chapter in the frame that starts it.
    ASSERT_TRUE(PumpUntil([&] { return Downloads().IsWalking(); }));
    // Something of the reply must be in before frames are counted, so that its arrival cannot fall
    // into the stretch measured below.
    ASSERT_TRUE(FirstBytesArrived());
    // Forty frames of 0.25 s are ten seconds, and the download is still running; the next frame
    // ends it. Frames is used because Pump would wait for bytes that do not come.
    Frames(40);
    EXPECT_FALSE(m_Recorder->Has("90 800 1")) << "ten seconds have not passed";
    EXPECT_TRUE(Downloads().IsDowning(800, 1));
    Frames(1);
    EXPECT_EQ(m_Recorder->Count("90 800 1"), 1);
    EXPECT_FALSE(Downloads().IsDowning());
    // Two more seconds of frame time, in which neither a request for the second chapter nor a
    // second end event may appear.
    Frames(8);
    EXPECT_EQ(ChapterRequests(), 1) << "the walk ended with the stalled chapter";
    EXPECT_EQ(m_Recorder->Count("90"), 1);
    EXPECT_TRUE(title->hasUpdate);
}

TEST_F(NovelDownloadTest, OneNovelDownloadsAtATimeAndAnotherNovelsProgressIsZero)
{
    StartSim(CatalogueOf(900, {4}));
    const NovelTitlePtr title = Title(900);
    Prepare(title, 2);
    m_Sim->SetKnob(Kind::Chapter, Knob::Stall);
    ASSERT_TRUE(Downloads().DownLoad(title));
    ASSERT_TRUE(PumpUntil([&] { return ChapterRequests() == 1; }));
    const NovelTitlePtr other = Title(901);
    EXPECT_FALSE(Downloads().DownLoad(other));
    EXPECT_FALSE(Downloads().DownLoad(nullptr));
    EXPECT_TRUE(Downloads().IsDowning(900, 1));
    EXPECT_FALSE(Downloads().IsDowning(901, 1));
    // Two of the four chapters are on disk and the third is held by the service: 2 / 4 = 0.5.
    EXPECT_EQ(Downloads().GetDoingPercent(900, 1), 0.5f);
    EXPECT_EQ(Downloads().GetDoingPercent(901, 1), 0.0f);
    EXPECT_EQ(SimRequests(std::string(Names::kContentsRequest) + "901"), 0) << "the refused one asked nothing";
    EXPECT_TRUE(other->hasUpdate);
    // Lets the first download run to its end, so that the refusal below comes from the missing
    // model and not from a download still running.
    m_Sim->ReleaseAll();
    ASSERT_TRUE(PumpUntil([&] { return !Downloads().IsDowning(); }));
    SetNovelDataForTests(nullptr);
    EXPECT_FALSE(Downloads().DownLoad(other)) << "no model, no download";
    // The model is put back for whatever still runs before the fixture takes everything down.
    SetNovelDataForTests(m_Data.get());
}

TEST_F(NovelDownloadTest, AStopInTheMiddleSendsEvent90OnceAndNoFurtherRequest)
{
    StartSim(CatalogueOf(950, {3}));
    const NovelTitlePtr title = Title(950);
    Prepare(title, 0);
    m_Sim->SetKnob(Kind::Chapter, Knob::Slow);
    ASSERT_TRUE(Downloads().DownLoad(title));
    ASSERT_TRUE(PumpUntil([&] { return ChapterRequests() == 1; }));
    Downloads().StopDownLoad(950, 1);
    // No frame has run since the stop, so the end event is sent by the stop itself.
    EXPECT_EQ(m_Recorder->Count("90 950 1"), 1);
    EXPECT_FALSE(Downloads().IsDowning());
    // The held chapter arrives after the stop.
    m_Sim->ReleaseAll();
    // The late reply is still taken in and its chapter stored with its own event, but it no longer
    // drives the walk: no next request, no count and no second end event.
    ASSERT_TRUE(PumpUntil([&] { return m_Recorder->Has("85 1 950 1"); }));
    Frames(10);
    EXPECT_EQ(ChapterRequests(), 1);
    EXPECT_EQ(m_Recorder->Count("90"), 1);
    EXPECT_EQ(Downloads().DoneChapters(), 0) << "the pending chapter is not counted";
    EXPECT_TRUE(title->hasUpdate);
    // A new download may start and finds the stored chapter.
    m_Sim->SetKnob(Kind::Chapter, Knob::None);
    ASSERT_TRUE(Downloads().DownLoad(title));
    // The recorder was not cleared, so the end of the second download is the second "90".
    ASSERT_TRUE(PumpUntil([&] { return m_Recorder->Count("90") == 2; }));
    // One request from before the stop and two now: the first chapter is found on disk, the other
    // two are fetched.
    EXPECT_EQ(ChapterRequests(), 3);
    EXPECT_FALSE(title->hasUpdate);
}

TEST_F(NovelDownloadTest, ANovelDownloadedFromTheServiceReadsBackAfterARestart)
{
    StartSim(DefaultCatalogue());
    Requests().PostTitlesRequest();
    ASSERT_TRUE(PumpUntil([&] { return m_Recorder->Has("83 1"); }));
    // This title comes from the model's own list, unlike those made by Title, so its marks are
    // written to the titles file and can be read back below.
    const NovelTitlePtr title = m_Data->GetNovelTitle(1001, 1);
    ASSERT_TRUE(title);
    ASSERT_TRUE(Downloads().DownLoad(title));
    ASSERT_TRUE(PumpUntil([&] { return m_Recorder->Has("90 1001 1"); }));
    EXPECT_EQ(ChapterRequests(), 7);

    // A new run: a new model over the same files.
    SetNovelDataForTests(nullptr);
    m_Data = std::make_unique<NovelData>();
    SetNovelDataForTests(m_Data.get());
    ASSERT_TRUE(m_Data->LoadLocalTitleXmlData());
    const NovelTitlePtr stored = m_Data->GetNovelTitle(1001, 1);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->hasLocal);
    // The finished download has to have saved the lowered mark; otherwise the novel would show an
    // update again after each start.
    EXPECT_FALSE(stored->hasUpdate);
    const NovelContents* contents = m_Data->GetContentsByNIDandType(1001, 1);
    ASSERT_NE(contents, nullptr);
    ASSERT_EQ(contents->size(), 4u);
    std::vector<std::string> texts;
    for (const auto& volume : *contents)
        for (const NovelContentChapterListUnit& chapter : volume->chapters)
            texts.push_back(m_Data->LoadLocalContentText(1001, 1, chapter.chapterKey));
    ASSERT_EQ(texts.size(), 7u);
    EXPECT_EQ(texts[0], "\u3000\u3000The lanterns came on one by one along the river.\n"
                        "\u3000\u3000Nobody in the market asked where the girl had come from.\n");
    // rfind with position 0 only looks at the start of the text, so this asks whether each chapter
    // begins with the indent.
    for (const std::string& text : texts)
        EXPECT_EQ(text.rfind("\u3000\u3000", 0), 0u) << text;
    EXPECT_NE(texts[6].find("The Last Lantern of The Lantern Road."), std::string::npos) << texts[6];
    EXPECT_TRUE(Downloads().IsAllFileDownLoad(1001, 1));
}
} // namespace
