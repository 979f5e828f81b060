#pragma once
// ArchiveStorageCreator: writes a current-form archive. The caller opens blocks, appends the
// uncompressed stream and declares directory nodes over it; Finalize writes the blocks info,
// the directory and the header and reports the CRC-32 of the uncompressed data. With the blocks
// info at the start, the data is staged in "<path>.tmp" and copied behind the blob at the end.
// Used by one thread at a time.
#include "Runtime/Utilities/Compression/Compression.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/VirtualFileSystem/ArchiveStorageHeader.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

#include <map>
#include <string>

class ArchiveStorageCreator
{
public:
    ArchiveStorageCreator() = default;
    ~ArchiveStorageCreator();
    ArchiveStorageCreator(const ArchiveStorageCreator&) = delete;
    ArchiveStorageCreator& operator=(const ArchiveStorageCreator&) = delete;

    bool Initialize(const std::string& path, bool blocksInfoAtStart, bool webCompatible);
    // Each chunkSize bytes of data become one stored block.
    bool BeginBlock(CompressionType type, CompressionLevel level, uint32_t chunkSize);
    // One block that is a single compression stream; it must stay below 4 GiB.
    bool BeginStreamBlock(CompressionType type, CompressionLevel level);
    bool AppendData(const void* data, unsigned long size);
    bool AppendRawNode(const std::string& path, ArchiveStorageHeader::NodeFlags flags, uint64_t offset, uint64_t size);
    bool Finalize(uint32_t* crc);

    const ArchiveStorageHeader::Header& GetHeader() const { return m_Header; }
    const ArchiveStorageHeader::BlocksInfo& GetBlocksInfo() const { return m_BlocksInfo; }
    const ArchiveStorageHeader::DirectoryInfo& GetDirectoryInfo() const { return m_DirectoryInfo; }
    uint64_t GetUncompressedTotal() const { return m_UncompressedTotal; }
    uint64_t GetDataStart() const { return m_DataStart; }

    static constexpr uint32_t kStreamChunkSize = 0xFFFFFFFFu;
    static constexpr uint32_t kStreamOutputSize = 131072;

private:
    bool BeginBlock(bool stream, CompressionType type, CompressionLevel level, uint32_t chunkSize);
    bool StoreCurrentBlock(bool final);
    bool StoreChunk();
    bool StoreStream(bool final);
    bool StoreDirectory();
    bool CheckBlockIsInitialized();
    bool WriteAll(const void* data, uint64_t size);
    std::string StagingPath() const { return m_Path + ".tmp"; }
    void ReleaseCompressor();

    std::string m_Path;
    FileAccessor m_File;
    std::map<std::string, unsigned long> m_NodeNames;
    ArchiveStorageHeader::Header m_Header;
    ArchiveStorageHeader::BlocksInfo m_BlocksInfo;
    ArchiveStorageHeader::DirectoryInfo m_DirectoryInfo;
    uint64_t m_UncompressedTotal = 0;
    uint64_t m_DataTotal = 0;
    uint64_t m_DataStart = 0;
    uint32_t m_CRC = 0;
    CompressionLevel m_Level = kCompressionLevelNone;
    uint32_t m_ChunkSize = 0;
    ICompressor* m_Compressor = nullptr;
    void* m_CompressorState = nullptr;
    dynamic_array<uint8_t> m_Pending = dynamic_array<uint8_t>(kMemFile);
    dynamic_array<uint8_t> m_Output = dynamic_array<uint8_t>(kMemFile);
    ArchiveStorageHeader::StorageBlock m_OpenBlock;
    bool m_BlockOpen = false;
    bool m_FileOpen = false;
};
