// The picture cache against an in-process image server: downloads over Wi-Fi only, written as
// PNG and found in the cache afterwards, one load of each kind at a time, the queue resuming
// after the network comes back, failures kept until the remote pictures are cleared, and names
// that would leave the cache folder refused.
#include "Runtime/Testing/HangGuard.h"
#include "game/GameLogic/TextureManager.h"

#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/ImageLoading.h"
#include "game/GameLogic/Testing/GameDataAssets.h"
#include "game/GameLogic/VqGameData.h"
#include "scripting-api/UI/Image.h"

#include "Platform/AppFolders/AppFolders.h"
#include "PlatformDependent/CommonWebPlugin/OrvaneWebStream.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/TextureImageLoad.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "game/AppLogic/AppManager.h"
#include "game/Base/PahtUtils.h"
#include "game/GameContent/Config/CommonConfigString.h"
#include "game/Global/GameScripts.h"
#include "game/Global/Singleton.h"
#include "game/Global/Tests/GameFolderScope.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/Tests/ContentScriptFixture.h"
#include "scripting-api/Texture2D.h"
#include "scripting-api/WWW.h"
#include "tools/httptest/TestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sys/resource.h>
#include <thread>

namespace
{
using GameLogic::TextureManager;

// Fills every byte, alpha included, with the same value. The tests tell pictures apart by size, so
// the colour hardly matters.
std::string PngOf(int width, int height, uint8_t value)
{
    Image image(width, height, kTexFormatRGBA32);
    std::memset(image.GetImageData(), value, static_cast<size_t>(width) * height * 4);
    dynamic_array<uint8_t> png;
    EXPECT_TRUE(ConvertImageToPNGBuffer(image, png));
    return std::string(png.begin(), png.end());
}

// Noise does not compress: its PNG is about four bytes a pixel.
std::string NoisePngOf(int width, int height)
{
    Image image(width, height, kTexFormatRGBA32);
    uint32_t state = 12345;
    for (size_t i = 0; i < static_cast<size_t>(width) * height * 4; ++i)
    {
        // A linear congruential step that relies on unsigned wrap-around. The top byte is used
        // because the low bits of such a generator repeat quickly, and the fixed seed gives the
        // same picture on each run.
        state = state * 1664525u + 1013904223u;
        image.GetImageData()[i] = static_cast<uint8_t>(state >> 24);
    }
    dynamic_array<uint8_t> png;
    EXPECT_TRUE(ConvertImageToPNGBuffer(image, png));
    return std::string(png.begin(), png.end());
}

// Runs the real manager against a local server and a temporary home folder. Tests steer it through
// m_Pictures (what the server has) and m_Reachability (what network the manager sees), then read
// m_Requests to learn what was really asked for.
class TextureManagerTest : public ContentScriptTesting::ContentScriptTest
{
protected:
    void SetUp() override
    {
        ContentScriptTest::SetUp();
        const std::string home = m_Folder.Path("home");
        std::filesystem::create_directories(home + "/Documents");
        std::filesystem::create_directories(home + "/Library/Caches");
        m_Scope = std::make_unique<GameFolderScope>(AppFolders::FromDataAndStateFolders(home + "/Bundle", home));
        OrvaneEngine::WWW::Register();
        {
            // Holds the log only while the core classes are filled in, so that entries reported as
            // missing do not end up in the output of each test.
            CapturedLog missingCoreEntries;
            FillCoreScriptingClasses();
        }
        TextureManager::Register(GameScriptImage());
        TextureManager::ResetForTests();
        // Set after the reset. The hook reads the member at each call, so a test can change the
        // network in the middle of a run by assigning m_Reachability.
        TextureManager::s_Reachability = [this] { return m_Reachability; };
        GameContent::Config::SetCommonConfigStringForTests(TextureManager::kServerKey, m_Server.BaseURL() + "/img");
        m_Server.Custom("/img/.*",
                        [this](const HttpTest::SeenRequest& request)
                        {
                            // Recorded before the lookup, so a request answered with 404 is
                            // counted too.
                            m_Requests.push_back(request.path);
                            const auto found = m_Pictures.find(request.path);
                            if (found == m_Pictures.end())
                                return HttpTest::Reply{404, "missing", {}};
                            return HttpTest::Reply{200, found->second, {}};
                        });
    }
    void TearDown() override
    {
        // Asks for an existing instance only, since get_Instance would create a manager just to
        // destroy it. This comes first, while the folder scope and the settings are still in
        // place.
        if (TextureManager* manager = TextureManager::InstanceIfExists())
            OrvaneEngine::ObjectRefBase::DestroyImmediate(OrvaneEngine::MonoBehaviourRef(manager).get_gameObject());
        TextureManager::ResetForTests();
        GameContent::Config::ResetCommonConfigStringsForTests();
        m_Scope.reset();
        ContentScriptTest::TearDown();
    }

