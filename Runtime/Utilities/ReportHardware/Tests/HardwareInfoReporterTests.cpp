/*
 * Drives the hardware reporter against a test HTTP server and checks which requests arrive and
 * what they carry. The fixture puts the preferences and a generated Info.plist into a temporary
 * folder, points the reporter at the server through that plist and replaces its clock. Launch and
 * Relaunch play successive runs over the same folder, so what one run stores is there for the
 * next. Session reports are triggered by hand, through the pause callback or an advertising
 * identifier answer, and time moves only when a test adds seconds to s_Now.
 */
#include "Platform/AppFolders/AppFolders.h"
#include "Platform/Application/BundleFacts.h"
#include "Platform/UserDefaults/UserDefaults.h"
#include "PlatformDependent/CommonWebPlugin/OrvaneWebStream.h"
#include "PlatformDependent/CommonWebPlugin/WebPluginHost.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/Misc/Tests/PlayerTestFixture.h"
#include "Runtime/Testing/HangGuard.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/GlobalPreferences.h"
#include "Runtime/Utilities/ReportHardware/HardwareInfoReporter.h"
#include "Runtime/VirtualFileSystem/Tests/TemporaryFolder.h"
#include "tools/httptest/TestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{
// Seconds, as the reporter's clock sees them. The variable outlives a test, so SetUp puts it back
// to 1000000 each time.
int64_t s_Now = 0;
int64_t ManualNow()
{
    return s_Now;
}

// Gives false at once when there is no download, so callers can tell "nothing was sent" from
// "finished". Otherwise each step pumps the web streams and sleeps 5 ms, which keeps the wait from
// spinning.
bool Finish(WWW* download)
{
    return download != nullptr && HangGuard::StepUntil([&] { return download->IsDone(); },
                                                       []
                                                       {
                                                           OrvaneWebStream::UpdateAllOrvaneWebStreams();
                                                           std::this_thread::sleep_for(std::chrono::milliseconds(5));
                                                       });
}

class HardwareInfoReporterTest : public PlayerTesting::PlayerFixture
{
protected:
    // Downloaded bundles decode through the web plugin's streams, and the bundle cache's
    // folders are named by it.
    ScopedWebPluginHost m_WebPlugin;
    void SetUp() override
    {
        PlayerFixture::SetUp();
        AppFolders::Configure(AppFolders::Folders{m_Root.Path(), m_Root.Path(), m_Root.Path(), m_Root.Path()});
        UserDefaults::SetStandardPathForTests(m_Root.Path("prefs.plist"));
        // The reporter is process-wide, so state from an earlier test must go before the manual
        // clock is put in.
        HardwareInfoReporter::ResetForTests();
        HardwareInfoReporter::SetClockForTests(&ManualNow);
        s_Now = 1000000;
        SetupArgv(0, nullptr);
        playerSettings->SetSubmitAnalytics(true);
        playerSettings->SetBundleIdentifier("com.example.game");
        m_Server.Fixed("/HWStats.cgi", 200, "ok");
        m_Server.Fixed("/HWStatsUpdate.cgi", 200, "ok");
        // The failing path sits under its own prefix, so its requests are counted apart from those
        // of the working endpoint.
        m_Server.Fixed("/broken/HWStats.cgi", 500, "down");
        WriteEndpoints(m_Server.BaseURL());
    }
    void TearDown() override
    {
        HardwareInfoReporter::ResetForTests();
        SetupArgv(0, nullptr);
        ResetMainBundleFacts();
        AppFolders::Reset();
        PlayerFixture::TearDown();
    }
    // An empty base writes a plist with neither URL key, which is how a test takes the endpoints
    // away. The bundle facts are reset after the write so that the next reader sees the new plist.
    void WriteEndpoints(const std::string& base, const std::string& surveyPath = "/HWStats.cgi")
    {
        std::string plist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n";
        if (!base.empty())
            plist += "<key>Orvane_HardwareSurveyURL</key><string>" + base + surveyPath +
                     "</string>\n<key>Orvane_SessionReportURL</key><string>" + base + "/HWStatsUpdate.cgi</string>\n";
        plist += "</dict></plist>\n";
        m_Root.Write("Info.plist", plist);
        ResetMainBundleFacts();
    }
    // The survey step as a launch makes it, until its answer is in.
    void Launch()
    {
        HardwareInfoReporter& reporter = HardwareInfoReporter::Get();
        reporter.ReportHardwareInfo();
        // The result is ignored on purpose: a launch that sends no survey is a valid case here,
        // and the tests judge it by what the server saw.
        Finish(reporter.GetSurveyDownloadForTests());
        reporter.CheckSurveyAnswer();
    }
    // A new process on the same installation.
    void Relaunch()
    {
        // Only the reporter is renewed. The folder, the preferences and the server's request log
        // stay, and the clock is installed again after the reset.
        HardwareInfoReporter::ResetForTests();
        HardwareInfoReporter::SetClockForTests(&ManualNow);
    }
    size_t Surveys() const { return m_Server.Seen("/HWStats.cgi").size(); }
    size_t Sessions() const { return m_Server.Seen("/HWStatsUpdate.cgi").size(); }

