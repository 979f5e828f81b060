/*
 * Reads and writes an archive's header, blocks info and directory through a FileAccessor, and
 * works out from a filled header where each part lies. ReadHeaderSignature comes first, because
 * the signature and flags it leaves in the header decide which reader accepts the file. The
 * current form then goes through ReadHeader, ReadBlocksInfo and ReadDirectoryInfo, while the
 * legacy forms go through ReadAll or ReadHeaderAndBlocksInfo. Readers continue from the file's
 * current position, so each relies on the one before having stopped at the right byte.
 * ValidateBlocks and IsDirectoryValid are separate passes over the filled records, and no reader
 * here calls them.
 */
#include "Runtime/VirtualFileSystem/ArchiveStorageHeader.h"

#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace ArchiveStorageHeader
{
namespace
{
// Strings of these forms are short; a longer one is not of the form.
constexpr size_t kArchiveMaxStringLength = 4096;

// A read that succeeds with fewer bytes than asked counts as a failure, so the buffer may be used
// only after true.
bool ArchiveReadBytes(FileAccessor& file, void* buffer, uint64_t size)
{
    uint64_t read = 0;
    return file.Read(size, buffer, &read) && read == size;
}

bool ArchiveReadU16(FileAccessor& file, uint16_t& value)
{
    uint8_t b[2];
    if (!ArchiveReadBytes(file, b, 2))
        return false;
    value = uint16_t((b[0] << 8) | b[1]);
    return true;
}

bool ArchiveReadU32(FileAccessor& file, uint32_t& value)
{
    uint8_t b[4];
    if (!ArchiveReadBytes(file, b, 4))
        return false;
    // Each byte is widened before its shift: as a plain int, a first byte of 0x80 or more shifted
    // by 24 would reach the sign bit.
    value = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
    return true;
}

bool ArchiveReadU64(FileAccessor& file, uint64_t& value)
{
    uint32_t high, low;
    if (!ArchiveReadU32(file, high) || !ArchiveReadU32(file, low))
        return false;
    value = (uint64_t(high) << 32) | low;
    return true;
}

// Skips by reading, so bytes that are not there yet are noticed as a failure. 40 bytes are taken
// as one piece of 32 and one of 8.
bool ArchiveSkip(FileAccessor& file, uint64_t size)
{
    uint8_t scratch[32];
    while (size > 0)
    {
        const uint64_t piece = size < sizeof(scratch) ? size : sizeof(scratch);
        if (!ArchiveReadBytes(file, scratch, piece))
            return false;
        size -= piece;
    }
    return true;
}

// 0, 1 when cut, -1 when longer than any string of these forms.
int ArchiveReadString(FileAccessor& file, std::string& out)
{
    out.clear();
    for (;;)
    {
        char c;
        if (!ArchiveReadBytes(file, &c, 1))
            return 1;
        if (c == 0)
            return 0;
        // Tested after the zero byte, so a string of exactly 4096 characters passes and a 4097th
        // character is refused.
        if (out.size() >= kArchiveMaxStringLength)
            return -1;
        out.push_back(c);
    }
}

uint64_t ArchiveBytesLeft(FileAccessor& file)
{
    const uint64_t size = file.Size();
    const uint64_t position = file.Position();
    // A position at or past the end gives 0 instead of wrapping to a huge unsigned number, which
    // would defeat the count checks built on it.
    return size > position ? size - position : 0;
}

void ArchivePutU16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}

void ArchivePutU32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

void ArchivePutU64(uint8_t* p, uint64_t v)
{
    ArchivePutU32(p, uint32_t(v >> 32));
    ArchivePutU32(p + 4, uint32_t(v));
}

bool ArchiveWriteBytes(FileAccessor& file, const void* data, uint64_t size)
{
    uint64_t written = 0;
    return file.Write(size, data, &written) && written == size;
}

bool ArchiveWriteString(FileAccessor& file, const std::string& text)
{
    // The extra byte is the zero that c_str() guarantees after the text. A zero inside the text
    // would end the string early when it is read back.
    return ArchiveWriteBytes(file, text.c_str(), text.size() + 1);
}

// A web file of version 6 does not count as legacy once ReadHeaderSignature has replaced its
// signature with kSignatureFS.
bool IsLegacyWebOrRaw(const Header& header)
{
    return header.signature == kSignatureWeb || header.signature == kSignatureRaw;
}

// Legacy directories store no node flags, so the kind of a node is derived from its name:
// "level0", "x.assets" and "x." count as serialized files, "x.png" does not.
bool IsLegacySerializedFilePath(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder: "a.b/level0" has its dot at 1 and its name
    // at 4, so it has no extension.
    if (dot == std::string::npos || dot < nameStart)
        return true;
    const std::string extension = path.substr(dot + 1);
    return extension.empty() || extension == "assets" || extension == "sharedAssets";
}

// Nodes of the current and "OrvaneArchive" forms: offset, size, flags, path.
int ReadNodeRecords(FileAccessor& file, uint32_t count, DirectoryInfo& directory)
{
    directory.nodes.clear();
    for (uint32_t i = 0; i < count; ++i)
    {
        Node node;
        if (!ArchiveReadU64(file, node.offset) || !ArchiveReadU64(file, node.size) || !ArchiveReadU32(file, node.flags))
            return 1;
        if (const int code = ArchiveReadString(file, node.path); code != 0)
            return code;
        directory.nodes.push_back(std::move(node));
    }
    return 0;
}

int ReadCurrentDirectory(FileAccessor& file, DirectoryInfo& directory)
{
    uint32_t count;
    if (!ArchiveReadU32(file, count))
        return 1;
    // A node takes at least 21 bytes: two u64, one u32 and the zero byte of an empty path. Three
    // nodes thus need 63 bytes. The product is formed in 64 bits so that a large count cannot wrap
    // past the check.
    if (uint64_t(count) * 21 > ArchiveBytesLeft(file))
        return -1;
    return ReadNodeRecords(file, count, directory);
}

// Follows two jumps: the u64 after the signature leads to the descriptor, and the descriptor's
// table value leads to the data offset, the nodes and the block positions. Positions are turned
// into StorageBlock sizes, so callers see the same records as for the other forms.
int ReadOrvaneArchive(FileAccessor& file, Header& header, BlocksInfo& blocks, DirectoryInfo& directory)
{
    uint64_t descriptor;
    if (!ArchiveReadU64(file, descriptor))
        return 1;
    if (!file.Seek(int64_t(descriptor), kFileOriginBegin))
        return 1;
    if (!ArchiveReadU32(file, header.version))
        return 1;
    if (header.version != 5)
        return -1;
    if (const int code = ArchiveReadString(file, header.versionString1); code != 0)
        return code;
    if (const int code = ArchiveReadString(file, header.versionString2); code != 0)
        return code;
    uint32_t table;
    if (!ArchiveSkip(file, 16 + 8) || !ArchiveReadU32(file, table))
        return 1;
    // The table value counts from the descriptor, whereas the descriptor itself counts from the
    // start of the file.
    if (!file.Seek(int64_t(descriptor + table), kFileOriginBegin))
        return 1;
    uint32_t dataOffset, nodeCount;
    if (!ArchiveReadU32(file, dataOffset) || !ArchiveReadU32(file, nodeCount))
        return 1;
    if (const int code = ReadNodeRecords(file, nodeCount, directory); code != 0)
        return code;
    uint32_t blockCount;
    if (!ArchiveReadU32(file, blockCount))
        return 1;
    blocks.blocks.clear();
    if (blockCount > 0)
    {
        // Blocks are stored as boundaries: n blocks have n + 1 positions, and a block's size is
        // the distance between two neighbours.
        const uint64_t positions = uint64_t(blockCount) + 1;
        // Each position takes a u64 in the first array and a u64 with two u32 in the second, so
        // two blocks need 3 * 24 = 72 bytes. This must come before the resize, which would
        // otherwise allocate whatever the count claims.
        if (positions * (8 + 16) > ArchiveBytesLeft(file))
            return 1;
        dynamic_array<uint64_t> uncompressed(kMemFile);
        uncompressed.resize_uninitialized(positions);
        for (uint64_t i = 0; i < positions; ++i)
            if (!ArchiveReadU64(file, uncompressed[i]))
                return 1;
        uint64_t previousCompressed = 0;
        uint16_t previousFlags = 0;
        for (uint64_t i = 0; i < positions; ++i)
        {
            uint64_t compressed;
            uint32_t type, streamed;
            if (!ArchiveReadU64(file, compressed) || !ArchiveReadU32(file, type) || !ArchiveReadU32(file, streamed))
                return 1;
            if (i > 0)
            {
                // Positions must not fall, or the unsigned differences would wrap, and a
                // difference must fit the 32-bit size fields, or the casts below would cut it.
                if (uncompressed[i] < uncompressed[i - 1] || compressed < previousCompressed ||
                    uncompressed[i] - uncompressed[i - 1] > UINT32_MAX || compressed - previousCompressed > UINT32_MAX)
                    return -1;
                StorageBlock block;
                // Uncompressed positions 0, 100, 250 with compressed positions 0, 60, 130 give two
                // blocks: 100 bytes stored in 60, and 150 bytes stored in 70.
                block.uncompressedSize = uint32_t(uncompressed[i] - uncompressed[i - 1]);
                block.compressedSize = uint32_t(compressed - previousCompressed);
                block.flags = previousFlags;
                blocks.blocks.push_back(block);
            }
            previousCompressed = compressed;
            // An entry's type describes the block that starts there, while the block is built at
            // the next entry, so the flags are carried over one pass. The last entry's flags go
            // unused. The low bit of streamed moves to 0x40, which is kBlockStreamed.
            previousFlags = uint16_t((type & kBlockCompressionMask) | ((streamed & 1) << 6));
        }
    }
    // GetDataOffset returns compressedBlocksInfoSize unchanged for this signature, so the data
    // offset is kept there.
    header.compressedBlocksInfoSize = dataOffset;
    header.uncompressedBlocksInfoSize = dataOffset;
    header.flags = kHeaderBlocksAndDirectoryInfoCombined;
    return 0;
}
} // namespace

