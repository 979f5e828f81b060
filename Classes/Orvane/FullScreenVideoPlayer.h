#pragma once
// Full-screen movies over the engine's view while the engine is paused: the player-view
// controller path when that framework is present, the older movie player otherwise. The
// playback ends at the end of the movie, on an error, on a touch (control mode 2) or when
// the user dismisses the player; the engine then resumes. Main thread only.
#include "Classes/Orvane/VideoPlayer.h"
#include "Classes/PluginBase/LifeCycleListener.h"
#include "Platform/Application/Geometry.h"

#include <functional>
#include <memory>
#include <string>

class MoviePlayerController;
class PlayerViewController;

// Gravities of the player-view controller.
extern const char* const AVLayerVideoGravityResizeAspect;
extern const char* const AVLayerVideoGravityResizeAspectFill;
extern const char* const AVLayerVideoGravityResize;

// A clear view over the root view that stops the movie when a touch ends on it.
class CancelOnTouchView
{
public:
    explicit CancelOnTouchView(std::function<void()> onTouch);
    void TouchesBegan() {}
    void TouchesMoved() {}
    void TouchesCancelled() {}
    void TouchesEnded();
    // The engine view laid out: the view (and its subviews) take the root view's bounds.
    void OnOrvaneUpdateViewLayout();
    CGRect Frame() const { return m_Frame; }

private:
    std::function<void()> m_OnTouch;
    CGRect m_Frame;
};

class AVKitVideoPlayback : public VideoPlayerDelegate, public std::enable_shared_from_this<AVKitVideoPlayback>
{
public:
    static bool IsSupported();
    static std::shared_ptr<AVKitVideoPlayback> InitAndPlay(const std::string& url, const float color[4],
                                                           bool showControls, const char* videoGravity,
                                                           bool cancelOnTouch);
    ~AVKitVideoPlayback() override;

    void OnPlayerReady() override;
    void OnPlayerDidFinishPlayingVideo() override;
    void OnPlayerError(const std::string* error) override;
    void Finish();

    PlayerViewController* GetVideoViewController() const { return m_VideoViewController.get(); }
    VideoPlayer* GetVideoPlayer() const { return m_VideoPlayer.get(); }
    CancelOnTouchView* GetCancelOnTouchView() const { return m_CancelOnTouchView.get(); }

private:
    AVKitVideoPlayback() = default;
    void ActuallyStartTheMovie(const std::string& url);

    std::unique_ptr<PlayerViewController> m_VideoViewController;
    std::shared_ptr<VideoPlayer> m_VideoPlayer;
    std::shared_ptr<CancelOnTouchView> m_CancelOnTouchView;
    float m_BgColor[4] = {0, 0, 0, 1};
    std::string m_VideoGravity;
    bool m_ShowControls = true;
    bool m_CancelOnTouch = false;
    bool m_Finished = false;
};

class MPVideoPlayback : public OrvaneViewControllerListener, public std::enable_shared_from_this<MPVideoPlayback>
{
public:
    static std::shared_ptr<MPVideoPlayback> InitAndPlay(const std::string& url, const float color[4], int controlStyle,
                                                        int scalingMode, bool cancelOnTouch);
    ~MPVideoPlayback() override;

    uint32_t RespondsTo() const override { return kViewDidLayoutSubviews; }
    void ViewDidLayoutSubviews(const Notification&) override;
    void Finish();

    MoviePlayerController* GetMoviePlayer() const { return m_MoviePlayer.get(); }
    CancelOnTouchView* GetCancelOnTouchView() const { return m_CancelOnTouchView.get(); }

private:
    MPVideoPlayback() = default;
    void ActuallyStartTheMovie(const std::string& url);
    void NaturalSizeAvailable();

    std::shared_ptr<MoviePlayerController> m_MoviePlayer;
    std::shared_ptr<CancelOnTouchView> m_CancelOnTouchView;
    float m_BgColor[4] = {0, 0, 0, 1};
    int m_ControlMode = 0;
    int m_ScalingMode = 0;
    bool m_CancelOnTouch = false;
    bool m_Listening = false;
    bool m_Finished = false;
};

// The movie URL of a path: a path with "://" unchanged, a bare name in the bundle's
// "Data/Raw/", a path starting with '/' below the bundle; empty for a path with a ".."
// component, which is refused.
std::string OrvaneFullScreenVideoURL(const char* path);
void OrvanePlayFullScreenVideo(const char* path, const float color[4], unsigned controlMode, unsigned scalingMode);
bool OrvaneIsFullScreenPlaying();

// The playbacks in progress (tests, input routing).
AVKitVideoPlayback* OrvaneCurrentAVKitVideoPlayback();
MPVideoPlayback* OrvaneCurrentMPVideoPlayback();
// The touch view of the playback in progress, or null.
CancelOnTouchView* OrvaneFullScreenVideoTouchView();
// Tests only: both playbacks dropped without finishing.
void ResetFullScreenVideoForTests();
