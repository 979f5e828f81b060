// The version check against the simulated update server: ignored versions, the manual check,
// the package info, and the package download with resumption and its time-out.
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/Global/GameScripts.h"
#include "game/Global/PackageManager.h"
#include "game/Global/Tests/ResManagerFixture.h"
#include "game/VqGUI/CommonDlg/Testing/CommonDlgRecorder.h"
#include "scripting-api/MonoBehaviourRef.h"

#include <gtest/gtest.h>

#include "tools/httptest/TestServer.h"

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>

namespace ResManagerTesting
{
namespace
{
using GameContent::Config::StrDefConfig;

// Read by position and not by key: the forced flag, the resource flag, the notes for the app, the
// notes for the resources and the package address. A test below uses other keys and still fills
// the same fields.
const char* const kPackageInfo = "force=0\nres=1\nappnotes=http://notes/app\nresnotes=http://notes/res\n"
                                 "package=http://get/app.ipa\n";

// Each test starts after a finished update of an empty release that is the same in the package and
// on the server, so the version checks and downloads are the only work left. The dialogs a check
// opens come back as text lines through m_Recorder.
class PackageManagerTest : public ResManagerTest
{
protected:
    void SetUp() override
    {
        ResManagerTest::SetUp();
        PackageManager::Register(GameScriptImage());
        PackageManager::ResetForTests();
        StrDefConfig::ResetForTests();
        StrDefConfig::SetStr(PackageManager::kTextNothingNewer, "nothing newer");
        StrDefConfig::SetStr(PackageManager::kTextNoNetwork, "no network");
        UpdateServerSim::Release release;
        release.manifest = Manifest({});
        release.packageInfo = kPackageInfo;
        PublishPackage(release);
        PublishServer(release);
        // If one of these asserts fails, gtest skips the test body but still runs TearDown, which
        // therefore copes with a missing recorder and a missing manager.
        ASSERT_TRUE(RunUpdate());
        ASSERT_TRUE(Manager().IsReady());
        m_Recorder = std::make_unique<CommonDlgRecorder>();
    }
    void TearDown() override
    {
        m_Recorder.reset();
        if (PackageManager* packages = PackageManager::InstanceIfExists())
            OrvaneEngine::ObjectRefBase::DestroyImmediate(OrvaneEngine::MonoBehaviourRef(packages).get_gameObject());
        PackageManager::ResetForTests();
        StrDefConfig::ResetForTests();
        ResManagerTest::TearDown();
    }
    PackageManager& Packages() { return *PackageManager::get_Instance(); }
    // Runs a check to its end: what the dialogs showed.
    std::vector<std::string> Check(bool manual, const std::string& serverVersion)
    {
        m_Server->SetVersionInfoOverride(serverVersion);
        m_Recorder->lines.clear();
        // CheckVersion is the manual entry. The automatic check is a coroutine that needs the
        // component to run it, and it moves on as the frames below are played.
        if (manual)
            Packages().CheckVersion();
        else
            OrvaneEngine::MonoBehaviourRef(&Packages()).StartCoroutine(Packages().StartCheckVersion(false));
        // Stops at the first dialog. A check that shows nothing ends after 400 frames and returns
        // an empty list, which the comparisons then report.
        for (int i = 0; i < 400 && m_Recorder->lines.empty(); ++i)
            FrameWithLoading();
        return m_Recorder->lines;
    }
    std::string ServePackage(size_t size)
    {
        m_Package.resize(size);
        // The pattern repeats every 23 bytes, so a file joined ten bytes too early or too late
        // does not match m_Package.
        for (size_t i = 0; i < size; ++i)
            m_Package[i] = static_cast<char>('a' + i % 23);
        std::ofstream(m_ServerRoot + "/app.ipa", std::ios::binary) << m_Package;
        Packages().SetPackageUrl(m_Server->BaseURL() + "/app.ipa");
        return m_Folder.Path("download.ipa");
    }
    // The package's download into path, with every callback's (downloaded, total).
    std::vector<std::pair<int64_t, int64_t>> Download(const std::string& path)
    {
        std::vector<std::pair<int64_t, int64_t>> calls;
        // The callback writes to a local by reference and the list is returned right after the
        // call, so the download has to be over when DownPackage returns.
        Packages().DownPackage(path, [&](int64_t done, int64_t total) { calls.emplace_back(done, total); });
        return calls;
    }

