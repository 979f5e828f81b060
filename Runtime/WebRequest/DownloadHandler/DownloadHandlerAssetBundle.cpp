/*
 * Feeds a downloaded asset bundle to a load operation piece by piece, without gathering the body
 * itself. Prepare chooses between a cached archive, which needs no stream, and streaming;
 * completion then finalises the stream, and the first GetAssetBundle after that integrates the
 * bundle. The stage passes the outcome of each step to the next, and a failure blocks the later
 * ones. The mutex keeps progress polls away from the operation while it is fed, finalised or
 * detached.
 */
#include "Runtime/WebRequest/DownloadHandler/DownloadHandlerAssetBundle.h"

#include "Runtime/AssetBundles/AssetBundleLoadFromStreamAsyncOperation.h"
#include "Runtime/Misc/AssetBundleUnloading.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/LogAssert.h"

DownloadHandlerAssetBundle::DownloadHandlerAssetBundle(const std::string& url, uint32_t expectedCrc)
    : m_Operation(new AssetBundleLoadFromStreamAsyncOperation(url, expectedCrc, true))
{
}

DownloadHandlerAssetBundle::DownloadHandlerAssetBundle(const std::string& url, const Hash128& version,
                                                       uint32_t expectedCrc)
    : DownloadHandlerAssetBundle(url, expectedCrc)
{
    // The key is what makes Prepare try the cache; without a version it is not set here.
    m_Operation->SetCacheKey(GetCachingManager().GetCurrentCache().URLToPath(url, version));
}

DownloadHandlerAssetBundle::~DownloadHandlerAssetBundle()
{
    ReleaseOperation();
}

void DownloadHandlerAssetBundle::ReleaseOperation()
{
    AssetBundleLoadFromStreamAsyncOperation* operation = nullptr;
    {
        const std::lock_guard<std::mutex> lock(m_OperationMutex);
        operation = m_Operation;
        // Cleared under the lock, so later polls see null and a second call, such as the
        // destructor after an abort, releases nothing twice. The release itself runs outside the
        // lock.
        m_Operation = nullptr;
    }
    if (operation == nullptr)
        return;
    // Never integrated: the creator's and the work's references both go.
    if (!m_Integrated)
        operation->Release();
    operation->Release();
}

int DownloadHandlerAssetBundle::Prepare()
{
    // A cache hit skips streaming: the stage is already complete and 1 is returned. An empty key
    // or a failed cache load falls back to the download.
    if (m_Operation != nullptr && !m_Operation->GetCacheKey().empty() && m_Operation->LoadCachedArchive())
    {
        m_Stage.store(kStageContentComplete, std::memory_order_release);
        return 1;
    }
    m_Stage.store(kStageStreaming, std::memory_order_release);
    return 0;
}

bool DownloadHandlerAssetBundle::FeedOperation(const void* data, size_t length)
{
    // The first piece makes the decoder's converter, which the progress and length read.
    const std::lock_guard<std::mutex> lock(m_OperationMutex);
    return m_Operation->FeedStream(data, static_cast<unsigned long>(length));
}

size_t DownloadHandlerAssetBundle::OnReceiveData(const void* data, size_t length)
{
    // Taking 0 bytes of a piece is a short write, which ends the exchange.
    if (m_Operation == nullptr || m_AssetBundle != nullptr || GetStage() == kStageFailed)
        return 0;
    if (GetStage() == kStageStreaming)
    {
        // Checked before decoding, so bytes past the limit never reach the operation.
        if (!AdmitBytes(length))
        {
            ErrorString(Format("Error while downloading Asset Bundle: the body is larger than %zu bytes", GetMaxBytes())
                            .c_str());
            m_Stage.store(kStageFailed, std::memory_order_release);
            return 0;
        }
        if (!FeedOperation(data, length))
        {
            ErrorString(
                Format("Error while downloading Asset Bundle: %s", m_Operation->GetResultStr().c_str()).c_str());
            m_Stage.store(kStageFailed, std::memory_order_release);
            return 0;
        }
        m_ReceivedBytes.fetch_add(static_cast<uint32_t>(length), std::memory_order_relaxed);
    }
    // Outside the streaming stage, as after a cache hit, the piece is reported as taken but
    // dropped.
    return length;
}