// Signature and flag change together: the signature is what WriteHeader writes, and the flag is
// what GetHeaderSize goes by.
void Header::MakeWebPluginCompatible()
{
    signature = kSignatureWeb;
    flags |= kHeaderOldWebPluginCompatibility;
}

bool IsArchiveFile(FileAccessor& file)
{
    std::string signature;
    char c;
    // Stops after 17 characters, more than the longest known signature has. The bytes stay
    // consumed, so the caller must seek back before ReadHeaderSignature.
    while (signature.size() <= 16 && ArchiveReadBytes(file, &c, 1) && c != 0)
        signature.push_back(c);
    return signature == kSignatureFS || signature == kSignatureWeb || signature == kSignatureRaw ||
           signature == kSignatureArchive;
}

int ReadHeaderSignature(FileAccessor& file, Header& header)
{
    std::string signature;
    if (ArchiveReadString(file, signature) != 0)
        return -1;
    header.signature = signature;
    if (signature == kSignatureFS)
        return 0;
    if (signature == kSignatureWeb)
    {
        // The version is only peeked at: it tells the current form (6) from the legacy one, and
        // the seek back lets the next reader take it again.
        const uint64_t afterSignature = file.Position();
        uint32_t version;
        if (!ArchiveReadU32(file, version))
            return 1;
        if (version == 6)
        {
            header.signature = kSignatureFS;
            header.flags |= kHeaderOldWebPluginCompatibility;
        }
        if (!file.Seek(int64_t(afterSignature), kFileOriginBegin))
            return 1;
        // Clears the compression bits and the combined bit, but not 0x100, so the compatibility
        // flag set just above survives.
        header.flags &= ~uint32_t(0x7F);
        return 0;
    }
    if (signature == kSignatureRaw || signature == kSignatureArchive)
    {
        header.flags = (header.flags & ~uint32_t(0x7F)) | kHeaderBlocksAndDirectoryInfoCombined;
        return 0;
    }
    return -1;
}

