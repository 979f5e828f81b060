/*
 * Plays one full-screen movie while the engine is paused. OrvanePlayFullScreenVideo resolves the
 * path, finishes the previous playback of the kind in use and stores a new one in a file-level
 * pointer; IsSupported alone picks the kind. InitAndPlay pauses the engine at once but opens the
 * movie from a zero-delay run-loop task, so the pointer is set before the movie can end. The end
 * of the movie, an error, a touch or a dismissal leads to Finish, which takes down the views and
 * callbacks, clears the pointer and resumes the engine.
 */
#include "Classes/Orvane/FullScreenVideoPlayer.h"

#include "Classes/OrvaneAppController.h"
#include "Classes/UI/OrvaneView.h"
#include "Classes/UI/OrvaneViewControllerBaseiOS.h"
#include "Platform/AppFolders/AppFolders.h"
#include "Platform/Application/RunLoop.h"
#include "Platform/Video/Video.h"
#include "PlatformDependent/iPhonePlayer/LibEntryPoint.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

const char* const AVLayerVideoGravityResizeAspect = "AVLayerVideoGravityResizeAspect";
const char* const AVLayerVideoGravityResizeAspectFill = "AVLayerVideoGravityResizeAspectFill";
const char* const AVLayerVideoGravityResize = "AVLayerVideoGravityResize";

