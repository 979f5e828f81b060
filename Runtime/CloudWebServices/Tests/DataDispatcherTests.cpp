/*
 * Runs the event dispatcher against a local HTTP server that answers from a script. Sessions are
 * mostly written straight into the archive folder; the dispatcher reads them at its start, posts
 * them block by block and deletes a session's folder once it is delivered. Time passes when a test
 * moves s_Now, so retry delays and pauses can be checked to the second. A post reaches the server
 * before the dispatcher has handled the reply, so tests wait for the posts first and then for the
 * folder or the dispatcher's state.
 */
#include "Runtime/CloudWebServices/Container/SessionContainer.h"
#include "Runtime/CloudWebServices/Tests/CloudServiceFixture.h"

#include "Runtime/Testing/HangGuard.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/SpookyV2.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "tools/httptest/TestServer.h"

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <ctime>

namespace
{
using namespace CloudTesting;
using HttpTest::SeenRequest;
using HttpTest::TestServer;

std::string Header(const SeenRequest& request, const char* name)
{
    return TestServer::HeaderValue(request, name);
}

// Works out the data_block_id expected for a body: its 128-bit Spooky hash as text. It has to be
// taken over the exact bytes posted.
std::string BlockId(const std::string& body)
{
    // Hash128 reads its two seeds from these variables and then writes the hash into them, so they
    // must start at zero.
    uint64_t h1 = 0;
    uint64_t h2 = 0;
    SpookyHash::Hash128(body.data(), body.size(), &h1, &h2);
    Hash128 hash;
    hash.hashData.u64[0] = h1;
    hash.hashData.u64[1] = h2;
    return Hash128ToString(hash);
}

class DataDispatcherTest : public CloudServiceTest
{
protected:
    // A session archived on disk by an earlier run; its folder name.
    std::string ArchiveSession(const std::string& header, const std::vector<std::string>& events,
                               CloudServiceHandler* handler = nullptr)
    {
        // Writes through a container of its own, without telling the handler, so a dispatcher that
        // already runs is not informed of the session.
        SessionContainer container;
        container.m_ArchiveFolder = (handler != nullptr ? handler : m_Handler)->GetArchiveFolder();
        container.m_SessionHeader.Set(header);
        for (const std::string& data : events)
        {
            auto* event = new CloudEventInfo(data, 0);
            container.AddEvent(event);
            // The container holds its own reference after AddEvent; this drops the one from new.
            event->Release();
        }
        // EXPECT and not ASSERT, because ASSERT needs a function that returns void.
        EXPECT_TRUE(container.Archive());
        return container.m_FolderName;
    }
    bool FolderExists(const std::string& name) const
    {
        return std::filesystem::exists(m_Handler->GetArchiveFolder() + "/" + name);
    }
    CloudServiceConfig Config(const std::string& path) const
    {
        CloudServiceConfig config;
        // The other settings keep their defaults, and tests rely on them: one event per block, and
        // no list of retry delays.
        config.eventsEndPoint = m_Server.BaseURL() + path;
        return config;
    }
    size_t Posts(const std::string& path) const { return m_Server.Seen(path).size(); }
    bool WaitForPosts(const std::string& path, size_t count)
    {
        // This is a lower bound. A test that must rule out extra posts checks the exact number
        // afterwards.
        return FramesUntil([&] { return Posts(path) >= count; });
    }
    // Frames until the dispatcher learnt the outcome of its last post: a retry is pending or it
    // went on.
    bool WaitForFailure()
    {
        return FramesUntil([&] { return m_Handler->GetDispatcher().GetPendingDelay() != 0; });
    }

    // TearDown releases the handler before members are destroyed, so the server outlives the
    // dispatcher's posts.
    TestServer m_Server;
};
} // namespace

