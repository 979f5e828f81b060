#include "Classes/Orvane/FullScreenVideoPlayer.h"
#include "Classes/Orvane/VideoPlayer.h"
#include "Classes/Tests/ShellFixture.h"
#include "Classes/UI/OrvaneView.h"
#include "Classes/UI/OrvaneViewControllerBaseiOS.h"
#include "Platform/AppFolders/AppFolders.h"
#include "Platform/Application/NotificationCenter.h"
#include "Platform/Application/RunLoop.h"
#include "Platform/Video/Video.h"
#include "PlatformDependent/iPhonePlayer/LibEntryPoint.h"
#include "PlatformDependent/iPhonePlayer/iPhoneVideo.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <filesystem>
#include <fstream>

using namespace ShellTesting;

namespace
{
namespace fs = std::filesystem;

class FullScreenVideoTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        PlatformVideo::ResetForTests();
        m_Bundle = fs::path(testing::TempDir()) / "video-bundle";
        fs::create_directories(m_Bundle / "Data/Raw");
        std::ofstream(m_Bundle / "Data/Raw/movie.mp4") << "not decoded";
        AppFolders::Configure({m_Bundle.string(), "", "", ""});
        LaunchAndStart();
        Take();
    }
    void TearDown() override
    {
        ResetFullScreenVideoForTests();
        PlatformVideo::ResetForTests();
        AppFolders::Reset();
        ShellTest::TearDown();
    }
    std::string MoviePath() const { return (m_Bundle / "Data/Raw/movie.mp4").string(); }
    void SetMovie(CGSize size, double duration)
    {
        PlatformVideo::MediaFacts facts;
        facts.naturalSize = size;
        facts.duration = duration;
        PlatformVideo::SetMediaFacts(MoviePath(), facts);
    }
    void Play(const char* path, unsigned control = 0, unsigned scaling = 1)
    {
        EXPECT_TRUE(PlayFullScreenMovie(path, ColorRGBA32(255, 0, 51, 255), control, scaling));
    }
    // Turns until the player is presented (true) or the playback has ended.
    bool TurnUntilPresented()
    {
        for (int i = 0; i < 8 && OrvaneIsFullScreenPlaying(); ++i)
        {
            Turn();
            if (PresentedPlayerViewController() != nullptr)
                return true;
        }
        return false;
    }
    void TurnUntilFinished()
    {
        for (int i = 0; i < 8 && OrvaneIsFullScreenPlaying(); ++i)
            RunLoop::Main().RunOnce(0.05);
    }

    fs::path m_Bundle;
};

