/*
 * Writes an archive as a run of stored blocks plus a directory, with the header filled in last.
 * Initialize opens the output, BeginBlock or BeginStreamBlock chooses the coding, AppendData
 * stores data, AppendRawNode names ranges of it, and Finalize must come last. Chunked blocks
 * gather in m_Pending until m_ChunkSize bytes are there, while streamed ones pass straight through
 * a compressor that keeps its state between calls. Both paths feed the CRC with uncompressed bytes
 * and add to m_DataTotal, against which Finalize checks the file.
 */
#include "Runtime/VirtualFileSystem/ArchiveStorageCreator.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/MemoryFile.h"

#include <algorithm>

namespace
{
void ArchiveCreatorError(const std::string& text)
{
    ErrorString(text.c_str());
}
} // namespace

ArchiveStorageCreator::~ArchiveStorageCreator()
{
    ReleaseCompressor();
    if (m_FileOpen)
        m_File.Close();
}

// The stream state is ended by the compressor that made it, so it has to go first. Both pointers
// are cleared, which makes a second call harmless.
void ArchiveStorageCreator::ReleaseCompressor()
{
    if (m_Compressor == nullptr)
        return;
    if (m_CompressorState != nullptr)
        m_Compressor->CompressStreamDeinit(m_CompressorState);
    m_CompressorState = nullptr;
    ORVANE_DELETE(m_Compressor, kMemFile);
    m_Compressor = nullptr;
}

// A short write counts as failure. Size 0 succeeds without touching the file, so callers need no
// check of their own for empty data.
bool ArchiveStorageCreator::WriteAll(const void* data, uint64_t size)
{
    uint64_t written = 0;
    return size == 0 || (m_File.Write(size, data, &written) && written == size);
}

bool ArchiveStorageCreator::Initialize(const std::string& path, bool blocksInfoAtStart, bool webCompatible)
{
    m_Path = path;
    m_NodeNames.clear();
    m_Header = ArchiveStorageHeader::Header();
    if (!blocksInfoAtStart)
        m_Header.flags |= ArchiveStorageHeader::kHeaderBlocksInfoAtTheEnd;
    if (webCompatible)
        m_Header.MakeWebPluginCompatible();
    m_BlocksInfo = ArchiveStorageHeader::BlocksInfo();
    m_DirectoryInfo.nodes.clear();
    m_UncompressedTotal = 0;
    m_DataTotal = 0;
    m_CRC = CRCBegin();
    m_BlockOpen = false;
    if (m_FileOpen)
        m_File.Close();
    // Blocks info placed at the start comes before data whose block list is not known yet, so the
    // data first goes to a staging file that Finalize copies over. Otherwise the data goes
    // directly into the final file.
    const std::string target = blocksInfoAtStart ? StagingPath() : m_Path;
    m_FileOpen = m_File.Open(target.c_str(), kFilePermissionWrite);
    if (!m_FileOpen)
    {
        ArchiveCreatorError(Format("Unable to open archive file for writing: '%s'", target.c_str()));
        return false;
    }
    if (!blocksInfoAtStart)
    {
        // Leaves room for the header, which Finalize writes over these bytes once the sizes are
        // known. The room is computed from m_Header, so its flags and web settings have to be made
        // before this.
        if (!m_File.SetLength(ArchiveStorageHeader::GetHeaderSize(m_Header)) || !m_File.Seek(0, kFileOriginEnd))
        {
            ArchiveCreatorError(Format("Unable to reserve header in the archive file: '%s'", m_Path.c_str()));
            return false;
        }
    }
    return true;
}

bool ArchiveStorageCreator::BeginBlock(CompressionType type, CompressionLevel level, uint32_t chunkSize)
{
    return BeginBlock(false, type, level, chunkSize);
}

bool ArchiveStorageCreator::BeginStreamBlock(CompressionType type, CompressionLevel level)
{
    // The chunk size is only passed along; AppendData does not consult it for a streamed block.
    return BeginBlock(true, type, level, kStreamChunkSize);
}

