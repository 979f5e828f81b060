#pragma once
// The media frameworks as a file-backed null player. An asset is playable when its URL is a
// file URL of an existing file; its keys load, and its items become ready, one run-loop turn
// after they are asked for; a playing item ends its duration (0 unless a test sets one) after
// it starts. Nothing is decoded or shown. Natural sizes, durations and failures are set per
// path by the test API. Main thread only: every callback runs from the main run loop.
#include "Platform/Application/Geometry.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace PlatformVideo
{
struct MediaFacts
{
    CGSize naturalSize{640, 480};
    double duration = 0.0;
    // Non-empty: loading the asset's keys fails with this description.
    std::string keyError;
    // Non-empty: the item fails with this description instead of becoming ready.
    std::string itemError;
    // Frames a reader hands out per second, and whether the asset has a video track at all.
    float frameRate = 30.0f;
    bool hasVideoTrack = true;
};
void SetMediaFacts(const std::string& path, const MediaFacts& facts);
// Whether the player-view-controller framework is present (true by default); without it the
// movie-player path is taken.
void SetPlayerViewControllerAvailable(bool available);
bool PlayerViewControllerAvailable();
// Whether the movie player can be made for any URL (true by default).
void SetMoviePlayerCanBeMade(bool canBeMade);
void ResetForTests();

// The file path of a "file://" URL; empty for any other URL.
std::string FilePathOfURL(const std::string& url);
} // namespace PlatformVideo

// Posted on the default centre when the audio route changes (headphones in or out); tests
// post it themselves.
extern const char* const kAudioSessionRouteChangeNotification;

// ---- Assets, items and the player ----

class VideoAsset
{
public:
    enum KeyStatus
    {
        kKeyUnknown = 0,
        kKeyLoading = 1,
        kKeyLoaded = 2,
        kKeyFailed = 3,
    };
    // None for an empty URL.
    static std::shared_ptr<VideoAsset> WithURL(const std::string& url);

    const std::string& URL() const { return m_URL; }
    bool IsFileURL() const { return !PlatformVideo::FilePathOfURL(m_URL).empty(); }
    // The completion runs in a later turn, unless the asset is gone by then.
    void LoadValuesAsynchronously(const std::vector<std::string>& keys, std::function<void()> completion);
    KeyStatus StatusOfValue(const std::string& key, std::string* error) const;
    bool IsPlayable() const;
    CGSize NaturalSize() const { return m_Facts.naturalSize; }
    double Duration() const { return m_Facts.duration; }
    const PlatformVideo::MediaFacts& Facts() const { return m_Facts; }

private:
    std::string m_URL;
    PlatformVideo::MediaFacts m_Facts;
    bool m_Exists = false;
    bool m_Loaded = false;
    std::weak_ptr<VideoAsset> m_Self;
};

class VideoPlayerItem
{
public:
    enum Status
    {
        kStatusUnknown = 0,
        kStatusReadyToPlay = 1,
        kStatusFailed = 2,
    };
    static std::shared_ptr<VideoPlayerItem> WithAsset(std::shared_ptr<VideoAsset> asset);

    Status GetStatus() const { return m_Status; }
    const std::string& Error() const { return m_Error; }
    const VideoAsset& Asset() const { return *m_Asset; }
    double Duration() const { return m_Status == kStatusReadyToPlay ? m_Asset->Duration() : 0.0; }
    // Called with the new status at once (the initial value) and at every change.
    std::function<void(Status)> statusObserver;
    // Called when playback reaches the end.
    std::function<void()> didPlayToEnd;

private:
    friend class VideoPlayerEngine;
    void BecomeCurrent();

    std::shared_ptr<VideoAsset> m_Asset;
    Status m_Status = kStatusUnknown;
    std::string m_Error;
    bool m_Scheduled = false;
    std::weak_ptr<VideoPlayerItem> m_Self;
};

class VideoPlayerEngine
{
public:
    static std::shared_ptr<VideoPlayerEngine> WithItem(std::shared_ptr<VideoPlayerItem> item);

    const std::shared_ptr<VideoPlayerItem>& CurrentItem() const { return m_Item; }
    void ReplaceCurrentItem(std::shared_ptr<VideoPlayerItem> item);
    float Rate() const { return m_Rate; }
    void SetRate(float rate);
    void Play() { SetRate(1.0f); }
    void Pause() { SetRate(0.0f); }
    // Advances with the clock while the rate is not 0, up to the item's duration.
    double CurrentTime() const;
    void SeekToTime(double seconds);
    bool allowsExternalPlayback = true;
    float volume = 1.0f;
    // Called with the current item at once and at every change.
    std::function<void(const std::shared_ptr<VideoPlayerItem>&)> currentItemObserver;

private:
    void ScheduleEnd();

