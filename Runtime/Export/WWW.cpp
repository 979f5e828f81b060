/*
 * Implements what all downloads share: creation, reference counting, the wait for completion and
 * the feeding of an asset-bundle body into a web stream while it arrives. The download's thread
 * calls FeedOrvaneWebStream after each chunk; once the signature is recognised, a stream is made
 * and published through an atomic pointer, and from then on IsDone follows the stream instead of
 * the transfer. A mutex settles whether a cancel or the creation of the stream comes first.
 * CallWhenDone polls through the delayed call manager and keeps its own reference to the download
 * until the arrangement is cleaned up.
 */
#include "Runtime/Export/WWW.h"

#include "Platform/URLLoading/URLConnection.h"
#include "PlatformDependent/iPhonePlayer/TimeSinceStartup.h"
#include "PlatformDependent/iPhonePlayer/iPhoneWWW.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Misc/InitializeEngine.h"
#include "Runtime/Misc/WebStreamHost.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/ArchiveStorageHeader.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/MemoryFile.h"

#include <algorithm>
#include <cstring>

namespace
{
// The longest signature is 13 characters; the reader looks at 17 before giving up.
constexpr size_t kSignatureWindow = 18;

// Whether the bytes so far can still start an archive signature (with its zero byte).
bool CouldStartSignature(const uint8_t* bytes, size_t size)
{
    const char* signatures[] = {ArchiveStorageHeader::kSignatureFS, ArchiveStorageHeader::kSignatureWeb,
                                ArchiveStorageHeader::kSignatureRaw, ArchiveStorageHeader::kSignatureArchive};
    for (const char* signature : signatures)
    {
        const size_t length = std::strlen(signature) + 1; // with the zero
        // Compares only as many bytes as both sides have, so a matching prefix counts as "could
        // still be". Zero bytes match everything; "<h" already rules out a signature that starts
        // otherwise.
        if (std::memcmp(bytes, signature, std::min(size, length)) == 0)
            return true;
    }
    return false;
}

// Wraps the bytes as a read-only memory file so that the archive reader can judge them. The caller
// holds the partial-data lock, which keeps the buffer in place meanwhile. A file that does not
// open counts as no archive.
bool IsArchive(const uint8_t* bytes, size_t size)
{
    FileSystemEntry entry =
        MemoryFile::CreateFileSystemEntry(kMemTempAlloc, kFilePermissionRead, const_cast<uint8_t*>(bytes), size, false);
    FileAccessor file;
    if (!file.Open(entry, kFilePermissionRead))
        return false;
    file.Seek(0, kFileOriginBegin);
    const bool archive = ArchiveStorageHeader::IsArchiveFile(file);
    file.Close();
    return archive;
}

// ---- waiting from a coroutine ----

struct WWWDelayCall
{
    WWW* download;
    void (*callback)(Object*, void*);
    void* userData;
    void (*cleanup)(void*);

    static void Callback(Object* object, void* userData);
    static void Cleanup(void* userData);
    static bool MatchForCancel(void* callbackUserData, void* cancelUserData)
    {
        // Compares the record's address, so a finished arrangement removes only itself even if the
        // same object waits for several downloads.
        return callbackUserData == cancelUserData;
    }
};

void WWWDelayCall::Callback(Object* object, void* userData)
{
    auto* record = static_cast<WWWDelayCall*>(userData);
    // Not done yet: returning without cancelling leaves the arrangement in place for the next
    // call.
    if (record->download != nullptr && !record->download->IsDone())
        return;
    // The user's callback goes first, because cancelling runs Cleanup, which deletes the record
    // and may drop the last reference to the download.
    record->callback(object, record->userData);
    GetDelayedCallManager().CancelCallDelayed(PPtr<Object>(object), &WWWDelayCall::Callback,
                                              &WWWDelayCall::MatchForCancel, record);
}

void WWWDelayCall::Cleanup(void* userData)
{
    auto* record = static_cast<WWWDelayCall*>(userData);
    if (record->download != nullptr)
        record->download->Release();
    // The user's clean-up is skipped when there is no user data to hand it.
    if (record->cleanup != nullptr && record->userData != nullptr)
        record->cleanup(record->userData);
    delete record;
}

constexpr int kWWWDelayCallMode = 10;
} // namespace

void CancelWWWCallsWhenDone(DelayedCallManager& manager, Object* object, bool (*matches)(void* userData, void* key),
                            void* key)
{
    struct Match
    {
        bool (*matches)(void*, void*);
        void* key;
    } match{matches, key};
    // Looks only at calls registered with WWWDelayCall::Callback, so the cast of the user data to
    // a record is valid. The predicate sees the caller's own user data, not the record around it.
    manager.CancelCallDelayed(
        PPtr<Object>(object), &WWWDelayCall::Callback,
        [](void* record, void* m)
        {
            const auto* wanted = static_cast<const Match*>(m);
            return wanted->matches == nullptr ||
                   wanted->matches(static_cast<WWWDelayCall*>(record)->userData, wanted->key);
        },
        &match);
}

const char* GetWWWEngineVersion()
{
    return GetEngineVersionText();
}

double CalculateEta(uint64_t received, uint64_t total, double startTime)
{
    const double elapsed = std::max(GetTimeSinceStartup() - startTime, 0.1);
    const double rate = static_cast<double>(received) / elapsed;
    // Converted to double before subtracting, because unsigned numbers would wrap: 150 received of
    // 100 expected gives -50, raised to 0.
    const double left = std::max(static_cast<double>(total) - static_cast<double>(received), 0.0);
    // Returning here also avoids 0 / 0 when neither a size nor any data is known.
    if (left == 0.0)
        return 0.0;
    return left / rate;
}

// ---- creation and references -------------------------------------------------------------

