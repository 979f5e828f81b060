#include "Runtime/CloudWebServices/Tests/CloudServiceFixture.h"

namespace SessionEventManagerTests
{
namespace
{
using namespace CloudTesting;
using Events = std::vector<std::pair<std::string, int>>;

class SessionEventManagerTest : public CloudServiceTest
{
protected:
    static std::vector<size_t> Sizes(const std::vector<ArchivedSession>& sessions)
    {
        std::vector<size_t> sizes;
        for (const ArchivedSession& session : sessions)
            sizes.push_back(session.events.size());
        return sizes;
    }
};
} // namespace

TEST_F(SessionEventManagerTest, TheServiceFoldersLieUnderThePersistentDataPath)
{
    const std::string folder = m_Handler->GetServiceFolder();
    EXPECT_EQ(folder.rfind(m_Folder.Path("Documents"), 0), 0u) << folder;
    EXPECT_EQ(folder.substr(folder.size() - std::string("/Orvane/proj/Analytics").size()), "/Orvane/proj/Analytics");
    EXPECT_EQ(m_Handler->GetArchiveFolder(), folder + "/ArchivedEvents");
    EXPECT_TRUE(std::filesystem::is_directory(m_Handler->GetArchiveFolder()));
    EXPECT_FALSE(m_Handler->Initialize("proj")) << "a second initialisation changes nothing";
}

TEST_F(SessionEventManagerTest, EventsFillContainersUpToTheLimitAndTheTimerClosesTheLast)
{
    EXPECT_FALSE(Queue("{\"early\":1}")) << "refused before the handler starts";
    ASSERT_TRUE(m_Handler->StartEventHandler("{\"session\":\"info\"}", 3, 10));
    for (int i = 0; i < 7; ++i)
        ASSERT_TRUE(Queue("{\"n\":" + std::to_string(i) + "}"));
    Frame(); // the first frame that sees the open session starts its timer
    EXPECT_EQ(Sizes(Archived()), (std::vector<size_t>{3, 3}));

    s_Now += 9.9;
    Frame();
    EXPECT_EQ(Archived().size(), 2u) << "the timer runs from the first frame that saw the session";
    s_Now += 0.2;
    Frame();
    const std::vector<ArchivedSession> sessions = Archived();
    ASSERT_EQ(Sizes(sessions), (std::vector<size_t>{3, 3, 1}));
    EXPECT_EQ(sessions[2].events, (Events{{"{\"n\":6}", 0}}));
    for (const ArchivedSession& session : sessions)
        EXPECT_EQ(session.header, "{\"session\":\"info\"}");
    EXPECT_EQ(sessions[0].events[0].first, "{\"n\":0}");
}

TEST_F(SessionEventManagerTest, FlagOneClosesTheSessionAndFlagTwoWritesItButKeepsItOpen)
{
    ASSERT_TRUE(m_Handler->StartEventHandler("{}", 100, 1000));
    Queue("{\"urgent\":1}", 1);
    Idle();
    ASSERT_EQ(Archived().size(), 1u) << "closed at once although it was the first event";

    Queue("{\"cache\":1}", 2);
    Idle();
    std::vector<ArchivedSession> sessions = Archived();
    ASSERT_EQ(sessions.size(), 2u);
    const std::string open = sessions[1].folder;
    EXPECT_EQ(sessions[1].events, (Events{{"{\"cache\":1}", 2}}));
    Queue("{\"later\":1}");
    Idle();
    EXPECT_EQ(Archived()[1].events.size(), 1u) << "an ordinary event is not written at once";
    ASSERT_TRUE(m_Handler->StopEventHandler());
    Idle();
    sessions = Archived();
    ASSERT_EQ(sessions.size(), 2u);
    EXPECT_EQ(sessions[1].folder, open);
    EXPECT_EQ(sessions[1].events, (Events{{"{\"cache\":1}", 2}, {"{\"later\":1}", 0}}));
}

TEST_F(SessionEventManagerTest, APauseKeepsTheSessionAndItsTimerUnlessItFlushes)
{
    ASSERT_TRUE(m_Handler->StartEventHandler("{}", 100, 5));
    Queue("{\"a\":1}");
    Frame();
    ASSERT_TRUE(m_Handler->PauseEventHandler(false));
    s_Now += 60.0;
    Frame();
    EXPECT_TRUE(Archived().empty()) << "a paused manager's timer does not advance";
    EXPECT_TRUE(Queue("{\"b\":2}")) << "a paused manager still takes events";
    ASSERT_TRUE(m_Handler->StartEventHandler("{}", 100, 5));
    ASSERT_TRUE(m_Handler->PauseEventHandler(true));
    Idle();
    const std::vector<ArchivedSession> sessions = Archived();
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].events, (Events{{"{\"a\":1}", 0}, {"{\"b\":2}", 0}}));
}

