// The resource update against the simulated update server: the package copy of a first start,
// the download of changed bundles, each fault's result, the retry limit, the version info's
// time-out, a restart from the saved list and a bundle name that leaves the cache.
#include "game/Global/Tests/ResManagerFixture.h"

#include <gtest/gtest.h>

#include "Runtime/Jobs/JobSystem.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace ResManagerTesting
{
namespace
{
using Fault = UpdateServerSim::Fault;
using Result = ResManager::UpdateResult;

const std::string kBundlePath = "bundles/iOS/lzma/";

class ResManagerUpdateTest : public ResManagerTest
{
protected:
    void SetUp() override
    {
        ResManagerTest::SetUp();
        m_Manifest = Manifest({{"res/a.ab", {}}, {"res/b.ab", {}}, {"res/c.ab", {}}});
        // The package: resources 1.
        m_Package.resVersion = 1;
        m_Package.manifest = m_Manifest;
        m_Package.bundles = {{"res/a.ab", Bundle({"res/a.ab", {{"res/a.txt", "a one"}}, {}})},
                             {"res/b.ab", Bundle({"res/b.ab", {{"res/b.txt", "b one"}}, {}})},
                             {"res/c.ab", Bundle({"res/c.ab", {{"res/c.txt", "c one"}}, {}})}};
        PublishPackage(m_Package);
        // The server: resources 2, with a and b changed.
        m_Release = m_Package;
        m_Release.resVersion = 2;
        m_Release.bundles[0].bytes = Bundle({"res/a.ab", {{"res/a.txt", "a two, longer"}}, {}});
        m_Release.bundles[1].bytes = Bundle({"res/b.ab", {{"res/b.txt", "b two, longer"}}, {}});
        PublishServer(m_Release);
    }
    Bytes CacheBytes(const std::string& name) const
    {
        const std::string text = ReadText(CacheFile(name));
        return Bytes(text.begin(), text.end());
    }
    int Requests(const std::string& name) const { return m_Server->RequestCount(kBundlePath + name); }

    Bytes m_Manifest;
    UpdateServerSim::Release m_Package;
    UpdateServerSim::Release m_Release;
};

TEST_F(ResManagerUpdateTest, AFirstStartCopiesThePackageThenDownloadsOnlyTheChangedBundles)
{
    ASSERT_TRUE(RunUpdate());
    EXPECT_EQ(Manager().get_CurUpdateResult(), Result::Ready);
    EXPECT_TRUE(Manager().IsReady());
    EXPECT_EQ(m_CallbackResults, std::vector<int>{0});
    EXPECT_EQ(CacheBytes("res/a.ab"), m_Release.bundles[0].bytes);
    EXPECT_EQ(CacheBytes("res/b.ab"), m_Release.bundles[1].bytes);
    EXPECT_EQ(CacheBytes("res/c.ab"), m_Package.bundles[2].bytes); // from the package
    EXPECT_EQ(CacheBytes("iOS"), m_Manifest);
    EXPECT_EQ(Requests("res/a.ab"), 1);
    EXPECT_EQ(Requests("res/b.ab"), 1);
    EXPECT_EQ(Requests("res/c.ab"), 0);
    // Progress reached the sizes of the two served bundles.
    const int32_t served = static_cast<int32_t>(UpdateServerSim::LzmaBundle(m_Release.bundles[0].bytes).size() +
                                                UpdateServerSim::LzmaBundle(m_Release.bundles[1].bytes).size());
    EXPECT_EQ(Manager().TotalBytes(), served);
    EXPECT_EQ(Manager().DownloadedBytes(), served);
    EXPECT_EQ(ReadText(m_Home + "/version/version.txt"), "1.0.0\t2");
    EXPECT_NE(ReadText(CacheFile("bundlelist.json")).find("\"resVersion\":\"2\""), std::string::npos);

    // A second start finds everything current: no list, no bundle.
    DropManager();
    ASSERT_TRUE(RunUpdate());
    EXPECT_EQ(Manager().get_CurUpdateResult(), Result::Ready);
    EXPECT_EQ(m_Server->RequestCount("bundles/iOS/bundlelist.json"), 1);
    EXPECT_EQ(Requests("res/a.ab"), 1);

    // The update's own files are replaced whole, never rewritten in place: each path is a new
    // file after a later update while the old one (held open here) keeps its bytes.
    const std::vector<std::string> replaced = {m_Home + "/version/version.txt", CacheFile("bundlelist.json"),
                                               CacheFile("iOS")};
    std::vector<std::pair<int, struct stat>> held;
    for (const std::string& path : replaced)
    {
        struct stat before;
        const int fd = ::open(path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0) << path;
        ASSERT_EQ(::fstat(fd, &before), 0);
        held.emplace_back(fd, before);
    }
    m_Release.resVersion = 3;
    m_Release.bundles[2].bytes = Bundle({"res/c.ab", {{"res/c.txt", "c three"}}, {}});
    PublishServer(m_Release);
    DropManager();
    ASSERT_TRUE(RunUpdate());
    for (size_t i = 0; i < replaced.size(); ++i)
    {
        struct stat after;
        ASSERT_EQ(::stat(replaced[i].c_str(), &after), 0);
        EXPECT_NE(after.st_ino, held[i].second.st_ino) << replaced[i];
        ::close(held[i].first);
    }
    EXPECT_EQ(ReadText(m_Home + "/version/version.txt"), "1.0.0\t3");
}

// Each fault, its result (as the callback sees it before the manifest load replaces it, or as
// the update ends without one) and the requests of the faulty path.
TEST_F(ResManagerUpdateTest, EachFaultEndsWithItsResult)
{
    struct Case
    {
        const char* script;
        Result result;
        bool loadsManifest;
        std::string path;
        int requests;
    };
    const Case cases[] = {
        {"404 version/iOS/version.txt", Result::VersionInfoFailed, true, "version/iOS/version.txt", 1},
        {"404 bundles/iOS/bundlelist.json", Result::BundleListDownloadFailed, false, "bundles/iOS/bundlelist.json", 1},
        {"truncate bundles/iOS/lzma/res/a.ab", Result::BundleFailed, false, kBundlePath + "res/a.ab", 3},
        {"404 bundles/iOS/lzma/res/b.ab", Result::BundleFailed, false, kBundlePath + "res/b.ab", 3},
        {"listversion 1.0.0 3", Result::ListVersionMismatch, true, kBundlePath + "res/a.ab", 0},
        {"appversion 1.1.0", Result::AppOutdated, true, "bundles/iOS/bundlelist.json", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.script);
        m_Server = std::make_unique<UpdateServerSim::Server>(m_ServerRoot);
        ResManager::SetUrlTableText(R"({"urls": {"iOS": ")" + m_Server->BaseURL() + R"("}})");
        std::filesystem::remove_all(m_Home + "/bundles");
        std::filesystem::remove_all(m_Home + "/version");
        m_CallbackResults.clear();
        std::string error;
        ASSERT_TRUE(m_Server->LoadScript(c.script, error)) << error;
        ASSERT_TRUE(RunUpdate());
        EXPECT_EQ(m_Server->RequestCount(c.path), c.requests);
        if (c.loadsManifest)
        {
            EXPECT_EQ(m_CallbackResults, std::vector<int>{static_cast<int>(c.result)});
            EXPECT_EQ(Manager().get_CurUpdateResult(), Result::Ready);
        }
        else
        {
            EXPECT_TRUE(m_CallbackResults.empty());
            EXPECT_EQ(Manager().get_CurUpdateResult(), c.result);
            EXPECT_FALSE(Manager().IsReady());
        }
        DropManager();
    }
}

TEST_F(ResManagerUpdateTest, AMalformedVersionInfoEndsTheUpdateWithoutResources)
{
    m_Server->SetVersionInfoOverride("1.0.0\t2\textra");
    ASSERT_TRUE(RunUpdate());
    EXPECT_EQ(Manager().get_CurUpdateResult(), Result::VersionInfoMalformed);
    EXPECT_FALSE(Manager().IsReady());
    EXPECT_TRUE(m_CallbackResults.empty());
}

// A bundle whose digest does not match is skipped; the cached list keeps the digest of the file
// still cached, so a later list naming the same new digest still fetches it (and only it).
TEST_F(ResManagerUpdateTest, ABundleWithTheWrongDigestIsSkippedAndFetchedByTheNextStart)
{
    m_Server->SetFault(kBundlePath + "res/a.ab", Fault::WrongMd5);
    ASSERT_TRUE(RunUpdate());
    EXPECT_EQ(Manager().get_CurUpdateResult(), Result::Ready);
    EXPECT_EQ(CacheBytes("res/a.ab"), m_Package.bundles[0].bytes);
    EXPECT_EQ(CacheBytes("res/b.ab"), m_Release.bundles[1].bytes);

    DropManager();
    m_Server->SetFault(kBundlePath + "res/a.ab", Fault::None);
    m_Release.resVersion = 3;
    PublishServer(m_Release);
    ASSERT_TRUE(RunUpdate());
    EXPECT_EQ(Manager().get_CurUpdateResult(), Result::Ready);
    EXPECT_EQ(CacheBytes("res/a.ab"), m_Release.bundles[0].bytes);
    EXPECT_EQ(Requests("res/a.ab"), 2);
    EXPECT_EQ(Requests("res/b.ab"), 1);
}

// A held version info times out after 10 seconds of engine time (40 frames of 0.25 s); the game
// then starts with the cached resources.
TEST_F(ResManagerUpdateTest, ASlowVersionInfoTimesOutAndTheCacheIsUsed)
{
    ResManager::SetVersionInfoTimeoutForTests(ResManager::kVersionInfoTimeout);
    m_Server->SetFault("version/iOS/version.txt", Fault::Slow);
    ASSERT_TRUE(RunUpdate());
    m_Server->ReleaseHeld();
    EXPECT_EQ(m_CallbackResults, std::vector<int>{static_cast<int>(Result::VersionInfoFailed)});
    EXPECT_EQ(Manager().get_CurUpdateResult(), Result::Ready);
    EXPECT_EQ(CacheBytes("res/a.ab"), m_Package.bundles[0].bytes);
    EXPECT_EQ(Requests("res/a.ab"), 0);
}

TEST_F(ResManagerUpdateTest, ARestartAfterAFailedDownloadResumesFromTheSavedList)
{
    m_Server->SetFault(kBundlePath + "res/a.ab", Fault::Truncate);
    ASSERT_TRUE(RunUpdate());
    ASSERT_EQ(Manager().get_CurUpdateResult(), Result::BundleFailed);
    EXPECT_NE(Manager().ErrorText().find("res/a.ab"), std::string::npos);
    // The cache still names the package's versions.
    EXPECT_EQ(ReadText(m_Home + "/version/version.txt"), "1.0.0\t1");

    DropManager();
    m_Server->SetFault(kBundlePath + "res/a.ab", Fault::None);
    ASSERT_TRUE(RunUpdate());
    EXPECT_EQ(Manager().get_CurUpdateResult(), Result::Ready);
    EXPECT_EQ(CacheBytes("res/a.ab"), m_Release.bundles[0].bytes);
    EXPECT_EQ(Requests("res/c.ab"), 0);
    EXPECT_EQ(ReadText(m_Home + "/version/version.txt"), "1.0.0\t2");
}

TEST_F(ResManagerUpdateTest, ABundleNameLeavingTheCacheFailsTheUpdate)
{
    m_Release.bundles.push_back({"../escaped.ab", Bundle({"res/x.ab", {{"res/x.txt", "x"}}, {}})});
    PublishServer(m_Release);
    ASSERT_TRUE(RunUpdate());
    EXPECT_EQ(Manager().get_CurUpdateResult(), Result::BundleFailed);
    EXPECT_FALSE(std::filesystem::exists(m_Home + "/escaped.ab"));
    EXPECT_EQ(Requests("../escaped.ab"), 0);
    EXPECT_EQ(Requests("res/a.ab"), 0);
}
} // namespace
} // namespace ResManagerTesting