// Ends the open block, if there is one, and prepares the compressor for the next. A null
// m_Compressor means that data is stored raw, so changing to kCompressionNone has to drop the old
// compressor.
bool ArchiveStorageCreator::BeginBlock(bool stream, CompressionType type, CompressionLevel level, uint32_t chunkSize)
{
    if (m_BlockOpen && !StoreCurrentBlock(true))
        return false;
    if (m_Compressor != nullptr)
    {
        const bool otherType = m_Compressor->GetType() != type;
        // A compressor of the same type is kept. A new streamed block still discards the old
        // state, so that it starts a stream of its own instead of continuing the previous one.
        if (otherType || stream)
        {
            if (m_CompressorState != nullptr)
                m_Compressor->CompressStreamDeinit(m_CompressorState);
            m_CompressorState = nullptr;
            if (otherType)
                ReleaseCompressor();
        }
    }
    // With a chunk size of 0, AppendData would take 0 bytes per pass and never finish.
    if (!stream && chunkSize == 0)
        return false; // a chunk must hold data
    m_Level = level;
    m_ChunkSize = chunkSize;
    if (type != kCompressionNone && m_Compressor == nullptr)
    {
        m_Compressor = CreateCompressor(type, kMemFile);
        if (m_Compressor == nullptr)
            return false;
    }
    if (stream && m_Compressor != nullptr && m_CompressorState == nullptr &&
        !m_Compressor->CompressStreamInit(&m_CompressorState, level))
        return false;
    m_OpenBlock = ArchiveStorageHeader::StorageBlock();
    // The low mask bits carry the coding and a separate bit marks streaming. For chunked blocks
    // this is a template: StoreChunk copies the flags and replaces the coding with the one it
    // really used.
    m_OpenBlock.flags = uint16_t((uint32_t(type) & ArchiveStorageHeader::kBlockCompressionMask) |
                                 (stream ? uint32_t(ArchiveStorageHeader::kBlockStreamed) : 0u));
    m_BlockOpen = true;
    return true;
}

bool ArchiveStorageCreator::CheckBlockIsInitialized()
{
    if (m_BlockOpen)
        return true;
    ArchiveCreatorError(
        Format("BeginBlock must be called before adding any data to the archive '%s'!", m_Path.c_str()));
    return false;
}

bool ArchiveStorageCreator::AppendData(const void* data, unsigned long size)
{
    if (!CheckBlockIsInitialized())
        return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (m_OpenBlock.IsStreamed())
    {
        if (!m_Pending.empty())
        {
            ArchiveCreatorError("Compression buffer must not be used for the streamed block!");
            return false;
        }
        // A streamed block's sizes are 32-bit.
        if (uint64_t(m_OpenBlock.uncompressedSize) + size > UINT32_MAX)
        {
            ArchiveCreatorError(
                Format("Streamed block of 4 GiB or more cannot be stored in the archive '%s'!", m_Path.c_str()));
            return false;
        }
        // m_Pending only borrows the caller's memory for StoreStream, which reads it. It is
        // dropped again before returning, whatever the result, so no pointer into that memory
        // outlives the call.
        m_Pending.assign_external(const_cast<uint8_t*>(bytes), size);
        const bool ok = StoreStream(false);
        m_Pending.clear_dealloc();
        return ok;
    }
    unsigned long used = 0;
    // With a chunk size of 131072, 1000 bytes pending and 200000 more to add, the first pass takes
    // 130072 and stores a chunk; the second buffers the other 69928. With nothing pending, 300000
    // bytes give two chunks stored directly and 37856 buffered.
    while (used < size)
    {
        const unsigned long take = std::min<unsigned long>(size - used, m_ChunkSize - m_Pending.size());
        if (m_Pending.empty() && take == m_ChunkSize)
        {
            // A whole chunk is compressed straight from the caller's memory.
            m_Pending.assign_external(const_cast<uint8_t*>(bytes + used), take);
            const bool ok = StoreChunk();
            m_Pending.clear_dealloc();
            if (!ok)
                return false;
        }
        else
        {
            // Inserting needs a buffer that m_Pending owns, never memory lent by a caller.
            if (!m_Pending.owns_data())
                m_Pending.clear_dealloc();
            m_Pending.insert(m_Pending.end(), bytes + used, bytes + used + take);
            if (m_Pending.size() == m_ChunkSize && !StoreChunk())
                return false;
        }
        used += take;
    }
    return true;
}