TEST_F(DataDispatcherTest, EachBlockIsPostedWithItsCounterHeadersAndTheSessionIsDeletedAfterwards)
{
    // With no replies scripted, the server answers with success.
    m_Server.Scripted("/collect", {});
    const std::string folder = ArchiveSession("{\"s\":1}", {"{\"e\":1}", "{\"e\":2}", "{\"e\":3}"});
    // Names and values alternate in this list. "X-Unpaired" comes last without a value and is left
    // out of the request.
    ASSERT_TRUE(m_Handler->StartEventDispatcher(
        Config("/collect"), std::vector<std::string>{"X-Game", "g1", "Accept", "text/x", "X-Unpaired"}));
    ASSERT_TRUE(WaitForPosts("/collect", 3));
    // The third post has arrived, but the folder goes only after its reply was handled.
    ASSERT_TRUE(FramesUntil([&] { return !FolderExists(folder); }));
    const std::vector<SeenRequest> posts = m_Server.Seen("/collect");
    ASSERT_EQ(posts.size(), 3u);
    for (size_t i = 0; i < posts.size(); ++i)
    {
        const SeenRequest& post = posts[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(post.method, "POST");
        // One event per block: the first body is {"header":{"s":1},"events":[{"e":1}]}, and the
        // session header is repeated in the other two.
        EXPECT_EQ(post.body, "{\"header\":{\"s\":1},\"events\":[{\"e\":" + std::to_string(i + 1) + "}]}");
        EXPECT_EQ(Header(post, "event_count"), "1");
        EXPECT_EQ(Header(post, "data_block_id"), BlockId(post.body));
        EXPECT_EQ(Header(post, "expired_session_dropped"), "0");
        // The first attempt already counts as 1.
        EXPECT_EQ(Header(post, "data_retry_count"), "1");
        // Unlike the retry count, this goes on from block to block: 1, 2, 3.
        EXPECT_EQ(Header(post, "continuous_request"), std::to_string(i + 1));
        EXPECT_EQ(Header(post, "Content-Type"), "application/json");
        EXPECT_EQ(Header(post, "Accept"), "*/*") << "the dispatcher's own headers win";
        EXPECT_EQ(Header(post, "X-Game"), "g1");
        EXPECT_EQ(Header(post, "X-Unpaired"), "");
    }
}

TEST_F(DataDispatcherTest, TheGroupSizeAndTheEventsNameShapeTheBlocks)
{
    m_Server.Scripted("/whole", {});
    m_Server.Scripted("/raw", {});
    ArchiveSession("{\"s\":2}", {"{\"a\":1}", "{\"b\":2}", "{\"c\":3}"});
    CloudServiceConfig whole = Config("/whole");
    // Zero means no limit, so the three events share one block.
    whole.maxNumberOfEventInGroup = 0;
    whole.sessionHeaderName = "hdr";
    ASSERT_TRUE(m_Handler->StartEventDispatcher(whole, WWWRestHeaderMap()));
    ASSERT_TRUE(WaitForPosts("/whole", 1));
    // Once the dispatcher is ready and the archive is empty, nothing is left to post, so the exact
    // count below is final.
    ASSERT_TRUE(FramesUntil([&] { return m_Handler->GetDispatcher().IsReady() && Archived().empty(); }));
    EXPECT_EQ(Posts("/whole"), 1u);
    EXPECT_EQ(m_Server.Seen("/whole")[0].body, "{\"hdr\":{\"s\":2},\"events\":[{\"a\":1},{\"b\":2},{\"c\":3}]}");
    EXPECT_EQ(Header(m_Server.Seen("/whole")[0], "event_count"), "3");

    // The next session is written behind the dispatcher's back, so it is stopped here and finds
    // the session when it starts again.
    ASSERT_TRUE(m_Handler->StopEventDispatcher());
    ArchiveSession("{\"s\":3}", {"{\"a\":1}", "{\"b\":2}"});
    CloudServiceConfig raw = Config("/raw");
    raw.maxNumberOfEventInGroup = 0;
    // Without a name for the events there is no wrapper and no session header. A body is then one
    // bare event, so two events make two posts even though the group size is unlimited.
    raw.eventsHeaderName.clear();
    ASSERT_TRUE(m_Handler->StartEventDispatcher(raw, WWWRestHeaderMap()));
    ASSERT_TRUE(WaitForPosts("/raw", 2));
    EXPECT_EQ(m_Server.Seen("/raw")[0].body, "{\"a\":1}");
    EXPECT_EQ(m_Server.Seen("/raw")[1].body, "{\"b\":2}");
    EXPECT_EQ(Header(m_Server.Seen("/raw")[1], "event_count"), "1");
}

TEST_F(DataDispatcherTest, FailuresAreRetriedAfterTheConfiguredDelays)
{
    HttpTest::Reply failure;
    failure.status = 500;
    HttpTest::Reply dropped;
    dropped.drop = true;
    // The replies are used in order: status 500, a dropped connection, 500, 500, then success. A
    // dropped connection is retried just like an error status.
    m_Server.Scripted("/flaky", {failure, dropped, failure, failure, HttpTest::Reply{}});
    const std::string folder = ArchiveSession("{}", {"{\"only\":1}"});
    CloudServiceConfig config = Config("/flaky");
    config.networkFailureRetryTimeoutInSec = {5, 10, 30};
    ASSERT_TRUE(m_Handler->StartEventDispatcher(config, WWWRestHeaderMap()));
    DataDispatcher& dispatcher = m_Handler->GetDispatcher();

    // Expects a pending retry of that many seconds, and the post only once they have passed.
    auto expectRetryAfter = [&](int seconds)
    {
        // A failed ASSERT leaves this lambda but not the test.
        ASSERT_TRUE(WaitForFailure());
        EXPECT_EQ(dispatcher.GetPendingDelay(), seconds);
        const size_t before = Posts("/flaky");
        // For a delay of 10, the clock moves by 9 and nothing may be posted; the last second then
        // releases the post.
        s_Now += seconds - 1;
        Frame();
        EXPECT_EQ(Posts("/flaky"), before) << "posted before its delay";
        s_Now += 1;
        ASSERT_TRUE(WaitForPosts("/flaky", before + 1));
    };
    // The walk starts at the list's second entry and stays on its last.
    expectRetryAfter(10);
    expectRetryAfter(30);
    // The third post has failed too. The delays so far were 10 and 30, and the list has no further
    // entry, so it stays at 30.
    ASSERT_TRUE(WaitForFailure());
    EXPECT_EQ(dispatcher.GetPendingDelay(), 30);
    // A reset shortens the pending wait to the first entry, and the walk starts again.
    dispatcher.ResetNetworkRetryIndex();
    EXPECT_EQ(dispatcher.GetPendingDelay(), 5);
    // Four of the five seconds pass without a fourth post; the fifth second brings it.
    s_Now += 4;
    Frame();
    EXPECT_EQ(Posts("/flaky"), 3u);
    s_Now += 1;
    ASSERT_TRUE(WaitForPosts("/flaky", 4));
    // The fourth post fails as well and waits for the second entry again, then the fifth is
    // delivered.
    expectRetryAfter(10);
    ASSERT_TRUE(FramesUntil([&] { return !FolderExists(folder); }));
    const std::vector<SeenRequest> posts = m_Server.Seen("/flaky");
    // The header counts attempts from 1 to 5. Resetting the delays did not restart it.
    for (size_t i = 0; i < posts.size(); ++i)
        EXPECT_EQ(Header(posts[i], "data_retry_count"), std::to_string(i + 1));
}

TEST_F(DataDispatcherTest, WithoutRetryDelaysAFailureWaitsSixtySeconds)
{
    HttpTest::Reply failure;
    failure.status = 503;
    m_Server.Scripted("/down", {failure});
    ArchiveSession("{}", {"{}"});
    ASSERT_TRUE(m_Handler->StartEventDispatcher(Config("/down"), WWWRestHeaderMap()));
    ASSERT_TRUE(WaitForFailure());
    EXPECT_EQ(m_Handler->GetDispatcher().GetPendingDelay(), 60);
    // The list is empty, so there is no first entry to shorten the wait to and it stays at 60.
    m_Handler->ResetNetworkRetryIndex();
    EXPECT_EQ(m_Handler->GetDispatcher().GetPendingDelay(), 60);
}

TEST_F(DataDispatcherTest, OnlyStatusesFrom200To204CountAsDelivered)
{
    struct Case
    {
        int status;
        bool delivered;
    };
    // 204 and 205 sit on either side of the upper limit. 304 and 404 show that redirects and
    // client errors are kept for a retry too.
    for (const Case& c :
         {Case{200, true}, Case{201, true}, Case{204, true}, Case{205, false}, Case{304, false}, Case{404, false}})
    {
        SCOPED_TRACE(c.status);
        const std::string path = "/status" + std::to_string(c.status);
        HttpTest::Reply reply;
        reply.status = c.status;
        m_Server.Scripted(path, {reply});
        // Each status gets a new handler, so a pending retry does not carry over into the next
        // case.
        auto* handler = new CloudServiceHandler();
        handler->SetServiceInfo(CloudServiceHandler::kAnalytics);
        ASSERT_TRUE(handler->Initialize("status" + std::to_string(c.status)));
        const std::string folder = ArchiveSession("{}", {"{\"x\":1}"}, handler);
        // Frame, FolderExists and GetDispatcher calls go through m_Handler, so the new handler
        // takes its place for this case.
        std::swap(handler, m_Handler);
        ASSERT_TRUE(m_Handler->StartEventDispatcher(Config(path), WWWRestHeaderMap()));
        // Either outcome ends the wait: a delivered session loses its folder, a refused one leaves
        // a retry pending.
        ASSERT_TRUE(
            FramesUntil([&] { return !FolderExists(folder) || m_Handler->GetDispatcher().GetPendingDelay() != 0; }));
        EXPECT_EQ(!FolderExists(folder), c.delivered) << "delay " << m_Handler->GetDispatcher().GetPendingDelay();
        // The clock stands still, so a pending retry cannot add a second post.
        EXPECT_EQ(Posts(path), 1u);
        // Swaps back, so that the Release below drops this case's handler and TearDown gets the
        // fixture's own.
        std::swap(handler, m_Handler);
        handler->Release();
    }
}

TEST_F(DataDispatcherTest, ExpiredAndDispatchedSessionsAreDeletedUnpostedAndExpiryIsCounted)
{
    // New folders get their modification time from the real clock, so the wall clock has to agree
    // with it before an age can be worked out.
    s_WallClock = static_cast<int64_t>(std::time(nullptr));
    m_Server.Scripted("/collect", {});
    const std::string expired = ArchiveSession("{\"old\":1}", {"{\"old\":1}"});
    const std::string marked = ArchiveSession("{\"sent\":1}", {"{\"sent\":1}"});
    const std::string folder = m_Handler->GetArchiveFolder() + "/" + expired;
    struct utimbuf old;
    // 31 days are 2678400 seconds, which is old enough to expire.
    old.actime = old.modtime = static_cast<time_t>(s_WallClock - 31 * 24 * 3600);
    // Age is taken from the folder's own modification time. It is set after archiving, because
    // adding files to the folder would renew it.
    ASSERT_EQ(utime(folder.c_str(), &old), 0);
    SessionContainer::MarkAsDispatched(m_Handler->GetArchiveFolder(), marked);
    ASSERT_TRUE(m_Handler->StartEventDispatcher(Config("/collect"), WWWRestHeaderMap()));
    // Both folders must be gone before the count of zero posts means anything.
    ASSERT_TRUE(FramesUntil([&] { return Archived().empty() && m_Handler->GetDispatcher().IsReady(); }));
    EXPECT_EQ(Posts("/collect"), 0u);

    // The count goes out with the next block posted.
    ArchiveSession("{\"new\":1}", {"{\"new\":1}"});
    ASSERT_TRUE(m_Handler->StopEventDispatcher());
    ASSERT_TRUE(m_Handler->StartEventDispatcher(Config("/collect"), WWWRestHeaderMap()));
    ASSERT_TRUE(WaitForPosts("/collect", 1));
    ASSERT_TRUE(FramesUntil([&] { return Archived().empty() && m_Handler->GetDispatcher().IsReady(); }));
    const std::vector<SeenRequest> posts = m_Server.Seen("/collect");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].body, "{\"header\":{\"new\":1},\"events\":[{\"new\":1}]}");
    // Just the expired session is counted, not the one marked as dispatched. The count was kept
    // while the dispatcher was stopped and started.
    EXPECT_EQ(Header(posts[0], "expired_session_dropped"), "1");
}

