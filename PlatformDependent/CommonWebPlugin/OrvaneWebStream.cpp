#include "PlatformDependent/CommonWebPlugin/OrvaneWebStream.h"

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleLoadFromStreamAsyncOperation.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Misc/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Hash128.h"

#include <mutex>

namespace
{
Mutex& StreamMutex()
{
    static Mutex s_Mutex;
    return s_Mutex;
}

// The head of the intrusive list of live streams.
OrvaneWebStream*& StreamListHead()
{
    static OrvaneWebStream* s_Head = nullptr;
    return s_Head;
}

RegisterRuntimeInitializeAndCleanup s_WebStreamCallbacks([](void*) { InitializeOrvaneWebStreams(); },
                                                         [](void*) { CleanupOrvaneWebStreams(); });
} // namespace

// ---- the list ----------------------------------------------------------------------------

void InitializeOrvaneWebStreams()
{
    // The list is made on first use and outlives every run-time: nothing to set up, and a
    // stream still alive from an earlier run must stay linked.
}

void CleanupOrvaneWebStreams()
{
    // The list holds no reference (a stream's first belongs to its download), so its streams
    // are only unlinked here: each dies with its download's last release.
    Mutex::AutoLock lock(StreamMutex());
    for (OrvaneWebStream* s = StreamListHead(); s != nullptr;)
    {
        OrvaneWebStream* next = s->m_Next;
        s->m_Prev = s->m_Next = nullptr;
        s->m_Listed = false;
        s = next;
    }
    StreamListHead() = nullptr;
}

OrvaneWebStream::OrvaneWebStream(const std::string& url, const Hash128& hash, uint32_t crc, bool cached)
{
    m_Decoder = new AssetBundleLoadFromStreamAsyncOperation(url, crc, true);
    if (cached)
        m_Decoder->SetCacheKey(GetCachingManager().GetCurrentCache().URLToPath(url, hash));
    Mutex::AutoLock lock(StreamMutex());
    OrvaneWebStream*& head = StreamListHead();
    m_Next = head;
    if (head != nullptr)
        head->m_Prev = this;
    head = this;
    m_Listed = true;
}

OrvaneWebStream::~OrvaneWebStream()
{
    if (m_Decoder != nullptr)
    {
        // Never integrated: the creator's and the work's references both go.
        m_Decoder->Release();
        m_Decoder->Release();
    }
}

void OrvaneWebStream::Retain()
{
    Mutex::AutoLock lock(StreamMutex());
    ++m_RefCount;
}

void OrvaneWebStream::Release()
{
    {
        Mutex::AutoLock lock(StreamMutex());
        if (--m_RefCount > 0)
            return;
        UnlinkLocked();
    }
    delete this;
}

void OrvaneWebStream::UnlinkLocked()
{
    if (!m_Listed)
        return;
    if (m_Prev != nullptr)
        m_Prev->m_Next = m_Next;
    else
        StreamListHead() = m_Next;
    if (m_Next != nullptr)
        m_Next->m_Prev = m_Prev;
    m_Prev = m_Next = nullptr;
    m_Listed = false;
}

// ---- feeding, on the download's thread ---------------------------------------------------

void OrvaneWebStream::FeedDownloadData(const void* bytes, size_t length, bool final)
{
    if (m_Decoder == nullptr)
        return;
    std::lock_guard<std::mutex> feeding(m_FeedMutex);
    m_BytesFed.fetch_add(static_cast<uint32_t>(length), std::memory_order_relaxed);
    if (!m_Failed.load(std::memory_order_relaxed) && !m_Decoder->FeedStream(bytes, (unsigned long)length))
    {
        m_Error = m_Decoder->GetResultStr();
        m_Failed.store(true, std::memory_order_release);
    }
    if (!m_Failed.load(std::memory_order_relaxed) && final)
    {
        if (m_Decoder->FinalizeStream())
            m_Cached.store(!m_Decoder->GetCacheKey().empty(), std::memory_order_release);
        else
        {
            m_Error = m_Decoder->GetResultStr();
            m_Failed.store(true, std::memory_order_release);
        }
    }
    // Written last: whoever sees it sees the outcome.
    if (final)
        m_AllDataFed.store(true, std::memory_order_release);
}

// Called for a download that ends without its final feed (cancelled): every wait ends.
void OrvaneWebStream::Fail(const std::string& error)
{
    std::lock_guard<std::mutex> feeding(m_FeedMutex); // a feed under way ends first
    if (!m_AllDataFed.load(std::memory_order_acquire))
    {
        m_Error = error;
        m_Failed.store(true, std::memory_order_release);
        m_AllDataFed.store(true, std::memory_order_release);
    }
}

// ---- the main thread ---------------------------------------------------------------------

void OrvaneWebStream::UpdateProgress()
{
    Mutex::AutoLock lock(StreamMutex());
    if (m_Failed.load(std::memory_order_acquire) || m_Decoder == nullptr ||
        !m_AllDataFed.load(std::memory_order_acquire))
        return;
    m_Ready.store(true, std::memory_order_release);
    UnlinkLocked();
}

void OrvaneWebStream::UpdateAllOrvaneWebStreams()
{
    Mutex::AutoLock lock(StreamMutex());
    for (OrvaneWebStream* s = StreamListHead(); s != nullptr;)
    {
        OrvaneWebStream* next = s->m_Next; // the update may unlink s
        s->UpdateProgress();
        s = next;
    }
}

void OrvaneWebStream::WaitForThreadDecompression()
{
    while (!m_AllDataFed.load(std::memory_order_acquire))
        Thread::Sleep(0.001);
    UpdateProgress();
}

void OrvaneWebStream::SetDecompressionPriority(int priority)
{
    // A feed on the download's thread makes the decoder's converter and its thread.
    std::lock_guard<std::mutex> feeding(m_FeedMutex);
    if (m_Decoder != nullptr)
        m_Decoder->SetPriority(priority);
}

uint64_t OrvaneWebStream::GetEstimatedDownloadSize() const
{
    return m_Decoder != nullptr ? m_Decoder->GetExpectedStreamSize() : 0;
}

bool OrvaneWebStream::IsFinished() const
{
    return m_Failed.load(std::memory_order_acquire) ||
           (m_AllDataFed.load(std::memory_order_acquire) && m_Ready.load(std::memory_order_acquire));
}

int OrvaneWebStream::GetAssetBundleInstanceId()
{
    if (m_BundleInstanceID != 0)
        return m_BundleInstanceID;
    if (m_Failed.load(std::memory_order_acquire) || m_Decoder == nullptr)
        return 0;
    m_Decoder->IntegrateImmediately(); // drops the work's reference
    m_BundleInstanceID = m_Decoder->GetAssetBundleInstanceID();
    m_Decoder->Release();
    m_Decoder = nullptr;
    return m_BundleInstanceID;
}

std::string OrvaneWebStream::GetError() const
{
    std::lock_guard<std::mutex> feeding(m_FeedMutex);
    return m_Error;
}

size_t OrvaneWebStream::GetLiveStreamCountForTests()
{
    Mutex::AutoLock lock(StreamMutex());
    size_t count = 0;
    for (OrvaneWebStream* s = StreamListHead(); s != nullptr; s = s->m_Next)
        ++count;
    return count;
}
