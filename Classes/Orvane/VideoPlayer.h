#pragma once
// A reusable player over the media framework: loads an asset, prepares its item and player,
// reports readiness, the end of the movie and errors to its delegate, and plays into a view.
// Main thread only; the asset's asynchronous loading comes back on the main run loop.
#include "Classes/Orvane/CVTextureCache.h"
#include "Platform/Application/Geometry.h"

#include <cstdint>
#include <memory>
#include <string>

class VideoAsset;
class VideoAssetReader;
class VideoPlayerEngine;
class VideoPlayerItem;
struct VideoSampleBuffer;

// Set when the audio route changed: the texture output then restarts a player that stopped.
extern bool _AudioRouteWasChanged;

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
    // Plays with the frames read into textures (file URLs only).
    bool PlayToTexture();
    // The texture of the first frame after the player's current time (0 when there is none).
    uint32_t CurFrameTexture();
    double CurFrameTimestamp() const { return m_CurFrameTimestamp; }
    double LastFrameTimestamp() const { return m_LastFrameTimestamp; }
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
    explicit VideoPlayer(std::weak_ptr<VideoPlayerDelegate> delegate);
    void PrepareAsset(const std::shared_ptr<VideoAsset>& asset);
    void ItemStatusChanged(int status);
    void CheckReady();
    void PlayerItemDidReachEnd();
    void ReportError(const std::string& error, const char* category);
    void ReportErrorWithString(const char* text, const char* category);
    bool PrepareReader();
    void CleanupCVTextureCache();
    void CleanupAssetReader();
    void CleanupPlayer();

    std::weak_ptr<VideoPlayerDelegate> m_Delegate;
    std::shared_ptr<VideoPlayerItem> m_PlayerItem;
    std::shared_ptr<VideoPlayerEngine> m_Player;
    std::shared_ptr<VideoAsset> m_Asset;
    std::shared_ptr<VideoAssetReader> m_Reader;
    std::unique_ptr<VideoSampleBuffer> m_CmSampleBuffer;
    CVPixelBuffer m_Frame;
    CMVideoSampling m_VideoSampling;
    bool m_ObservesRoute = false;
    double m_CurTime = 0.0;
    double m_Duration = 0.0;
    double m_CurFrameTimestamp = 0.0;
    double m_LastFrameTimestamp = 0.0;
    CGSize m_VideoSize;
    bool m_PlayerReady = false;
    bool m_AssetReady = false;
    bool m_ItemReady = false;
};