int ReadHeader(FileAccessor& file, Header& header)
{
    // Expects the file to stand right after the signature's zero byte, with the signature already
    // normalised by ReadHeaderSignature.
    if (header.signature != kSignatureFS)
        return -1;
    if (!ArchiveReadU32(file, header.version))
        return 1;
    if (header.version >= 7)
        return -1;
    if (const int code = ArchiveReadString(file, header.versionString1); code != 0)
        return code;
    if (const int code = ArchiveReadString(file, header.versionString2); code != 0)
        return code;
    if (!ArchiveReadU64(file, header.size) || !ArchiveReadU32(file, header.compressedBlocksInfoSize) ||
        !ArchiveReadU32(file, header.uncompressedBlocksInfoSize))
        return 1;
    // Equal sizes are accepted; a blob that claims to be larger compressed than unpacked is
    // refused.
    if (header.uncompressedBlocksInfoSize < header.compressedBlocksInfoSize)
        return -1;
    // The web-compatible form was recognised by its signature; keep that whatever the flags say,
    // since the header size depends on it.
    const uint32_t web = header.flags & kHeaderOldWebPluginCompatibility;
    if (!ArchiveReadU32(file, header.flags))
        return 1;
    header.flags |= web;
    return 0;
}

int ReadBlocksInfo(FileAccessor& file, const Header&, BlocksInfo& blocks)
{
    uint32_t count;
    if (!ArchiveReadBytes(file, blocks.reserved, 16) || !ArchiveReadU32(file, count))
        return 1;
    // A record is two u32 and one u16, so 5 blocks need 50 bytes. The check must precede reserve,
    // which would otherwise trust the count.
    if (uint64_t(count) * 10 > ArchiveBytesLeft(file))
        return -1;
    blocks.blocks.clear();
    blocks.blocks.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        StorageBlock block;
        if (!ArchiveReadU32(file, block.uncompressedSize) || !ArchiveReadU32(file, block.compressedSize) ||
            !ArchiveReadU16(file, block.flags))
            return 1;
        blocks.blocks.push_back(block);
    }
    return 0;
}

