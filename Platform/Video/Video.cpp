#include "Platform/Video/Video.h"

#include "Platform/Application/RunLoop.h"

#include <map>
#include <sys/stat.h>

namespace PlatformVideo
{
namespace
{
struct State
{
    std::map<std::string, MediaFacts> facts;
    bool playerViewController = true;
    bool moviePlayer = true;
    PlayerViewController* presented = nullptr;
};

State& Get()
{
    static State state;
    return state;
}
} // namespace

void SetMediaFacts(const std::string& path, const MediaFacts& facts)
{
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
    Get().presented = nullptr;
}

std::string FilePathOfURL(const std::string& url)
{
    const std::string kScheme = "file://";
    return url.compare(0, kScheme.size(), kScheme) == 0 ? url.substr(kScheme.size()) : std::string();
}

MediaFacts FactsFor(const std::string& path)
{
    auto found = Get().facts.find(path);
    return found == Get().facts.end() ? MediaFacts() : found->second;
}

bool IsRegularFile(const std::string& path)
{
    struct stat info;
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

PlayerViewController*& Presented()
{
    return Get().presented;
}
} // namespace PlatformVideo

// ---- Assets ----

std::shared_ptr<VideoAsset> VideoAsset::WithURL(const std::string& url)
{
    if (url.empty())
        return nullptr;
    auto asset = std::make_shared<VideoAsset>();
    asset->m_URL = url;
    asset->m_Self = asset;
    const std::string path = PlatformVideo::FilePathOfURL(url);
    asset->m_Exists = PlatformVideo::IsRegularFile(path);
    asset->m_Facts = PlatformVideo::FactsFor(path);
    return asset;
}

void VideoAsset::LoadValuesAsynchronously(const std::vector<std::string>&, std::function<void()> completion)
{
    std::weak_ptr<VideoAsset> weak = m_Self;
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
        if (error)
            *error = m_Facts.keyError;
        return kKeyFailed;
    }
    return kKeyLoaded;
}

bool VideoAsset::IsPlayable() const
{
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
    ++m_Generation;
    if (m_Item)
        m_Item->BecomeCurrent();
    if (currentItemObserver)
        currentItemObserver(m_Item);
    if (m_Rate != 0.0f)
        ScheduleEnd();
}

void VideoPlayerEngine::SetRate(float rate)
{
    m_Rate = rate;
    ++m_Generation;
    if (rate != 0.0f)
        ScheduleEnd();
}

void VideoPlayerEngine::SeekToTime(double seconds)
{
    m_Time = seconds < 0 ? 0 : seconds;
    ++m_Generation;
    if (m_Rate != 0.0f)
        ScheduleEnd();
}

void VideoPlayerEngine::ScheduleEnd()
{
    if (!m_Item || m_Item->GetStatus() != VideoPlayerItem::kStatusReadyToPlay)
        return;
    const double remaining = m_Item->Duration() - m_Time;
    std::weak_ptr<VideoPlayerEngine> weak = m_Self;
    const unsigned generation = m_Generation;
    RunLoop::Main().PerformAfterDelay(
        [weak, generation]
        {
            std::shared_ptr<VideoPlayerEngine> player = weak.lock();
            if (!player || player->m_Generation != generation || !player->m_Item)
                return;
            player->m_Time = player->m_Item->Duration();
            player->m_Rate = 0.0f;
            std::shared_ptr<VideoPlayerItem> item = player->m_Item;
            if (item->didPlayToEnd)
                item->didPlayToEnd();
        },
        remaining);
}

// ---- Player controller ----

void PlayerViewController::Present()
{
    PlatformVideo::Presented() = this;
}

void PlayerViewController::Dismiss()
{
    if (PlatformVideo::Presented() != this)
        return;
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
    m_Stopped = true;
}
