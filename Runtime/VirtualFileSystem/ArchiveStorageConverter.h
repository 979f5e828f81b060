#pragma once
// ArchiveStorageConverter: stores an archive that arrives as a byte stream (a download), byte
// for byte when its blocks already have an acceptable coding, else recompressed through a
// creator. It tells its listener when the blocks info and the directory are known, and converts
// on a thread of its own (woken by every ProcessData and by quit) or on the caller's thread.
#include "PlatformDependent/CommonApple/PlatformSemaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Compression/Compression.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/VirtualFileSystem/ArchiveStorageHeader.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class ArchiveStorageConverter;
class ArchiveStorageCreator;
class ArchiveStorageReader;
class MemoryFile;
class RingBufferMemoryFileData;

class IArchiveStorageConverterListener
{
public:
    virtual ~IArchiveStorageConverterListener() = default;
    // The header and blocks info are known: choose a target with InitializeTargetArchive now.
    // False aborts the conversion.
    virtual bool OnArchiveStorageBlocksInfoProcessed(ArchiveStorageConverter* converter,
                                                     ArchiveStorageReader* reader) = 0;
    virtual bool OnArchiveStorageDirectoryInfoProcessed(ArchiveStorageConverter* converter,
                                                        ArchiveStorageReader* reader) = 0;
};

class ArchiveStorageConverter
{
public:
    static constexpr uint32_t kInputBlockSize = 65536;
    static constexpr uint32_t kDirectCopySize = 32768;

    ArchiveStorageConverter(IArchiveStorageConverterListener* listener, bool threaded);
    ~ArchiveStorageConverter();
    ArchiveStorageConverter(const ArchiveStorageConverter&) = delete;
    ArchiveStorageConverter& operator=(const ArchiveStorageConverter&) = delete;

    // Not threaded: 0 complete, 1 waiting for more data, -1 failed. Threaded: 0, or -1 once
    // the conversion has failed.
    int ProcessData(const void* data, unsigned long size);
    bool InitializeTargetArchive(const std::string& path, CompressionType type, uint32_t chunkSize);
    bool FinalizeTargetArchive(uint32_t* crc);
    bool ArchiveRequiresConversion(CompressionType type) const;

    const ArchiveStorageHeader::DirectoryInfo* GetDirectoryInfo() const;
    uint64_t GetOriginalArchiveSize() const;
    uint64_t GetUncompressedArchiveSize() const;
    float GetProgress() const;
    void SetPriority(ThreadPriority priority) { m_Thread.SetPriority(priority); }

private:
    int DecompressAndStore();
    int ReadHeaderFromMemoryFile();
    FileSystemEntry MakeInputEntry(bool ownsFile);
    static void* ConversionThread(void* userData);

    IArchiveStorageConverterListener* m_Listener;
    RingBufferMemoryFileData* m_InputRing;
    uint64_t m_InputConsumed = 0;
    MemoryFile* m_InputFile;
    ArchiveStorageReader* m_Reader = nullptr;
    uint64_t m_BytesNeeded = 0;
    // Read by GetProgress on the producer's thread while the conversion thread advances them.
    std::atomic<uint64_t> m_Processed{0};
    std::atomic<uint64_t> m_Total{0};
    std::atomic<bool> m_HeaderRead{false};
    bool m_DirectoryAnnounced = false;
    std::unique_ptr<FileAccessor> m_DirectOutput;
    std::unique_ptr<ArchiveStorageCreator> m_Creator;
    dynamic_array<uint8_t> m_Chunk = dynamic_array<uint8_t>(kMemFile);
    uint32_t m_ChunkSize = 0;
    Thread m_Thread;
    PlatformSemaphore m_WakeUp;
    bool m_Threaded;
    std::atomic<bool> m_Failed{false};
    std::atomic<uint64_t> m_Received{0}; // written by the producer, read by the conversion
};