namespace ResManagerTesting
{
namespace
{
// A whole bundle an interrupted first copy left behind counts as copied and is not read again;
// a cut one is copied again. A newer server list that changes nothing downloads nothing and
// leaves the cached versions.
TEST_F(ResManagerUpdateTest, WholeLeftoversOfAnInterruptedCopyCountCutOnesAreCopiedAgain)
{
    m_Release.bundles = m_Package.bundles;
    PublishServer(m_Release);
    std::filesystem::create_directories(std::filesystem::path(CacheFile("res/a.ab")).parent_path());
    // Of the stored size, so taken as whole (the cache keeps no digest of stored bytes).
    const std::string whole(m_Package.bundles[0].bytes.size(), 'w');
    std::ofstream(CacheFile("res/a.ab"), std::ios::binary) << whole;
    const std::vector<uint8_t>& b = m_Package.bundles[1].bytes;
    ASSERT_GT(b.size(), 1u);
    std::ofstream(CacheFile("res/b.ab"), std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size() / 2));
    ASSERT_TRUE(RunUpdate());
    EXPECT_EQ(Manager().get_CurUpdateResult(), Result::Ready);
    EXPECT_EQ(ReadText(CacheFile("res/a.ab")), whole);
    EXPECT_EQ(CacheBytes("res/b.ab"), m_Package.bundles[1].bytes);
    EXPECT_EQ(m_Server->RequestCount("bundles/iOS/bundlelist.json"), 1);
    EXPECT_EQ(Requests("res/a.ab") + Requests("res/b.ab") + Requests("res/c.ab"), 0);
    EXPECT_EQ(ReadText(m_Home + "/version/version.txt"), "1.0.0\t1");
}

// The decodes run on the job queue's workers; the coroutine only polls the counters.
TEST_F(ResManagerUpdateTest, DecodesOnWorkerThreadsStoreEveryBundle)
{
    CreateJobSystem(2);
    const bool finished = RunUpdate();
    DropManager();
    DestroyJobSystem();
    ASSERT_TRUE(finished);
    EXPECT_EQ(CacheBytes("res/a.ab"), m_Release.bundles[0].bytes);
    EXPECT_EQ(CacheBytes("res/b.ab"), m_Release.bundles[1].bytes);
    EXPECT_EQ(ReadText(m_Home + "/version/version.txt"), "1.0.0\t2");
}
} // namespace
} // namespace ResManagerTesting