TEST_F(SessionEventManagerTest, StopWithEventsStillQueuedArchivesAfterTheLastOfThem)
{
    ASSERT_TRUE(m_Handler->StartEventHandler("{\"h\":1}", 1000, 1000));
    for (int i = 0; i < 50; ++i)
        Queue("{\"n\":" + std::to_string(i) + "}");
    ASSERT_TRUE(m_Handler->StopEventHandler());
    EXPECT_FALSE(Queue("{\"after\":1}"));
    Idle();
    const std::vector<ArchivedSession> sessions = Archived();
    ASSERT_EQ(sessions.size(), 1u);
    ASSERT_EQ(sessions[0].events.size(), 50u);
    EXPECT_EQ(sessions[0].events[49].first, "{\"n\":49}");
}

// A stop from the main thread that lands while the worker's last event job is between its look at
// the state (started) and its end: the job leaves the session open for the stop, so the stop must
// not leave it to the job. The listener's call in the middle of the job stands for that moment,
// and a scheduler run by hand for the worker.
TEST_F(SessionEventManagerTest, AStopWhileTheLastEventJobRunsArchivesTheSessionOnce)
{
    struct HandScheduler final : ICloudJobScheduler
    {
        bool Initialize() override { return true; }
        bool Close() override { return true; }
        bool ScheduleJob(JobFunction function, void* data) override
        {
            jobs.emplace_back(function, data);
            return true;
        }
        void RunAll()
        {
            // In order, with the jobs the jobs schedule.
            for (size_t i = 0; i < jobs.size(); ++i)
            {
                const auto job = jobs[i];
                job.first(job.second);
            }
            jobs.clear();
        }
        std::vector<std::pair<JobFunction, void*>> jobs;
    };
    struct StoppingListener final : IDataProducerListener
    {
        void OnSessionContainerArchived(SessionContainer&) override
        {
            if (stopOnWrite)
            {
                EXPECT_TRUE(manager->Stop());
            }
        }
        void OnSessionContainerArchivedAndReady(SessionContainer&) override { ++ready; }
        SessionEventManager* manager = nullptr;
        bool stopOnWrite = true;
        int ready = 0;
    };
    HandScheduler scheduler;
    SessionEventManager manager;
    StoppingListener listener;
    listener.manager = &manager;
    ASSERT_TRUE(manager.Initialize(m_Handler->GetArchiveFolder(), &scheduler));
    manager.SetListener(&listener);
    const auto queue = [&](const char* data, int flags)
    {
        auto* event = new CloudEventInfo(data, flags);
        EXPECT_TRUE(manager.QueueEvent(event));
        event->Release();
    };

    ASSERT_TRUE(manager.Start("{\"s\":1}", 100, 1000));
    queue("{\"a\":1}", kCloudEventFlagCacheImmediately);
    scheduler.RunAll();
    EXPECT_EQ(manager.GetState(), SessionEventManager::kReady);
    for (int i = 0; i < SessionEventManager::kContainerCount; ++i)
        EXPECT_FALSE(manager.GetContainer(i).m_InUse) << "the stopped session stayed open in container " << i;

    // The next session is a session of its own, not the stopped one continued.
    listener.stopOnWrite = false;
    ASSERT_TRUE(manager.Start("{\"s\":2}", 100, 1000));
    queue("{\"b\":2}", kCloudEventFlagNone);
    scheduler.RunAll();
    ASSERT_TRUE(manager.Stop());
    scheduler.RunAll();
    const std::vector<ArchivedSession> sessions = Archived();
    ASSERT_EQ(sessions.size(), 2u);
    EXPECT_EQ(sessions[0].header, "{\"s\":1}");
    EXPECT_EQ(sessions[0].events, (Events{{"{\"a\":1}", kCloudEventFlagCacheImmediately}}));
    EXPECT_EQ(sessions[1].header, "{\"s\":2}");
    EXPECT_EQ(sessions[1].events, (Events{{"{\"b\":2}", 0}}));
    EXPECT_EQ(listener.ready, 0) << "a stopped manager hands nothing to the dispatcher";
    EXPECT_TRUE(manager.Close());
}

