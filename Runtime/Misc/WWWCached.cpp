/*
 * Drives an asset bundle request through cache loads and downloads, one step for each poll. It
 * begins with a cache load, or with a plain download when caching is disabled; a failed load leads
 * to a download, and a finished download into the cache leads back to a load. At most one of
 * m_CacheLoad and m_Download is held at a time, and which one is held tells GetAssetBundle where
 * the bundle comes from. m_Done marks an outcome that later polls must not change, such as an
 * error or a cancel.
 */
#include "Runtime/Misc/WWWCached.h"

#include "Platform/URLLoading/URLConnection.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleLoadFromSources.h"
#include "Runtime/AssetBundles/AssetBundleUtility.h"
#include "Runtime/AssetBundles/ExtractAssetBundle.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Misc/AssetBundleUnloading.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Misc/WebStreamHost.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
constexpr double kPollSeconds = 0.05;
constexpr const char* kShutDownError =
    "The asset bundle could not be loaded from the cache: the engine is shutting down.";

} // namespace

WWWCached::WWWCached(const char* url, const Hash128& hash, uint32_t crc)
    : WWW(false, hash, crc), m_URL(url != nullptr ? url : "")
{
    if (!GetCachingManager().GetEnabled())
        StartDownload(false);
    else
        StartCacheLoad();
}

WWWCached::~WWWCached()
{
    ReleaseCacheLoad();
    ReleaseDownload();
}

void WWWCached::StartCacheLoad()
{
    // The pointer is overwritten without a release, so no earlier load may still be held.
    m_CacheLoad = new AssetBundleLoadFromCacheAsyncOperation(m_URL, m_Hash, m_Crc);
    m_CacheLoad->Execute();
}

void WWWCached::ReleaseCacheLoad()
{
    if (m_CacheLoad != nullptr)
        m_CacheLoad->Release();
    m_CacheLoad = nullptr;
}

void WWWCached::ReleaseDownload()
{
    if (m_Download != nullptr)
        m_Download->Release();
    m_Download = nullptr;
}

void WWWCached::StartDownload(bool cached)
{
    ReleaseDownload();
    printf_console("starting www download: %s\n", URLLoading::URLForLog(m_URL).c_str());
    m_Download = WWW::Create(m_URL.c_str(), nullptr, 0, Headers(), cached, m_Hash, m_Crc);
    // A new inner download starts with the priority in force now; later changes reach it through
    // SetThreadPriority.
    m_Download->SetThreadPriority(GetThreadPriority());
}

bool WWWCached::LoadSucceededWithBundle() const
{
    // A load that reports success but has instance ID 0 counts as failed, so the state machine
    // goes on to a download.
    return m_CacheLoad != nullptr && m_CacheLoad->IsDone() &&
           m_CacheLoad->GetResult() == AssetBundleLoadFromAsyncOperation::kSuccess &&
           m_CacheLoad->GetAssetBundleInstanceID() != 0;
}

// ---- the state machine -------------------------------------------------------------------

bool WWWCached::IsDownloadingDone()
{
    if (m_Done)
        return true;
    if (m_Download == nullptr && m_CacheLoad != nullptr && m_CacheLoad->IsDone())
    {
        if (!LoadSucceededWithBundle())
        {
            const auto result = m_CacheLoad->GetResult();
            // These two results are final and no download is tried. This poll still answers false;
            // the next one answers true because m_Done is set.
            if (result == AssetBundleLoadFromAsyncOperation::kIncompatible ||
                result == AssetBundleLoadFromAsyncOperation::kAlreadyLoaded)
            {
                m_Error = m_CacheLoad->GetResultStr();
                m_Done = true;
                return false;
            }
            ReleaseCacheLoad();
            // Here the bundle was already downloaded into the cache and still did not load.
            // Downloading into the cache again could repeat that cycle without end, so this
            // attempt bypasses it.
            if (m_LoadedAfterDownload)
                StartDownload(false);
            else
                StartDownload(GetCachingManager().GetIsReady());
            return false;
        }
        AssetBundle* bundle = dynamic_cast<AssetBundle*>(Object::IDToPointer(m_CacheLoad->GetAssetBundleInstanceID()));
        // Success leaves m_Done unset, so each later poll comes through here again and gets its
        // answer from the load that is still held.
        if (bundle == nullptr)
            return true;
        std::string error;
        if (TestAssetBundleCompatibility(*bundle, m_URL, error))
            return true;
        m_Error = error;
        m_Done = true;
        return false;
    }
    if (m_Download != nullptr && m_Download->IsDone())
    {
        const std::string error = m_Download->GetError();
        // A download into the cache does not hand out the bundle itself; success means a second
        // cache load has to fetch it.
        if (m_Download->IsCached())
        {
            if (error.empty())
            {
                // Set before the download is released, so progress stays at 1 during the second
                // load instead of falling back to 0.
                m_LoadedAfterDownload = true;
                printf_console("loading from cache: %s\n", URLLoading::URLForLog(m_URL).c_str());
                ReleaseDownload();
                StartCacheLoad();
                return false;
            }
            WebStream* stream = m_Download->GetOrvaneWebStream();
            // An error of the stream itself gets another try without the cache. Any other download
            // error ends the request.
            if (stream != nullptr && !stream->GetError().empty())
            {
                StartDownload(false); // once more, without the cache
                return false;
            }
            m_Error = error;
            m_Done = true;
            ReleaseDownload();
            return false;
        }
        // The download stays held on success, because GetAssetBundle extracts the bundle from it.
        if (error.empty())
            return true;
        m_Error = error;
        m_Done = true;
        ReleaseDownload();
        return false;
    }
    return false;
}