    TextureManager& Manager() { return *TextureManager::get_Instance(); }
    // Frames until the predicate holds (downloads answer on the server's thread); only a hang
    // stops them.
    template<class Predicate>
    bool RunUntil(Predicate done)
    {
        // Each step runs a frame and then pumps the web streams, so that a download can progress
        // and its result can be picked up by a later step.
        return HangGuard::StepUntil(done,
                                    [this]
                                    {
                                        FrameWithLoading();
                                        OrvaneWebStream::UpdateAllOrvaneWebStreams();
                                    });
    }
    bool Loaded(const std::string& name)
    {
        // The poll is itself a request: GetSprite queues a name that is not loaded yet. A test can
        // therefore call this without asking for the picture first.
        return RunUntil([&] { return Manager().GetSprite(name) != nullptr; });
    }
    // Frames until both queues are empty (every started load has finished).
    bool Settled()
    {
        // Unlike Loaded, this asks for nothing, so the name must be requested beforehand, or the
        // queues are empty and it returns at once. It also ends when a load fails.
        return RunUntil([&] { return Manager().RemoteQueueLength() == 0 && Manager().CacheQueueLength() == 0; });
    }
    // The server's answer (the request's data is decoded by the server: the path as sent).
    void Serve(const std::string& name, const std::string& png) { m_Pictures["/img/" + name] = png; }
    int RequestsFor(const std::string& name) const
    {
        return static_cast<int>(std::count(m_Requests.begin(), m_Requests.end(), "/img/" + name));
    }
    void WriteCacheFile(const std::string& name, const std::string& png)
    {
        // With true the parent folders are created as well, which a name such as "Pet/77" needs
        // before its file can be opened. An empty path means that the name was refused.
        const std::string path = Manager().GetCachePath(name, true);
        ASSERT_FALSE(path.empty());
        // The stream is a temporary, closed at the end of the statement, so the whole file is on
        // disk before the manager looks for it.
        std::ofstream(path, std::ios::binary) << png;
    }

    std::unique_ptr<GameFolderScope> m_Scope;
    HttpTest::TestServer m_Server;
    std::map<std::string, std::string> m_Pictures;
    std::vector<std::string> m_Requests;
    int m_Reachability = TextureManager::kWifi;
};

TEST_F(TextureManagerTest, AMissingPictureIsDownloadedOnceOverWifiWrittenAsPngAndFoundInTheCacheNextRun)
{
    Serve("Item/Icon/1001", PngOf(4, 2, 200));
    int notices = 0;
    Manager().AddImageLoaded([&] { ++notices; });
    // Two requests before the answer queue the name once.
    EXPECT_EQ(Manager().GetSprite("Item/Icon/1001"), nullptr);
    EXPECT_EQ(Manager().GetSprite("Item/Icon/1001"), nullptr);
    EXPECT_EQ(Manager().RemoteQueueLength(), 1u);
    ASSERT_TRUE(Loaded("Item/Icon/1001"));
    EXPECT_EQ(RequestsFor("Item/Icon/1001"), 1);
    // Two requests for the name, one download, one notice to the listener.
    EXPECT_EQ(notices, 1);
    OrvaneEngine::Sprite* sprite = Manager().GetSprite("Item/Icon/1001");
    EXPECT_EQ(sprite->get_rect().get_width(), 4.0f);
    EXPECT_EQ(sprite->get_rect().get_height(), 2.0f);
    // Half of the 4 by 2 picture: 2 across and 1 up.
    EXPECT_EQ(sprite->get_pivot().x, 2.0f) << "the middle, in pixels";
    EXPECT_EQ(sprite->get_pivot().y, 1.0f);

    // The cache file is a PNG below the persistent folder, its folders made on the way.
    const std::string path = Manager().GetCachePath("Item/Icon/1001", false);
    EXPECT_EQ(path.rfind(Base::PahtUtils::PersistentDataPath(), 0), 0u);
    std::ifstream file(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), 8u);
    // A PNG file begins with a non-text byte followed by these three letters, hence the offset of
    // 1.
    EXPECT_EQ(bytes.substr(1, 3), "PNG");

