// The server information's downloads against the test HTTP server, on a pinned clock: the
// statistics' five-minute cache, a failed or stalled statistics download keeping the loads,
// and the server lists' daily fetch with their local copies.
#include "Runtime/Testing/HangGuard.h"
#include "game/AppLogic/Tests/AccountScreenFixture.h"

#include "game/Base/PahtUtils.h"
#include "game/Base/TimeStamp.h"
#include "game/Data/GetXML2.h"
#include "game/Data/VqXmlData.h"
#include "game/GameContent/Config/CommonConfigString.h"
#include "game/GameLogic/PlayerPreferenceData.h"
#include "game/Global/FileUtils.h"
#include "game/VqGUI/Tween/GuiClock.h"
#include "scripting-api/WWW.h"
#include "tools/httptest/TestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>
#include <vector>

namespace
{
using Data::GetXML2;
using System::Collections::EnumeratorRoutineObject;

class ServerInfoDownloadTest : public AccountScreenTesting::AccountScreenTest
{
protected:
    void SetUp() override
    {
        AccountScreenTest::SetUp();
        VqGUI::SetClockForTests(&clock);
        GetXML2::ResetForTests();
        Data::VqXmlData::Instance().ResetForTests();
        if (const char* zone = std::getenv("TZ"))
            zoneBefore = zone;
        setenv("TZ", "Asia/Shanghai", 1);
        tzset();
        Base::TimeStamp::SetNowForTests(kNoon);
    }
    void TearDown() override
    {
        VqGUI::SetClockForTests(nullptr);
        GameContent::Config::ResetCommonConfigStringsForTests();
        Data::VqXmlData::Instance().ResetForTests();
        GetXML2::ResetForTests();
        if (zoneBefore)
            setenv("TZ", zoneBefore->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        AccountScreenTest::TearDown();
    }
    // Steps a routine as the engine's runner does, one frame of `frame` seconds on the GUI clock a
    // step: nested routines first, a download until it is done. Frames of no time (the default)
    // are a millisecond apart, so a download polled frame by frame has the time to arrive; the
    // run is bounded only by the hang guard. The number of steps it took.
    int Run(System::Collections::EnumeratorRoutine routine, float frame = 0.0f)
    {
        std::vector<EnumeratorRoutineObject*> stack{routine.Get()};
        int steps = 0;
        const auto end = std::chrono::steady_clock::now() + HangGuard::kLimit;
        while (!stack.empty() && std::chrono::steady_clock::now() < end)
        {
            if (frame == 0.0f && steps > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ++steps;
            if (!stack.back()->MoveNext())
            {
                stack.pop_back();
                continue;
            }
            MonoObject* current = stack.back()->get_Current();
            if (auto* nested = dynamic_cast<EnumeratorRoutineObject*>(current))
                stack.push_back(nested);
            else if (auto* download = dynamic_cast<OrvaneEngine::WWW*>(current))
            {
                const auto deadline = std::chrono::steady_clock::now() + HangGuard::kLimit;
                while (!download->get_isDone() && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                EXPECT_TRUE(download->get_isDone());
            }
            clock.Advance(frame);
        }
        EXPECT_TRUE(stack.empty());
        return steps;
    }
    void Statistics(const std::string& path)
    {
        GameContent::Config::SetCommonConfigStringForTests(GetXML2::kLoadUrlKey, server.BaseURL() + path);
    }

    // 2026-12-19 12:00 in Shanghai.
    static constexpr int64_t kNoon = 1797638400 + 4 * 3600;
    VqGUI::ManualGuiClock clock;
    HttpTest::TestServer server;
    std::optional<std::string> zoneBefore;
};

TEST_F(ServerInfoDownloadTest, TheLoadsAreFetchedAtMostEveryFiveMinutesAndAFailureKeepsThem)
{
    server.Scripted("/online.txt", {{200, "S1 450 1000 x\nS2 1 3 x\n"}, {500, "broken"}, {200, "S1 1 10 x\n"}});
    Statistics("/online.txt");
    GetXML2 info;
    EXPECT_EQ(info.GetOnlineStat("S1"), GetXML2::kUnknownLoad);
    Run(info.GetOnlineStatus());
    EXPECT_EQ(info.GetOnlineStat("S1"), 45);
    EXPECT_EQ(info.GetOnlineStat("S2"), 33);
    Base::TimeStamp::SetNowForTests(kNoon + 300);
    Run(info.GetOnlineStatus());
    EXPECT_EQ(server.Seen("/online.txt").size(), 1u);
    Base::TimeStamp::SetNowForTests(kNoon + 301);
    Run(info.GetOnlineStatus()); // the 500: the old loads stay
    EXPECT_EQ(server.Seen("/online.txt").size(), 2u);
    EXPECT_EQ(info.GetOnlineStat("S1"), 45);
    Base::TimeStamp::SetNowForTests(kNoon + 310); // the failure stamped nothing: fetched again
    Run(info.GetOnlineStatus());
    EXPECT_EQ(server.Seen("/online.txt").size(), 3u);
    EXPECT_EQ(info.GetOnlineStat("S1"), 10);
    EXPECT_EQ(info.GetOnlineStat("S2"), GetXML2::kUnknownLoad);
}

TEST_F(ServerInfoDownloadTest, AStatisticsDownloadWithoutProgressForTwentySecondsIsGivenUp)
{
    HttpTest::Reply held;
    held.stallMs = 60000;
    held.body = "S1 1 2 x\n";
    server.Scripted("/held.txt", {held});
    Statistics("/held.txt");
    GetXML2 info;
    const int steps = Run(info.GetOnlineStatus(), 1.0f);
    // Twenty-one frames of a second without progress, not the minute the answer waits.
    EXPECT_GE(steps, 21);
    EXPECT_LE(steps, 24);
    EXPECT_EQ(info.GetOnlineStat("S1"), GetXML2::kUnknownLoad);
}

TEST_F(ServerInfoDownloadTest, TheListsAreDownloadedOnceADayAndTheCopiesServeOtherwise)
{
    // No version configuration here: each group of the servers stands for a version.
    const std::string list = "<ServerList>"
                             "<Section><Key>11</Key><Name>East</Name></Section>"
                             "<Server><Key>1</Key><Name>Demo</Name><SectionKey>11</SectionKey><Group>1</Group></Server>"
                             "</ServerList>";
    server.Scripted("/list.xml", {{200, list}, {500, "down"}});
    server.Fixed("/second.xml", 200, "<ServerList></ServerList>");
    GameContent::Config::SetCommonConfigStringForTests(GetXML2::kListUrlKey, server.BaseURL() + "/list.xml");
    GameContent::Config::SetCommonConfigStringForTests(GetXML2::kSecondListUrlKey, server.BaseURL() + "/second.xml");
    GetXML2 info;
    Run(info.LoadGameServerInfo());
    EXPECT_TRUE(info.get_IsDataLoaded());
    ASSERT_EQ(info.get_VersionData().size(), 1u);
    EXPECT_FALSE(GetXML2::get_HasRefetchedList());
    const std::string base = Base::PahtUtils::PersistentDataPath();
    EXPECT_TRUE(FileUtils::IsFileExist(base + "/" + GetXML2::ServerListFileName));
    EXPECT_TRUE(FileUtils::IsFileExist(base + "/" + GetXML2::SecondServerListFileName));

    // Later the same day: the copies, no download.
    Base::TimeStamp::SetNowForTests(kNoon + 10 * 3600);
    Run(info.LoadGameServerInfo());
    EXPECT_EQ(server.Seen("/list.xml").size(), 1u);
    EXPECT_TRUE(GetXML2::get_HasRefetchedList());
    ASSERT_EQ(info.get_VersionData().size(), 1u);

    // The next day after 04:00 the list is asked for again; its failure reads the copy.
    Base::TimeStamp::SetNowForTests(kNoon + 17 * 3600);
    Run(info.LoadGameServerInfo());
    EXPECT_EQ(server.Seen("/list.xml").size(), 2u);
    ASSERT_EQ(info.get_VersionData().size(), 1u);
    EXPECT_EQ(info.get_VersionData()[0].key, 1);
    EXPECT_EQ(info.get_VersionData()[0].name, "1");
}
} // namespace