namespace
{
// Never destroyed: a playback still in progress at exit must not call into an engine and a
// notification centre that are already gone.
std::shared_ptr<AVKitVideoPlayback>& _AVKitVideoPlayback = *new std::shared_ptr<AVKitVideoPlayback>();
// Non-null from the request until Finish. OrvaneIsFullScreenPlaying looks at nothing but these two
// pointers, so a path that ends a playback has to clear its pointer.
std::shared_ptr<MPVideoPlayback>& _MPVideoPlayback = *new std::shared_ptr<MPVideoPlayback>();

// Indexed by the engine's control mode.
const bool kShowControls[4] = {true, true, false, false};
// Control mode 2 is the one that ends on a touch. It also hides the controls and gives the movie
// player style 0, the same as mode 3.
const bool kCancelOnTouch[4] = {false, false, true, false};
const int kMPControlStyle[4] = {2, 1, 0, 0};
// Indexed by the engine's scaling mode.
const char* const kVideoGravity[4] = {AVLayerVideoGravityResizeAspectFill, AVLayerVideoGravityResizeAspect,
                                      AVLayerVideoGravityResizeAspectFill, AVLayerVideoGravityResize};
// Modes 0 and 2 share one gravity above but stay distinct here. Entry 1 is the counterpart of
// AVLayerVideoGravityResizeAspect: those two are the values that the later size check may turn
// into aspect fill.
const int kMPScalingMode[4] = {0, 1, 2, 3};

// Read afresh at each use because a layout can change the bounds. Without an engine view the
// result is a default CGSize.
CGSize RootViewSize()
{
    OrvaneView* view = OrvaneGetGLView();
    return view ? view->Bounds() : CGSize();
}

// Whatever finishes a playback may run inside one of its own callbacks: the last reference
// is let go in the next run-loop turn, never under the caller's feet.
template<typename T>
void ReleaseLater(std::shared_ptr<T> object)
{
    // The posted closure does nothing when it runs; its captured copy is what keeps the object
    // alive until the run loop discards the task.
    if (object)
        RunLoop::Main().Post([object] {});
}

// Only a whole component counts: "a/../b" splits into "a", "..", "b" and is caught, while "a..b/c"
// passes.
bool HasParentComponent(const std::string& path)
{
    size_t start = 0;
    // The start may equal the length: after "a/" it is 2, where substr still validly gives an
    // empty last component and the loop ends.
    while (start <= path.size())
    {
        const size_t end = path.find('/', start);
        const std::string component = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (component == "..")
            return true;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return false;
}
} // namespace

// ---- Touch view ----

CancelOnTouchView::CancelOnTouchView(std::function<void()> onTouch) : m_OnTouch(std::move(onTouch))
{
    m_Frame = {{0, 0}, RootViewSize()};
}

void CancelOnTouchView::TouchesEnded()
{
    // Calling an empty std::function would throw.
    if (m_OnTouch)
        m_OnTouch();
}

void CancelOnTouchView::OnOrvaneUpdateViewLayout()
{
    m_Frame = {{0, 0}, RootViewSize()};
}

namespace
{
std::shared_ptr<CancelOnTouchView> MakeTouchView(std::function<void()> onTouch)
{
    auto view = std::make_shared<CancelOnTouchView>(std::move(onTouch));
    if (OrvaneView* root = OrvaneGetGLView())
    {
        // The root view's observer must not own the touch view: once Finish has dropped the view,
        // the lock fails and later layouts do nothing.
        std::weak_ptr<CancelOnTouchView> weak = view;
        root->AddLayoutObserver(
            [weak]
            {
                if (std::shared_ptr<CancelOnTouchView> alive = weak.lock())
                    alive->OnOrvaneUpdateViewLayout();
            });
    }
    return view;
}
} // namespace

// ---- Player-view-controller playback ----

bool AVKitVideoPlayback::IsSupported()
{
    return PlatformVideo::PlayerViewControllerAvailable();
}

std::shared_ptr<AVKitVideoPlayback> AVKitVideoPlayback::InitAndPlay(const std::string& url, const float color[4],
                                                                    bool showControls, const char* videoGravity,
                                                                    bool cancelOnTouch)
{
    std::shared_ptr<AVKitVideoPlayback> playback(new AVKitVideoPlayback());
    OrvanePause(1);
    std::memcpy(playback->m_BgColor, color, sizeof(playback->m_BgColor));
    playback->m_ShowControls = showControls;
    playback->m_VideoGravity = videoGravity;
    playback->m_CancelOnTouch = cancelOnTouch;
    std::weak_ptr<AVKitVideoPlayback> weak = playback;
    // Starting later lets the caller store the returned pointer first; Finish and the touch
    // callback both rely on it. With a weak capture, a playback dropped in the meantime is not
    // revived.
    RunLoop::Main().PerformAfterDelay(
        [weak, url]
        {
            if (std::shared_ptr<AVKitVideoPlayback> alive = weak.lock())
                alive->ActuallyStartTheMovie(url);
        },
        0.0);
    return playback;
}

AVKitVideoPlayback::~AVKitVideoPlayback()
{
    // Does nothing after an earlier Finish. For a playback dropped while running it does the whole
    // takedown, and since weak references no longer lock by now, callbacks cannot reach the dying
    // object.
    Finish();
}

void AVKitVideoPlayback::ActuallyStartTheMovie(const std::string& url)
{
    // The weak lock is not enough to stop a replaced playback: its Finish leaves a reference in
    // the run-loop queue, so it can still be alive when this turn comes.
    if (m_Finished)
        return;
    m_VideoViewController = std::make_unique<PlayerViewController>();
    m_VideoViewController->showsPlaybackControls = m_ShowControls;
    std::memcpy(m_VideoViewController->backgroundColor, m_BgColor, sizeof(m_BgColor));
    m_VideoViewController->videoGravity = m_VideoGravity;
    // The root controller is looked up at each query rather than captured, so the answer follows
    // the current one; 30 is used when there is none.
    m_VideoViewController->supportedInterfaceOrientations = []
    {
        OrvaneAppController* app = GetAppController();
        OrvaneViewControllerBase* root = app ? app->RootController() : nullptr;
        return root ? root->SupportedInterfaceOrientations() : 30;
    };
    std::weak_ptr<AVKitVideoPlayback> weak = weak_from_this();
    m_VideoViewController->didDismiss = [weak](PlayerViewController* dismissed)
    {
        std::shared_ptr<AVKitVideoPlayback> self = weak.lock();
        // A dismissal reported for some other controller must not end this movie.
        if (self && dismissed == self->m_VideoViewController.get())
            self->Finish();
    };
    if (m_CancelOnTouch)
        m_CancelOnTouchView = MakeTouchView(
            []
            {
                // Goes through the file-level pointer, which Finish empties, so a further touch
                // finds null and does nothing.
                if (_AVKitVideoPlayback)
                    _AVKitVideoPlayback->Finish();
            });
    // This playback owns the player, so it hands itself over weakly; a strong reference back would
    // keep both alive for good.
    m_VideoPlayer = VideoPlayer::Create(weak_from_this());
    m_VideoPlayer->LoadVideo(url);
}

void AVKitVideoPlayback::OnPlayerReady()
{
    // The player outlives Finish by a run-loop turn, so a late ready call can arrive when the
    // controller is already gone.
    if (m_Finished || !m_VideoViewController)
        return;
    m_VideoViewController->player = m_VideoPlayer->Player();
    // The video size is needed for this test, so it waits until the player is ready. Only plain
    // aspect is switched to fill: modes 0 and 2 fill already, and mode 3 must keep its resize
    // gravity.
    if (VideoPlayer::CheckScalingModeAspectFill(m_VideoPlayer->VideoSize(), RootViewSize()) &&
        m_VideoViewController->videoGravity == AVLayerVideoGravityResizeAspect)
        m_VideoViewController->videoGravity = AVLayerVideoGravityResizeAspectFill;
    m_VideoPlayer->PlayVideoPlayer();
    // Another ready call must not present a controller that is already up or on its way.
    if (PresentedPlayerViewController() != m_VideoViewController.get() && !m_VideoViewController->IsBeingPresented())
        m_VideoViewController->Present();
}

void AVKitVideoPlayback::OnPlayerDidFinishPlayingVideo()
{
    Finish();
}

// The error text is ignored: a movie that fails ends just as one that has played through.
void AVKitVideoPlayback::OnPlayerError(const std::string*)
{
    Finish();
}

void AVKitVideoPlayback::Finish()
{
    if (m_Finished)
        return;
    // Set before any teardown, so that a call coming back from the dismissal or the unloading
    // returns at the guard above.
    m_Finished = true;
    if (m_VideoViewController)
    {
        // Dismissing from here must not come back into this finish.
        m_VideoViewController->didDismiss = nullptr;
        // When the user dismissed the player, there may be nothing left to dismiss.
        if (PresentedPlayerViewController() == m_VideoViewController.get() &&
            !m_VideoViewController->IsBeingDismissed())
            m_VideoViewController->Dismiss();
    }
    m_CancelOnTouchView.reset();
    if (m_VideoPlayer)
        m_VideoPlayer->UnloadPlayer();
    // Finish may be running inside one of this player's delegate calls, so its release is
    // deferred.
    ReleaseLater(std::move(m_VideoPlayer));
    m_VideoViewController.reset();
    // The move empties the pointer at once, so the movie no longer counts as playing when the
    // engine resumes below, while the posted copy keeps this object alive until the method is
    // done.
    if (_AVKitVideoPlayback.get() == this)
        ReleaseLater(std::move(_AVKitVideoPlayback));
    if (OrvaneIsPaused())
        OrvanePause(0);
}

// ---- Movie-player playback ----

std::shared_ptr<MPVideoPlayback> MPVideoPlayback::InitAndPlay(const std::string& url, const float color[4],
                                                              int controlStyle, int scalingMode, bool cancelOnTouch)
{
    std::shared_ptr<MPVideoPlayback> playback(new MPVideoPlayback());
    OrvanePause(1);
    std::memcpy(playback->m_BgColor, color, sizeof(playback->m_BgColor));
    playback->m_ControlMode = controlStyle;
    playback->m_ScalingMode = scalingMode;
    playback->m_CancelOnTouch = cancelOnTouch;
    // The listener is registered as a raw pointer, so it must be unregistered before the object
    // dies; m_Listening records that this is still owed.
    OrvaneRegisterViewControllerListener(playback.get());
    playback->m_Listening = true;
    std::weak_ptr<MPVideoPlayback> weak = playback;
    RunLoop::Main().PerformAfterDelay(
        [weak, url]
        {
            if (std::shared_ptr<MPVideoPlayback> alive = weak.lock())
                alive->ActuallyStartTheMovie(url);
        },
        0.0);
    return playback;
}

MPVideoPlayback::~MPVideoPlayback()
{
    Finish();
    if (m_Listening)
        OrvaneUnregisterViewControllerListener(this);
}

void MPVideoPlayback::ActuallyStartTheMovie(const std::string& url)
{
    // A playback finished before its turn came (a newer request replaced it) starts nothing.
    if (m_Finished)
        return;
    m_MoviePlayer = MoviePlayerController::WithContentURL(url);
    // The delayed start means the file-level pointer is already set, so this Finish clears it and
    // resumes the engine instead of leaving it paused with no movie.
    if (!m_MoviePlayer)
    {
        Finish();
        return;
    }
    std::memcpy(m_MoviePlayer->backgroundColor, m_BgColor, sizeof(m_BgColor));
    m_MoviePlayer->PrepareToPlay();
    m_MoviePlayer->controlStyle = m_ControlMode;
    m_MoviePlayer->scalingMode = m_ScalingMode;
    std::weak_ptr<MPVideoPlayback> weak = weak_from_this();
    m_MoviePlayer->playbackDidFinish = [weak]
    {
        if (auto self = weak.lock())
            self->Finish();
    };
    // A reported value of 0, here or for the media types below, ends the playback; other values
    // are ignored.
    m_MoviePlayer->sourceTypeAvailable = [weak](int sourceType)
    {
        if (auto self = weak.lock(); self && sourceType == 0)
            self->Finish();
    };
    m_MoviePlayer->mediaTypesAvailable = [weak](int mediaTypes)
    {
        if (auto self = weak.lock(); self && mediaTypes == 0)
            self->Finish();
    };
    m_MoviePlayer->naturalSizeAvailable = [weak]
    {
        if (auto self = weak.lock())
            self->NaturalSizeAvailable();
    };
    // Each route change calls Play again, so a movie halted by the change goes on. Finish removes
    // the observer with the same object and name.
    NotificationCenter::Default().AddObserver(this, kAudioSessionRouteChangeNotification, nullptr,
                                              [weak](const Notification&)
                                              {
                                                  auto self = weak.lock();
                                                  if (self && self->m_MoviePlayer)
                                                      self->m_MoviePlayer->Play();
                                              });
    m_MoviePlayer->viewFrame = {{0, 0}, RootViewSize()};
    if (m_CancelOnTouch)
        m_CancelOnTouchView = MakeTouchView(
            []
            {
                if (_MPVideoPlayback)
                    _MPVideoPlayback->Finish();
            });
}

// The same switch as in the other playback, made once the movie's size is known: scaling mode 1
// becomes 2, and the others stay.
void MPVideoPlayback::NaturalSizeAvailable()
{
    if (m_MoviePlayer && VideoPlayer::CheckScalingModeAspectFill(m_MoviePlayer->NaturalSize(), RootViewSize()) &&
        m_MoviePlayer->scalingMode == 1)
        m_MoviePlayer->scalingMode = 2;
}

void MPVideoPlayback::ViewDidLayoutSubviews(const Notification&)
{
    // Listening begins in InitAndPlay, so a layout can arrive before the delayed start has made a
    // player.
    if (m_MoviePlayer)
        m_MoviePlayer->viewFrame = {{0, 0}, RootViewSize()};
}

void MPVideoPlayback::Finish()
{
    // Once only: the release of a finished playback comes a turn later, when the engine may
    // already be paused again for the next movie, which must stay paused.
    if (m_Finished)
        return;
    m_Finished = true;
    if (m_MoviePlayer)
    {
        // The observer and callbacks go before Pause and Stop, so stopping the movie cannot call
        // back into this object and a route change cannot play it again.
        NotificationCenter::Default().RemoveObserver(this, kAudioSessionRouteChangeNotification);
        m_MoviePlayer->playbackDidFinish = nullptr;
        m_MoviePlayer->sourceTypeAvailable = nullptr;
        m_MoviePlayer->mediaTypesAvailable = nullptr;
        m_MoviePlayer->naturalSizeAvailable = nullptr;
        m_MoviePlayer->Pause();
        m_MoviePlayer->Stop();
        m_MoviePlayer.reset();
    }
    m_CancelOnTouchView.reset();
    if (_MPVideoPlayback.get() == this)
        ReleaseLater(std::move(_MPVideoPlayback));
    if (m_Listening)
    {
        OrvaneUnregisterViewControllerListener(this);
        m_Listening = false;
    }
    if (OrvaneIsPaused())
        OrvanePause(0);
}

// ---- Entry ----

std::string OrvaneFullScreenVideoURL(const char* path)
{
    // A null path is treated as an empty one. That is not refused: it yields the "Data/Raw/"
    // folder itself.
    const std::string text = path ? path : "";
    if (text.find("://") != std::string::npos)
        return text;
    // A movie name comes from scripts: it may not climb out of the bundle.
    if (HasParentComponent(text))
        return std::string();
    std::string relative = text;
    if (relative.empty() || relative[0] != '/')
        relative = "Data/Raw/" + relative;
    std::string bundle = OrvaneApplicationDir() ? OrvaneApplicationDir() : "";
    while (!bundle.empty() && bundle.back() == '/')
        bundle.pop_back();
    // Slashes are trimmed on both sides of the join, leaving exactly one; a path made of slashes
    // alone gives the bundle folder.
    size_t first = relative.find_first_not_of('/');
    return "file://" + bundle + "/" + (first == std::string::npos ? std::string() : relative.substr(first));
}

void OrvanePlayFullScreenVideo(const char* path, const float color[4], unsigned controlMode, unsigned scalingMode)
{
    const std::string url = OrvaneFullScreenVideoURL(path);
    if (url.empty())
    {
        printf_console("PlayFullScreenMovie: refused a movie path that leaves the bundle\n");
        return;
    }
    // Modes come from scripts: anything outside the tables is the first entry.
    const unsigned control = controlMode < 4 ? controlMode : 0;
    const unsigned scaling = scalingMode < 4 ? scalingMode : 0;
    if (AVKitVideoPlayback::IsSupported())
    {
        // The old playback has to finish first: its Finish resumes the engine, and after
        // InitAndPlay that would undo the new movie's pause.
        if (_AVKitVideoPlayback)
            _AVKitVideoPlayback->Finish();
        _AVKitVideoPlayback = AVKitVideoPlayback::InitAndPlay(url, color, kShowControls[control],
                                                              kVideoGravity[scaling], kCancelOnTouch[control]);
    }
    else
    {
        if (_MPVideoPlayback)
            _MPVideoPlayback->Finish();
        _MPVideoPlayback = MPVideoPlayback::InitAndPlay(url, color, kMPControlStyle[control], kMPScalingMode[scaling],
                                                        kCancelOnTouch[control]);
    }
}

bool OrvaneIsFullScreenPlaying()
{
    // True from the request on, so it also covers the wait before the movie is opened.
    return _AVKitVideoPlayback != nullptr || _MPVideoPlayback != nullptr;
}

// The pointer is borrowed: after Finish the object may last only until the next run-loop turn, so
// callers should not keep it.
AVKitVideoPlayback* OrvaneCurrentAVKitVideoPlayback()
{
    return _AVKitVideoPlayback.get();
}

MPVideoPlayback* OrvaneCurrentMPVideoPlayback()
{
    return _MPVideoPlayback.get();
}

CancelOnTouchView* OrvaneFullScreenVideoTouchView()
{
    // A playback whose control mode has no touch view falls through to the other kind.
    if (_AVKitVideoPlayback && _AVKitVideoPlayback->GetCancelOnTouchView())
        return _AVKitVideoPlayback->GetCancelOnTouchView();
    return _MPVideoPlayback ? _MPVideoPlayback->GetCancelOnTouchView() : nullptr;
}

void ResetFullScreenVideoForTests()
{
    // Dropping the last reference runs the destructor and so Finish, which also resumes a paused
    // engine if the playback had not ended yet.
    _AVKitVideoPlayback.reset();
    _MPVideoPlayback.reset();
}
