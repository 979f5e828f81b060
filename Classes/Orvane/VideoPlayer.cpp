/*
 * Takes one movie from URL to picture. LoadVideo loads the asset's values in the background,
 * PrepareAsset then builds the item and the player, and CheckReady tells the delegate once both
 * have come through; the play methods refuse until then. Texture output reads the same file a
 * second time through m_Reader, and CurFrameTexture pulls frames from it to keep up with the
 * player's clock. The two frame timestamps record how far that reading has got. UnloadPlayer puts
 * everything but the delegate back to the unloaded state.
 */
#include "Classes/Orvane/VideoPlayer.h"

#include "Platform/Application/NotificationCenter.h"
#include "Platform/Video/Video.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>

// One flag for the whole process: the observer of any player sets it, and the first
// CurFrameTexture call that finds its own player at rate 0 clears it.
bool _AudioRouteWasChanged = false;

std::shared_ptr<VideoPlayer> VideoPlayer::Create(std::weak_ptr<VideoPlayerDelegate> delegate)
{
    // The constructor is private, out of reach of make_shared. Shared ownership is required, since
    // the callbacks are built on weak_from_this.
    return std::shared_ptr<VideoPlayer>(new VideoPlayer(std::move(delegate)));
}

VideoPlayer::VideoPlayer(std::weak_ptr<VideoPlayerDelegate> delegate) : m_Delegate(std::move(delegate)) {}

VideoPlayer::~VideoPlayer()
{
    CleanupCVTextureCache();
    CleanupAssetReader();
    CleanupPlayer();
}

bool VideoPlayer::LoadVideo(const std::string& url)
{
    std::shared_ptr<VideoAsset> asset = VideoAsset::WithURL(url);
    if (!asset)
        return false;
    // The pending load holds the asset but not the player, so a player released in the meantime is
    // simply not called back.
    std::weak_ptr<VideoPlayer> weak = weak_from_this();
    asset->LoadValuesAsynchronously({"tracks", "playable"},
                                    [weak, asset]
                                    {
                                        if (std::shared_ptr<VideoPlayer> self = weak.lock())
                                            self->PrepareAsset(asset);
                                    });
    return true;
}

void VideoPlayer::PrepareAsset(const std::shared_ptr<VideoAsset>& asset)
{
    // An outright failure of either key ends here with its own error text; any other state goes on
    // to the IsPlayable test.
    for (const char* key : {"tracks", "playable"})
    {
        std::string error;
        if (asset->StatusOfValue(key, &error) == VideoAsset::kKeyFailed)
        {
            ReportError(error, "prepareAsset");
            return;
        }
    }
    if (!asset->IsPlayable())
    {
        ReportErrorWithString("Item cannot be played", "prepareAsset");
        return;
    }

    // On a second load the old item is still here. Its observers are cleared so that a late status
    // or end event isn't taken for the new movie's.
    if (m_PlayerItem)
    {
        m_PlayerItem->statusObserver = nullptr;
        m_PlayerItem->didPlayToEnd = nullptr;
    }
    m_PlayerItem = VideoPlayerItem::WithAsset(asset);
    // The item is owned by this object and stores these lambdas; a strong capture would form a
    // cycle and neither would be freed.
    std::weak_ptr<VideoPlayer> weak = weak_from_this();
    m_PlayerItem->statusObserver = [weak](VideoPlayerItem::Status status)
    {
        if (std::shared_ptr<VideoPlayer> self = weak.lock())
            self->ItemStatusChanged(status);
    };
    m_PlayerItem->didPlayToEnd = [weak]
    {
        if (std::shared_ptr<VideoPlayer> self = weak.lock())
            self->PlayerItemDidReachEnd();
    };

    m_Asset = asset;
    // The player is made once and kept for later loads, which just swap their item in below.
    if (!m_Player)
    {
        m_Player = VideoPlayerEngine::WithItem(m_PlayerItem);
        m_Player->currentItemObserver = [weak](const std::shared_ptr<VideoPlayerItem>& item)
        {
            std::shared_ptr<VideoPlayer> self = weak.lock();
            if (!self || !item)
                return;
            self->m_ItemReady = true;
            self->CheckReady();
        };
        m_Player->allowsExternalPlayback = false;
        // The initial value of the observed current item.
        m_ItemReady = true;
        // Registered under the raw this pointer, so CleanupPlayer has to remove it before the
        // object goes away.
        NotificationCenter::Default().AddObserver(this, kAudioSessionRouteChangeNotification, nullptr,
                                                  [](const Notification&) { _AudioRouteWasChanged = true; });
        m_ObservesRoute = true;
    }
    // A player kept from an earlier load gets the new item; one that already has it is sent to the
    // start.
    if (m_Player->CurrentItem() != m_PlayerItem)
        m_Player->ReplaceCurrentItem(m_PlayerItem);
    else
        m_Player->SeekToTime(0.0);
}