TEST_F(DataDispatcherTest, TheTwentyFirstBlockInARowWaitsAndRestartsTheCount)
{
    m_Server.Scripted("/collect", {});
    std::vector<std::string> events;
    // With one event per block, 21 events make 21 blocks, numbered 0 to 20.
    for (int i = 0; i < 21; ++i)
        events.push_back("{\"n\":" + std::to_string(i) + "}");
    ArchiveSession("{}", events);
    ASSERT_TRUE(m_Handler->StartEventDispatcher(Config("/collect"), WWWRestHeaderMap()));
    ASSERT_TRUE(WaitForPosts("/collect", 20));
    // Every post so far succeeded, so this delay is a pause after 20 blocks and not a retry.
    ASSERT_TRUE(FramesUntil([&] { return m_Handler->GetDispatcher().GetPendingDelay() == 60; }));
    // At 59 seconds the block is still held back; one more second lets it go.
    s_Now += 59;
    Frame();
    EXPECT_EQ(Posts("/collect"), 20u);
    s_Now += 1;
    ASSERT_TRUE(WaitForPosts("/collect", 21));
    const std::vector<SeenRequest> posts = m_Server.Seen("/collect");
    EXPECT_EQ(Header(posts[19], "continuous_request"), "20");
    EXPECT_EQ(Header(posts[20], "continuous_request"), "1");
    // The block that waited arrives unchanged, so the pause loses no event.
    EXPECT_EQ(posts[20].body, "{\"header\":{},\"events\":[{\"n\":20}]}");
}

