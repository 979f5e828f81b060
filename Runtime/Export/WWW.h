#pragma once
// WWW: one HTTP download whose body is collected in memory, with progress, time left, upload
// progress, error text and response headers, and the decoding of an asset-bundle body while
// it arrives. Reference counted; every real download is a platform download, a cached
// download (a bundle from the bundle cache, or fetched into it) is a front over one.
#include "Runtime/Utilities/Hash128.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

class AudioClip;
class Object;
class WebStream;

class WWW
{
public:
    using Headers = std::map<std::string, std::string>;
    enum Type
    {
        kPlatformDownload = 1,
        kCachedDownload = 2,
    };

    // A started download with one reference for the caller. postLength 0 or less: a GET.
    // Every URL starting with "http" (case-sensitive) carries "X-Orvane-Version". With a total
    // timeout the exchange fails with "Request timeout" once it has run that many seconds.
    static WWW* Create(const char* url, const void* postData, int postLength, const Headers& headers,
                       bool cached = false, const Hash128& hash = Hash128(), uint32_t crc = 0,
                       double totalTimeoutSeconds = 0);

    WWW(const WWW&) = delete;
    WWW& operator=(const WWW&) = delete;

    // On any thread.
    void Retain();
    void Release();
    int GetRefCountForTests() const { return m_RefCount.load(); }

    virtual const uint8_t* GetData() = 0;
    virtual const uint8_t* GetPartialData() = 0;
    virtual size_t GetSize() = 0;
    virtual size_t GetPartialSize() = 0;
    virtual double GetETA() = 0;
    virtual void LockPartialData() = 0;
    virtual void UnlockPartialData() = 0;
    virtual void Cancel() = 0;
    // With a web stream, its IsFinished; otherwise IsDownloadingDone.
    virtual bool IsDone();
    virtual float GetProgress() = 0;
    virtual float GetUploadProgress() = 0;
    // Empty for none.
    virtual std::string GetError() = 0;
    virtual void SetError(const std::string& error) { m_Error = error; }
    virtual std::string GetUrl() = 0;
    virtual std::string GetResponseHeaders() { return m_ResponseHeaders; }
    virtual bool HasDownloadedOrMayBlock() = 0;
    virtual void BlockUntilDone() = 0;
    virtual int GetSecurityPolicy() const { return 1; }
    virtual Type GetType() const = 0;
    WebStream* GetOrvaneWebStream() const { return m_WebStream.load(std::memory_order_acquire); }
    virtual bool IsCached() const;
    int GetThreadPriority() const { return m_ThreadPriority.load(std::memory_order_relaxed); }
    virtual void SetThreadPriority(int priority);
    AudioClip* GetAudioClip() const { return m_AudioClip; }
    void SetAudioClip(AudioClip* clip) { m_AudioClip = clip; }
    virtual bool IsDownloadingDone() = 0;

    // Arranges for callback(object, userData) on the main thread once IsDone; cleanup(userData)
    // runs when the arrangement ends, called or not.
    void CallWhenDone(void (*callback)(Object*, void*), Object* object, void* userData, void (*cleanup)(void*));

protected:
    WWW(bool cached, const Hash128& hash, uint32_t crc);
    virtual ~WWW();

    // After each received chunk (final false) and once at the end (final true), on the
    // download's thread: checks for an archive and feeds the web stream.
    void FeedOrvaneWebStream(bool final);
    // A cancelled download never feeds its stream to the end: fails it (now, or as soon as the
    // download's thread makes it) so that every wait on it ends.
    void FailWebStreamForCancel();
    // The web stream's expected archive size, 0 without one.
    uint64_t GetEstimatedDownloadSize() const;

    std::string m_Error;
    std::string m_ResponseHeaders;
    bool m_Cached;
    Hash128 m_Hash;
    uint32_t m_Crc;
    // Set by scripts, read by the download's thread when it starts the web stream.
    std::atomic<int> m_ThreadPriority{2};

private:
    std::atomic<WebStream*> m_WebStream{nullptr};
    std::mutex m_WebStreamMutex; // the stream's creation against a cancel
    bool m_Cancelled = false;
    bool m_ArchiveChecked = false;
    uint32_t m_BytesFed = 0;
    AudioClip* m_AudioClip = nullptr;
    std::atomic<int32_t> m_RefCount{1};
};

class DelayedCallManager;
// Cancels the object's pending CallWhenDone arrangements whose user data the predicate accepts
// (every one without a predicate); their clean-ups run.
void CancelWWWCallsWhenDone(DelayedCallManager& manager, Object* object, bool (*matches)(void* userData, void* key),
                            void* key);

// Seconds left at the average rate since start; elapsed time counts as at least 0.1 s.
double CalculateEta(uint64_t received, uint64_t total, double startTime);

// The engine's version, as sent in "X-Orvane-Version".
const char* GetWWWEngineVersion();
