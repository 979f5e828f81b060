#pragma once
// A download handler that decodes an asset bundle while its body arrives. With a version it
// first tries the bundle cache: a cached archive ends the request without a network exchange.
// Stages: 0 new, 1 streaming, 2 content complete, 3 bundle obtained, -1 failed.
#include "Runtime/WebRequest/DownloadHandler/DownloadHandler.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

class AssetBundle;
class AssetBundleLoadFromStreamAsyncOperation;
struct Hash128;

class DownloadHandlerAssetBundle : public DownloadHandler
{
public:
    enum Stage : int
    {
        kStageFailed = -1,
        kStageNew = 0,
        kStageStreaming = 1,
        kStageContentComplete = 2,
        kStageBundleObtained = 3,
    };

    DownloadHandlerAssetBundle(const std::string& url, uint32_t expectedCrc);
    DownloadHandlerAssetBundle(const std::string& url, const Hash128& version, uint32_t expectedCrc);

    // Worker side.
    int Prepare() override;
    size_t OnReceiveData(const void* data, size_t length) override;
    void OnReceiveContentLength(size_t length) override;
    void OnCompleteContent() override;
    void OnAbort() override;

    const uint8_t* GetBytes() const override { return nullptr; }
    size_t GetMemorySize() const override { return GetLength(); }
    size_t GetLength() const override;
    float GetProgress() const override;

    // Main thread: the bundle, made from the decoded archive on first call; null on failure.
    AssetBundle* GetAssetBundle();
    int GetStage() const { return m_Stage.load(std::memory_order_acquire); }

protected:
    ~DownloadHandlerAssetBundle() override;

private:
    void ReleaseOperation();
    bool FeedOperation(const void* data, size_t length);

    // Scripts poll the progress and length through the operation while the worker feeds it,
    // finalises it (each of which makes or drops its converter) or forgets it when the request
    // fails: those reads and these changes take this lock.
    mutable std::mutex m_OperationMutex;
    AssetBundleLoadFromStreamAsyncOperation* m_Operation = nullptr;
    mutable std::atomic<size_t> m_LastLength{0};
    mutable std::atomic<float> m_LastProgress{0.0f};
    // Whether the operation was integrated, which drops the reference of its work.
    bool m_Integrated = false;
    AssetBundle* m_AssetBundle = nullptr;
    std::atomic<int> m_Stage{kStageNew};
};