    // A new run (a new manager) reads the cache file and never asks the server.
    OrvaneEngine::ObjectRefBase::DestroyImmediate(OrvaneEngine::MonoBehaviourRef(&Manager()).get_gameObject());
    // Without a network the picture can come from nowhere but the cache file.
    m_Reachability = 0;
    // Even a cached picture is null at first: the file is loaded over the following frames,
    // through a queue separate from the downloads.
    EXPECT_EQ(Manager().GetSprite("Item/Icon/1001"), nullptr);
    EXPECT_EQ(Manager().CacheQueueLength(), 1u);
    ASSERT_TRUE(Loaded("Item/Icon/1001"));
    EXPECT_EQ(Manager().GetSprite("Item/Icon/1001")->get_rect().get_width(), 4.0f);
    EXPECT_EQ(RequestsFor("Item/Icon/1001"), 1);
}

TEST_F(TextureManagerTest, ACachedNameAskedTwiceIsLoadedOnceAndNullUntilItArrives)
{
    // The file has to exist before the first request, because that request decides between the
    // cache queue and the download queue.
    WriteCacheFile("Pet/77", PngOf(3, 3, 90));
    EXPECT_EQ(Manager().GetSprite("Pet/77"), nullptr);
    EXPECT_EQ(Manager().GetSprite("Pet/77"), nullptr);
    EXPECT_EQ(Manager().CacheQueueLength(), 1u);
    ASSERT_TRUE(Loaded("Pet/77"));
    EXPECT_EQ(Manager().GetSprite("Pet/77")->get_rect().get_width(), 3.0f);
    EXPECT_TRUE(m_Requests.empty());
}

TEST_F(TextureManagerTest, OnMobileDataWithoutNetworkOrServerANameIsNeitherDownloadedNorRemembered)
{
    Serve("Item/5", PngOf(2, 2, 1));
    for (const int reachability : {0, 1})
    {
        m_Reachability = reachability;
        EXPECT_EQ(Manager().GetSprite("Item/5"), nullptr);
        // Forgetting matters here: a remembered name is not queued again, so the fetch at the end
        // of this test would never start.
        EXPECT_FALSE(Manager().IsRemembered("Item/5")) << reachability;
        EXPECT_EQ(Manager().RemoteQueueLength(), 0u);
    }
    // On Wi-Fi but with no image server in the settings (the default content's case).
    m_Reachability = TextureManager::kWifi;
    GameContent::Config::SetCommonConfigStringForTests(TextureManager::kServerKey, "");
    EXPECT_EQ(Manager().GetSprite("Item/5"), nullptr);
    EXPECT_FALSE(Manager().IsRemembered("Item/5"));
    // Gives a wrongly started download time to reach the server before the request list is
    // checked.
    for (int i = 0; i < 20; ++i)
        FrameWithLoading();
    EXPECT_TRUE(m_Requests.empty());
    // With the server back the same name is fetched.
    GameContent::Config::SetCommonConfigStringForTests(TextureManager::kServerKey, m_Server.BaseURL() + "/img");
    EXPECT_TRUE(Loaded("Item/5"));
}