    std::shared_ptr<VideoPlayerItem> m_Item;
    float m_Rate = 0.0f;
    double m_Time = 0.0; // at m_TimeBase
    double m_TimeBase = 0.0;
    unsigned m_Generation = 0; // a seek, pause or new item cancels the pending end
    std::weak_ptr<VideoPlayerEngine> m_Self;
};

// ---- Reading an asset's frames ----

struct VideoSampleBuffer
{
    double presentationTime = 0.0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bgra; // black: the null player decodes nothing
};

class VideoAssetReader
{
public:
    enum Status
    {
        kStatusUnknown = 0,
        kStatusReading = 1,
        kStatusCompleted = 2,
        kStatusFailed = 3,
        kStatusCancelled = 4,
    };
    // None, with the reason, for an asset that is not a readable file.
    static std::shared_ptr<VideoAssetReader> WithAsset(std::shared_ptr<VideoAsset> asset, std::string* error);

    void SetTimeRange(double start, double duration);
    // The first video track's output, in BGRA; false when the asset has no video track.
    bool CanAddVideoOutput() const { return m_Asset->Facts().hasVideoTrack; }
    void AddVideoOutput() { m_HasOutput = true; }
    bool StartReading();
    Status GetStatus() const { return m_Status; }
    const std::string& Error() const { return m_Error; }
    // The next frame in presentation order, or none once the range is read.
    std::unique_ptr<VideoSampleBuffer> CopyNextSampleBuffer();
    void CancelReading();

private:
    std::shared_ptr<VideoAsset> m_Asset;
    Status m_Status = kStatusUnknown;
    std::string m_Error;
    bool m_HasOutput = false;
    double m_Start = 0.0;
    double m_Duration = 0.0;
    long m_NextFrame = 0;
};

// ---- The full-screen player controller ----

class PlayerViewController
{
public:
    bool showsPlaybackControls = true;
    float backgroundColor[4] = {0, 0, 0, 1};
    std::string videoGravity;
    std::shared_ptr<VideoPlayerEngine> player;
    // Asked when the controller is dismissed (by the user or by the application).
    std::function<void(PlayerViewController*)> didDismiss;
    // What the controller's orientations answer (the root controller's).
    std::function<int()> supportedInterfaceOrientations;

    // Shown over the root view without animation; one presented controller at a time.
    void Present();
    void Dismiss();
    bool IsPresented() const;
    bool IsBeingPresented() const { return false; }
    bool IsBeingDismissed() const { return false; }
    // Tests: the user closes the player.
    void DismissByUser() { Dismiss(); }

    ~PlayerViewController();
};

// The presented player controller, or null: the application's top-most controller.
PlayerViewController* PresentedPlayerViewController();

// ---- The older movie player ----

class MoviePlayerController
{
public:
    // None when the movie player cannot be made (see SetMoviePlayerCanBeMade).
    static std::shared_ptr<MoviePlayerController> WithContentURL(const std::string& url);

    int controlStyle = 0; // 0 none, 1 embedded, 2 full screen
    int scalingMode = 0;  // 0 none, 1 aspect fit, 2 aspect fill, 3 fill
    float backgroundColor[4] = {0, 0, 0, 1};
    CGRect viewFrame;
    // In a later turn: the source type (1 file, 0 unknown), the media types (1 video, 0 none),
    // the natural size; then the movie plays by itself and finishes after its duration.
    void PrepareToPlay();
    void Play() { m_Playing = true; }
    void Pause() { m_Playing = false; }
    void Stop();
    bool IsPlaying() const { return m_Playing; }
    CGSize NaturalSize() const { return m_Facts.naturalSize; }
    int SourceType() const { return m_Exists ? 1 : 0; }
    int MediaTypes() const { return m_Exists ? 1 : 0; }

    std::function<void()> playbackDidFinish;
    std::function<void(int sourceType)> sourceTypeAvailable;
    std::function<void(int mediaTypes)> mediaTypesAvailable;
    std::function<void()> naturalSizeAvailable;

private:
    PlatformVideo::MediaFacts m_Facts;
    bool m_Exists = false;
    bool m_Playing = false;
    bool m_Stopped = false;
    std::weak_ptr<MoviePlayerController> m_Self;
};
