#pragma once
// AssetBundleLoadFromAsyncOperation: the common part of every bundle load: the result (the
// first failure wins, each code with a fixed text naming the bundle), opening and checking the
// archive storage, and creating and registering the bundle object on the main thread or in
// the synchronous caller. The slow work runs elsewhere (background workers or the thread that
// feeds data); Perform does nothing.
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/VirtualFileSystem/ArchiveStorageHeader.h"

#include <atomic>
#include <cstdint>
#include <string>

class ArchiveStorageReader;
class AssetBundle;

class AssetBundleLoadFromAsyncOperation : public PreloadManagerOperation
{
public:
    enum AssetBundleLoadResult : int
    {
        kSuccess = 0,
        kCancelled = 1,
        kInvalidCrc = 2,
        kCacheFailed = 3,
        kNotValidAssetBundle = 4,
        kNoSerializedData = 5,
        kIncompatible = 6,
        kAlreadyLoaded = 7,
        kReadFailed = 8,
        kDecompressFailed = 9,
    };

    // Reference count 2: the creator's and the work's.
    AssetBundleLoadFromAsyncOperation(const std::string& name, uint32_t expectedCrc);
    ~AssetBundleLoadFromAsyncOperation() override;

    bool IsDone() override { return PreloadManagerOperation::IsDone(); }
    void Perform() override {}
    void IntegrateMainThread() override;

    // Ignored once a result is set; a null message takes the code's text.
    void SetResult(AssetBundleLoadResult result, const char* message = nullptr);
    AssetBundleLoadResult GetResult() const { return AssetBundleLoadResult(m_Result.load()); }
    std::string GetResultStr() const;
    static std::string GetResultStr(AssetBundleLoadResult result, const std::string& name);
    void PrintError() const;

    // 0 storage ready, 1 the archive must be converted first, -1 failed.
    int InitializeAssetBundleStorage(const std::string& path, uint64_t offset);
    bool IsCrc32Valid();
    bool IsDirectoryInfoValid(const ArchiveStorageHeader::DirectoryInfo& directory) const;
    bool TryToLoadAndInitializeAssetBundle();
    bool InitializeAssetBundle(const std::string& path);

    // Hands the operation to the preload manager's integration and drops the work's reference.
    void IntegrateWithPreloadManager();
    // Creates the bundle now, logs a failure and drops the work's reference.
    void IntegrateImmediately();

    // The loaded bundle's instance ID, 0 until it exists.
    int GetAssetBundleInstanceID() const { return m_AssetBundle.load(std::memory_order_acquire); }
    AssetBundle* GetAssetBundle() const;
    const std::string& GetName() const { return m_Name; }
    const std::string& GetDataFolder() const { return m_DataFolder; }
    // The script may turn the test off after the load started, while a worker may read it.
    void DisableCompatibilityChecks() { m_CheckCompatibility.store(false); }

protected:
    // Deletes the held storage.
    void DeleteStorage();

    std::string m_DataFolder;
    bool m_DataFolderInCache = false;
    ArchiveStorageReader* m_ArchiveStorage = nullptr;
    std::atomic<int> m_AssetBundle{0};
    uint32_t m_ExpectedCrc;
    std::atomic<int> m_Result{kSuccess};
    std::string m_ResultMessage;
    mutable Mutex m_ResultMutex;
    std::string m_Name;
    std::atomic<bool> m_CheckCompatibility{true};
};