WWW* WWW::Create(const char* url, const void* postData, int postLength, const Headers& headers, bool cached,
                 const Hash128& hash, uint32_t crc, double totalTimeoutSeconds)
{
    // A copy, since the caller's headers are const; the assignment below replaces a version header
    // the caller may have set.
    Headers sent = headers;
    if (url != nullptr && std::strlen(url) > 3 && std::strncmp(url, "http", 4) == 0)
        sent["X-Orvane-Version"] = GetWWWEngineVersion();
    return new iPhoneWWW(url != nullptr ? url : "", postData, postLength, sent, cached, hash, crc, totalTimeoutSeconds);
}

WWW::WWW(bool cached, const Hash128& hash, uint32_t crc) : m_Cached(cached), m_Hash(hash), m_Crc(crc) {}

WWW::~WWW()
{
    // Gives back the reference taken when FeedOrvaneWebStream stored the stream.
    if (WebStream* stream = m_WebStream.load())
        stream->Release();
}

void WWW::Retain()
{
    m_RefCount.fetch_add(1, std::memory_order_seq_cst);
}

void WWW::Release()
{
    // fetch_sub returns the count before the subtraction, so 1 means this was the last reference,
    // and just one thread can see it.
    if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
        delete this;
}

bool WWW::IsDone()
{
    // A bundle whose transfer has ended is still not done until its stream has finished decoding
    // or failed.
    if (WebStream* stream = GetOrvaneWebStream())
        return stream->IsFinished();
    return IsDownloadingDone();
}

bool WWW::IsCached() const
{
    WebStream* stream = GetOrvaneWebStream();
    return stream != nullptr ? stream->IsCached() : m_Cached;
}

void WWW::SetThreadPriority(int priority)
{
    // Stored before looking for a stream: one created later reads this value in
    // FeedOrvaneWebStream.
    m_ThreadPriority.store(priority, std::memory_order_relaxed);
    if (WebStream* stream = GetOrvaneWebStream())
        stream->SetDecompressionPriority(priority);
}

uint64_t WWW::GetEstimatedDownloadSize() const
{
    WebStream* stream = GetOrvaneWebStream();
    return stream != nullptr ? stream->GetEstimatedDownloadSize() : 0;
}

void WWW::FailWebStreamForCancel()
{
    // Under the same mutex as the stream's creation: either the stream exists already and is
    // failed here, or the flag is seen there and no stream is made.
    std::lock_guard<std::mutex> lock(m_WebStreamMutex);
    m_Cancelled = true;
    if (WebStream* stream = GetOrvaneWebStream())
        stream->Fail("The download was cancelled.");
}

void WWW::CallWhenDone(void (*callback)(Object*, void*), Object* object, void* userData, void (*cleanup)(void*))
{
    // Keeps the download alive while it is being polled, even if the caller releases its own
    // reference; Cleanup gives this one back.
    Retain();
    auto* record = new WWWDelayCall{this, callback, userData, cleanup};
    GetDelayedCallManager().CallDelayed(&WWWDelayCall::Callback, PPtr<Object>(object), 0.0f, record, -1.0f,
                                        &WWWDelayCall::Cleanup, kWWWDelayCallMode);
}

// ---- the web stream ----------------------------------------------------------------------

void WWW::FeedOrvaneWebStream(bool final)
{
    if (!m_ArchiveChecked)
    {
        LockPartialData();
        const uint8_t* bytes = GetPartialData();
        const size_t size = GetPartialSize();
        // The signature is judged with its terminating zero, however the body is chunked.
        const bool complete = final || size >= kSignatureWindow ||
                              (bytes != nullptr && std::memchr(bytes, 0, size) != nullptr) ||
                              (bytes != nullptr && !CouldStartSignature(bytes, size));
        // Settled by the end of the body, by 18 bytes, by a zero byte, or by bytes that fit no
        // signature. Five bytes that match a signature so far wait for the next chunk, while "<h"
        // is decided at once.
        if (complete)
        {
            // Taken inside the partial-data lock, so code that holds this mutex must not go on to
            // take that lock, or the two threads could block each other.
            std::lock_guard<std::mutex> lock(m_WebStreamMutex);
            if (!m_Cancelled && bytes != nullptr && size != 0 && IsArchive(bytes, size))
            {
                if (WebStream* stream = GetWebStreamHost().CreateStream(GetUrl(), m_Hash, m_Crc, m_Cached))
                {
                    stream->SetDecompressionPriority(GetThreadPriority());
                    // The download takes its own reference before the pointer is published, and
                    // the release store pairs with the acquire load in GetOrvaneWebStream, so
                    // other threads see the stream with its priority set.
                    stream->Retain();
                    m_WebStream.store(stream, std::memory_order_release);
                }
                else
                    printf_console("%s: no web stream for its asset bundle\n", URLLoading::URLForLog(GetUrl()).c_str());
            }
            // Set whatever the outcome, also for a cancelled download or a host that gave no
            // stream, so neither is tried again.
            m_ArchiveChecked = true;
        }
        UnlockPartialData();
        if (!m_ArchiveChecked)
            return;
    }
    WebStream* stream = GetOrvaneWebStream();
    if (stream == nullptr)
        return;
    LockPartialData();
    const uint8_t* bytes = GetPartialData();
    const size_t size = GetPartialSize();
    // Feeds only the part after m_BytesFed. If the check waited at 5 bytes and settled at 400, all
    // 400 go in now; at 1000 the next call feeds 600. A last call without new data passes length 0
    // with final true.
    stream->FeedDownloadData(bytes != nullptr ? bytes + m_BytesFed : nullptr, size - m_BytesFed, final);
    m_BytesFed = static_cast<uint32_t>(size);
    UnlockPartialData();
}