void DownloadHandlerAssetBundle::OnReceiveContentLength(size_t length)
{
    // Refused before a byte is decoded: the first data callback fails the stage and the exchange.
    AdmitContentLength(length);
}

void DownloadHandlerAssetBundle::OnCompleteContent()
{
    // A cached or failed load has no stream to finalise.
    if (GetStage() == kStageStreaming && m_Operation != nullptr && m_AssetBundle == nullptr)
    {
        bool finalized = false;
        {
            // The decoder's converter goes here, while scripts may be reading progress through it.
            const std::lock_guard<std::mutex> lock(m_OperationMutex);
            finalized = m_Operation->FinalizeStream();
        }
        if (finalized)
            m_Stage.store(kStageContentComplete, std::memory_order_release);
        else
        {
            ErrorString(
                Format("Error while downloading Asset Bundle: %s", m_Operation->GetResultStr().c_str()).c_str());
            m_Stage.store(kStageFailed, std::memory_order_release);
        }
    }
    // Set on failure too, and after the stage, so a caller that sees done finds the final stage.
    SetDone();
}

void DownloadHandlerAssetBundle::OnAbort()
{
    // The bundle is unloaded before its operation is released.
    if (m_AssetBundle != nullptr)
        UnloadAssetBundle(*m_AssetBundle, true);
    m_AssetBundle = nullptr;
    ReleaseOperation();
    // An obtained stage stays as it is, yet GetAssetBundle answers null from now on because the
    // pointer was cleared.
    if (GetStage() != kStageBundleObtained)
        m_Stage.store(kStageFailed, std::memory_order_release);
}

// A poll that finds the worker inside the operation (finalising a large bundle can take a while)
// answers what the last poll read rather than hold up the main thread.
size_t DownloadHandlerAssetBundle::GetLength() const
{
    std::unique_lock<std::mutex> lock(m_OperationMutex, std::try_to_lock);
    if (lock.owns_lock())
        m_LastLength.store(m_Operation != nullptr ? static_cast<size_t>(m_Operation->GetDownloadedBytes()) : 0,
                           std::memory_order_relaxed);
    return m_LastLength.load(std::memory_order_relaxed);
}

float DownloadHandlerAssetBundle::GetProgress() const
{
    std::unique_lock<std::mutex> lock(m_OperationMutex, std::try_to_lock);
    if (lock.owns_lock())
        m_LastProgress.store(m_Operation != nullptr ? m_Operation->GetProgress() : 0.0f, std::memory_order_relaxed);
    return m_LastProgress.load(std::memory_order_relaxed);
}

AssetBundle* DownloadHandlerAssetBundle::GetAssetBundle()
{
    // Passes only once: each outcome moves the stage on, so later calls return the stored pointer,
    // or null after a failure.
    if (GetStage() == kStageContentComplete && m_Operation != nullptr && m_AssetBundle == nullptr)
    {
        m_Operation->IntegrateImmediately();
        // Set before the result is looked at: a failed integration counts as well, and
        // ReleaseOperation then gives back one reference instead of two.
        m_Integrated = true;
        m_AssetBundle = m_Operation->GetAssetBundle();
        if (m_Operation->GetResult() != AssetBundleLoadFromAsyncOperation::kSuccess || m_AssetBundle == nullptr)
        {
            ErrorString(Format("Error while getting Asset Bundle: %s", m_Operation->GetResultStr().c_str()).c_str());
            // A bundle that comes with a failed result is not handed out.
            m_AssetBundle = nullptr;
            m_Stage.store(kStageFailed, std::memory_order_release);
        }
        else
            m_Stage.store(kStageBundleObtained, std::memory_order_release);
    }
    return m_AssetBundle;
}