TEST_F(FullScreenVideoTest, PathRules)
{
    const std::string bundle = "file://" + m_Bundle.string();
    const struct
    {
        const char* path;
        std::string url;
    } cases[] = {
        {"movie.mp4", bundle + "/Data/Raw/movie.mp4"},
        {"Intro/movie.mp4", bundle + "/Data/Raw/Intro/movie.mp4"},
        {"/Data/Raw/movie.mp4", bundle + "/Data/Raw/movie.mp4"},
        {"http://cdn.example.com/intro.mp4", "http://cdn.example.com/intro.mp4"},
        {"../secret.mp4", ""},
        {"Intro/../../x.mp4", ""},
        {"/..", ""},
        {"a..b.mp4", bundle + "/Data/Raw/a..b.mp4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OrvaneFullScreenVideoURL(c.path), c.url) << c.path;

    CapturedLog log;
    Play("../../etc/passwd");
    EXPECT_FALSE(OrvaneIsFullScreenPlaying());
    EXPECT_EQ(Take(), Calls{}) << "the engine is not paused";
    EXPECT_TRUE(log.Contains("refused a movie path"));
    Play("");
    EXPECT_FALSE(OrvaneIsFullScreenPlaying());
}

TEST_F(FullScreenVideoTest, EnginePausesForTheMovieAndResumesAtItsEnd)
{
    SetMovie({640, 480}, 0.0);
    Play("movie.mp4");
    EXPECT_TRUE(OrvaneIsFullScreenPlaying());
    EXPECT_TRUE(OrvaneIsPaused());
    EXPECT_EQ(Take(), (Calls{"SetPlayerPause(2)", "SyncPreferences"}));
    Play("other.mp4");
    EXPECT_EQ(Take(), Calls{}) << "a request during playback does nothing";

    ASSERT_TRUE(TurnUntilPresented());
    AVKitVideoPlayback* playback = OrvaneCurrentAVKitVideoPlayback();
    ASSERT_NE(playback, nullptr);
    EXPECT_TRUE(playback->GetVideoPlayer()->IsPlaying());
    EXPECT_EQ(playback->GetVideoViewController()->supportedInterfaceOrientations(),
              controller->RootController()->SupportedInterfaceOrientations())
        << "the player turns as the game's controller allows";
    const float* colour = playback->GetVideoViewController()->backgroundColor;
    EXPECT_FLOAT_EQ(colour[1], 0.0f);
    EXPECT_FLOAT_EQ(colour[2], 0.2f);
    EXPECT_TRUE(OrvaneIsPaused());

    TurnUntilFinished();
    EXPECT_FALSE(OrvaneIsFullScreenPlaying());
    EXPECT_EQ(PresentedPlayerViewController(), nullptr);
    EXPECT_FALSE(OrvaneIsPaused());
    EXPECT_EQ(Take(), (Calls{"SetPlayerPause(0)", "SyncPreferences"}));
}

TEST_F(FullScreenVideoTest, OnlyControlModeTwoStopsOnATouch)
{
    SetMovie({640, 480}, 1000.0);
    for (unsigned mode = 0; mode < 4; ++mode)
    {
        Play("movie.mp4", mode);
        ASSERT_TRUE(TurnUntilPresented()) << mode;
        EXPECT_EQ(OrvaneCurrentAVKitVideoPlayback()->GetVideoViewController()->showsPlaybackControls, mode < 2) << mode;
        CancelOnTouchView* touchView = OrvaneFullScreenVideoTouchView();
        ASSERT_EQ(touchView != nullptr, mode == 2) << mode;
        if (touchView)
        {
            EXPECT_FLOAT_EQ(touchView->Frame().size.width, OrvaneGetGLView()->Bounds().width);
            const CGSize before = OrvaneGetGLView()->Bounds();
            OrvaneGetGLView()->SetBounds({before.height, before.width});
            OrvaneGetGLView()->LayoutSubviews();
            EXPECT_FLOAT_EQ(touchView->Frame().size.width, before.height) << "follows the engine view's layout";
            OrvaneGetGLView()->SetBounds(before);
            touchView->TouchesBegan();
            EXPECT_TRUE(OrvaneIsFullScreenPlaying()) << "only a touch that ends stops it";
            touchView->TouchesEnded();
        }
        EXPECT_EQ(OrvaneIsFullScreenPlaying(), mode != 2) << mode;
        if (OrvaneIsFullScreenPlaying())
            PresentedPlayerViewController()->DismissByUser();
        EXPECT_FALSE(OrvaneIsFullScreenPlaying()) << "dismissal ends every mode";
        EXPECT_FALSE(OrvaneIsPaused()) << mode;
        Turn();
    }
}

TEST_F(FullScreenVideoTest, ScalingModesAndTheAspectFillSwitch)
{
    const struct
    {
        CGSize video, screen;
        bool fill;
    } aspect[] = {
        {{1280, 720}, {1920, 1080}, true},
        {{640, 480}, {1920, 1080}, false},
        {{1920, 1080}, {1280, 720}, true},
        {{1080, 1920}, {1920, 1080}, false},
    };
    for (const auto& c : aspect)
        EXPECT_EQ(VideoPlayer::CheckScalingModeAspectFill(c.video, c.screen), c.fill)
            << c.video.width << "x" << c.video.height;

    OrvaneGetGLView()->SetBounds({1920, 1080});
    const struct
    {
        unsigned mode;
        CGSize video;
        const char* gravity;
    } cases[] = {
        {0, {640, 480}, AVLayerVideoGravityResizeAspectFill},
        {1, {640, 480}, AVLayerVideoGravityResizeAspect},
        {1, {1280, 720}, AVLayerVideoGravityResizeAspectFill},
        {2, {640, 480}, AVLayerVideoGravityResizeAspectFill},
        {3, {640, 480}, AVLayerVideoGravityResize},
    };
    for (const auto& c : cases)
    {
        SetMovie(c.video, 1000.0);
        Play("movie.mp4", 3, c.mode);
        ASSERT_TRUE(TurnUntilPresented());
        EXPECT_EQ(OrvaneCurrentAVKitVideoPlayback()->GetVideoViewController()->videoGravity, c.gravity)
            << c.mode << " " << c.video.width;
        OrvaneCurrentAVKitVideoPlayback()->Finish();
        Turn();
    }
}

TEST_F(FullScreenVideoTest, MoviePlayerPathMapsModesAndStopsOnTouch)
{
    PlatformVideo::SetPlayerViewControllerAvailable(false);
    OrvaneGetGLView()->SetBounds({1920, 1080});
    const struct
    {
        unsigned control, scaling;
        CGSize video;
        int style, scalingMode;
    } cases[] = {
        {0, 0, {640, 480}, 2, 0}, {1, 1, {640, 480}, 1, 1}, {1, 1, {1280, 720}, 1, 2},
        {2, 2, {640, 480}, 0, 2}, {3, 3, {640, 480}, 0, 3},
    };
    for (const auto& c : cases)
    {
        SetMovie(c.video, 1000.0);
        Play("movie.mp4", c.control, c.scaling);
        Turn(); // start
        Turn(); // the movie identifies itself
        MPVideoPlayback* playback = OrvaneCurrentMPVideoPlayback();
        ASSERT_NE(playback, nullptr);
        ASSERT_NE(playback->GetMoviePlayer(), nullptr);
        EXPECT_EQ(playback->GetMoviePlayer()->controlStyle, c.style) << c.control;
        EXPECT_EQ(playback->GetMoviePlayer()->scalingMode, c.scalingMode) << c.scaling << " " << c.video.width;
        EXPECT_TRUE(playback->GetMoviePlayer()->IsPlaying());
        EXPECT_FLOAT_EQ(playback->GetMoviePlayer()->viewFrame.size.width, 1920.0f);
        OrvaneGetGLView()->SetBounds({1080, 1920});
        AppController_SendOrvaneViewControllerNotification(kOrvaneViewDidLayoutSubviews);
        EXPECT_FLOAT_EQ(playback->GetMoviePlayer()->viewFrame.size.width, 1080.0f) << "the movie follows the root view";
        OrvaneGetGLView()->SetBounds({1920, 1080});
        ASSERT_EQ(OrvaneFullScreenVideoTouchView() != nullptr, c.control == 2);
        if (c.control == 2)
            OrvaneFullScreenVideoTouchView()->TouchesEnded();
        else
            playback->Finish();
        EXPECT_FALSE(OrvaneIsFullScreenPlaying());
        EXPECT_FALSE(OrvaneIsPaused());
        Turn();
    }

    // A movie the player cannot identify ends at once.
    Play("missing.mp4");
    Turn();
    Turn();
    EXPECT_FALSE(OrvaneIsFullScreenPlaying());
    EXPECT_FALSE(OrvaneIsPaused());
}

TEST_F(FullScreenVideoTest, AMovieFollowingAFinishedOneOnTheMoviePlayerPathKeepsTheEnginePaused)
{
    PlatformVideo::SetPlayerViewControllerAvailable(false);
    SetMovie({640, 480}, 1000.0);
    const float colour[4] = {0, 0, 0, 1};
    // How the first playback ends before the next movie is asked for in the same turn.
    enum class End
    {
        kTouch,          // a touch after it started
        kReplacedAtOnce, // the shell replaces it before its start comes
    };
    for (End end : {End::kTouch, End::kReplacedAtOnce})
    {
        if (end == End::kTouch)
        {
            Play("movie.mp4", 2);
            Turn(); // start
            Turn(); // the movie identifies itself
            ASSERT_NE(OrvaneFullScreenVideoTouchView(), nullptr);
            OrvaneFullScreenVideoTouchView()->TouchesEnded();
            EXPECT_FALSE(OrvaneIsPaused());
            Play("movie.mp4", 3);
        }
        else
        {
            OrvanePlayFullScreenVideo("movie.mp4", colour, 2, 1);
            OrvanePlayFullScreenVideo("movie.mp4", colour, 3, 1);
        }
        MPVideoPlayback* next = OrvaneCurrentMPVideoPlayback();
        ASSERT_NE(next, nullptr);
        for (int i = 0; i < 4; ++i)
            Turn();
        EXPECT_EQ(OrvaneCurrentMPVideoPlayback(), next) << static_cast<int>(end);
        ASSERT_NE(next->GetMoviePlayer(), nullptr);
        EXPECT_TRUE(next->GetMoviePlayer()->IsPlaying());
        EXPECT_EQ(OrvaneFullScreenVideoTouchView(), nullptr) << "control mode 3 has no touch view";
        EXPECT_TRUE(OrvaneIsPaused()) << "the engine runs under the movie: " << static_cast<int>(end);
        next->Finish();
        EXPECT_FALSE(OrvaneIsPaused());
        Turn();
        EXPECT_FALSE(OrvaneIsPaused());
    }
}

TEST_F(FullScreenVideoTest, UnplayableItemsAndFailuresEndThePlaybackAndResume)
{
    PlatformVideo::MediaFacts failing;
    failing.itemError = "The operation could not be completed";
    const fs::path broken = m_Bundle / "Data/Raw/broken.mp4";
    std::ofstream(broken) << "x";
    PlatformVideo::SetMediaFacts(broken.string(), failing);
    const struct
    {
        const char* path;
        const char* line;
    } cases[] = {
        {"missing.mp4", "[prepareAsset]Error: Item cannot be played"},
        {"https://cdn.example.com/intro.mp4", "[prepareAsset]Error: Item cannot be played"},
        {"broken.mp4", "[prepareAsset]Error: The operation could not be completed"},
    };
    for (const auto& c : cases)
    {
        CapturedLog log;
        Play(c.path);
        EXPECT_FALSE(TurnUntilPresented()) << c.path;
        EXPECT_FALSE(OrvaneIsFullScreenPlaying()) << c.path;
        EXPECT_FALSE(OrvaneIsPaused()) << c.path;
        EXPECT_TRUE(log.Contains(c.line)) << log.Text();
        Turn();
    }
}

class RecordingDelegate : public VideoPlayerDelegate
{
public:
    void OnPlayerReady() override { events.push_back("ready"); }
    void OnPlayerDidFinishPlayingVideo() override { events.push_back("finished"); }
    void OnPlayerError(const std::string*) override { events.push_back("error"); }
    std::vector<std::string> events;
};

TEST_F(FullScreenVideoTest, PlayerSeeksToWholeSecondsAndReloadsIntoTheSamePlayer)
{
    SetMovie({640, 480}, 10.0);
    auto delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<VideoPlayer> player = VideoPlayer::Create(delegate);
    const std::string url = OrvaneFullScreenVideoURL("movie.mp4");
    ASSERT_TRUE(player->LoadVideo(url));
    EXPECT_EQ(player->DurationSeconds(), 0.0f) << "not ready yet";
    EXPECT_FALSE(player->PlayVideoPlayer());
    Turn();
    Turn();
    ASSERT_EQ(delegate->events, std::vector<std::string>{"ready"});
    EXPECT_EQ(player->DurationSeconds(), 10.0f);
    EXPECT_FLOAT_EQ(player->VideoSize().width, 640.0f);
    ASSERT_TRUE(player->PlayVideoPlayer());
    player->Pause();
    EXPECT_FALSE(player->IsPlaying());
    player->SeekTo(2.7f);
    EXPECT_EQ(player->Player()->CurrentTime(), 2.0);
    player->Resume();
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_GE(player->Player()->CurrentTime(), 2.0) << "time runs on from the seek";

    auto firstPlayer = player->Player();
    auto firstItem = player->PlayerItem();
    ASSERT_TRUE(player->LoadVideo(url));
    Turn();
    EXPECT_EQ(player->Player(), firstPlayer);
    EXPECT_NE(player->PlayerItem(), firstItem);
    EXPECT_EQ(player->Player()->CurrentItem(), player->PlayerItem()) << "the new item is current";

    player->UnloadPlayer();
    EXPECT_FALSE(player->ReadyToPlay());
    EXPECT_EQ(player->Player(), nullptr);
}
} // namespace

namespace
{
TEST_F(FullScreenVideoTest, TextureOutputFollowsThePlayersTime)
{
    PlatformVideo::MediaFacts facts;
    facts.naturalSize = {320, 240};
    facts.duration = 10.0;
    facts.frameRate = 10.0f;
    PlatformVideo::SetMediaFacts(MoviePath(), facts);
    auto delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<VideoPlayer> player = VideoPlayer::Create(delegate);
    EXPECT_TRUE(VideoPlayer::CanPlayToTexture(OrvaneFullScreenVideoURL("movie.mp4")));
    EXPECT_FALSE(VideoPlayer::CanPlayToTexture("https://cdn.example.com/intro.mp4"));
    ASSERT_TRUE(player->LoadVideo(OrvaneFullScreenVideoURL("movie.mp4")));
    EXPECT_FALSE(player->PlayToTexture()) << "not ready";
    Turn();
    Turn();
    ASSERT_TRUE(player->PlayToTexture());
    player->Pause();
    player->SeekTo(2.7f);
    player->CurFrameTexture();
    EXPECT_DOUBLE_EQ(player->CurFrameTimestamp(), 2.1) << "the first frame after the player's time";
    EXPECT_DOUBLE_EQ(player->LastFrameTimestamp(), 2.1);
    EXPECT_FLOAT_EQ(player->VideoSize().width, 320.0f);
    player->CurFrameTexture();
    EXPECT_DOUBLE_EQ(player->CurFrameTimestamp(), 2.1) << "same time, same frame";

    // A changed audio route restarts the stopped player once; a later pause holds.
    NotificationCenter::Default().Post(kAudioSessionRouteChangeNotification, nullptr);
    player->CurFrameTexture();
    EXPECT_TRUE(player->IsPlaying());
    player->Pause();
    player->CurFrameTexture();
    EXPECT_FALSE(player->IsPlaying());

    player->SeekTo(20.0f);
    EXPECT_EQ(player->CurFrameTexture(), 0u) << "past the last frame";
    player->UnloadPlayer();
    EXPECT_EQ(player->CurFrameTexture(), 0u);
}

TEST_F(FullScreenVideoTest, TextureOutputNeedsAFileWithAVideoTrack)
{
    PlatformVideo::MediaFacts noVideo;
    noVideo.hasVideoTrack = false;
    PlatformVideo::SetMediaFacts(MoviePath(), noVideo);
    auto delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<VideoPlayer> player = VideoPlayer::Create(delegate);
    ASSERT_TRUE(player->LoadVideo(OrvaneFullScreenVideoURL("movie.mp4")));
    Turn();
    Turn();
    CapturedLog log;
    EXPECT_FALSE(player->PlayToTexture());
    EXPECT_TRUE(log.Contains("[prepareReader]Error: canAddOutput returned false"));
    EXPECT_EQ(delegate->events.back(), "error");
    EXPECT_EQ(player->CurFrameTexture(), 0u);
}
} // namespace