TEST_F(DataDispatcherTest, SessionsFromTheEventHandlerAreHandedOverWhileTheDispatcherRuns)
{
    m_Server.Scripted("/collect", {});
    ASSERT_TRUE(m_Handler->StartEventDispatcher(Config("/collect"), WWWRestHeaderMap()));
    // The dispatcher has finished with an empty archive before the first event is queued, so the
    // posts below must come from sessions handed over while it runs.
    ASSERT_TRUE(FramesUntil([&] { return m_Handler->GetDispatcher().IsReady(); }));
    ASSERT_TRUE(m_Handler->StartEventHandler("{\"live\":1}", 2, 1000));
    Queue("{\"a\":1}");
    Queue("{\"b\":2}");
    ASSERT_TRUE(WaitForPosts("/collect", 2));
    ASSERT_TRUE(FramesUntil([&] { return Archived().empty(); }));
    // The second post carries the second event, under the header given to StartEventHandler.
    EXPECT_EQ(m_Server.Seen("/collect")[1].body, "{\"header\":{\"live\":1},\"events\":[{\"b\":2}]}");
}

TEST_F(DataDispatcherTest, NothingIsSentWithoutAnAbsoluteHttpEndPoint)
{
    CapturedLog log;
    m_Server.Scripted("/collect", {});
    ArchiveSession("{}", {"{}"});
    // These are an empty string, two relative forms, two other schemes, and an http URL without a
    // host.
    for (const std::string& endPoint :
         {std::string(), std::string("collect"), std::string("/collect"), std::string("ftp://127.0.0.1/collect"),
          std::string("file:///etc/passwd"), std::string("http://")})
    {
        CloudServiceConfig config;
        config.eventsEndPoint = endPoint;
        EXPECT_FALSE(m_Handler->StartEventDispatcher(config, WWWRestHeaderMap())) << endPoint;
        // A refused start leaves the dispatcher ready, so the next end point can be tried without
        // stopping it.
        EXPECT_EQ(m_Handler->GetDispatcher().GetState(), DataDispatcher::kReady) << endPoint;
    }
    EXPECT_TRUE(log.Contains("is not an absolute http or https URL"));
    // There is no condition to wait for when nothing should happen, so a fixed number of frames
    // gives a post its chance.
    for (int i = 0; i < 20; ++i)
        Frame();
    EXPECT_EQ(Posts("/collect"), 0u);
    // The refused starts left the session in the archive.
    EXPECT_EQ(Archived().size(), 1u);
}