// A node cut by the end of bytes leaves no trace in progress, so its bytes must be passed in again
// together with those that follow. With a count of 2 and only one whole node, path "a", consumed
// is 4 + 10 = 14 and the result is 1.
int ResumeDirectoryInfo_OrvaneWebAndOrvaneRaw(const uint8_t* bytes, size_t size, uint64_t capacity,
                                              LegacyDirectoryProgress& progress, size_t& consumed)
{
    consumed = 0;
    // Does no bounds check; the size tests before each use guarantee the four bytes.
    const auto readU32 = [&](size_t at)
    {
        return (uint32_t(bytes[at]) << 24) | (uint32_t(bytes[at + 1]) << 16) | (uint32_t(bytes[at + 2]) << 8) |
               uint32_t(bytes[at + 3]);
    };
    if (!progress.countRead)
    {
        if (size < 4)
            return 1;
        progress.count = readU32(0);
        // Each node takes at least its path's zero byte and two u32: a count the directory's
        // room cannot hold is refused before anything is waited for. The room is what the
        // stream declares, and never more than a directory held whole in memory may take.
        const uint64_t room = std::min<uint64_t>(capacity > 4 ? capacity - 4 : 0, kMaxLegacyDirectorySize);
        // With a capacity of 100 the room is 96, so 10 nodes (90 bytes) pass and 11 (99 bytes) are
        // refused.
        if (uint64_t(progress.count) * kLegacyNodeMinimumSize > room)
            return -1;
        progress.countRead = true;
        progress.directory.nodes.clear();
        consumed = 4;
    }
    // The count is what the stream claims, not what it holds: nothing is reserved for it, and
    // the array grows as nodes arrive.
    while (progress.directory.nodes.size() < progress.count)
    {
        const size_t left = size - consumed;
        // The limit is the longest path plus its zero byte. No zero within that whole span means
        // the path is too long; no zero in a shorter span may just mean that it has not arrived.
        const size_t searched = std::min(left, kArchiveMaxStringLength + 1);
        const void* zero = memchr(bytes + consumed, 0, searched);
        if (zero == nullptr)
            return searched > kArchiveMaxStringLength ? -1 : 1;
        const size_t pathLength = size_t(static_cast<const uint8_t*>(zero) - (bytes + consumed));
        // The path, its zero byte and both u32 must be present before anything is taken, so that a
        // node is added once and whole.
        if (left < pathLength + 1 + 8)
            return 1;
        Node node;
        node.path.assign(reinterpret_cast<const char*>(bytes + consumed), pathLength);
        node.offset = readU32(consumed + pathLength + 1);
        node.size = readU32(consumed + pathLength + 5);
        node.flags = IsLegacySerializedFilePath(node.path) ? kNodeSerializedFile : kNodeDefault;
        progress.directory.nodes.push_back(std::move(node));
        consumed += pathLength + 1 + 8;
    }
    return 0;
}

