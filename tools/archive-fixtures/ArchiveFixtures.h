#pragma once
// Archive fixtures: whole archives as bytes, in every form the engine reads, including the
// block codings only a tool can write (LZMA, LZ4 high compression). The current form goes
// through the engine's own format writers.
#include "Runtime/Utilities/Compression/Compression.h"
#include "Runtime/VirtualFileSystem/ArchiveStorageHeader.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ArchiveFixtures
{
using Bytes = std::vector<uint8_t>;

// 5 LZMA property bytes followed by the coded data, without end mark unless asked.
Bytes LzmaEncode(const uint8_t* data, size_t size, bool endMark = false);
// With chosen literal context, literal position and position bits (the usual are 3, 0, 2).
Bytes LzmaEncodeWith(const uint8_t* data, size_t size, int lc, int lp, int pb, bool endMark = false);
Bytes Lz4Encode(const uint8_t* data, size_t size, bool highCompression);
// Stores data with the coding of type (stored raw when it would not shrink).
Bytes EncodeBlock(CompressionType type, const uint8_t* data, size_t size, uint16_t& flagsInOut);

struct FixtureFile
{
    std::string path;
    Bytes data;
    uint32_t flags = ArchiveStorageHeader::kNodeSerializedFile;
};

struct CurrentFormOptions
{
    CompressionType blockType = kCompressionLz4;
    bool streamed = false; // one streamed block instead of chunks
    uint32_t chunkSize = 128 * 1024;
    CompressionType blobType = kCompressionNone;
    bool blobAtEnd = false;
    bool webCompatible = false;
    bool writeTotalSize = true;
};

// The files back to back as the uncompressed stream, one node per file.
Bytes ConcatenateFiles(const std::vector<FixtureFile>& files, ArchiveStorageHeader::DirectoryInfo& directory);
Bytes BuildCurrentForm(const Bytes& stream, const ArchiveStorageHeader::DirectoryInfo& directory,
                       const CurrentFormOptions& options);

// Legacy forms: the directory at the start of the data (path, u32 offset, u32 size).
Bytes BuildLegacyWeb(const std::vector<FixtureFile>& files, uint32_t version, Bytes* stream = nullptr);
// Any uncompressed stream, directory included, as "OrvaneWeb" data (hostile forms too).
// declaredSize, when not 0, is the uncompressed size the header claims instead of the stream's.
Bytes BuildLegacyWebFromStream(const Bytes& stream, uint32_t version, uint32_t declaredSize = 0);
Bytes BuildLegacyRaw(const std::vector<FixtureFile>& files, uint32_t version, Bytes* stream = nullptr);
// Version 5, chunk blocks of chunkSize bytes of type blockType.
Bytes BuildLegacyArchive(const std::vector<FixtureFile>& files, CompressionType blockType, uint32_t chunkSize,
                         Bytes* stream = nullptr);
} // namespace ArchiveFixtures
