#pragma once
// OrvaneWebStream: decodes an asset bundle from a download's body while it arrives, optionally
// into the bundle disk cache. The download's thread feeds it; the main thread marks it ready
// once per frame, waits on it and integrates the bundle. Every live stream is on one list,
// guarded (with every reference count) by one recursive mutex.
#include "Runtime/Misc/WebStreamHost.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

struct Hash128;
class AssetBundleLoadFromStreamAsyncOperation;

class OrvaneWebStream final : public WebStream
{
public:
    // Reference count 0: the owner takes the first reference.
    OrvaneWebStream(const std::string& url, const Hash128& hash, uint32_t crc, bool cached);
    OrvaneWebStream(const OrvaneWebStream&) = delete;
    OrvaneWebStream& operator=(const OrvaneWebStream&) = delete;

    void Retain() override;
    // The last release unlinks the stream and destroys it.
    void Release() override;

    // On the download's thread. final marks the end of the body, whatever its outcome.
    void FeedDownloadData(const void* bytes, size_t length, bool final) override;
    // A body that will never be fed to its end (a cancelled download): fails the stream so
    // that every wait on it ends.
    void Fail(const std::string& error) override;
    void UpdateProgress() override;
    // Waits (polling) until the final feed, then updates.
    void WaitForThreadDecompression() override;
    void SetDecompressionPriority(int priority) override;
    uint64_t GetEstimatedDownloadSize() const override;

    // Failed, or all data fed and marked ready.
    bool IsFinished() const override;
    bool IsFailed() const override { return m_Failed.load(std::memory_order_acquire); }
    bool IsCached() const override { return m_Cached.load(std::memory_order_acquire); }
    std::string GetError() const override;
    uint32_t GetBytesFed() const override { return m_BytesFed.load(std::memory_order_relaxed); }
    // Integrates the decoded bundle on first call (main thread); 0 without a bundle.
    int GetAssetBundleInstanceId() override;

    // Once per frame: every stream fed to the end becomes ready and leaves the list.
    static void UpdateAllOrvaneWebStreams();
    static size_t GetLiveStreamCountForTests();

private:
    ~OrvaneWebStream();
    friend void CleanupOrvaneWebStreams();
    void UnlinkLocked();

    OrvaneWebStream* m_Prev = nullptr;
    OrvaneWebStream* m_Next = nullptr;
    bool m_Listed = false;
    int m_RefCount = 0;
    std::atomic<uint32_t> m_BytesFed{0};
    std::atomic<bool> m_Ready{false};
    std::atomic<bool> m_AllDataFed{false};
    std::atomic<bool> m_Failed{false};
    std::atomic<bool> m_Cached{false};
    // Serialises a feed with Fail from another thread; guards the error text.
    mutable std::mutex m_FeedMutex;
    std::string m_Error;
    AssetBundleLoadFromStreamAsyncOperation* m_Decoder = nullptr;
    int m_BundleInstanceID = 0;
};

void InitializeOrvaneWebStreams();
// Empties the list; the streams die with their downloads' last releases.
void CleanupOrvaneWebStreams();