    std::unique_ptr<CommonDlgRecorder> m_Recorder;
    std::string m_Package;
};

TEST_F(PackageManagerTest, AnIgnoredVersionIsNotOfferedUntilANewerOneOrAManualCheck)
{
    // The number after the notes address is the kind: 0 for the app, 1 for the resources, the same
    // numbers that IgnoreVersion and GetCurrentVersion take.
    const std::vector<std::string> offer = {"update:http://notes/app/0"};
    EXPECT_EQ(Check(false, "1.2.0\t1"), offer);
    // Ignoring makes the offered version count as the current one: GetCurrentVersion then says
    // 1.2.0, so 1.2.0 is no longer newer but 1.2.1 is. IsAppVersionNeedUpdate(false) leaves the
    // ignored version out of account.
    Packages().IgnoreVersion(0);
    EXPECT_EQ(Packages().GetCurrentVersion(0), "1.2.0");
    EXPECT_FALSE(Packages().IsAppVersionNeedUpdate(true));
    EXPECT_TRUE(Packages().IsAppVersionNeedUpdate(false));
    EXPECT_EQ(Check(false, "1.2.0\t1"), std::vector<std::string>{"ok:nothing newer"});
    EXPECT_EQ(Check(false, "1.2.1\t1"), offer);
    // A manual check forgets the ignored versions: 1.2.0 is offered again.
    EXPECT_EQ(Check(true, "1.2.0\t1"), offer);
    EXPECT_EQ(Packages().GetCurrentVersion(0), "1.0.0");
}

TEST_F(PackageManagerTest, ANewerResourceSetIsOfferedWhenThePackageInfoSaysSo)
{
    // The text holds the app version, a tab and the resource version. The app version equals the
    // installed one, so only the resource version 5 is newer.
    EXPECT_EQ(Check(false, "1.0.0\t5"), std::vector<std::string>{"update:http://notes/res/1"});
    Packages().IgnoreVersion(1);
    EXPECT_EQ(Packages().GetCurrentVersion(1), "5");
    EXPECT_FALSE(Packages().IsResVersionNeedUpdate());
}

TEST_F(PackageManagerTest, AManualCheckWithoutNetworkOrVersionInfoSaysSo)
{
    PackageManager::s_Reachability = [] { return 0; };
    Packages().CheckVersion();
    EXPECT_EQ(m_Recorder->lines, std::vector<std::string>{"tip:no network"});
    PackageManager::s_Reachability = [] { return 2; };
    m_Server->SetFault("version/iOS/version.txt", UpdateServerSim::Fault::NotFound);
    EXPECT_EQ(Check(true, ""), std::vector<std::string>{"ok:nothing newer"});
}

TEST_F(PackageManagerTest, ThePackageInfoNeedsFiveLinesAndNumbersInItsFlagLines)
{
    PackageManager& p = Packages();
    // Four lines are refused before any field is set: the forced flag stays false although the
    // first line says 1.
    EXPECT_FALSE(p.ReadPackageInfo("force=1\nres=1\na=x\nr=y\n"));
    EXPECT_FALSE(p.ForcedAppUpdate());
    EXPECT_EQ(p.AppNotesUrl(), "");
    // Carriage returns are dropped and the empty line is passed over without counting, so res is
    // still read as the second line.
    EXPECT_TRUE(p.ReadPackageInfo("force=1\r\n\r\nres=0\r\napp=http://a=b\r\nres\r\npkg=http://p\r\n"));
    EXPECT_TRUE(p.ForcedAppUpdate());
    EXPECT_FALSE(p.OfferResourceUpdate());
    EXPECT_EQ(p.AppNotesUrl(), "http://a=b"); // everything after the first '='
    EXPECT_EQ(p.ResNotesUrl(), "");           // a line without '=' changes nothing
    EXPECT_EQ(p.PackageUrl(), "http://p");
    // A flag that is no number fails the read, and the forced flag keeps the 1 from the text
    // before.
    EXPECT_FALSE(p.ReadPackageInfo("force=yes\nres=1\na=1\nb=2\nc=3\n"));
    EXPECT_TRUE(p.ForcedAppUpdate());
    std::string value = "kept";
    EXPECT_FALSE(PackageManager::GetSplitString("no separator", value));
    EXPECT_EQ(value, "kept");
}

TEST_F(PackageManagerTest, APartialPackageResumesTenBytesBeforeItsEnd)
{
    struct Case
    {
        size_t partial;
        const char* range;
    };
    // Resuming steps back ten bytes only when the partial file is longer than ten: 5000 asks from
    // 4990, while 10 and 4 ask from their own end.
    for (const Case c : {Case{5000, "bytes=4990-"}, Case{10, "bytes=10-"}, Case{4, "bytes=4-"}})
    {
        SCOPED_TRACE(c.partial);
        const std::string path = ServePackage(9000);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << m_Package.substr(0, c.partial);
        const size_t before = m_Server->Ranges("app.ipa").size();
        const auto calls = Download(path);
        ASSERT_EQ(m_Server->Ranges("app.ipa").size(), before + 1);
        EXPECT_EQ(m_Server->Ranges("app.ipa").back(), c.range);
        ASSERT_FALSE(calls.empty());
        EXPECT_GE(calls.front().first, std::min<int64_t>(static_cast<int64_t>(c.partial), 4990));
        EXPECT_EQ(calls.back(), (std::pair<int64_t, int64_t>(9000, 9000)));
        EXPECT_EQ(Packages().get_Status(), 0);
        EXPECT_TRUE(ReadText(path) == m_Package) << ReadText(path).size();
    }
}

TEST_F(PackageManagerTest, AWholeFileAnswerToARangeRestartsTheFile)
{
    const std::string path = ServePackage(3000);
    // '#' does not occur in the package, so any byte kept from the old file would show.
    std::ofstream(path, std::ios::binary) << std::string(2000, '#');
    m_Server->SetFault("app.ipa", UpdateServerSim::Fault::IgnoreRange);
    const auto calls = Download(path);
    EXPECT_TRUE(ReadText(path) == m_Package) << ReadText(path).size();
    EXPECT_EQ(calls.back(), (std::pair<int64_t, int64_t>(3000, 3000)));
}

TEST_F(PackageManagerTest, AStalledDownloadEndsWithTheTimeOutStatusAndKeepsThePartialFile)
{
    const std::string path = ServePackage(3000);
    std::ofstream(path, std::ios::binary) << m_Package.substr(0, 100);
    m_Server->SetFault("app.ipa", UpdateServerSim::Fault::Slow);
    PackageManager::s_DownloadTimeoutSeconds = 0.3;
    const auto calls = Download(path);
    // The held answer is released only after the download has given up; released earlier, the
    // time-out might not be what ended it.
    m_Server->ReleaseHeld();
    EXPECT_EQ(Packages().get_Status(), PackageManager::kStatusTimeout);
    EXPECT_FALSE(calls.empty());
    EXPECT_TRUE(ReadText(path) == m_Package.substr(0, 100)) << ReadText(path).size();

    // A missing package is its HTTP status.
    Packages().SetPackageUrl(m_Server->BaseURL() + "/absent.ipa");
    Download(m_Folder.Path("absent.ipa"));
    EXPECT_EQ(Packages().get_Status(), 404);
}
TEST(PackageManagerContentRange, OnlyAWholeSatisfiedRangeGivesItsStart)
{
    struct Case
    {
        const char* value;
        // -1 stands for a refused header, since 0 is a valid start. The end in a header is
        // inclusive, so 8999 is the last one a size of 9000 allows.
        int64_t start;
    };
    const Case cases[] = {
        {"bytes 4990-8999/9000", 4990},
        {"bytes 0-0/1", 0},
        {"bytes 5000-8999/*", 5000},
        {"bytes 1125899906842623-1125899906842623/1125899906842624", 1125899906842623},
        {"bytes 5000-4999/9000", -1},           // ends before it starts
        {"bytes 0-9000/9000", -1},              // past the size
        {"bytes 5000-/9000", -1},               // no end
        {"bytes -500/9000", -1},                // a suffix range is no answer
        {"bytes 5000-8999", -1},                // no size
        {"bytes 5000-8999/9000 extra", -1},     // trailing bytes
        {"bytes 5000-8999/*x", -1},             //
        {"bytes */9000", -1},                   // the unsatisfied form
        {"items 5000-8999/9000", -1},           // another unit
        {"bytes 99999999999999999999-1/2", -1}, // too many digits to be a package
        {"", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PackageManager::ParseContentRangeStart(c.value), c.start) << '"' << c.value << '"';
}

// A 206 whose bytes start elsewhere than asked would splice the file wrongly: the download
// fails and the partial file stays as it was.
TEST_F(PackageManagerTest, A206FromTheWrongOffsetFailsTheDownload)
{
    const std::string path = ServePackage(9000);
    HttpTest::TestServer liar;
    // Chunked, so the server library leaves the Range alone and the header is ours.
    HttpTest::Reply reply{206, m_Package, {{"Content-Range", "bytes 0-8999/9000"}}};
    reply.chunked = true;
    liar.Scripted("/app.ipa", {reply});
    Packages().SetPackageUrl(liar.BaseURL() + "/app.ipa");
    // With 5000 bytes on disk the request asks from 4990, but the scripted answer starts at 0.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << m_Package.substr(0, 5000);
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    auto entries = [&]
    { return std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()); };
    const auto before = entries();
    Download(path);
    EXPECT_EQ(Packages().get_Status(), -2);
    EXPECT_EQ(ReadText(path), m_Package.substr(0, 5000));
    EXPECT_EQ(entries(), before);
}

// A write that fails (here a file-size limit) fails the download and leaves the old file whole.
TEST_F(PackageManagerTest, AFailedWriteFailsTheDownloadAndKeepsTheOldFile)
{
    const std::string path = ServePackage(9000);
    const std::string folder = std::filesystem::path(path).parent_path().string();
    auto entries = [&]
    { return std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()); };
    const auto before = entries();
    // By default this signal ends the process when a write passes the limit; with the signal
    // ignored, the write returns an error instead.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous = {};
    ::getrlimit(RLIMIT_FSIZE, &previous);
    // Only the soft limit is lowered. The hard limit stays, so the old value can be set again
    // without privileges.
    rlimit small = {4096, previous.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &small);
    Download(path);
    // Results are kept in locals and checked after the limit is lifted, because the limit holds
    // for every file the process writes, a test report included.
    const int32_t fresh = Packages().get_Status();
    const bool freshLeftNothing = !std::filesystem::exists(path) && entries() == before;
    // 3000 bytes fit under the limit of 4096, so this file is written whole and the failure comes
    // from the resumed download.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << m_Package.substr(0, 3000);
    Download(path);
    const int32_t resumed = Packages().get_Status();
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(fresh, -1);
    EXPECT_TRUE(freshLeftNothing);
    EXPECT_EQ(resumed, -1);
    EXPECT_EQ(ReadText(path), m_Package.substr(0, 3000));
    // The one entry more is the partial file, which did not exist when before was taken.
    EXPECT_EQ(entries(), before + 1);
}
} // namespace
} // namespace ResManagerTesting