TEST_F(DataDispatcherTest, AStalledPostDoesNotHoldUpClosingTheService)
{
    // The post stalls for twice the hang guard (the server's end cuts it short), so a close that
    // waited for it would last until the post's own time-out. One that does not wait takes a
    // moment on any machine: half that time-out tells the two apart however slow the machine.
    HttpTest::Reply stall;
    stall.stallMs = static_cast<int>(std::chrono::milliseconds(2 * HangGuard::kLimit).count());
    m_Server.Scripted("/slow", {stall});
    ArchiveSession("{}", {"{}"});
    const CloudServiceConfig config = Config("/slow");
    ASSERT_TRUE(m_Handler->StartEventDispatcher(config, WWWRestHeaderMap()));
    // The service is closed only once the server holds the post, so the request is under way at
    // that moment.
    ASSERT_TRUE(WaitForPosts("/slow", 1));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(m_Handler->CloseService());
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              std::chrono::seconds(config.maxContinuousRequestTimeoutInSec) / 2);
    EXPECT_EQ(Archived().size(), 1u) << "an undelivered session stays on disk";
}

// The folder whose entries cannot be deleted, as a read-only folder would be for anyone but
// root (the tests run as root in CI, where a permission would not hold).
namespace DispatcherDeleteTesting
{
// The check is installed as a plain function pointer, which cannot carry state, so the folder's
// name is kept here.
std::string s_ReadOnlyFolder;

bool IsReadOnlyFolder(const std::string& folder)
{
    // Just this exact path matches; its parent and its subfolders still count as writable.
    return folder == s_ReadOnlyFolder;
}
} // namespace DispatcherDeleteTesting