int ReadDirectoryInfo_OrvaneWebAndOrvaneRaw(FileAccessor& file, DirectoryInfo& directory)
{
    // The file is complete here: its bytes left are all the room the directory has. It is
    // read a piece at a time, so a large data part is never held whole.
    constexpr size_t kPiece = 64 * 1024;
    const uint64_t start = file.Position();
    const uint64_t room = ArchiveBytesLeft(file);
    LegacyDirectoryProgress progress;
    std::vector<uint8_t> pending;
    uint64_t taken = 0;
    uint64_t fetched = 0;
    int code = 1;
    // Ends when the directory is complete or invalid, or when the file has no more bytes; in the
    // last case, as with an empty file, the code stays 1.
    while (code == 1 && fetched < room)
    {
        const size_t piece = size_t(std::min<uint64_t>(kPiece, room - fetched));
        const size_t kept = pending.size();
        pending.resize(kept + piece);
        if (!ArchiveReadBytes(file, pending.data() + kept, piece))
            return 1;
        fetched += piece;
        size_t consumed = 0;
        code = ResumeDirectoryInfo_OrvaneWebAndOrvaneRaw(pending.data(), pending.size(), room, progress, consumed);
        // What remains is at most one unfinished node, which the next piece completes. Left in
        // place, the bytes already taken would be parsed a second time.
        pending.erase(pending.begin(), pending.begin() + ptrdiff_t(consumed));
        taken += consumed;
    }
    // The last piece may have run on into the data. A 14-byte directory at position 100 leaves the
    // file at 114, however much was fetched.
    if (!file.Seek(int64_t(start + taken), kFileOriginBegin))
        return 1;
    // The caller's directory is replaced only by a complete one.
    if (code == 0)
        directory = std::move(progress.directory);
    return code;
}

int ReadDirectoryInfo(FileAccessor& file, const Header& header, DirectoryInfo& directory)
{
    if (IsLegacyWebOrRaw(header))
        return ReadDirectoryInfo_OrvaneWebAndOrvaneRaw(file, directory);
    // This form's directory comes with its blocks from ReadAll and cannot be read on its own.
    if (header.signature == kSignatureArchive)
        return -1;
    return ReadCurrentDirectory(file, directory);
}

// Legacy web is left out because its single block is marked as LZMA, while ReadAll takes the
// directory straight from the file's bytes.
bool CanReadAll(const Header& header)
{
    return header.signature == kSignatureArchive || header.signature == kSignatureRaw;
}

