#pragma once
// AssetBundleLoadFromStreamAsyncOperation: a bundle load fed with archive bytes piece by
// piece. A converter reads the header and blocks info, the operation then picks the data
// folder (a temporary folder of the disk cache when a cache key is set and the cache can take
// the archive, else a folder of the memory file system), the converter stores the archive
// there as "__data" (copied or re-packed into LZ4 chunks), and finishing the stream checks the
// CRC, moves a cache folder into place and opens the stored archive.
//
// Transport code drives it as: FeedStream(bytes) for each piece from its own thread (false
// ends the feeding: the result says why), FinalizeStream() after the last piece, then
// IntegrateImmediately() or IntegrateWithPreloadManager(). A cached copy is tried first with
// LoadCachedArchive() after SetCacheKey().
#include "Runtime/AssetBundles/AssetBundleLoadFromAsyncOperation.h"
#include "Runtime/Utilities/FileVFS/File.h"
#include "Runtime/VirtualFileSystem/ArchiveStorageConverter.h"

#include <memory>
#include <string>

class AssetBundleLoadFromStreamAsyncOperation : public AssetBundleLoadFromAsyncOperation,
                                                public IArchiveStorageConverterListener
{
public:
    static constexpr const char* kCachedArchiveFilename = "__data";
    static constexpr uint32_t kCachedArchiveChunkSize = 131072;

    AssetBundleLoadFromStreamAsyncOperation(const std::string& name, uint32_t expectedCrc, bool threadedConversion);
    ~AssetBundleLoadFromStreamAsyncOperation() override;

    // The folder name of the bundle in the disk cache (Cache::URLToPath); empty: no disk cache.
    void SetCacheKey(const std::string& key) { m_CacheKey = key; }
    const std::string& GetCacheKey() const { return m_CacheKey; }

    bool FeedStream(const void* data, unsigned long size);
    bool FinalizeStream();
    bool LoadCachedArchive();

    bool OnArchiveStorageBlocksInfoProcessed(ArchiveStorageConverter* converter, ArchiveStorageReader* reader) override;
    bool OnArchiveStorageDirectoryInfoProcessed(ArchiveStorageConverter* converter,
                                                ArchiveStorageReader* reader) override;

    float GetProgress() override;
    void SetPriority(int priority) override;
    uint64_t GetDownloadedBytes() const;
    uint64_t GetExpectedStreamSize() const;

protected:
    bool TryInitializeDiskCache();
    bool TryInitializeMemoryCache();
    std::string CreateTempOutputDirectory(const std::string& root) const;
    bool FinalizeArchiveCreator();
    bool MoveFilesToCachePath();

    std::unique_ptr<ArchiveStorageConverter> m_Converter;
    File m_LockFile;
    std::string m_CacheKey;
    bool m_ThreadedConversion;
};