TEST_F(TextureManagerTest, AQueueStoppedByANetworkDropResumesWhenWifiReturns)
{
    Serve("A", PngOf(2, 2, 10));
    Serve("B", PngOf(2, 2, 20));
    Serve("C", PngOf(2, 2, 30));
    EXPECT_EQ(Manager().GetSprite("A"), nullptr);
    EXPECT_EQ(Manager().GetSprite("B"), nullptr);
    EXPECT_EQ(Manager().RemoteQueueLength(), 2u);
    // The network drops while A is on its way: A still lands, B waits.
    m_Reachability = 0;
    // A picture keeps its place in the queue until its load ends, so a length of 1 means that A is
    // done and B is still waiting.
    ASSERT_TRUE(RunUntil([&] { return Manager().RemoteQueueLength() == 1; }));
    EXPECT_NE(Manager().GetSprite("A"), nullptr);
    for (int i = 0; i < 20; ++i)
        FrameWithLoading();
    EXPECT_EQ(RequestsFor("B"), 0);
    // Wi-Fi returns: the queue is served again without anyone asking for B.
    m_Reachability = TextureManager::kWifi;
    EXPECT_TRUE(Loaded("B"));
    // A name asked for afterwards is served as usual.
    EXPECT_TRUE(Loaded("C"));
    // Each of the three was shown, so a sum of 3 means one request apiece: the drop made nothing
    // download twice.
    EXPECT_EQ(RequestsFor("A") + RequestsFor("B") + RequestsFor("C"), 3);
}

// A store cut half-way (here by a file-size limit, as a full disk or a stop would cut it) leaves
// no cut picture in the cache: the next run downloads it again and shows it.
TEST_F(TextureManagerTest, APictureWhoseStoreIsCutIsDownloadedAgainByTheNextRunAndShown)
{
    Serve("Item/Cut", NoisePngOf(64, 64));
    // Writing past the limit raises this signal, which by default ends the process. Ignored, it
    // turns into a failed write that the manager has to cope with.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous = {};
    ::getrlimit(RLIMIT_FSIZE, &previous);
    // Only the soft limit is lowered. Keeping the hard limit lets the process raise the soft one
    // again without special rights. The picture holds 64 x 64 x 4 = 16384 bytes of noise, so its
    // PNG cannot fit into 4096.
    const rlimit small = {4096, previous.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &small);
    // The result is kept and asserted after the limit and the signal are restored: a failing
    // ASSERT returns at once and would leave both changed for the tests that follow.
    const bool shown = Loaded("Item/Cut");
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, SIG_DFL);
    ASSERT_TRUE(shown) << "the download itself is shown";
    EXPECT_EQ(RequestsFor("Item/Cut"), 1);

    OrvaneEngine::ObjectRefBase::DestroyImmediate(OrvaneEngine::MonoBehaviourRef(&Manager()).get_gameObject());
    EXPECT_EQ(Manager().GetSprite("Item/Cut"), nullptr);
    // Waits for the queues rather than for the sprite, so the check below sees the outcome of a
    // single request by the new manager.
    ASSERT_TRUE(Settled());
    ASSERT_NE(Manager().GetSprite("Item/Cut"), nullptr);
    EXPECT_EQ(Manager().GetSprite("Item/Cut")->get_rect().get_width(), 64.0f);
    // The second request shows that the new manager did not take the cut picture from the cache.
    EXPECT_EQ(RequestsFor("Item/Cut"), 2);
}

TEST_F(TextureManagerTest, AFailedPictureStaysFailedUntilTheRemotePicturesAreCleared)
{
    // Nothing is served under this name, so the server answers 404.
    EXPECT_EQ(Manager().GetSprite("Item/404"), nullptr);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(RequestsFor("Item/404"), 1);
    // A failure is remembered, in contrast to a name asked for without Wi-Fi, which is forgotten
    // so that it can be tried later.
    EXPECT_TRUE(Manager().IsRemembered("Item/404"));
    EXPECT_EQ(Manager().GetSprite("Item/404"), nullptr);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(RequestsFor("Item/404"), 1) << "a failed name is not tried again";
    EXPECT_FALSE(std::filesystem::exists(Manager().GetCachePath("Item/404", false)));

    Serve("Item/404", PngOf(2, 2, 50));
    // Having the picture on the server is not enough, as the name is still marked as failed.
    // Clearing forgets that mark, and the next request downloads it, bringing the count to 2.
    Manager().ClearnRemote();
    EXPECT_TRUE(Loaded("Item/404"));
    EXPECT_EQ(RequestsFor("Item/404"), 2);
}

