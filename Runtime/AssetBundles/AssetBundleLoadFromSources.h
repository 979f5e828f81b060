#pragma once
// The bundle loads per source: a file (at an offset inside it), bytes in memory, and the disk
// cache. Each runs its blocking steps on the background job queue and hands the operation to
// the preload manager, whose main-thread integration creates the bundle; the file and memory
// loads also run synchronously for the script API's blocking forms.
#include "Runtime/AssetBundles/AssetBundleLoadFromStreamAsyncOperation.h"
#include "Runtime/Utilities/Hash128.h"

#include <cstdint>
#include <string>

class AssetBundle;

class AssetBundleLoadFromFileAsyncOperation : public AssetBundleLoadFromStreamAsyncOperation
{
public:
    AssetBundleLoadFromFileAsyncOperation(const std::string& path, uint32_t crc, uint64_t offset);
    void Execute();
    void ExecuteSynchronously();
    void ConvertArchive();

private:
    static void LoadArchiveJob(void* operation);
    static void ConvertArchiveJob(void* operation);

    std::string m_Path;
    uint64_t m_Offset;
};

class AssetBundleLoadFromMemoryAsyncOperation : public AssetBundleLoadFromStreamAsyncOperation
{
public:
    explicit AssetBundleLoadFromMemoryAsyncOperation(uint32_t crc);
    void Execute(const void* data, unsigned long size);
    void ExecuteSynchronously(const void* data, unsigned long size);

private:
    static void FinalizeJob(void* operation);
};

class AssetBundleLoadFromCacheAsyncOperation : public AssetBundleLoadFromStreamAsyncOperation
{
public:
    AssetBundleLoadFromCacheAsyncOperation(const std::string& url, const Hash128& hash, uint32_t crc);
    // A missing or unusable entry completes without a bundle and without a result.
    void Execute();

private:
    static void LoadCachedArchiveJob(void* operation);

    Hash128 m_Hash;
    std::string m_URL;
};

// The synchronous script forms: the bundle, or null after the failure was logged.
AssetBundle* LoadAssetBundleFromFile(const std::string& path, uint32_t crc, uint64_t offset);
AssetBundle* LoadAssetBundleFromMemory(const void* data, unsigned long size, uint32_t crc);