int ReadAll(FileAccessor& file, Header& header, BlocksInfo& blocks, DirectoryInfo& directory)
{
    if (header.signature == kSignatureArchive)
        return ReadOrvaneArchive(file, header, blocks, directory);
    if (header.signature != kSignatureRaw)
        return -1;
    // Must be computed before anything else is read: the position is then just past the signature
    // and its zero byte. Offsets are taken from here, so the archive need not begin at byte 0 of
    // the file.
    const uint64_t archiveStart = file.Position() - (header.signature.size() + 1);
    if (const int code = ReadHeaderAndBlocksInfo_OrvaneWebAndOrvaneRaw(file, header, blocks); code != 0)
        return code;
    if (!file.Seek(int64_t(archiveStart + GetDataOffset(header)), kFileOriginBegin))
        return 1;
    return ReadDirectoryInfo_OrvaneWebAndOrvaneRaw(file, directory);
}

bool CanReadHeaderAndBlocksInfo(const Header& header)
{
    return IsLegacyWebOrRaw(header);
}

int ReadHeaderAndBlocksInfo(FileAccessor& file, Header& header, BlocksInfo& blocks)
{
    return ReadHeaderAndBlocksInfo_OrvaneWebAndOrvaneRaw(file, header, blocks);
}

int ReadHeaderAndBlocksInfo_OrvaneWebAndOrvaneRaw(FileAccessor& file, Header& header, BlocksInfo& blocks)
{
    if (!IsLegacyWebOrRaw(header))
        return -1;
    if (!ArchiveReadU32(file, header.version))
        return 1;
    if (const int code = ArchiveReadString(file, header.versionString1); code != 0)
        return code;
    if (const int code = ArchiveReadString(file, header.versionString2); code != 0)
        return code;
    if (header.version >= 4 && !ArchiveSkip(file, 20))
        return 1;
    uint32_t dataOffset, firstCount, levelCount;
    if (!ArchiveSkip(file, 4) || !ArchiveReadU32(file, dataOffset) || !ArchiveReadU32(file, firstCount) ||
        !ArchiveReadU32(file, levelCount))
        return 1;
    // Each level is a pair of u32, hence 8 bytes. A table that reaches past the bytes present
    // gives 1, as it may still be arriving.
    if (firstCount > levelCount || uint64_t(levelCount) * 8 > ArchiveBytesLeft(file))
        return 1;
    if (levelCount == 0)
        return -1; // no pair to take the sizes from
    uint32_t compressed = 0, uncompressed = 0;
    // Each pass overwrites the previous pair, so the last one remains: (10, 20) then (30, 60)
    // leaves a block of 30 compressed and 60 uncompressed bytes.
    for (uint32_t i = 0; i < levelCount; ++i)
        if (!ArchiveReadU32(file, compressed) || !ArchiveReadU32(file, uncompressed))
            return 1;
    uint32_t totalSize = 0;
    if (header.version >= 2 && !ArchiveReadU32(file, totalSize))
        return 1;
    if (header.version >= 3 && !ArchiveSkip(file, 4))
        return 1;
    // Version 1 has no total, so the size stays 0, which ValidateBlocks takes as unknown.
    header.size = totalSize;
    // For the legacy forms GetDataOffset adds no header size, so this offset counts from the start
    // of the archive.
    header.compressedBlocksInfoSize = dataOffset;
    header.uncompressedBlocksInfoSize = dataOffset;
    header.flags = 0;
    StorageBlock block;
    block.compressedSize = compressed;
    block.uncompressedSize = uncompressed;
    // The whole data part is one stream: LZMA for web, and with no compression bits set for raw.
    block.flags = header.signature == kSignatureWeb ? uint16_t(uint32_t(kBlockStreamed) | uint32_t(kCompressionLzma))
                                                    : uint16_t(kBlockStreamed);
    blocks.blocks.clear();
    blocks.blocks.push_back(block);
    return 0;
}