// ---- waits -------------------------------------------------------------------------------

bool WWWCached::WaitStep()
{
    // This only waits; the caller's next IsDone moves the state on, for example from a finished
    // download to the cache load.
    if (m_Download != nullptr)
        m_Download->BlockUntilDone();
    if (m_CacheLoad != nullptr)
    {
        PreloadManager* preload = GetPreloadManagerIfExists();
        if (preload == nullptr)
        {
            // Nothing will ever finish the load.
            m_Error = kShutDownError;
            m_Done = true;
            return false;
        }
        // The preload manager is updated from this loop so that the load can advance while the
        // calling thread is waiting.
        preload->UpdatePreloading();
    }
    Thread::Sleep(kPollSeconds);
    return true;
}

void WWWCached::BlockUntilDone()
{
    while (!IsDone())
        if (!WaitStep())
            return;
}

AssetBundle* WWWCached::GetAssetBundle()
{
    BlockUntilDone();
    // After a failed download neither object is held and the result is null.
    if (m_Download != nullptr)
        return ExtractAssetBundle(*m_Download);
    if (m_CacheLoad != nullptr)
    {
        // From here on the caller has the bundle, so Cancel must not unload it.
        m_BundleHandedOut = true;
        return m_CacheLoad->GetAssetBundle();
    }
    return nullptr;
}

void WWWCached::Cancel()
{
    if (m_Download != nullptr)
        m_Download->Cancel();
    if (m_CacheLoad != nullptr && !m_BundleHandedOut)
    {
        // Only a finished load can give up its bundle, so Cancel blocks until the load is done or
        // the preload manager is gone.
        while (!m_CacheLoad->IsDone())
        {
            PreloadManager* preload = GetPreloadManagerIfExists();
            if (preload == nullptr)
            {
                m_Error = kShutDownError;
                break;
            }
            preload->UpdatePreloading();
            Thread::Sleep(kPollSeconds);
        }
        // Nobody has received this bundle, so it is unloaded here rather than left loaded after
        // the cancel.
        if (LoadSucceededWithBundle())
            if (AssetBundle* bundle = m_CacheLoad->GetAssetBundle())
                UnloadAssetBundle(*bundle, true);
    }
    // Later polls stop at this flag and start no further load or download.
    m_Done = true;
}

// ---- what it answers ---------------------------------------------------------------------

const uint8_t* WWWCached::GetData()
{
    ErrorString(kDataAccessError);
    return nullptr;
}

const uint8_t* WWWCached::GetPartialData()
{
    ErrorString(kDataAccessError);
    return nullptr;
}

size_t WWWCached::GetSize()
{
    ErrorString(kDataAccessError);
    return 0;
}

size_t WWWCached::GetPartialSize()
{
    ErrorString(kDataAccessError);
    return 0;
}

double WWWCached::GetETA()
{
    if (m_LoadedAfterDownload || LoadSucceededWithBundle())
        return 0.0;
    return m_Download != nullptr ? m_Download->GetETA() : 0.0;
}

float WWWCached::GetProgress()
{
    if (m_LoadedAfterDownload || LoadSucceededWithBundle())
        return 1.0f;
    return m_Download != nullptr ? m_Download->GetProgress() : 0.0f;
}

std::string WWWCached::GetError()
{
    // The stored error comes first because a failed download is released and can no longer be
    // asked.
    if (!m_Error.empty())
        return m_Error;
    return m_Download != nullptr ? m_Download->GetError() : std::string();
}

bool WWWCached::HasDownloadedOrMayBlock()
{
    const std::string error = GetError();
    if (!error.empty())
    {
        ErrorString(("You are trying to load data from a www stream which had the following error when "
                     "downloading.\n" +
                     error)
                        .c_str());
        return false;
    }
    return m_Download != nullptr ? m_Download->HasDownloadedOrMayBlock() : true;
}

void WWWCached::SetThreadPriority(int priority)
{
    // Stored even when no download exists, as one may start later after a failed cache load.
    m_ThreadPriority.store(priority, std::memory_order_relaxed);
    if (m_Download != nullptr)
        m_Download->SetThreadPriority(priority);
}