void VideoPlayer::ItemStatusChanged(int status)
{
    if (status == VideoPlayerItem::kStatusFailed)
    {
        ReportError(m_PlayerItem->Error(), "prepareAsset");
        return;
    }
    if (status != VideoPlayerItem::kStatusReadyToPlay)
        return;
    // Size and duration are stored before CheckReady, because the delegate may ask for them from
    // within OnPlayerReady.
    m_VideoSize = m_PlayerItem->Asset().NaturalSize();
    m_Duration = m_PlayerItem->Duration();
    m_AssetReady = true;
    CheckReady();
}

// The item and its status may arrive in either order, so both paths end here. m_PlayerReady is a
// latch: the delegate hears once, until UnloadPlayer clears it.
void VideoPlayer::CheckReady()
{
    if (!m_ItemReady || !m_AssetReady || m_PlayerReady)
        return;
    // Set before the call, so that the delegate can start playing directly from OnPlayerReady.
    m_PlayerReady = true;
    if (std::shared_ptr<VideoPlayerDelegate> delegate = m_Delegate.lock())
        delegate->OnPlayerReady();
}

bool VideoPlayer::PlayVideoPlayer()
{
    if (!m_PlayerReady)
        return false;
    // Zero matches a reader just opened at the start of the movie, so frames count from the first
    // one.
    m_CurFrameTimestamp = m_LastFrameTimestamp = 0.0;
    m_Player->Play();
    return true;
}

bool VideoPlayer::PlayToView(VideoPlayerView& view)
{
    if (!m_PlayerReady)
        return false;
    view.player = m_Player;
    return PlayVideoPlayer();
}

bool VideoPlayer::PlayToTexture()
{
    if (!m_PlayerReady || !PrepareReader())
        return false;
    return PlayVideoPlayer();
}

bool VideoPlayer::PrepareReader()
{
    if (!m_PlayerReady)
        return false;
    // Each call opens a new reader over the whole duration; the previous one is cancelled first.
    CleanupAssetReader();
    if (!m_Asset || !m_Asset->IsFileURL())
    {
        ReportErrorWithString("non-file url. no video to texture.", "prepareReader");
        return false;
    }
    std::string error;
    m_Reader = VideoAssetReader::WithAsset(m_Asset, &error);
    if (!m_Reader)
    {
        // Reported, and the set-up goes on without a reader: nothing is read.
        ReportError(error, "prepareReader");
        return false;
    }
    m_Reader->SetTimeRange(0.0, m_Duration);
    if (!m_Reader->CanAddVideoOutput())
    {
        ReportErrorWithString("canAddOutput returned false", "prepareReader");
        return false;
    }
    m_Reader->AddVideoOutput();
    if (!m_Reader->StartReading())
    {
        ReportError(m_Reader->Error(), "prepareReader");
        return false;
    }
    CMVideoSampling_Uninitialize(&m_VideoSampling);
    CMVideoSampling_Initialize(&m_VideoSampling);
    return true;
}

uint32_t VideoPlayer::CurFrameTexture()
{
    if (!m_Reader)
        return 0;
    uint32_t texture = CMVideoSampling_LastSampledTexture(&m_VideoSampling);
    const double time = m_Player ? m_Player->CurrentTime() : 0.0;
    if (_AudioRouteWasChanged && m_Player && m_Player->Rate() == 0.0f)
    {
        // A new route stops the player; it is started again once, after which a pause holds.
        m_Player->SetRate(1.0f);
        _AudioRouteWasChanged = false;
    }
    // An unchanged clock, as in a pause or a second call in the same frame, costs no reading.
    if (time == m_CurTime || m_Reader->GetStatus() != VideoAssetReader::kStatusReading)
        return texture;
    m_CurTime = time;
    while (m_Reader->GetStatus() == VideoAssetReader::kStatusReading && m_CurFrameTimestamp <= m_CurTime)
    {
        m_CmSampleBuffer = m_Reader->CopyNextSampleBuffer();
        // No buffer means there is nothing more to read: the sampler is reset and 0 returned.
        if (!m_CmSampleBuffer)
        {
            CMVideoSampling_Uninitialize(&m_VideoSampling);
            CMVideoSampling_Initialize(&m_VideoSampling);
            return 0;
        }
        m_CurFrameTimestamp = m_CmSampleBuffer->presentationTime;
    }
    if (m_LastFrameTimestamp >= m_CurFrameTimestamp)
        return texture;
    m_LastFrameTimestamp = m_CurFrameTimestamp;
    // The sampler keeps a pointer to the frame: it stays here until the next one.
    m_Frame.width = m_CmSampleBuffer->width;
    m_Frame.height = m_CmSampleBuffer->height;
    // Swapping hands over the pixels without a copy, and the old frame's memory goes to the sample
    // buffer.
    m_Frame.bgra.swap(m_CmSampleBuffer->bgra);
    int width = 0, height = 0;
    texture = CMVideoSampling_SampleBuffer(&m_VideoSampling, &m_Frame, &width, &height);
    // From the first upload on, the size is that of the sampled frame and no longer the item's
    // natural size.
    m_VideoSize = {static_cast<float>(width), static_cast<float>(height)};
    return texture;
}