// The field order must match ReadHeaderSignature followed by ReadHeader.
bool WriteHeader(FileAccessor& file, const Header& header)
{
    uint8_t fields[4];
    ArchivePutU32(fields, header.version);
    if (!ArchiveWriteString(file, header.signature) || !ArchiveWriteBytes(file, fields, 4) ||
        !ArchiveWriteString(file, header.versionString1) || !ArchiveWriteString(file, header.versionString2))
        return false;
    uint8_t rest[20];
    ArchivePutU64(rest, header.size);
    ArchivePutU32(rest + 8, header.compressedBlocksInfoSize);
    ArchivePutU32(rest + 12, header.uncompressedBlocksInfoSize);
    ArchivePutU32(rest + 16, header.flags);
    return ArchiveWriteBytes(file, rest, sizeof(rest));
}

bool WriteBlocksInfo(FileAccessor& file, const BlocksInfo& blocks)
{
    uint8_t count[4];
    ArchivePutU32(count, uint32_t(blocks.blocks.size()));
    if (!ArchiveWriteBytes(file, blocks.reserved, 16) || !ArchiveWriteBytes(file, count, 4))
        return false;
    for (const StorageBlock& block : blocks.blocks)
    {
        uint8_t record[10];
        ArchivePutU32(record, block.uncompressedSize);
        ArchivePutU32(record + 4, block.compressedSize);
        ArchivePutU16(record + 8, block.flags);
        if (!ArchiveWriteBytes(file, record, sizeof(record)))
            return false;
    }
    return true;
}

bool WriteDirectoryInfo(FileAccessor& file, const DirectoryInfo& directory)
{
    uint8_t count[4];
    ArchivePutU32(count, uint32_t(directory.nodes.size()));
    if (!ArchiveWriteBytes(file, count, 4))
        return false;
    for (const Node& node : directory.nodes)
    {
        uint8_t record[20];
        ArchivePutU64(record, node.offset);
        ArchivePutU64(record + 8, node.size);
        ArchivePutU32(record + 16, node.flags);
        if (!ArchiveWriteBytes(file, record, sizeof(record)) || !ArchiveWriteString(file, node.path))
            return false;
    }
    return true;
}

// The 27 bytes are three string ends, the u32 version and the 20 fixed bytes after the strings:
// "OrvaneFS" with two 5-character version strings gives 8 + 10 + 27 = 45. The web form counts one
// byte more, which WriteHeader does not write. It uses kSignatureWeb because a header that was
// read carries kSignatureFS instead.
uint32_t GetHeaderSize(const Header& header)
{
    const uint32_t strings = uint32_t(header.versionString1.size() + header.versionString2.size());
    if (header.flags & kHeaderOldWebPluginCompatibility)
        return uint32_t(std::strlen(kSignatureWeb)) + strings + 27 + 1;
    return uint32_t(header.signature.size()) + strings + 27;
}

// 16 reserved bytes and the u32 count, then 10 bytes a block: two blocks take 40. It must stay in
// step with WriteBlocksInfo.
uint32_t GetBlocksInfoSize(const BlocksInfo& blocks)
{
    return 20 + 10 * uint32_t(blocks.blocks.size());
}

// 4 bytes for the count, then 21 bytes and the path for each node: a single node "ab" gives 27.
uint32_t GetDirectoryInfoSize(const DirectoryInfo& directory)
{
    uint32_t size = 4;
    for (const Node& node : directory.nodes)
        size += 21 + uint32_t(node.path.size());
    return size;
}

uint64_t GetBlocksInfoOffset(const Header& header)
{
    if (!(header.flags & kHeaderBlocksInfoAtTheEnd))
        return IsLegacyWebOrRaw(header) ? header.signature.size() + 1 : GetHeaderSize(header);
    // Without a usable total the place cannot be told, and the subtraction below would wrap. A
    // size of 1000 with a blob of 60 gives 940.
    if (header.size == 0 || header.size < header.compressedBlocksInfoSize)
        return kUnknownOffset;
    return header.size - header.compressedBlocksInfoSize;
}

