#pragma once
// ArchiveStorageReader: random-access reads of an archive's uncompressed stream, from a file
// of the virtual file system (possibly at an offset, possibly still arriving). Blocks are
// decompressed on demand into a small cache shared by the threads that read: a chunk block is
// shared read-only once filled; a streamed block is decoded front to back in 128 KiB windows
// by one reader at a time. Reference-counted: made with ORVANE_NEW under kMemFile, dropped
// with Release(kMemFile).
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/ThreadSharedObject.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/VirtualFileSystem/ArchiveStorageHeader.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

#include <atomic>
#include <cstdint>
#include <string>

class IDecompressor;

class ArchiveStorageReader : public ThreadSharedObject
{
public:
    enum CacheResult
    {
        kCacheFilled = 0,
        kCacheNotAvailable = 1, // the storage gave fewer bytes than asked (download in progress)
        kCacheFailed = -1,
        kCacheStorageFailed = -2,
    };

    static constexpr uint32_t kStreamWindowSize = 131072;
    // Bytes a stream decoder needs in its first call (LZMA's properties).
    static constexpr uint32_t kStreamHeaderSize = 5;

    struct CachedBlock
    {
        int blockIndex = -1;
        uint32_t windowPosition = 0;
        dynamic_array<uint8_t> data = dynamic_array<uint8_t>(kMemFile);
        std::atomic<int32_t> users{0};
        std::atomic<int32_t> busy{0};
        int stamp = 0;
        void* streamState = nullptr;
        CompressionType streamType = kCompressionNone; // type whose decompressor owns streamState
        dynamic_array<uint8_t> input = dynamic_array<uint8_t>(kMemFile);
        uint32_t inputConsumed = 0;
        uint32_t fetched = 0;
    };

    ArchiveStorageReader();

    // Codes: 0, 1 not readable yet, -1 invalid ("Unable to read header from archive file: %s").
    // On success the caller holds one storage use, dropped with MakeStorageUnused.
    int Initialize(const std::string& path, uint64_t offset);
    int Initialize(FileSystemEntry& entry, uint64_t offset);

    // The first use opens the storage file, the last one closes it and empties the cache.
    bool MakeStorageUsed();
    void MakeStorageUnused();

    // False at or beyond the end of the stream, before Initialize, or on a failed block. Data
    // that has not arrived yet makes a successful read with fewer bytes (possibly 0).
    bool Read(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead);
    bool HasStreamBlocks() const;

    const ArchiveStorageHeader::Header& GetHeader() const { return m_Header; }
    const ArchiveStorageHeader::BlocksInfo& GetBlocksInfo() const { return m_BlocksInfo; }
    const ArchiveStorageHeader::DirectoryInfo& GetDirectoryInfo() const { return m_DirectoryInfo; }
    bool IsDirectoryLoaded() const { return m_DirectoryLoaded.load(std::memory_order_acquire); }
    // A legacy directory collected from the data was refused (it is then loaded and empty).
    bool IsDirectoryRefused() const { return m_DirectoryRefused.load(std::memory_order_acquire); }
    // The size of the uncompressed stream (0 before Initialize).
    uint64_t GetUncompressedSize() const { return m_UncompressedOffsets.empty() ? 0 : m_UncompressedOffsets.back(); }
    uint64_t GetDataStart() const { return m_DataStart; }
    const FileSystemEntry& GetStorageEntry() const { return m_StorageEntry; }

    const std::string& GetNamePrefix() const { return m_NamePrefix; }
    void SetNamePrefix(const std::string& prefix) { m_NamePrefix = prefix; }

    // For tests and checks.
    size_t GetCachedBlockCount();
    bool IsStorageOpen();

protected:
    ~ArchiveStorageReader() override;

private:
    int ReadHeader(uint64_t offset);
    int ReadCurrentBlocksAndDirectory(uint64_t offset);
    int ValidateArchive();
    bool ReadBlock(int index, uint64_t offset, uint64_t size, uint8_t* buffer, uint64_t* bytesRead);
    bool ReadFromStorage(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead);
    void TryToReadDirectoryFromBlockData(uint64_t position, const uint8_t* bytes, uint64_t size);
    void AcceptCollectedDirectory(ArchiveStorageHeader::DirectoryInfo& directory);

    CachedBlock* AcquireCachedBlock(int index, uint64_t offset);
    CachedBlock* AcquireAndPrefillUnusedBlock(int index, int& result);
    void ReleaseCachedBlock(CachedBlock* block);
    void ReinitCachedBlock(CachedBlock& block, int index);
    void DestroyCachedBlock(CachedBlock* block);
    int FillChunkCachedBlock(CachedBlock& block);
    int FillStreamCachedBlock(CachedBlock& block);
    const IDecompressor* GetDecompressor(CompressionType type);

    ArchiveStorageHeader::Header m_Header;
    ArchiveStorageHeader::BlocksInfo m_BlocksInfo;
    ArchiveStorageHeader::DirectoryInfo m_DirectoryInfo;
    dynamic_array<uint64_t> m_UncompressedOffsets = dynamic_array<uint64_t>(kMemFile);
    dynamic_array<uint64_t> m_CompressedOffsets = dynamic_array<uint64_t>(kMemFile);
    // A legacy directory gathered from block data as it arrives (under m_DirectoryMutex).
    ArchiveStorageHeader::LegacyDirectoryProgress m_DirectoryProgress;
    dynamic_array<uint8_t> m_DirectoryPending = dynamic_array<uint8_t>(kMemFile);
    uint64_t m_DirectoryCollected = 0;
    std::atomic<bool> m_DirectoryLoaded{false};
    std::atomic<bool> m_DirectoryRefused{false};
    Mutex m_DirectoryMutex; // the collector and a directory parsed from block data
    FileSystemEntry m_StorageEntry;
    FileAccessor m_StorageAccessor;
    uint64_t m_DataStart = 0;
    int m_StorageUseCount = 0;
    Mutex m_StorageMutex;
    std::string m_NamePrefix;
    bool m_LegacySkip = false;
    dynamic_array<CachedBlock*> m_CachedBlocks = dynamic_array<CachedBlock*>(kMemFile);
    Mutex m_CacheMutex;
    int m_StampCounter = 0;
    IDecompressor* m_Decompressors[kCompressionTypeCount + 1] = {};
};