TEST_F(DataDispatcherTest, AFolderThatCannotBeDeletedIsEmptiedMarkedAndReported)
{
    struct Restore
    {
        // Removes the check even when a failed ASSERT leaves the test early, so it cannot affect
        // later tests.
        ~Restore() { SessionContainer::SetReadOnlyFolderCheckForTests(nullptr); }
    } restore;
    struct Case
    {
        const char* name;
        bool folderWritable; // false: nothing inside can go; true: only a read-only subfolder stays
        const char* eventsEntry;
    };
    // The last column is the report's entry for the events file "e". In the first case it could
    // not be deleted (result 0, locked 1); in the second it was (result 1, locked 0).
    const Case cases[] = {
        {"read-only session folder", false, "{\"name\":\"e\",\"result\":0,\"locked\":1}"},
        {"read-only subfolder", true, "{\"name\":\"e\",\"result\":1,\"locked\":0}"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A path per case keeps the counts of posts apart.
        const std::string path = std::string("/collect-") + (c.folderWritable ? "sub" : "ro");
        m_Server.Scripted(path, {});
        const std::string name = ArchiveSession("{\"s\":1}", {"{\"e\":1}"});
        const std::string folder = m_Handler->GetArchiveFolder() + "/" + name;
        // In the second case only "stuck" is locked: the session's own files can go, but the
        // folder around it is not empty and has to stay.
        const std::string locked = c.folderWritable ? folder + "/stuck" : folder;
        if (c.folderWritable)
        {
            std::filesystem::create_directory(locked);
            std::ofstream(locked + "/file") << "x";
        }
        DispatcherDeleteTesting::s_ReadOnlyFolder = locked;
        SessionContainer::SetReadOnlyFolderCheckForTests(&DispatcherDeleteTesting::IsReadOnlyFolder);
        ASSERT_TRUE(m_Handler->StartEventDispatcher(Config(path), WWWRestHeaderMap()));
        // The first post is the session's block, the second the report about the failed delete.
        ASSERT_TRUE(WaitForPosts(path, 2));
        // Being ready again means that no further report is on its way, so the count of two is
        // final.
        ASSERT_TRUE(FramesUntil([&] { return m_Handler->GetDispatcher().IsReady(); }));
        ASSERT_TRUE(m_Handler->StopEventDispatcher());
        const std::vector<SeenRequest> posts = m_Server.Seen(path);
        EXPECT_EQ(posts.size(), 2u) << "reported once";
        EXPECT_EQ(posts[0].body, "{\"header\":{\"s\":1},\"events\":[{\"e\":1}]}");
        const std::string& report = posts[1].body;
        EXPECT_NE(report.find("\"name\":\"delete_failed\""), std::string::npos) << report;
        EXPECT_NE(report.find("\"folder\":\"" + name + "\""), std::string::npos) << report;
        EXPECT_NE(report.find(c.eventsEntry), std::string::npos) << report;
        EXPECT_EQ(Header(posts[1], "event_count"), "1");
        if (c.folderWritable)
        {
            // The folder stays but can be written to, so a marker file "d" records that it was
            // sent, and "e" is really gone.
            EXPECT_TRUE(std::filesystem::exists(folder + "/d")) << "marked as dispatched";
            EXPECT_FALSE(std::filesystem::exists(folder + "/e"));
        }
        else
        {
            // Nothing can be removed from this folder, so "e" is cut down to a single newline and
            // its event cannot be posted again.
            std::ifstream events(folder + "/e");
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(events), std::istreambuf_iterator<char>()), "\n")
                << "the file that stays holds no event";
        }
        SessionContainer::SetReadOnlyFolderCheckForTests(nullptr);
        // The standard library does not ask the installed check, so this removes what the
        // dispatcher had to leave. Otherwise the next case would start with this folder in its
        // archive.
        std::filesystem::remove_all(folder);
    }
}
