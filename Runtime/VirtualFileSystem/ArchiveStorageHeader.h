#pragma once
// The archive container: a header, a blocks-info blob (the blocks and, with flag 0x40, the
// directory) and the block data, all integers big-endian, strings ended by one zero byte.
// The current form ("OrvaneFS", or "OrvaneWeb" version 6) is read and written; the legacy
// "OrvaneWeb", "OrvaneRaw" and "OrvaneArchive" forms are only read.
//
// Readers return 0 on success, 1 when the data cannot be read (yet: short read or failed seek,
// as for a download in progress) and -1 when it is not of this form or is invalid. Records are
// left partly filled on failure. No record grows from a count alone: entries are appended as
// their bytes arrive, and counts a complete blob cannot hold are refused first.
#include "Runtime/Utilities/Compression/Compression.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <string>

class FileAccessor;

namespace ArchiveStorageHeader
{
// Build settings: the engine generation and the full engine version.
constexpr const char* kDefaultVersionString1 = "1.x.x";
constexpr const char* kDefaultVersionString2 = "1.0.0";

constexpr const char* kSignatureFS = "OrvaneFS";
constexpr const char* kSignatureWeb = "OrvaneWeb";
constexpr const char* kSignatureRaw = "OrvaneRaw";
constexpr const char* kSignatureArchive = "OrvaneArchive";

constexpr uint32_t kCurrentVersion = 6;
// A chunk block is decoded by one call into memory: downloaded archives may not ask for more.
constexpr uint32_t kMaxChunkBlockSize = 16u * 1024 * 1024;
// A compressed blocks-info blob is decompressed into memory at once.
constexpr uint32_t kMaxBlocksInfoSize = 64u * 1024 * 1024;
// The data of an archive, all its blocks unpacked, is at most what a bundle may hold: a
// stream that declares more is refused before it is read.
constexpr uint64_t kMaxDataSize = uint64_t(1) << 30;
constexpr uint64_t kUnknownOffset = ~uint64_t(0);

enum HeaderFlags : uint32_t
{
    kHeaderCompressionMask = 0x3F,
    kHeaderBlocksAndDirectoryInfoCombined = 0x40,
    kHeaderBlocksInfoAtTheEnd = 0x80,
    kHeaderOldWebPluginCompatibility = 0x100,
};

enum BlockFlags : uint16_t
{
    kBlockCompressionMask = 0x3F,
    kBlockStreamed = 0x40,
};

enum NodeFlags : uint32_t
{
    kNodeDefault = 0,
    kNodeDirectory = 1,
    kNodeSerializedFile = 4,
};

struct Header
{
    std::string signature = kSignatureFS;
    uint32_t version = kCurrentVersion;
    std::string versionString1 = kDefaultVersionString1;
    std::string versionString2 = kDefaultVersionString2;
    uint64_t size = 0; // total size of the archive file
    uint32_t compressedBlocksInfoSize = 0;
    uint32_t uncompressedBlocksInfoSize = 0;
    uint32_t flags = 0;

    void MakeWebPluginCompatible();
    CompressionType GetCompressionType() const { return CompressionType(flags & kHeaderCompressionMask); }
};

struct StorageBlock
{
    uint32_t uncompressedSize = 0;
    uint32_t compressedSize = 0;
    uint16_t flags = 0;

    CompressionType GetCompressionType() const { return CompressionType(flags & kBlockCompressionMask); }
    bool IsStreamed() const { return (flags & kBlockStreamed) != 0; }
};

struct BlocksInfo
{
    uint8_t reserved[16] = {};
    dynamic_array<StorageBlock> blocks;
};

struct Node
{
    uint64_t offset = 0;
    uint64_t size = 0;
    uint32_t flags = 0;
    std::string path;
};

struct DirectoryInfo
{
    dynamic_array<Node> nodes;
};

bool IsArchiveFile(FileAccessor& file);
int ReadHeaderSignature(FileAccessor& file, Header& header);
int ReadHeader(FileAccessor& file, Header& header);
// The current blocks info and directory are read from a complete blob: a count the bytes
// left in the file cannot hold is -1.
int ReadBlocksInfo(FileAccessor& file, const Header& header, BlocksInfo& blocks);
int ReadDirectoryInfo(FileAccessor& file, const Header& header, DirectoryInfo& directory);
int ReadDirectoryInfo_OrvaneWebAndOrvaneRaw(FileAccessor& file, DirectoryInfo& directory);

// A legacy directory read while its bytes arrive: the node count is checked once against the
// room the directory has, and each call resumes after the last whole node instead of
// starting over.
constexpr uint64_t kLegacyNodeMinimumSize = 9; // the path's zero byte, offset and size
// A legacy directory is held whole in memory, as a blocks-info blob is.
constexpr uint64_t kMaxLegacyDirectorySize = kMaxBlocksInfoSize;
struct LegacyDirectoryProgress
{
    bool countRead = false;
    uint32_t count = 0;
    DirectoryInfo directory;
};
// bytes start where the last call stopped; consumed tells how many were taken as the count
// and whole nodes (the caller keeps the rest for the next call). capacity: the bytes the
// directory can span at most. 0 complete, 1 more bytes needed, -1 invalid.
int ResumeDirectoryInfo_OrvaneWebAndOrvaneRaw(const uint8_t* bytes, size_t size, uint64_t capacity,
                                              LegacyDirectoryProgress& progress, size_t& consumed);

bool CanReadAll(const Header& header);
int ReadAll(FileAccessor& file, Header& header, BlocksInfo& blocks, DirectoryInfo& directory);
bool CanReadHeaderAndBlocksInfo(const Header& header);
int ReadHeaderAndBlocksInfo(FileAccessor& file, Header& header, BlocksInfo& blocks);
int ReadHeaderAndBlocksInfo_OrvaneWebAndOrvaneRaw(FileAccessor& file, Header& header, BlocksInfo& blocks);

// Write the fields in order; false unless every byte was written. No padding byte.
bool WriteHeader(FileAccessor& file, const Header& header);
bool WriteBlocksInfo(FileAccessor& file, const BlocksInfo& blocks);
bool WriteDirectoryInfo(FileAccessor& file, const DirectoryInfo& directory);

uint32_t GetHeaderSize(const Header& header);
uint32_t GetBlocksInfoSize(const BlocksInfo& blocks);
uint32_t GetDirectoryInfoSize(const DirectoryInfo& directory);
uint64_t GetBlocksInfoOffset(const Header& header);
uint64_t GetDataOffset(const Header& header);
uint64_t GetSizeRequiredToParseHeaderAndBlocksInfo(const Header& header);

// The checks a downloaded archive must pass before its blocks are read: chunk blocks within
// kMaxChunkBlockSize, all the data within kMaxDataSize, and within the total size when it is known. -1 or 0.
int ValidateBlocks(const Header& header, const BlocksInfo& blocks, uint64_t dataOffset);
// Node paths non-empty and relative without "." or ".." components, ranges inside a stream
// of streamSize bytes.
bool IsDirectoryValid(const DirectoryInfo& directory, uint64_t streamSize);
} // namespace ArchiveStorageHeader