// With a 45-byte header and a 60-byte blob the data starts at 105, or at 45 when the blob is at
// the end.
uint64_t GetDataOffset(const Header& header)
{
    if (header.signature == kSignatureArchive)
        return header.compressedBlocksInfoSize;
    const uint64_t headerSize = IsLegacyWebOrRaw(header) ? 0 : GetHeaderSize(header);
    return headerSize + ((header.flags & kHeaderBlocksInfoAtTheEnd) ? 0 : header.compressedBlocksInfoSize);
}

// 0 means the amount cannot be told yet. With the blob at the end of a known size, the sum comes
// to the whole archive.
uint64_t GetSizeRequiredToParseHeaderAndBlocksInfo(const Header& header)
{
    if ((header.flags & kHeaderBlocksInfoAtTheEnd) && header.size == 0)
        return 0;
    if (IsLegacyWebOrRaw(header))
        return GetDataOffset(header);
    return GetBlocksInfoOffset(header) + header.compressedBlocksInfoSize;
}

int ValidateBlocks(const Header& header, const BlocksInfo& blocks, uint64_t dataOffset)
{
    uint64_t compressedTotal = 0;
    uint64_t uncompressedTotal = 0;
    for (const StorageBlock& block : blocks.blocks)
    {
        uncompressedTotal += block.uncompressedSize;
        // Checked after each addition, so the sum never grows far enough to wrap.
        if (uncompressedTotal > kMaxDataSize)
            return -1;
        // Compressed chunks may unpack to 16 MiB and occupy 17 MiB, which leaves room for data
        // that grows slightly when compressed. Streams and uncompressed blocks are exempt.
        if (!block.IsStreamed() && block.GetCompressionType() != kCompressionNone &&
            (block.uncompressedSize > kMaxChunkBlockSize ||
             block.compressedSize > kMaxChunkBlockSize + kMaxChunkBlockSize / 16))
            return -1;
        // A chunk is decoded whole into a buffer of its stated size: its bytes must be able to
        // fill it. (A stream is decoded a window at a time, so its stated size costs nothing.)
        if (!block.IsStreamed() && block.GetCompressionType() != kCompressionNone &&
            block.compressedSize != block.uncompressedSize &&
            block.uncompressedSize > MaxDecompressedSize(block.GetCompressionType(), block.compressedSize))
            return -1;
        compressedTotal += block.compressedSize;
    }
    if (header.size == 0)
        return 0;
    uint64_t end = dataOffset + compressedTotal;
    // A blob at the end must fit as well: data from 45, blocks of 895 and a blob of 60 end at
    // exactly 1000, which a size of 1000 still accepts.
    if ((header.flags & kHeaderBlocksInfoAtTheEnd) && header.signature == kSignatureFS)
        end += header.compressedBlocksInfoSize;
    return end > header.size ? -1 : 0;
}

bool IsDirectoryValid(const DirectoryInfo& directory, uint64_t streamSize)
{
    for (const Node& node : directory.nodes)
    {
        // The size is compared first so that the subtraction cannot wrap, and offset + size is
        // never formed because it could. In a stream of 100, size 40 at offset 60 passes and at 61
        // fails.
        if (node.size > streamSize || node.offset > streamSize - node.size)
            return false;
        if (node.path.empty() || node.path[0] == '/')
            return false;
        size_t start = 0;
        for (;;)
        {
            const size_t slash = node.path.find('/', start);
            const size_t end = slash == std::string::npos ? node.path.size() : slash;
            const std::string_view component(node.path.data() + start, end - start);
            // Whole components are compared, so "a..b" passes and "a/../b" does not. The test
            // comes before the break so that the last component, as in "a/..", is checked too.
            if (component == "." || component == "..")
                return false;
            if (slash == std::string::npos)
                break;
            start = slash + 1;
        }
    }
    return true;
}
} // namespace ArchiveStorageHeader