    TemporaryFolder m_Root;
    HttpTest::TestServer m_Server;
};

TEST_F(HardwareInfoReporterTest, TheSurveyGoesOutOncePerInstallation)
{
    Launch();
    ASSERT_EQ(Surveys(), 1u);
    EXPECT_EQ(GetGlobalPreference("StatsDone"), "yes");
    const HttpTest::SeenRequest post = m_Server.Seen("/HWStats.cgi")[0];
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.body.compare(0, 3, "os="), 0) << post.body;
    EXPECT_NE(post.body.find("&platform=8&flags="), std::string::npos) << post.body;
    EXPECT_NE(post.body.find("&appId=com.example.game&uuid="), std::string::npos) << post.body;
    // The settings carry no project id in this test, so the pair must be missing altogether and
    // not merely empty.
    EXPECT_EQ(post.body.find("&projectId="), std::string::npos) << post.body;
    bool formHeader = false;
    for (const HttpTest::Header& header : post.headers)
        formHeader |= header.name == "Content-Type" && header.value == "application/x-www-form-urlencoded";
    EXPECT_TRUE(formHeader);

    // The count stays at one because the second run finds StatsDone already stored.
    Relaunch();
    Launch();
    EXPECT_EQ(Surveys(), 1u);
}

TEST_F(HardwareInfoReporterTest, ASurveyIsOnlyDoneOnceTheServiceTookIt)
{
    WriteEndpoints(m_Server.BaseURL() + "/broken");
    Launch();
    EXPECT_EQ(m_Server.Seen("/broken/HWStats.cgi").size(), 1u);
    // A 500 answer must leave the preference empty, or the next launch would not try again.
    EXPECT_EQ(GetGlobalPreference("StatsDone"), "");

    // The next launch tries again, this time with success.
    WriteEndpoints(m_Server.BaseURL());
    Relaunch();
    Launch();
    EXPECT_EQ(Surveys(), 1u);
    EXPECT_EQ(GetGlobalPreference("StatsDone"), "yes");
}

TEST_F(HardwareInfoReporterTest, NoSurveyWithoutConsentAHumanOrAnEndpoint)
{
    // Three launches, each with a single obstacle: batch mode, then no consent, then no endpoints.
    // Every obstacle is lifted before the next is set, so none can hide behind another.
    const char* batch[] = {"app", "-batchmode"};
    SetupArgv(2, batch);
    Launch();
    SetupArgv(0, nullptr);
    playerSettings->SetSubmitAnalytics(false);
    Relaunch();
    Launch();
    playerSettings->SetSubmitAnalytics(true);
    WriteEndpoints("");
    Relaunch();
    Launch();
    EXPECT_EQ(Surveys(), 0u);
    EXPECT_EQ(GetGlobalPreference("StatsDone"), "");
}