TEST_F(TextureManagerTest, NamesThatWouldLeaveTheCacheFolderAreRefusedWithOneLine)
{
    struct Case
    {
        const char* name;
        bool safe;
    };
    // Spaces and percent signs are allowed, since they are escaped in the address. Refused are
    // empty, "." and ".." parts, a leading or trailing slash, and backslashes.
    const Case cases[] = {
        {"Item/Icon/1001", true}, {"a b/c%d", true},  {"../secret", false}, {"Item/../../x", false},
        {"Item/./x", false},      {"Item//x", false}, {"", false},          {"/etc/passwd", false},
        {"Item\\..\\x", false},   {"Item/x/", false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(TextureManager::IsSafeName(c.name), c.safe) << c.name;
        if (c.safe)
            continue;
        // A fresh log for each case, counted right after GetSprite, so the single line belongs to
        // that call and not to the path and address calls below.
        CapturedLog log;
        EXPECT_EQ(Manager().GetSprite(c.name), nullptr) << c.name;
        EXPECT_EQ(log.Count("refused the picture name"), 1u) << c.name;
        EXPECT_FALSE(Manager().IsRemembered(c.name)) << c.name;
        EXPECT_EQ(Manager().GetCachePath(c.name, true), "") << c.name;
        EXPECT_EQ(Manager().GetTextureUrl(c.name), "") << c.name;
    }
    EXPECT_EQ(Manager().RemoteQueueLength(), 0u);
    EXPECT_TRUE(m_Requests.empty());
}

TEST_F(TextureManagerTest, TheAddressEscapesEachPartAndEndsWithTheQueryAndAStamp)
{
    const std::string url = Manager().GetTextureUrl("Pet Icons/a&b?/7");
    const std::string base = m_Server.BaseURL() + "/img/";
    ASSERT_EQ(url.rfind(base, 0), 0u) << url;
    const std::string rest = url.substr(base.size());
    // The slashes between parts stay as they are, while inside a part the space, "&" and "?"
    // become %20, %26 and %3F. An escaped "?" cannot be mistaken for the start of the query. The
    // stamp changes from run to run, so only its digits are matched.
    EXPECT_TRUE(std::regex_match(rest, std::regex(R"(Pet%20Icons/a%26b%3F/7\?t=[0-9]+)"))) << rest;
    // In debug mode the second key gives the server.
    GameContent::Config::SetCommonConfigStringForTests(TextureManager::kServerDebugKey, "http://debug.invalid/");
    // Setting the debug key alone changes nothing; the mode decides which key is read.
    EXPECT_EQ(Manager().GetTextureUrl("x").rfind(base, 0), 0u);
    Singleton<AppLogic::AppManager>::Get()->SetIsDebug(true);
    // This server setting ends with a slash and the usual one does not, yet both addresses have
    // exactly one slash before the name.
    EXPECT_EQ(Manager().GetTextureUrl("x").rfind("http://debug.invalid/x?t=", 0), 0u);
    Singleton<AppLogic::AppManager>::Get()->SetIsDebug(false);
    EXPECT_EQ(Manager().GetTextureUrl("x").rfind(base + "x?t=", 0), 0u);
    Singleton<AppLogic::AppManager>::Release();
}
// ---- The image component ----

class ImageLoadingTest : public TextureManagerTest
{
protected:
    void SetUp() override
    {
        TextureManagerTest::SetUp();
        GameLogic::ImageLoading::Register(GameScriptImage());
        // The tables know item 5, a default item and pet 1. Item 7 and pet 99, used below, have no
        // entry on purpose.
        const std::string prefix = GameLogic::VqGameData::kAniPrefix;
        m_Assets[prefix + "ItemIcon" + GameLogic::VqGameData::kAniSuffix] =
            Bytes("[itemdefault]\nframes=1\npath=item/default.tga\n[item5]\nframes=1\npath=item/five.tga\n");
        m_Assets[prefix + "PetPicture" + GameLogic::VqGameData::kAniSuffix] =
            Bytes("[pet1]\nframes=1\npath=pet/wolf.tga\n");
        UseGameDataAssets(m_Assets);
    }
    void TearDown() override
    {
        // Released before the base fixture goes down, so the tables installed in SetUp do not
        // reach the next test.
        Singleton<GameLogic::GameManager>::Release();
        TextureManagerTest::TearDown();
    }
    static std::vector<uint8_t> Bytes(const std::string& text)
    {
        return std::vector<uint8_t>(text.begin(), text.end());
    }
    // An object with an image and the loader on it, started.
    GameLogic::ImageLoading& MakeIcon()
    {
        OrvaneEngine::GameObjectRef icon = OrvaneEngine::GameObjectRef::New("icon");
        // The image is added before the loader starts, so that Start can find it on the same
        // object.
        m_Image = icon.AddComponent<OrvaneEngine::UI::Image>().GetWrapper();
        GameLogic::ImageLoading* loading = icon.AddComponent<GameLogic::ImageLoading>().GetWrapper();
        loading->Start();
        return *loading;
    }
    OrvaneEngine::UI::Image* m_Image = nullptr;
    std::map<std::string, std::vector<uint8_t>> m_Assets;
};

TEST_F(ImageLoadingTest, AnIconMissingFromTheBundlesIsShownWhenItsDownloadArrives)
{
    Serve("item/five.png", PngOf(6, 6, 120));
    GameLogic::ImageLoading& loading = MakeIcon();
    EXPECT_EQ(loading.GetImageWidget(), m_Image) << "taken from its own object";
    loading.SetItemImage(5);
    // The table names a .tga file, but the path asked of the cache and the server ends in .png,
    // which is why the picture is served under that name.
    EXPECT_EQ(loading.FramePath(), "item/five.png");
    EXPECT_TRUE(loading.IsSubscribed());
    ASSERT_TRUE(RunUntil([&] { return m_Image->get_sprite() != nullptr; }));
    EXPECT_FALSE(loading.IsSubscribed()) << "the notice is dropped once the picture is shown";
    // One notice led to one flush; polling the image in between adds none.
    EXPECT_EQ(loading.FlushCount(), 1);
    EXPECT_EQ(m_Image->get_sprite()->get_rect().get_width(), 6.0f);
}

TEST_F(ImageLoadingTest, NoFramePathShowsTheDefaultAndAPetWithoutFrameKeepsTheImage)
{
    GameLogic::ImageLoading& loading = MakeIcon();
    // An item without a frame path: the default icon (none here without bundles), found.
    loading.SetItemImage(7);
    EXPECT_FALSE(loading.IsSubscribed());
    EXPECT_EQ(loading.FramePath(), "");
    // A pet look without a frame entry leaves what the image shows.
    Serve("item/five.png", PngOf(2, 2, 9));
    // Puts a real picture on the image first, because an image that is still empty could not show
    // that the pet call left it alone.
    loading.SetItemImage(5);
    ASSERT_TRUE(RunUntil([&] { return m_Image->get_sprite() != nullptr; }));
    OrvaneEngine::Sprite* shown = m_Image->get_sprite();
    loading.SetPetImage(99);
    EXPECT_EQ(m_Image->get_sprite(), shown);
    EXPECT_FALSE(loading.IsSubscribed());
    loading.SetNull();
    EXPECT_EQ(m_Image->get_sprite(), nullptr);
}

TEST_F(ImageLoadingTest, ADestroyedImageNoLongerHearsTheCache)
{
    Serve("item/five.png", PngOf(2, 2, 9));
    GameLogic::ImageLoading& loading = MakeIcon();
    loading.SetItemImage(5);
    // The object has to be destroyed while it is still subscribed, otherwise the rest of the test
    // would prove nothing.
    ASSERT_TRUE(loading.IsSubscribed());
    OrvaneEngine::ObjectRefBase::DestroyImmediate(OrvaneEngine::MonoBehaviourRef(&loading).get_gameObject());
    // The load finishes and tells its listeners: none is left.
    EXPECT_TRUE(RunUntil([&] { return Manager().GetSprite("item/five.png") != nullptr; }));
}
} // namespace