// Writes the pending bytes as one block with an entry of its own. The last chunk of a block may be
// shorter than m_ChunkSize, and an empty one adds no entry.
bool ArchiveStorageCreator::StoreChunk()
{
    if (m_Pending.empty())
        return true;
    const unsigned long size = m_Pending.size();
    // The CRC covers the data before compression, so it does not depend on the coding or on how
    // the data is cut into chunks.
    m_CRC = CRCFeed(m_CRC, m_Pending.data(), size);
    CompressionType used = kCompressionNone;
    const void* stored = m_Pending.data();
    unsigned long storedSize = size;
    if (m_Compressor != nullptr)
    {
        m_Output.resize_uninitialized(size);
        unsigned long outSize = size;
        // The output buffer is no larger than the input, and a result that is not smaller is
        // thrown away. A chunk of 131072 bytes packed to 50000 is stored that way; if packing
        // saves nothing, the raw bytes are written and the entry says kCompressionNone.
        if (m_Compressor->CompressMemory(m_Pending.data(), size, m_Output.data(), &outSize, m_Level) && outSize < size)
        {
            used = m_Compressor->GetType();
            stored = m_Output.data();
            storedSize = outSize;
        }
    }
    if (!WriteAll(stored, storedSize))
    {
        ArchiveCreatorError(Format("Failed to write compressed chunk to the archive '%s'!", m_Path.c_str()));
        return false;
    }
    m_Pending.resize_uninitialized(0);
    // Totals and the block entry follow the successful write, so they describe only data that
    // reached the file.
    m_UncompressedTotal += size;
    m_DataTotal += storedSize;
    ArchiveStorageHeader::StorageBlock block;
    block.uncompressedSize = uint32_t(size);
    block.compressedSize = uint32_t(storedSize);
    block.flags = uint16_t((m_OpenBlock.flags & ~uint32_t(ArchiveStorageHeader::kBlockCompressionMask)) | used);
    m_BlocksInfo.blocks.push_back(block);
    m_OpenBlock.uncompressedSize = 0;
    m_OpenBlock.compressedSize = 0;
    return true;
}

// Sends the pending bytes through the stream coding. Calls from AppendData are not final and may
// leave output inside the compressor; the final call, made when the block ends, draws it out.
// Unlike StoreChunk this has no raw fallback, so the block keeps its coding even where that saves
// nothing.
bool ArchiveStorageCreator::StoreStream(bool final)
{
    if (m_Pending.empty() && !final)
        return true;
    const unsigned long size = m_Pending.size();
    m_CRC = CRCFeed(m_CRC, m_Pending.data(), size);
    uint64_t written = 0;
    if (m_Compressor == nullptr)
    {
        if (!WriteAll(m_Pending.data(), size))
        {
            ArchiveCreatorError(Format("Failed to write compressed stream to the archive '%s'!", m_Path.c_str()));
            return false;
        }
        written = size;
    }
    else
    {
        m_Output.resize_uninitialized(kStreamOutputSize);
        unsigned long consumed = 0;
        for (;;)
        {
            // sourceSize goes in as the bytes on offer and comes back as the bytes taken; outSize
            // likewise turns from room into bytes produced. One call may take only part of the
            // input, hence the loop.
            unsigned long sourceSize = size - consumed;
            unsigned long outSize = kStreamOutputSize;
            const bool flushing = consumed >= size;
            if (flushing && !final)
                break;
            if (!m_Compressor->CompressStream(m_CompressorState, m_Pending.data() + consumed, &sourceSize,
                                              m_Output.data(), &outSize, final))
            {
                ArchiveCreatorError(Format("Failed to compress stream when creating archive '%s'!", m_Path.c_str()));
                return false;
            }
            if (outSize > 0 && !WriteAll(m_Output.data(), outSize))
            {
                ArchiveCreatorError(Format("Failed to write compressed stream to the archive '%s'!", m_Path.c_str()));
                return false;
            }
            consumed += sourceSize;
            written += outSize;
            // In the final call the source is used up, but the compressor may hold more than one
            // buffer of output, so it is called until it returns none.
            if (flushing && outSize == 0)
                break;
            if (!flushing && sourceSize == 0 && outSize == 0)
                break;
        }
    }
    // Borrowed memory is left alone here, since AppendData drops it.
    if (m_Pending.owns_data())
        m_Pending.resize_uninitialized(0);
    m_UncompressedTotal += size;
    m_DataTotal += written;
    m_OpenBlock.uncompressedSize += uint32_t(size);
    m_OpenBlock.compressedSize += uint32_t(written);
    // A whole streamed block gets a single entry, added when it ends, and none if no data was
    // appended to it.
    if (final && m_OpenBlock.uncompressedSize > 0)
    {
        m_BlocksInfo.blocks.push_back(m_OpenBlock);
        m_OpenBlock.uncompressedSize = 0;
        m_OpenBlock.compressedSize = 0;
    }
    return true;
}

