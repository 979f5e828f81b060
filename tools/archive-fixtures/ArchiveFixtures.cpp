#include "tools/archive-fixtures/ArchiveFixtures.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/IFileAdapter.h"
#include "Runtime/VirtualFileSystem/MemoryFile.h"
#include "Runtime/VirtualFileSystem/MemoryFileData.h"

#include <lz4.h>
#include <lz4hc.h>
#include <lzma/LzmaEnc.h>

#include <cstdlib>
#include <cstring>
#include <functional>

namespace ArchiveFixtures
{
namespace
{
void* FixtureAlloc(void*, size_t size)
{
    return size == 0 ? nullptr : std::malloc(size);
}
void FixtureFree(void*, void* address)
{
    std::free(address);
}
ISzAlloc g_FixtureAlloc = {&FixtureAlloc, &FixtureFree};

struct BigEndian
{
    Bytes bytes;
    void U16(uint16_t v)
    {
        bytes.push_back(uint8_t(v >> 8));
        bytes.push_back(uint8_t(v));
    }
    void U32(uint32_t v)
    {
        for (int s = 24; s >= 0; s -= 8)
            bytes.push_back(uint8_t(v >> s));
    }
    void U64(uint64_t v)
    {
        U32(uint32_t(v >> 32));
        U32(uint32_t(v));
    }
    void Str(const std::string& s)
    {
        bytes.insert(bytes.end(), s.begin(), s.end());
        bytes.push_back(0);
    }
    void Raw(const Bytes& b) { bytes.insert(bytes.end(), b.begin(), b.end()); }
    void Zeros(size_t n) { bytes.insert(bytes.end(), n, 0); }
};

// Runs an engine writer against a growable in-memory file and returns what it wrote.
Bytes WriteWithEngine(const std::function<bool(FileAccessor&)>& write)
{
    MemoryFile* file = ORVANE_NEW(MemoryFile, kMemFile)(kMemFile, nullptr, kFilePermissionReadWrite);
    FileSystemEntry entry = IFileAdapter::CreateFileSystemEntry(kMemFile, file, false);
    FileAccessor accessor;
    Bytes out;
    if (accessor.Open(entry, kFilePermissionReadWrite) && write(accessor))
    {
        out.resize(size_t(file->Size()));
        file->GetData()->Read(0, out.size(), out.data());
    }
    accessor.Close();
    ORVANE_DELETE(file, kMemFile);
    return out;
}

Bytes LegacyStream(const std::vector<FixtureFile>& files)
{
    uint32_t directorySize = 4;
    for (const FixtureFile& f : files)
        directorySize += uint32_t(f.path.size()) + 1 + 8;
    BigEndian stream;
    stream.U32(uint32_t(files.size()));
    uint32_t offset = directorySize;
    for (const FixtureFile& f : files)
    {
        stream.Str(f.path);
        stream.U32(offset);
        stream.U32(uint32_t(f.data.size()));
        offset += uint32_t(f.data.size());
    }
    for (const FixtureFile& f : files)
        stream.Raw(f.data);
    return stream.bytes;
}

Bytes LegacyWebOrRaw(const char* signature, const Bytes& data, uint32_t uncompressedSize, uint32_t version)
{
    auto header = [&](uint32_t dataOffset, uint32_t total)
    {
        BigEndian h;
        h.Str(signature);
        h.U32(version);
        h.Str(ArchiveStorageHeader::kDefaultVersionString1);
        h.Str(ArchiveStorageHeader::kDefaultVersionString2);
        if (version >= 4)
            h.Zeros(20);
        h.U32(0);
        h.U32(dataOffset);
        h.U32(1);
        h.U32(1);
        h.U32(uint32_t(data.size()));
        h.U32(uncompressedSize);
        if (version >= 2)
            h.U32(total);
        if (version >= 3)
            h.U32(0);
        return h.bytes;
    };
    const uint32_t dataOffset = uint32_t(header(0, 0).size());
    Bytes out = header(dataOffset, dataOffset + uint32_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}
} // namespace

Bytes LzmaEncode(const uint8_t* data, size_t size, bool endMark)
{
    return LzmaEncodeWith(data, size, -1, -1, -1, endMark);
}

Bytes LzmaEncodeWith(const uint8_t* data, size_t size, int lc, int lp, int pb, bool endMark)
{
    CLzmaEncProps props;
    LzmaEncProps_Init(&props);
    props.level = 1;
    props.dictSize = 1u << 20;
    props.lc = lc;
    props.lp = lp;
    props.pb = pb;
    Bytes out(size + size / 3 + 256 + LZMA_PROPS_SIZE);
    SizeT destLength = out.size() - LZMA_PROPS_SIZE;
    SizeT propsSize = LZMA_PROPS_SIZE;
    static const uint8_t s_Empty = 0;
    if (LzmaEncode(out.data() + LZMA_PROPS_SIZE, &destLength, size ? data : &s_Empty, size, &props, out.data(),
                   &propsSize, endMark ? 1 : 0, nullptr, &g_FixtureAlloc, &g_FixtureAlloc) != SZ_OK)
        return {};
    out.resize(LZMA_PROPS_SIZE + destLength);
    return out;
}

Bytes Lz4Encode(const uint8_t* data, size_t size, bool highCompression)
{
    Bytes out(static_cast<size_t>(LZ4_compressBound(int(size))));
    const int written = highCompression
                            ? LZ4_compress_HC(reinterpret_cast<const char*>(data), reinterpret_cast<char*>(out.data()),
                                              int(size), int(out.size()), 9)
                            : LZ4_compress_default(reinterpret_cast<const char*>(data),
                                                   reinterpret_cast<char*>(out.data()), int(size), int(out.size()));
    out.resize(written > 0 ? size_t(written) : 0);
    return out;
}

Bytes EncodeBlock(CompressionType type, const uint8_t* data, size_t size, uint16_t& flags)
{
    Bytes coded;
    if (type == kCompressionLzma)
        coded = LzmaEncode(data, size);
    else if (type == kCompressionLz4 || type == kCompressionLz4HC)
        coded = Lz4Encode(data, size, type == kCompressionLz4HC);
    const bool streamed = (flags & ArchiveStorageHeader::kBlockStreamed) != 0;
    if (type == kCompressionNone || coded.empty() || (!streamed && coded.size() >= size))
    {
        flags = uint16_t(flags & ~uint32_t(ArchiveStorageHeader::kBlockCompressionMask));
        return Bytes(data, data + size);
    }
    flags = uint16_t((flags & ~uint32_t(ArchiveStorageHeader::kBlockCompressionMask)) | uint32_t(type));
    return coded;
}

Bytes ConcatenateFiles(const std::vector<FixtureFile>& files, ArchiveStorageHeader::DirectoryInfo& directory)
{
    Bytes stream;
    directory.nodes.clear();
    for (const FixtureFile& f : files)
    {
        ArchiveStorageHeader::Node node;
        node.offset = stream.size();
        node.size = f.data.size();
        node.flags = f.flags;
        node.path = f.path;
        directory.nodes.push_back(node);
        stream.insert(stream.end(), f.data.begin(), f.data.end());
    }
    return stream;
}

Bytes BuildCurrentForm(const Bytes& stream, const ArchiveStorageHeader::DirectoryInfo& directory,
                       const CurrentFormOptions& options)
{
    ArchiveStorageHeader::BlocksInfo blocks;
    Bytes data;
    auto addBlock = [&](size_t begin, size_t size, uint16_t flags)
    {
        const Bytes coded = EncodeBlock(options.blockType, stream.data() + begin, size, flags);
        ArchiveStorageHeader::StorageBlock block;
        block.uncompressedSize = uint32_t(size);
        block.compressedSize = uint32_t(coded.size());
        block.flags = flags;
        blocks.blocks.push_back(block);
        data.insert(data.end(), coded.begin(), coded.end());
    };
    if (options.streamed)
        addBlock(0, stream.size(), ArchiveStorageHeader::kBlockStreamed);
    else
        for (size_t at = 0; at < stream.size(); at += options.chunkSize)
            addBlock(at, std::min<size_t>(options.chunkSize, stream.size() - at), 0);

    const Bytes blob = WriteWithEngine(
        [&](FileAccessor& file)
        {
            return ArchiveStorageHeader::WriteBlocksInfo(file, blocks) &&
                   ArchiveStorageHeader::WriteDirectoryInfo(file, directory);
        });
    uint16_t blobFlags = 0;
    const Bytes storedBlob = EncodeBlock(options.blobType, blob.data(), blob.size(), blobFlags);

    ArchiveStorageHeader::Header header;
    if (options.webCompatible)
        header.MakeWebPluginCompatible();
    header.flags |= ArchiveStorageHeader::kHeaderBlocksAndDirectoryInfoCombined | (blobFlags & 0x3F);
    if (options.blobAtEnd)
        header.flags |= ArchiveStorageHeader::kHeaderBlocksInfoAtTheEnd;
    header.compressedBlocksInfoSize = uint32_t(storedBlob.size());
    header.uncompressedBlocksInfoSize = uint32_t(blob.size());
    const uint32_t headerSize = ArchiveStorageHeader::GetHeaderSize(header);
    header.size = options.writeTotalSize ? headerSize + storedBlob.size() + data.size() : 0;
    Bytes out = WriteWithEngine([&](FileAccessor& file) { return ArchiveStorageHeader::WriteHeader(file, header); });
    out.resize(headerSize, 0); // the web-compatible padding byte
    const Bytes& first = options.blobAtEnd ? data : storedBlob;
    const Bytes& second = options.blobAtEnd ? storedBlob : data;
    out.insert(out.end(), first.begin(), first.end());
    out.insert(out.end(), second.begin(), second.end());
    return out;
}

Bytes BuildLegacyWeb(const std::vector<FixtureFile>& files, uint32_t version, Bytes* streamOut)
{
    const Bytes stream = LegacyStream(files);
    if (streamOut != nullptr)
        *streamOut = stream;
    return BuildLegacyWebFromStream(stream, version);
}

Bytes BuildLegacyWebFromStream(const Bytes& stream, uint32_t version, uint32_t declaredSize)
{
    Bytes coded = LzmaEncode(stream.data(), stream.size());
    // LZMA-alone: the properties, then the 64-bit uncompressed size, then the coded data.
    BigEndian alone;
    alone.bytes.assign(coded.begin(), coded.begin() + LZMA_PROPS_SIZE);
    for (int i = 0; i < 8; ++i)
        alone.bytes.push_back(uint8_t(uint64_t(stream.size()) >> (8 * i)));
    alone.bytes.insert(alone.bytes.end(), coded.begin() + LZMA_PROPS_SIZE, coded.end());
    return LegacyWebOrRaw(ArchiveStorageHeader::kSignatureWeb, alone.bytes,
                          declaredSize != 0 ? declaredSize : uint32_t(stream.size()), version);
}

Bytes BuildLegacyRaw(const std::vector<FixtureFile>& files, uint32_t version, Bytes* streamOut)
{
    const Bytes stream = LegacyStream(files);
    if (streamOut != nullptr)
        *streamOut = stream;
    return LegacyWebOrRaw(ArchiveStorageHeader::kSignatureRaw, stream, uint32_t(stream.size()), version);
}

Bytes BuildLegacyArchive(const std::vector<FixtureFile>& files, CompressionType blockType, uint32_t chunkSize,
                         Bytes* streamOut)
{
    ArchiveStorageHeader::DirectoryInfo directory;
    const Bytes stream = ConcatenateFiles(files, directory);
    if (streamOut != nullptr)
        *streamOut = stream;
    Bytes data;
    std::vector<uint64_t> upos{0}, cpos{0};
    std::vector<uint16_t> flags;
    for (size_t at = 0; at < stream.size(); at += chunkSize)
    {
        const size_t size = std::min<size_t>(chunkSize, stream.size() - at);
        uint16_t f = 0;
        const Bytes coded = EncodeBlock(blockType, stream.data() + at, size, f);
        data.insert(data.end(), coded.begin(), coded.end());
        upos.push_back(at + size);
        cpos.push_back(data.size());
        flags.push_back(f);
    }
    const uint64_t descriptor = std::strlen(ArchiveStorageHeader::kSignatureArchive) + 1 + 8;
    BigEndian d;
    d.U32(5);
    d.Str(ArchiveStorageHeader::kDefaultVersionString1);
    d.Str(ArchiveStorageHeader::kDefaultVersionString2);
    d.Zeros(16 + 8);
    const uint32_t table = uint32_t(d.bytes.size() + 4);
    d.U32(table);
    BigEndian t;
    t.U32(0); // data offset, patched below
    t.U32(uint32_t(directory.nodes.size()));
    for (const ArchiveStorageHeader::Node& n : directory.nodes)
    {
        t.U64(n.offset);
        t.U64(n.size);
        t.U32(n.flags);
        t.Str(n.path);
    }
    const uint32_t blockCount = uint32_t(flags.size());
    t.U32(blockCount);
    if (blockCount > 0)
    {
        for (uint64_t p : upos)
            t.U64(p);
        for (size_t i = 0; i < cpos.size(); ++i)
        {
            t.U64(cpos[i]);
            const uint16_t f = i < flags.size() ? flags[i] : 0;
            t.U32(f & 0x3F);
            t.U32((f >> 6) & 1);
        }
    }
    const uint32_t dataOffset = uint32_t(descriptor + d.bytes.size() + t.bytes.size());
    for (int i = 0; i < 4; ++i)
        t.bytes[i] = uint8_t(dataOffset >> (24 - 8 * i));
    BigEndian out;
    out.Str(ArchiveStorageHeader::kSignatureArchive);
    out.U64(descriptor);
    out.Raw(d.bytes);
    out.Raw(t.bytes);
    out.Raw(data);
    return out.bytes;
}
} // namespace ArchiveFixtures