bool VideoPlayer::IsPlaying() const
{
    return m_PlayerReady && m_Player->Rate() != 0.0f;
}

void VideoPlayer::Pause()
{
    if (m_PlayerReady && m_Player->Rate() != 0.0f)
        m_Player->Pause();
}

void VideoPlayer::Resume()
{
    if (m_PlayerReady && m_Player->Rate() == 0.0f)
        m_Player->Play();
}

void VideoPlayer::Rewind()
{
    SeekToTimestamp(0.0);
}

// 7.9 seeks to 7; NaN and infinity seek to the start.
void VideoPlayer::SeekTo(float seconds)
{
    // A time on a whole-second scale.
    SeekToTimestamp(std::isfinite(seconds) ? std::trunc(static_cast<double>(seconds)) : 0.0);
}

void VideoPlayer::SeekToTimestamp(double seconds)
{
    if (m_Player)
        m_Player->SeekToTime(seconds);
    // With both equal, a jump forward from 3 to 10 makes CurFrameTexture read past the frames up
    // to 10 and upload the first one after it.
    m_CurFrameTimestamp = m_LastFrameTimestamp = seconds;
}

bool VideoPlayer::SetAudioVolume(float volume)
{
    // A volume given before readiness is refused and not remembered.
    if (!m_PlayerReady)
        return false;
    m_Player->volume = volume;
    return true;
}

float VideoPlayer::DurationSeconds() const
{
    // A duration that isn't finite becomes 0 here, while Duration() gives it out as it is.
    return m_PlayerReady && std::isfinite(m_Duration) ? static_cast<float>(m_Duration) : 0.0f;
}

void VideoPlayer::PlayerItemDidReachEnd()
{
    if (std::shared_ptr<VideoPlayerDelegate> delegate = m_Delegate.lock())
        delegate->OnPlayerDidFinishPlayingVideo();
}

// The delegate gets a pointer to the caller's string and must copy the text if it wants to keep
// it.
void VideoPlayer::ReportError(const std::string& error, const char* category)
{
    printf_console("[%s]Error: %s\n", category, error.c_str());
    printf_console("%s\n", error.c_str());
    if (std::shared_ptr<VideoPlayerDelegate> delegate = m_Delegate.lock())
        delegate->OnPlayerError(&error);
}

// The text goes to the log alone; the delegate gets null.
void VideoPlayer::ReportErrorWithString(const char* text, const char* category)
{
    printf_console("[%s]Error: %s\n", category, text);
    if (std::shared_ptr<VideoPlayerDelegate> delegate = m_Delegate.lock())
        delegate->OnPlayerError(nullptr);
}

// Also runs for a player that never played to a texture, so the uninitialize call must accept a
// sampler that was never set up.
void VideoPlayer::CleanupCVTextureCache()
{
    m_CmSampleBuffer.reset();
    CMVideoSampling_Uninitialize(&m_VideoSampling);
}

void VideoPlayer::CleanupAssetReader()
{
    if (m_Reader)
        m_Reader->CancelReading();
    m_Reader.reset();
}

void VideoPlayer::CleanupPlayer()
{
    if (m_ObservesRoute)
    {
        NotificationCenter::Default().RemoveObserver(this, kAudioSessionRouteChangeNotification);
        m_ObservesRoute = false;
    }
    if (m_Player)
    {
        // A view or a caller of Player() may share the player and keep it alive past the reset,
        // hence the cleared observer and the pause.
        m_Player->currentItemObserver = nullptr;
        m_Player->Pause();
        m_Player.reset();
    }
    if (m_PlayerItem)
    {
        m_PlayerItem->statusObserver = nullptr;
        m_PlayerItem->didPlayToEnd = nullptr;
        m_PlayerItem.reset();
    }
}

// With m_Player gone, the next LoadVideo builds a new player, which is what sets m_ItemReady
// again.
void VideoPlayer::UnloadPlayer()
{
    CleanupCVTextureCache();
    CleanupAssetReader();
    CleanupPlayer();
    m_Asset.reset();
    m_CurTime = 0.0;
    m_VideoSize = CGSize();
    m_Duration = m_CurFrameTimestamp = m_LastFrameTimestamp = 0.0;
    m_PlayerReady = m_AssetReady = m_ItemReady = false;
}

bool VideoPlayer::CanPlayToTexture(const std::string& url)
{
    return !PlatformVideo::FilePathOfURL(url).empty();
}

// r is the video's aspect ratio over the screen's. Rounding up lets a scaled side fall short by
// less than a pixel. A 1920x1080 video on a screen of that size gives r = 1 and passes; on
// 1024x768 r is about 1.33, the width becomes about 2560 and the test fails.
bool VideoPlayer::CheckScalingModeAspectFill(CGSize videoSize, CGSize screenSize)
{
    const float vw = videoSize.width, vh = videoSize.height;
    const float r = (vw / vh) / (screenSize.width / screenSize.height);
    return std::ceil(vw * r) == vw && std::ceil(vh * r) == vh;
}
