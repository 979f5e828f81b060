// Loading from the bundle cache: the path vocabulary, single and multi loads with their
// dependencies from the manifest, scene preparation and release, and a missing bundle.
#include "game/Global/LogModule.h"
#include "game/Global/Tests/ResManagerFixture.h"
#include "scripting-api/TextAssetRef.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace ResManagerTesting
{
namespace
{
using OrvaneEngine::TextAsset;
using OrvaneEngine::TextAssetRef;

TEST(ResManagerNames, PathsBecomeBundleNames)
{
    EXPECT_EQ(ResManager::WrapAbPath("ui/bg.png"), "res/ui/bg.png");
    EXPECT_EQ(ResManager::WrapSceneAbPath("main"), "scenes/main");
    EXPECT_EQ(ResManager::WrapAssetPath("res/ui/bg.png"), "assets/res/ui/bg.png");
    struct Case
    {
        const char* wrapped;
        const char* bundle;
    };
    // Backslashes become '/' and letters go to lower case, and a path normally gets its own bundle
    // by appending ".ab". Below "res/group/" everything in one subfolder shares that folder's
    // bundle, however deep: "res/group/login/deep/title.png" is cut after "login". A file directly
    // in "res/group/" has no subfolder to cut at, and "res/groupie/" does not match because the
    // prefix includes its slash.
    const Case cases[] = {
        {"res/ui/bg.png", "res/ui/bg.png.ab"},
        {"Res\\UI\\Bg.PNG", "res/ui/bg.png.ab"},
        {"res/group/login/bg.png", "res/group/login.ab"},
        {"res/group/login/deep/title.png", "res/group/login.ab"},
        {"res/group/Login\\x.png", "res/group/login/x.png.ab"}, // the cut looks for '/' only
        {"res/group/single.png", "res/group/single.png.ab"},
        {"res/groupie/a/b.png", "res/groupie/a/b.png.ab"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResManager::PathToAssetBundleNameEx(c.wrapped), c.bundle) << c.wrapped;
    EXPECT_EQ(ResManager::DealFolderName("__icons"), "icons");
    EXPECT_EQ(ResManager::DealFolderName("___"), "");
    // Only the file name and its immediate folder survive, with the folder's leading underscores
    // stripped: "ui" is dropped and "__icons" becomes "icons". Files of equal name under equally
    // named folders therefore share one short name.
    EXPECT_EQ(ResManager::PathToAssetBundleNameShort("ui/__icons/star.png"), "short/icons/star.png.ab");
    // Without a folder the middle part is empty but its slash stays, hence the double slash.
    EXPECT_EQ(ResManager::PathToAssetBundleNameShort("star.png"), "short//star.png.ab");
}

class ResManagerLoadTest : public ResManagerTest
{
protected:
    void SetUp() override
    {
        ResManagerTest::SetUp();
        // Both the login group and the scene depend on the common bundle while "alone" has no link
        // to either, so the tests can tell a bundle kept as a dependency from one that is merely
        // open.
        UpdateServerSim::Release package;
        package.resVersion = 1;
        package.manifest = Manifest({{"res/group/login.ab", {"res/common.txt.ab"}},
                                     {"res/common.txt.ab", {}},
                                     {"res/alone.txt.ab", {}},
                                     {"scenes/main.ab", {"res/common.txt.ab"}}});
        package.bundles = {
            {"res/group/login.ab",
             Bundle({"login",
                     {{"res/group/login/bg.txt", "background"}, {"res/group/login/sub/title.txt", "title"}},
                     {}})},
            {"res/common.txt.ab", Bundle({"common", {{"res/common.txt", "common"}}, {}})},
            {"res/alone.txt.ab", Bundle({"alone", {{"res/alone.txt", "alone"}}, {}})},
            {"scenes/main.ab", Bundle({"main", {{"scenes/main.txt", "scene"}}, {}})},
        };
        PublishPackage(package);
        // The server is down: the update ends with the package's bundles.
        m_Server->SetFault("version/iOS/version.txt", UpdateServerSim::Fault::NotFound);
        // A finished update is not necessarily a usable one, so readiness is asserted separately.
        // A fatal failure here keeps the test body from running.
        ASSERT_TRUE(RunUpdate());
        ASSERT_TRUE(Manager().IsReady());
    }
    // A null asset turns into the text "null", so a failed load shows up as a plain mismatch
    // instead of a call on an empty reference.
    static std::string TextOf(const TextAssetRef& asset) { return asset ? asset.get_text() : "null"; }
};

TEST_F(ResManagerLoadTest, ASingleLoadOpensItsDependenciesAndClosesItsOwnBundle)
{
    // The path is given without "res/"; it resolves to the bundle res/group/login.ab, whose
    // manifest entry names the common bundle.
    const TextAssetRef background = ResManager::LoadAsset<TextAsset>("group/login/bg.txt");
    EXPECT_EQ(TextOf(background), "background");
    EXPECT_TRUE(Manager().IsBundleOpen("res/common.txt.ab"));
    EXPECT_FALSE(Manager().IsBundleOpen("res/group/login.ab"));
    // The second load of the path is the same object and opens nothing: the cache file may go.
    std::filesystem::remove(CacheFile("res/group/login.ab"));
    EXPECT_EQ(ResManager::LoadAsset<TextAsset>("group/login/bg.txt"), background);
    // The same path asked as another type is not that object.
    EXPECT_FALSE(ResManager::LoadAsset<OrvaneEngine::AssetBundle>("group/login/bg.txt"));
    EXPECT_EQ(TextOf(background), "background");
}

TEST_F(ResManagerLoadTest, AMultiLoadKeepsItsBundleForTheOtherAssetsOfTheGroup)
{
    EXPECT_EQ(TextOf(ResManager::LoadAssetMulti<TextAsset>("group/login/bg.txt")), "background");
    EXPECT_TRUE(Manager().IsBundleOpen("res/group/login.ab"));
    std::filesystem::remove(CacheFile("res/group/login.ab"));
    // With the cache file gone, the title can only come from the bundle that is still open. A
    // single load also leaves open a bundle it did not open itself, as the next check shows.
    EXPECT_EQ(TextOf(ResManager::LoadAsset<TextAsset>("group/login/sub/title.txt")), "title");
    EXPECT_TRUE(Manager().IsBundleOpen("res/group/login.ab"));
    // The release takes a wrapped asset path, not a bundle name: "res/group/login/bg.txt" is
    // mapped to res/group/login.ab, so naming one asset closes the bundle of the whole group.
    Manager().ReleaseSingleAssetBundle(ResManager::WrapAbPath("group/login/bg.txt"));
    EXPECT_FALSE(Manager().IsBundleOpen("res/group/login.ab"));
}

TEST_F(ResManagerLoadTest, AMissingBundleOrAssetGivesNullWithOneEntry)
{
    LogModule::SetDebugMode(true);
    // The log is shared and already holds lines from the set-up, so only those from this index on
    // are examined.
    const size_t before = ContentScriptTesting::LogLines().size();
    EXPECT_FALSE(ResManager::LoadAsset<TextAsset>("absent.txt"));
    // Here the bundle exists and only the asset in it is absent, so the entry names the asset's
    // path; the load before it fails on the bundle and names that.
    EXPECT_FALSE(ResManager::LoadAsset<TextAsset>("group/login/absent.txt"));
    std::vector<std::string> entries;
    for (size_t i = before; i < ContentScriptTesting::LogLines().size(); ++i)
    {
        if (ContentScriptTesting::LogLines()[i].find("ResManager:") != std::string::npos)
            entries.push_back(ContentScriptTesting::LogLines()[i]);
    }
    // Switched off before the assertion below, which leaves the test when it fails and would
    // otherwise leave debug mode on for later tests.
    LogModule::SetDebugMode(false);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_NE(entries[0].find("res/absent.txt.ab"), std::string::npos);
    EXPECT_NE(entries[1].find("res/group/login/absent.txt"), std::string::npos);
}

TEST_F(ResManagerLoadTest, AScenePreparedKeepsItsBundlesAndReleaseClosesTheRest)
{
    EXPECT_TRUE(ResManager::LoadAsssetScene("main"));
    EXPECT_TRUE(Manager().IsBundleOpen("scenes/main.ab"));
    EXPECT_TRUE(Manager().IsBundleOpen("res/common.txt.ab"));
    // The multi load is used for its side effect: it leaves open a bundle the scene does not need.
    ResManager::LoadAssetMulti<TextAsset>("alone.txt");
    ASSERT_TRUE(Manager().IsBundleOpen("res/alone.txt.ab"));

    // What stays open is the scene's own bundle plus its dependencies in the manifest, here
    // scenes/main.ab and res/common.txt.ab.
    Manager().ReleaseResources("main");
    EXPECT_TRUE(Manager().IsBundleOpen("scenes/main.ab"));
    EXPECT_TRUE(Manager().IsBundleOpen("res/common.txt.ab"));
    EXPECT_FALSE(Manager().IsBundleOpen("res/alone.txt.ab"));

    // An empty scene name keeps nothing, so even the scene's bundles close.
    Manager().ReleaseResources("");
    EXPECT_FALSE(Manager().IsBundleOpen("scenes/main.ab"));
    EXPECT_FALSE(Manager().IsBundleOpen("res/common.txt.ab"));
}
} // namespace
} // namespace ResManagerTesting

namespace ResManagerTesting
{
namespace
{
TEST_F(ResManagerTest, UrlTableVariablesNameTheApplicationsFolders)
{
    const int ios = static_cast<int>(ResManager::TargetPlatform::iOS);
    EXPECT_EQ(BundleUrlInfo::InterpretPath("${STREAMING_ASSETS_PATH}/x/${PLATFORM}/${PLATFORM}", ios),
              StreamingAssets() + "/x/iOS/iOS");
    EXPECT_EQ(BundleUrlInfo::InterpretPath("file://${PERSISTENT_DATA_PATH}", ios), "file://" + m_Home);
    // An unknown variable is replaced by nothing, while a '$' not directly followed by '{' is
    // ordinary text.
    EXPECT_EQ(BundleUrlInfo::InterpretPath("a${NOPE}b$PLATFORM{x}", ios), "ab$PLATFORM{x}");
    // A marker starts anew after a broken one: "${A" is no marker, the "${PLATFORM}" in it is.
    EXPECT_EQ(BundleUrlInfo::InterpretPath("${A${PLATFORM}}$${PLATFORM}}${}", ios), "${AiOS}$iOS}${}");
    BundleUrlInfo table;
    std::string error;
    ASSERT_TRUE(ParseBundleUrlInfo(R"({"urls": {"iOS": "${DATA_PATH}", "Android": "http://a"}})", table, error));
    EXPECT_EQ(table.GetInterpretedDownloadUrl(ios), "${DATA_PATH}"); // the lookup substitutes nothing
    // A platform absent from the table gives an empty address rather than an error.
    EXPECT_EQ(table.GetInterpretedDownloadUrl(static_cast<int>(ResManager::TargetPlatform::OSX)), "");
}

// A package without a URL table (and no table given) says so, rather than blaming its parser.
TEST_F(ResManagerTest, WithoutAUrlTableTheUpdateSaysSo)
{
    DropManager();
    ResManager::ResetForTests();
    ContentScriptTesting::LogLines().clear();
    ResManager::Init();
    // The update starts with the manager's first frame.
    bool logged = false;
    // The frame limit ends the loop if the message never comes; the log was cleared before Init,
    // so a match belongs to the new start.
    for (int frame = 0; frame < 50 && !logged; ++frame)
    {
        FrameWithLoading();
        for (const std::string& line : ContentScriptTesting::LogLines())
            logged = logged || line.find("no URL table") != std::string::npos;
    }
    EXPECT_TRUE(logged);
    EXPECT_EQ(Manager().get_CurUpdateStep(), ResManager::UpdateStep::CheckVersion); // and goes no further
}

// Without a manifest a scene release cannot tell what to keep: it changes nothing.
TEST_F(ResManagerTest, ReleasingForASceneWithoutAManifestChangesNothing)
{
    // No update runs in this test, so no manifest gets loaded; the bundle is written straight to
    // where the cache would hold it.
    const std::string path = CacheFile("res/alone.txt.ab");
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    const Bytes bundle = Bundle({"alone", {{"res/alone.txt", "alone"}}, {}});
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the load reads it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bundle.data()), bundle.size());
    const TextAssetRef alone = ResManager::LoadAssetMulti<TextAsset>("alone.txt");
    ASSERT_TRUE(alone);
    Manager().ReleaseResources("main");
    EXPECT_TRUE(Manager().IsBundleOpen("res/alone.txt.ab"));
    // From here on the disk cannot supply the asset: the next load succeeds only through what the
    // manager still holds, and the last one returns null once that has been released.
    std::filesystem::remove(path);
    EXPECT_EQ(ResManager::LoadAssetMulti<TextAsset>("alone.txt"), alone); // still known
    Manager().ReleaseResources("");
    EXPECT_FALSE(Manager().IsBundleOpen("res/alone.txt.ab"));
    EXPECT_FALSE(ResManager::LoadAssetMulti<TextAsset>("alone.txt"));
}
} // namespace
} // namespace ResManagerTesting