// The final flag matters only to a streamed block. A chunked block writes whatever partial chunk
// is pending.
bool ArchiveStorageCreator::StoreCurrentBlock(bool final)
{
    if (!CheckBlockIsInitialized())
        return false;
    return m_OpenBlock.IsStreamed() ? StoreStream(final) : StoreChunk();
}

// Registers a name for a range of the uncompressed data without adding any data itself. Names must
// be unique and ranges must not overlap.
bool ArchiveStorageCreator::AppendRawNode(const std::string& path, ArchiveStorageHeader::NodeFlags flags,
                                          uint64_t offset, uint64_t size)
{
    if (m_NodeNames.count(path) != 0)
    {
        ArchiveCreatorError(Format("Node '%s' already exists in the archive", path.c_str()));
        return false;
    }
    const uint64_t end = offset + size;
    for (const ArchiveStorageHeader::Node& node : m_DirectoryInfo.nodes)
    {
        const uint64_t nodeEnd = node.offset + node.size;
        // Ranges are half open. Next to a node covering 0 to 100, a new one at offset 100 is
        // accepted and one at 99 refused. An empty node at offset 50 is refused too, as it lies
        // inside.
        if (offset < nodeEnd && node.offset < end)
        {
            ArchiveCreatorError(
                Format("Node '%s' overlaps with existing node '%s' in the archive", path.c_str(), node.path.c_str()));
            return false;
        }
    }
    ArchiveStorageHeader::Node node;
    node.offset = offset;
    node.size = size;
    node.flags = flags;
    node.path = path;
    m_NodeNames[path] = m_DirectoryInfo.nodes.size();
    m_DirectoryInfo.nodes.push_back(std::move(node));
    return true;
}

// Serializes blocks info and directory into one buffer and writes it at the current file position:
// behind the data, or right behind the reserved header when the info comes first. The block list
// must be complete by now, as its size decides the buffer's.
bool ArchiveStorageCreator::StoreDirectory()
{
    const uint32_t size = ArchiveStorageHeader::GetBlocksInfoSize(m_BlocksInfo) +
                          ArchiveStorageHeader::GetDirectoryInfoSize(m_DirectoryInfo);
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    buffer.resize_uninitialized(size);
    {
        FileSystemEntry entry =
            MemoryFile::CreateFileSystemEntry(kMemTempAlloc, kFilePermissionReadWrite, buffer.data(), size, false);
        FileAccessor memory;
        if (!memory.Open(entry, kFilePermissionReadWrite))
            return false;
        const bool ok = ArchiveStorageHeader::WriteBlocksInfo(memory, m_BlocksInfo) &&
                        ArchiveStorageHeader::WriteDirectoryInfo(memory, m_DirectoryInfo);
        memory.Close();
        if (!ok)
            return false;
    }
    const void* blob = buffer.data();
    uint32_t blobSize = size;
    bool compressed = false;
    dynamic_array<uint8_t> packed(kMemTempAlloc);
    // Compression is optional here. Without a compressor, or without a gain, the buffer is written
    // as it is.
    if (ICompressor* compressor = CreateCompressor(kCompressionLz4HC, kMemFile))
    {
        packed.resize_uninitialized(size);
        unsigned long packedSize = size;
        if (compressor->CompressMemory(buffer.data(), size, packed.data(), &packedSize, kCompressionLevelMaximum) &&
            packedSize < size)
        {
            blob = packed.data();
            blobSize = uint32_t(packedSize);
            compressed = true;
        }
        ORVANE_DELETE(compressor, kMemFile);
    }
    if (!WriteAll(blob, blobSize))
        return false;
    m_Header.compressedBlocksInfoSize = blobSize;
    m_Header.uncompressedBlocksInfoSize = size;
    // Only the low seven bits are replaced; the other flags, set in Initialize, stay. The flags
    // and both sizes are in place before GetHeaderSize is asked for the total.
    m_Header.flags = (m_Header.flags & ~uint32_t(0x7F)) | (compressed ? 0x43u : 0x40u);
    m_Header.size = uint64_t(blobSize) + ArchiveStorageHeader::GetHeaderSize(m_Header) + m_DataTotal;
    return true;
}

