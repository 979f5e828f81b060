#pragma once
// WWWCached: an asset bundle by URL, version hash and CRC, from the bundle cache or, when it
// is not there, downloaded into the cache (or plainly, when the cache cannot take it) by an
// inner platform download. Its only result is the bundle. It has no thread: asking IsDone
// advances its state.
#include "Runtime/Export/WWW.h"

class AssetBundle;
class AssetBundleLoadFromCacheAsyncOperation;

class WWWCached : public WWW
{
public:
    WWWCached(const char* url, const Hash128& hash, uint32_t crc);

    const uint8_t* GetData() override;
    const uint8_t* GetPartialData() override;
    size_t GetSize() override;
    size_t GetPartialSize() override;
    double GetETA() override;
    void LockPartialData() override {}
    void UnlockPartialData() override {}
    void Cancel() override;
    float GetProgress() override;
    float GetUploadProgress() override { return 0.0f; }
    std::string GetError() override;
    std::string GetUrl() override { return m_URL; }
    bool HasDownloadedOrMayBlock() override;
    void BlockUntilDone() override;
    Type GetType() const override { return kCachedDownload; }
    void SetThreadPriority(int priority) override;
    bool IsDownloadingDone() override;

    // Waits for the outcome; the inner download's stream bundle, or the cache load's.
    AssetBundle* GetAssetBundle();
    WWW* GetInnerDownloadForTests() const { return m_Download; }

    // What the data members log for a cached download.
    static constexpr const char* kDataAccessError =
        "WWWCached data can only be accessed using the assetBundle property!";

private:
    ~WWWCached() override;
    void StartDownload(bool cached);
    void StartCacheLoad();
    void ReleaseCacheLoad();
    void ReleaseDownload();
    bool LoadSucceededWithBundle() const;
    // Bounded waits: a shut-down engine ends them with an error.
    bool WaitStep();

    std::string m_URL;
    bool m_LoadedAfterDownload = false;
    bool m_Done = false;
    WWW* m_Download = nullptr;
    AssetBundleLoadFromCacheAsyncOperation* m_CacheLoad = nullptr;
    bool m_BundleHandedOut = false;
};