TEST_F(SessionEventManagerTest, ArchivedSessionsOutliveARestartOfTheService)
{
    ASSERT_TRUE(m_Handler->StartEventHandler("{\"user\":\"u1\"}", 1000, 1000));
    const Events queued = {{"{\"a\":1}", 0}, {"{\"b\":\"x\\ny\"}", 4}, {"(not flags)", 0}, {"{\"c\":3}", 2}};
    for (const auto& [data, flags] : queued)
        Queue(data, flags);
    ASSERT_TRUE(m_Handler->StopEventHandler());
    Idle();
    m_Handler->Release();
    m_Handler = nullptr;

    auto* restarted = new CloudServiceHandler();
    restarted->SetServiceInfo(CloudServiceHandler::kAnalytics);
    ASSERT_TRUE(restarted->Initialize("proj"));
    const std::vector<ArchivedSession> sessions = Archived(restarted);
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].header, "{\"user\":\"u1\"}");
    EXPECT_EQ(sessions[0].events, queued);
    restarted->Release();
}

TEST_F(SessionEventManagerTest, EventsAreDroppedWhileEveryContainerIsHeld)
{
    ASSERT_TRUE(m_Handler->StartEventHandler("{}", 1, 1000));
    SessionEventManager& manager = m_Handler->GetSessionEventManager();
    for (int i = 0; i < SessionEventManager::kContainerCount; ++i)
    {
        manager.GetContainer(i).m_InUse = true;
        manager.GetContainer(i).m_Held = true;
    }
    EXPECT_TRUE(Queue("{\"lost\":1}"));
    Idle();
    EXPECT_TRUE(Archived().empty());
    EXPECT_EQ(manager.GetPendingEventCount(), 0);
    for (int i = 0; i < SessionEventManager::kContainerCount; ++i)
        manager.GetContainer(i).ResetData();
}

TEST_F(SessionEventManagerTest, ALegacyServiceFolderIsMovedIntoPlace)
{
    const std::string base = m_Handler->GetServiceFolder().substr(0, m_Handler->GetServiceFolder().find("/Orvane/"));
    const std::string legacy = base + "/Orvane/old/Cloud/Analytics";
    std::filesystem::create_directories(legacy + "/ArchivedEvents/1.abc");
    std::ofstream(legacy + "/ArchivedEvents/1.abc/e") << "{\"kept\":1}\n";
    std::ofstream(legacy + "/saved.json") << "{}";

    CloudServiceHandler handler;
    handler.SetServiceInfo(CloudServiceHandler::kAnalytics);
    ASSERT_TRUE(handler.Initialize("old"));
    EXPECT_EQ(handler.GetServiceFolder(), base + "/Orvane/old/Analytics");
    EXPECT_FALSE(std::filesystem::exists(legacy));
    const std::vector<ArchivedSession> sessions = Archived(&handler);
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].events, (Events{{"{\"kept\":1}", 0}}));
    std::string text;
    EXPECT_TRUE(handler.RestoreDataFile("saved.json", text));
    EXPECT_EQ(text, "{}");
}
} // namespace SessionEventManagerTests