bool ArchiveStorageCreator::Finalize(uint32_t* crc)
{
    // Has to come first, because it may still write data and add the last entry to the block list
    // that StoreDirectory saves.
    if (!StoreCurrentBlock(true))
    {
        ArchiveCreatorError(Format("Unable to process final block of to archive file: '%s'", m_Path.c_str()));
        return false;
    }
    const bool blocksInfoAtStart = (m_Header.flags & ArchiveStorageHeader::kHeaderBlocksInfoAtTheEnd) == 0;
    const std::string staging = StagingPath();
    if (blocksInfoAtStart)
    {
        // Cleared before Close, so that a failed close is not repeated by the destructor. From
        // here on m_File stands for the final file instead of the staging file.
        m_FileOpen = false;
        if (!m_File.Close())
        {
            ArchiveCreatorError(Format("Failed to close temporary archive file: '%s'", staging.c_str()));
            return false;
        }
        m_FileOpen = m_File.Open(m_Path.c_str(), kFilePermissionWrite);
        if (!m_FileOpen)
        {
            ArchiveCreatorError(Format("Unable to open final archive file for writing: %s", m_Path.c_str()));
            return false;
        }
        if (!m_File.SetLength(ArchiveStorageHeader::GetHeaderSize(m_Header)) || !m_File.Seek(0, kFileOriginEnd))
        {
            ArchiveCreatorError(Format("Unable to reserve header in the archive file: '%s'", m_Path.c_str()));
            return false;
        }
    }
    const uint32_t finalCRC = CRCDone(m_CRC);
    if (!StoreDirectory())
    {
        ArchiveCreatorError(Format("Unable to write directory to archive file: '%s'", m_Path.c_str()));
        return false;
    }
    if (blocksInfoAtStart)
    {
        FileAccessor source;
        if (!source.Open(staging.c_str(), kFilePermissionRead))
        {
            ArchiveCreatorError(Format("Unable to open temporary archive file for reading: '%s'", staging.c_str()));
            return false;
        }
        dynamic_array<uint8_t> piece(kMemTempAlloc);
        piece.resize_uninitialized(32768);
        uint64_t copied = 0;
        // The end of the file, a read error and a write error all leave the loop the same way;
        // comparing copied with m_DataTotal afterwards tells success from failure.
        for (;;)
        {
            uint64_t got = 0;
            if (!source.Read(piece.size(), piece.data(), &got) || got == 0)
                break;
            if (!WriteAll(piece.data(), got))
                break;
            copied += got;
        }
        source.Close();
        if (copied != m_DataTotal)
        {
            ArchiveCreatorError(Format("Copying data failed when creating archive file: '%s'", m_Path.c_str()));
            return false;
        }
        // The staging file is deleted only after a complete copy, so an earlier failure leaves it
        // on disk.
        FileSystemEntry(staging).Delete(false);
    }
    // The header goes in last, over the bytes reserved for it, since StoreDirectory has only now
    // filled in its sizes.
    if (!m_File.Seek(0, kFileOriginBegin))
    {
        ArchiveCreatorError(Format("Unable to seek archive file: '%s'", m_Path.c_str()));
        return false;
    }
    if (!ArchiveStorageHeader::WriteHeader(m_File, m_Header))
    {
        ArchiveCreatorError(Format("Unable to write header to archive file: '%s'", m_Path.c_str()));
        return false;
    }
    const uint64_t expected =
        uint64_t(ArchiveStorageHeader::GetHeaderSize(m_Header)) + m_DataTotal + m_Header.compressedBlocksInfoSize;
    const uint64_t actual = m_File.Size();
    // The file must consist of exactly the header, the stored directory and the data. Bytes lost
    // or left over show up here, before success is reported.
    if (actual != expected)
    {
        ArchiveCreatorError(Format("Mismatching archive size: '%s'. Expected %llu, got %llu", m_Path.c_str(),
                                   (unsigned long long)expected, (unsigned long long)actual));
        return false;
    }
    m_FileOpen = false;
    if (!m_File.Close())
    {
        ArchiveCreatorError(Format("Failed to close archive file: '%s'", m_Path.c_str()));
        return false;
    }
    m_DataStart = ArchiveStorageHeader::GetHeaderSize(m_Header) + m_Header.compressedBlocksInfoSize;
    // The caller's value is written only on success. It covers the uncompressed data, not the
    // header or the directory.
    if (crc != nullptr)
        *crc = finalCRC;
    return true;
}
