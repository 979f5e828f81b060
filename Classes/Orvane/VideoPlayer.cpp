#include "Classes/Orvane/VideoPlayer.h"

#include "Platform/Video/Video.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>

std::shared_ptr<VideoPlayer> VideoPlayer::Create(std::weak_ptr<VideoPlayerDelegate> delegate)
{
    return std::shared_ptr<VideoPlayer>(new VideoPlayer(std::move(delegate)));
}

VideoPlayer::~VideoPlayer()
{
    CleanupPlayer();
}

bool VideoPlayer::LoadVideo(const std::string& url)
{
    std::shared_ptr<VideoAsset> asset = VideoAsset::WithURL(url);
    if (!asset)
        return false;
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

    if (m_PlayerItem)
    {
        m_PlayerItem->statusObserver = nullptr;
        m_PlayerItem->didPlayToEnd = nullptr;
    }
    m_PlayerItem = VideoPlayerItem::WithAsset(asset);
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
    }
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
    m_VideoSize = m_PlayerItem->Asset().NaturalSize();
    m_Duration = m_PlayerItem->Duration();
    m_AssetReady = true;
    CheckReady();
}

void VideoPlayer::CheckReady()
{
    if (!m_ItemReady || !m_AssetReady || m_PlayerReady)
        return;
    m_PlayerReady = true;
    if (std::shared_ptr<VideoPlayerDelegate> delegate = m_Delegate.lock())
        delegate->OnPlayerReady();
}

bool VideoPlayer::PlayVideoPlayer()
{
    if (!m_PlayerReady)
        return false;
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

void VideoPlayer::SeekTo(float seconds)
{
    // A time on a whole-second scale.
    SeekToTimestamp(std::isfinite(seconds) ? std::trunc(static_cast<double>(seconds)) : 0.0);
}

void VideoPlayer::SeekToTimestamp(double seconds)
{
    if (m_Player)
        m_Player->SeekToTime(seconds);
    m_CurFrameTimestamp = m_LastFrameTimestamp = seconds;
}

bool VideoPlayer::SetAudioVolume(float volume)
{
    if (!m_PlayerReady)
        return false;
    m_Player->volume = volume;
    return true;
}

float VideoPlayer::DurationSeconds() const
{
    return m_PlayerReady && std::isfinite(m_Duration) ? static_cast<float>(m_Duration) : 0.0f;
}

void VideoPlayer::PlayerItemDidReachEnd()
{
    if (std::shared_ptr<VideoPlayerDelegate> delegate = m_Delegate.lock())
        delegate->OnPlayerDidFinishPlayingVideo();
}

void VideoPlayer::ReportError(const std::string& error, const char* category)
{
    printf_console("[%s]Error: %s\n", category, error.c_str());
    printf_console("%s\n", error.c_str());
    if (std::shared_ptr<VideoPlayerDelegate> delegate = m_Delegate.lock())
        delegate->OnPlayerError(&error);
}

void VideoPlayer::ReportErrorWithString(const char* text, const char* category)
{
    printf_console("[%s]Error: %s\n", category, text);
    if (std::shared_ptr<VideoPlayerDelegate> delegate = m_Delegate.lock())
        delegate->OnPlayerError(nullptr);
}

void VideoPlayer::CleanupPlayer()
{
    if (m_Player)
    {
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

void VideoPlayer::UnloadPlayer()
{
    CleanupPlayer();
    m_VideoSize = CGSize();
    m_Duration = m_CurFrameTimestamp = m_LastFrameTimestamp = 0.0;
    m_PlayerReady = m_AssetReady = m_ItemReady = false;
}

bool VideoPlayer::CanPlayToTexture(const std::string& url)
{
    return !PlatformVideo::FilePathOfURL(url).empty();
}

bool VideoPlayer::CheckScalingModeAspectFill(CGSize videoSize, CGSize screenSize)
{
    const float vw = videoSize.width, vh = videoSize.height;
    const float r = (vw / vh) / (screenSize.width / screenSize.height);
    return std::ceil(vw * r) == vw && std::ceil(vh * r) == vh;
}