TEST_F(HardwareInfoReporterTest, TheFirstAdvertisingIdentifierReportsASessionWithIt)
{
    HardwareInfoReporter& reporter = HardwareInfoReporter::Get();
    reporter.ReportHardwareInfo();
    // A non-empty error text makes the answer count for nothing: no report goes out and the
    // identifier is not kept, which is why "ad-1" can still be the first one below.
    reporter.OnAdsIdRequestDone("ad-ignored", true, "no consent");
    EXPECT_EQ(reporter.GetSessionDownloadForTests(), nullptr);

    // The report goes out before the answer's tracking flag is kept, so it still limits tracking.
    reporter.OnAdsIdRequestDone("ad-1", true, "");
    ASSERT_TRUE(Finish(reporter.GetSessionDownloadForTests()));
    // A later answer changes only the tracking flag.
    reporter.OnAdsIdRequestDone("ad-2", true, "");
    // 1800 s is enough for the next resume to report again, and that second body shows what was
    // kept from the "ad-2" answer.
    s_Now += 1800;
    GlobalCallbacks::Get().playerPause.Invoke(false);
    ASSERT_TRUE(Finish(reporter.GetSessionDownloadForTests()));
    const auto seen = m_Server.Seen("/HWStatsUpdate.cgi");
    ASSERT_EQ(seen.size(), 2u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The first report says 1 although its answer allowed tracking; the second says 0 with the
    // identifier still "ad-1".
    EXPECT_EQ(seen[0].body.rfind("&adId=ad-1&limitAdTracking=1&lang=", 0), 0u) << seen[0].body;
    EXPECT_EQ(seen[1].body.rfind("&adId=ad-1&limitAdTracking=0&lang=", 0), 0u) << seen[1].body;
}

TEST_F(HardwareInfoReporterTest, SessionReportsFollowHalfAnHourAway)
{
    // With no project id and no advertising identifier, the body has to start at "&lang=", as
    // checked below.
    playerSettings->SetCloudProjectId("");
    HardwareInfoReporter& reporter = HardwareInfoReporter::Get();
    reporter.ReportHardwareInfo();
    auto& pause = GlobalCallbacks::Get().playerPause;

    pause.Invoke(false); // the first resume after start reports
    ASSERT_TRUE(Finish(reporter.GetSessionDownloadForTests()));
    EXPECT_EQ(Sessions(), 1u);

    // Keeping the pointer lets the 1799 s case be checked at once: an unchanged download means no
    // new report was started, with no need to wait on the server.
    WWW* const first = reporter.GetSessionDownloadForTests();
    pause.Invoke(true);
    s_Now += 1799;
    pause.Invoke(false);
    EXPECT_EQ(reporter.GetSessionDownloadForTests(), first) << "no new report after 1799 s";
    pause.Invoke(true);
    s_Now += 1800;
    pause.Invoke(false);
    ASSERT_TRUE(Finish(reporter.GetSessionDownloadForTests()));
    const auto seen = m_Server.Seen("/HWStatsUpdate.cgi");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].body.compare(0, 6, "&lang="), 0) << seen[1].body;
    EXPECT_NE(seen[1].body.find("&appId=com.example.game&uuid="), std::string::npos) << seen[1].body;
    // "&platform=8" is 11 characters long, so this pins it as the last pair.
    EXPECT_EQ(seen[1].body.substr(seen[1].body.size() - 11), "&platform=8");

    // Without consent nothing is sent, however long the pause.
    playerSettings->SetSubmitAnalytics(false);
    pause.Invoke(true);
    s_Now += 4000;
    pause.Invoke(false);
    reporter.Shutdown();
    EXPECT_EQ(m_Server.Seen("/HWStatsUpdate.cgi").size(), 2u);
    // Shut down, the reporter no longer hears pauses.
    playerSettings->SetSubmitAnalytics(true);
    // Consent is back and 4000 s have passed, so only the shutdown can explain that no report
    // starts.
    s_Now += 4000;
    pause.Invoke(false);
    EXPECT_EQ(reporter.GetSessionDownloadForTests(), nullptr);
}
} // namespace
