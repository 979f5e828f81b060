#pragma once
// A reusable player over the media framework: loads an asset, prepares its item and player,
// reports readiness, the end of the movie and errors to its delegate, and plays into a view.
// Main thread only; the asset's asynchronous loading comes back on the main run loop.
#include "Platform/Application/Geometry.h"

#include <memory>
#include <string>

class VideoAsset;
class VideoPlayerEngine;
class VideoPlayerItem;

class VideoPlayerDelegate
{
public:
    virtual ~VideoPlayerDelegate() = default;
    virtual void OnPlayerReady() = 0;
    virtual void OnPlayerDidFinishPlayingVideo() = 0;
    // The error's description, or null for a failure without one.
    virtual void OnPlayerError(const std::string* error) = 0;
};

// A view whose layer shows a player.
struct VideoPlayerView
{
    std::shared_ptr<VideoPlayerEngine> player;
};

class VideoPlayer : public std::enable_shared_from_this<VideoPlayer>
{
public:
    static std::shared_ptr<VideoPlayer> Create(std::weak_ptr<VideoPlayerDelegate> delegate);
    ~VideoPlayer();

    // False when no asset can be made of the URL; the rest happens in later turns.
    bool LoadVideo(const std::string& url);
    bool PlayVideoPlayer();
    bool PlayToView(VideoPlayerView& view);
    bool IsPlaying() const;
    void Pause();
    void Resume();
    void Rewind();
    // Whole seconds: the fraction is dropped.
    void SeekTo(float seconds);
    void SeekToTimestamp(double seconds);
    bool SetAudioVolume(float volume);

    bool ReadyToPlay() const { return m_PlayerReady; }
    CGSize VideoSize() const { return m_VideoSize; }
    double Duration() const { return m_Duration; }
    float DurationSeconds() const;
    const std::shared_ptr<VideoPlayerEngine>& Player() const { return m_Player; }
    const std::shared_ptr<VideoPlayerItem>& PlayerItem() const { return m_PlayerItem; }
    void UnloadPlayer();

    static bool CanPlayToTexture(const std::string& url);
    // Whether filling the screen with the video crops at most a pixel.
    static bool CheckScalingModeAspectFill(CGSize videoSize, CGSize screenSize);

private:
    explicit VideoPlayer(std::weak_ptr<VideoPlayerDelegate> delegate) : m_Delegate(std::move(delegate)) {}
    void PrepareAsset(const std::shared_ptr<VideoAsset>& asset);
    void ItemStatusChanged(int status);
    void CheckReady();
    void PlayerItemDidReachEnd();
    void ReportError(const std::string& error, const char* category);
    void ReportErrorWithString(const char* text, const char* category);
    void CleanupPlayer();

    std::weak_ptr<VideoPlayerDelegate> m_Delegate;
    std::shared_ptr<VideoPlayerItem> m_PlayerItem;
    std::shared_ptr<VideoPlayerEngine> m_Player;
    double m_Duration = 0.0;
    double m_CurFrameTimestamp = 0.0;
    double m_LastFrameTimestamp = 0.0;
    CGSize m_VideoSize;
    bool m_PlayerReady = false;
    bool m_AssetReady = false;
    bool m_ItemReady = false;
};
