/*
 * Plays media by the clock alone: facts registered per file path decide sizes, durations and
 * failures, and the main run loop delivers the results. Assets and movie players copy those facts
 * when they are made, so the facts must be set before a URL is opened. An asset is wrapped in an
 * item and handed to an engine, which has the item resolve its status and later fires its end
 * callback. Deferred steps hold weak references, so an object released in the meantime is skipped.
 * The facts, the two availability switches and the presented controller share one process-wide
 * state.
 */
#include "Platform/Video/Video.h"

#include "Platform/Application/RunLoop.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <sys/stat.h>

const char* const kAudioSessionRouteChangeNotification = "AVAudioSessionRouteChangeNotification";

namespace PlatformVideo
{
namespace
{
struct State
{
    // Keyed by plain file path, not by URL.
    std::map<std::string, MediaFacts> facts;
    bool playerViewController = true;
    bool moviePlayer = true;
    // Not owned: the controller's destructor clears it.
    PlayerViewController* presented = nullptr;
};

State& Get()
{
    // Built on first use, so a caller running during static initialization still finds it ready.
    static State state;
    return state;
}
} // namespace

void SetMediaFacts(const std::string& path, const MediaFacts& facts)
{
    // Replaces earlier facts for the path, but assets and movies already made keep their copy.
    Get().facts[path] = facts;
}

void SetPlayerViewControllerAvailable(bool available)
{
    Get().playerViewController = available;
}

bool PlayerViewControllerAvailable()
{
    return Get().playerViewController;
}

void SetMoviePlayerCanBeMade(bool canBeMade)
{
    Get().moviePlayer = canBeMade;
}

void ResetForTests()
{
    Get().facts.clear();
    Get().playerViewController = true;
    Get().moviePlayer = true;
    // Only forgets the controller; its didDismiss is not called.
    Get().presented = nullptr;
}

std::string FilePathOfURL(const std::string& url)
{
    const std::string kScheme = "file://";
    return url.compare(0, kScheme.size(), kScheme) == 0 ? url.substr(kScheme.size()) : std::string();
}

MediaFacts FactsFor(const std::string& path)
{
    // Looks up with find rather than operator[], so asking about an unknown path adds no entry and
    // gives the default facts.
    auto found = Get().facts.find(path);
    return found == Get().facts.end() ? MediaFacts() : found->second;
}

bool IsRegularFile(const std::string& path)
{
    struct stat info;
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Returns a reference to the stored pointer itself, so callers both read and assign through it.
PlayerViewController*& Presented()
{
    return Get().presented;
}
} // namespace PlatformVideo

namespace
{
double ClockSeconds()
{
    // The steady clock ignores changes to the wall clock. Only differences between two readings
    // mean anything.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
} // namespace

// ---- Assets ----

std::shared_ptr<VideoAsset> VideoAsset::WithURL(const std::string& url)
{
    if (url.empty())
        return nullptr;
    auto asset = std::make_shared<VideoAsset>();
    asset->m_URL = url;
    // The deferred load locks this reference. Without it the lock would fail and the completion
    // would not run.
    asset->m_Self = asset;
    const std::string path = PlatformVideo::FilePathOfURL(url);
    // Checked once, here: a file created or removed later does not change the answer.
    asset->m_Exists = PlatformVideo::IsRegularFile(path);
    asset->m_Facts = PlatformVideo::FactsFor(path);
    return asset;
}

void VideoAsset::LoadValuesAsynchronously(const std::vector<std::string>&, std::function<void()> completion)
{
    std::weak_ptr<VideoAsset> weak = m_Self;
    // The key names are ignored, as one load covers them all. The loaded flag is set before the
    // completion so that the completion can read the final status, and the locked pointer keeps
    // the asset alive while it runs.
    RunLoop::Main().PerformAfterDelay(
        [weak, completion = std::move(completion)]
        {
            std::shared_ptr<VideoAsset> asset = weak.lock();
            if (!asset)
                return;
            asset->m_Loaded = true;
            completion();
        },
        0.0);
}

VideoAsset::KeyStatus VideoAsset::StatusOfValue(const std::string&, std::string* error) const
{
    if (!m_Loaded)
        return kKeyUnknown;
    if (!m_Facts.keyError.empty())
    {
        // The error string is written on failure only; other results leave the caller's text as it
        // was.
        if (error)
            *error = m_Facts.keyError;
        return kKeyFailed;
    }
    return kKeyLoaded;
}

bool VideoAsset::IsPlayable() const
{
    // False until the load's turn has run, even for a file that exists.
    return m_Loaded && m_Exists;
}

// ---- Items ----

std::shared_ptr<VideoPlayerItem> VideoPlayerItem::WithAsset(std::shared_ptr<VideoAsset> asset)
{
    auto item = std::make_shared<VideoPlayerItem>();
    item->m_Asset = std::move(asset);
    item->m_Self = item;
    return item;
}

void VideoPlayerItem::BecomeCurrent()
{
    // An item resolves once. Making it current again, in this engine or another, neither repeats
    // the observer call nor changes a settled status.
    if (m_Scheduled || m_Status != kStatusUnknown)
        return;
    m_Scheduled = true;
    std::weak_ptr<VideoPlayerItem> weak = m_Self;
    RunLoop::Main().PerformAfterDelay(
        [weak]
        {
            std::shared_ptr<VideoPlayerItem> item = weak.lock();
            if (!item)
                return;
            // Status and error are both stored before the observer is called, so it can read the
            // reason for a failure.
            const std::string& failure = item->m_Asset->Facts().itemError;
            item->m_Status = failure.empty() ? kStatusReadyToPlay : kStatusFailed;
            item->m_Error = failure;
            if (item->statusObserver)
                item->statusObserver(item->m_Status);
        },
        0.0);
}

// ---- Player ----

std::shared_ptr<VideoPlayerEngine> VideoPlayerEngine::WithItem(std::shared_ptr<VideoPlayerItem> item)
{
    auto player = std::make_shared<VideoPlayerEngine>();
    player->m_Self = player;
    player->m_Item = std::move(item);
    if (player->m_Item)
        player->m_Item->BecomeCurrent();
    return player;
}

void VideoPlayerEngine::ReplaceCurrentItem(std::shared_ptr<VideoPlayerItem> item)
{
    m_Item = std::move(item);
    m_Time = 0.0;
    m_TimeBase = ClockSeconds();
    // Makes the old item's pending end stale. The rate is kept, so a playing engine goes on with
    // the new item from time 0.
    ++m_Generation;
    if (m_Item)
        m_Item->BecomeCurrent();
    if (currentItemObserver)
        currentItemObserver(m_Item);
    // Read after the observer has run, because the observer may have changed the rate.
    if (m_Rate != 0.0f)
        ScheduleEnd();
}

double VideoPlayerEngine::CurrentTime() const
{
    if (m_Rate == 0.0f)
        return m_Time;
    // With m_Time 2, a rate of 2 and 1.5 seconds since the base, the time is 5, before it is
    // limited to the duration.
    const double time = m_Time + (ClockSeconds() - m_TimeBase) * m_Rate;
    const double end = m_Item ? m_Item->Duration() : 0.0;
    // The upper limit is at least m_Time, so a seek to 12 in a 10-second item stays at 12 while
    // playing instead of jumping back.
    return std::clamp(time, 0.0, std::max(end, m_Time));
}

void VideoPlayerEngine::SetRate(float rate)
{
    // Time run at the old rate must be banked before m_Rate changes; otherwise the whole span
    // since the base would be counted at the new rate.
    m_Time = CurrentTime();
    m_TimeBase = ClockSeconds();
    m_Rate = rate;
    ++m_Generation;
    if (rate != 0.0f)
        ScheduleEnd();
}

void VideoPlayerEngine::SeekToTime(double seconds)
{
    m_Time = seconds < 0 ? 0 : seconds;
    m_TimeBase = ClockSeconds();
    ++m_Generation;
    if (m_Rate != 0.0f)
        ScheduleEnd();
}

void VideoPlayerEngine::ScheduleEnd()
{
    // An item that is not ready reports a duration of 0, which would end it at once, so nothing is
    // scheduled for it.
    if (!m_Item || m_Item->GetStatus() != VideoPlayerItem::kStatusReadyToPlay)
        return;
    const double remaining = m_Item->Duration() - CurrentTime();
    std::weak_ptr<VideoPlayerEngine> weak = m_Self;
    // If this end is scheduled at generation 3 and a pause makes it 4, the callback sees the
    // mismatch and does nothing.
    const unsigned generation = m_Generation;
    RunLoop::Main().PerformAfterDelay(
        [weak, generation]
        {
            std::shared_ptr<VideoPlayerEngine> player = weak.lock();
            if (!player || player->m_Generation != generation || !player->m_Item)
                return;
            player->m_Time = player->m_Item->Duration();
            player->m_TimeBase = ClockSeconds();
            player->m_Rate = 0.0f;
            // The handler may replace the current item, so this copy keeps the finished one alive
            // while its own callback runs. Time and rate are settled first, so the handler finds
            // the engine stopped at the end.
            std::shared_ptr<VideoPlayerItem> item = player->m_Item;
            if (item->didPlayToEnd)
                item->didPlayToEnd();
        },
        remaining);
}

// ---- Reader ----

std::shared_ptr<VideoAssetReader> VideoAssetReader::WithAsset(std::shared_ptr<VideoAsset> asset, std::string* error)
{
    // A missing asset and a non-file URL both become an empty path, which the one check below
    // refuses.
    const std::string path = asset ? PlatformVideo::FilePathOfURL(asset->URL()) : std::string();
    if (!PlatformVideo::IsRegularFile(path))
    {
        if (error)
            *error = "The file cannot be read";
        return nullptr;
    }
    auto reader = std::make_shared<VideoAssetReader>();
    reader->m_Asset = std::move(asset);
    reader->m_Duration = reader->m_Asset->Duration();
    return reader;
}

void VideoAssetReader::SetTimeRange(double start, double duration)
{
    // The range is taken as given, not cut to the asset's duration.
    m_Start = start;
    m_Duration = duration;
}

bool VideoAssetReader::StartReading()
{
    // A reader starts once. A second start fails it and also ends a reading under way.
    if (!m_HasOutput || m_Status != kStatusUnknown)
    {
        m_Status = kStatusFailed;
        m_Error = m_HasOutput ? "Reading has already started" : "No output to read into";
        return false;
    }
    m_Status = kStatusReading;
    return true;
}

std::unique_ptr<VideoSampleBuffer> VideoAssetReader::CopyNextSampleBuffer()
{
    if (m_Status != kStatusReading)
        return nullptr;
    const PlatformVideo::MediaFacts& facts = m_Asset->Facts();
    const double rate = facts.frameRate > 0 ? facts.frameRate : 30.0;
    // Computed from the frame count rather than summed, so rounding does not build up: from 1.0 at
    // 30 frames a second, frame 15 is at 1.5.
    const double time = m_Start + static_cast<double>(m_NextFrame) / rate;
    // The end is exclusive: one second from 0 at 30 a second gives frames 0 to 29. A duration of 0
    // completes on the first call.
    if (time >= m_Start + m_Duration)
    {
        m_Status = kStatusCompleted;
        return nullptr;
    }
    ++m_NextFrame;
    auto sample = std::make_unique<VideoSampleBuffer>();
    sample->presentationTime = time;
    // Sizes from the test API are bounded before a frame of them is made.
    sample->width = static_cast<int>(std::clamp(facts.naturalSize.width, 0.0f, 4096.0f));
    sample->height = static_cast<int>(std::clamp(facts.naturalSize.height, 0.0f, 4096.0f));
    // At most 4096 x 4096 x 4, or 67,108,864 bytes. A zero width or height gives an empty buffer,
    // but the sample still carries its time.
    sample->bgra.assign(static_cast<size_t>(sample->width) * static_cast<size_t>(sample->height) * 4, 0);
    return sample;
}

void VideoAssetReader::CancelReading()
{
    // A completed or failed reader keeps its status.
    if (m_Status == kStatusReading || m_Status == kStatusUnknown)
        m_Status = kStatusCancelled;
}

// ---- Player controller ----

void PlayerViewController::Present()
{
    // Takes the place of a controller already presented without calling that one's didDismiss.
    PlatformVideo::Presented() = this;
}

void PlayerViewController::Dismiss()
{
    if (PlatformVideo::Presented() != this)
        return;
    // Cleared before the callback, so the handler sees the controller as gone and may present
    // another.
    PlatformVideo::Presented() = nullptr;
    if (didDismiss)
        didDismiss(this);
}

bool PlayerViewController::IsPresented() const
{
    return PlatformVideo::Presented() == this;
}

PlayerViewController::~PlayerViewController()
{
    // Prevents a dangling pointer when a presented controller is destroyed; didDismiss is not
    // called here.
    if (PlatformVideo::Presented() == this)
        PlatformVideo::Presented() = nullptr;
}

PlayerViewController* PresentedPlayerViewController()
{
    return PlatformVideo::Presented();
}

// ---- Movie player ----

std::shared_ptr<MoviePlayerController> MoviePlayerController::WithContentURL(const std::string& url)
{
    if (!PlatformVideo::Get().moviePlayer)
        return nullptr;
    auto movie = std::make_shared<MoviePlayerController>();
    movie->m_Self = movie;
    const std::string path = PlatformVideo::FilePathOfURL(url);
    movie->m_Exists = PlatformVideo::IsRegularFile(path);
    movie->m_Facts = PlatformVideo::FactsFor(path);
    return movie;
}

void MoviePlayerController::PrepareToPlay()
{
    std::weak_ptr<MoviePlayerController> weak = m_Self;
    // Each step checks the movie again: a handler may finish (and release) it.
    RunLoop::Main().PerformAfterDelay(
        [weak]
        {
            // A missing file still reports source type 0 and media types 0, then the sequence
            // stops before the natural size and no finish follows.
            if (auto movie = weak.lock(); movie && !movie->m_Stopped && movie->sourceTypeAvailable)
                movie->sourceTypeAvailable(movie->SourceType());
            if (auto movie = weak.lock(); movie && !movie->m_Stopped && movie->mediaTypesAvailable)
                movie->mediaTypesAvailable(movie->MediaTypes());
            auto movie = weak.lock();
            if (!movie || movie->m_Stopped || !movie->m_Exists)
                return;
            if (movie->naturalSizeAvailable)
                movie->naturalSizeAvailable();
            movie->m_Playing = true;
            RunLoop::Main().PerformAfterDelay(
                [weak]
                {
                    auto finished = weak.lock();
                    if (finished && !finished->m_Stopped && finished->playbackDidFinish)
                        finished->playbackDidFinish();
                },
                movie->m_Facts.duration);
        },
        0.0);
}

void MoviePlayerController::Stop()
{
    m_Playing = false;
    // Not cleared again by Stop or PrepareToPlay, so pending steps fall silent and a stopped movie
    // does not report a finish.
    m_Stopped = true;
}
