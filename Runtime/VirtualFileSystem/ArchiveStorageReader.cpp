/*
 * Maps positions in an archive's uncompressed stream to stored blocks and copies out their decoded
 * bytes, while the storage file may still be growing. Initialize has to succeed first: it opens
 * the storage, checks the header tables and builds the running offset tables that Read searches.
 * ReadBlock then takes raw blocks straight from storage and the others from cache entries guarded
 * by m_CacheMutex, a user count and a busy flag. Where both locks are held, m_StorageMutex comes
 * before m_CacheMutex. Bytes that have not arrived travel up as a short count, and a directory
 * missing at the start is collected from the bytes Read delivers.
 */
#include "Runtime/VirtualFileSystem/ArchiveStorageReader.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Compression/Compression.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/IFileAdapter.h"
#include "Runtime/VirtualFileSystem/MemoryFile.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace
{
// Counts whole seconds from the first call of this function, not from process start: the first
// call yields 0, and a call 2.9 seconds later yields 2.
int ArchiveReaderSecondsSinceStartup()
{
    static const auto s_Start = std::chrono::steady_clock::now();
    return int(std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - s_Start).count());
}

// Equal sizes mark a block as raw even when its flags name a compression type. ReadBlock and
// ReinitCachedBlock both rely on this one test, so a block that is read directly does not get a
// stream decoder either.
bool IsStoredRaw(const ArchiveStorageHeader::StorageBlock& block)
{
    return block.GetCompressionType() == kCompressionNone || block.compressedSize == block.uncompressedSize;
}

} // namespace

ArchiveStorageReader::ArchiveStorageReader() = default;

ArchiveStorageReader::~ArchiveStorageReader()
{
    // Cached blocks go before the decompressors, because DestroyCachedBlock needs the matching
    // decompressor to end a block's stream state.
    for (CachedBlock* block : m_CachedBlocks)
        DestroyCachedBlock(block);
    m_CachedBlocks.clear();
    for (IDecompressor*& decompressor : m_Decompressors)
    {
        if (decompressor != nullptr)
            ORVANE_DELETE(decompressor, kMemFile);
        decompressor = nullptr;
    }
    // A use that was never given back, such as the one Initialize leaves with its caller, still
    // has the file open here.
    if (m_StorageUseCount > 0)
        m_StorageAccessor.Close();
}

int ArchiveStorageReader::Initialize(const std::string& path, uint64_t offset)
{
    FileSystemEntry entry(path);
    return Initialize(entry, offset);
}

int ArchiveStorageReader::Initialize(FileSystemEntry& entry, uint64_t offset)
{
    m_StorageEntry = entry;
    if (!MakeStorageUsed())
        return -1;
    int code;
    {
        // The storage lock covers the whole header read, since ReadHeader moves the accessor's
        // file position with Seek and the following reads depend on it.
        Mutex::AutoLock lock(m_StorageMutex);
        code = ReadHeader(offset);
        if (code == 0)
            code = ValidateArchive();
    }
    if (code != 0)
    {
        // Code 1 stays silent because the missing bytes may still arrive and the caller can try
        // again.
        if (code == -1)
            ErrorString(Format("Unable to read header from archive file: %s", m_StorageEntry.Path()).c_str());
        // A failed start gives its use back, so the caller must not call MakeStorageUnused after a
        // non-zero code.
        MakeStorageUnused();
        return code;
    }
    const size_t count = m_BlocksInfo.blocks.size();
    // Each table has one entry more than there are blocks, the last being the total. Blocks of 100
    // and 50 uncompressed bytes give 0, 100, 150. An archive without blocks still gets the single
    // entry 0, which lets Read tell it from a reader that was not initialized.
    m_UncompressedOffsets.resize_uninitialized(count + 1);
    m_CompressedOffsets.resize_uninitialized(count + 1);
    m_UncompressedOffsets[0] = 0;
    m_CompressedOffsets[0] = 0;
    for (size_t i = 0; i < count; ++i)
    {
        m_UncompressedOffsets[i + 1] = m_UncompressedOffsets[i] + m_BlocksInfo.blocks[i].uncompressedSize;
        m_CompressedOffsets[i + 1] = m_CompressedOffsets[i] + m_BlocksInfo.blocks[i].compressedSize;
    }
    return 0;
}

// ---- Header ----

int ArchiveStorageReader::ReadHeader(uint64_t offset)
{
    FileAccessor& file = m_StorageAccessor;
    if (!file.Seek(int64_t(offset), kFileOriginBegin) || ArchiveStorageHeader::ReadHeaderSignature(file, m_Header) != 0)
        return -1;
    if (ArchiveStorageHeader::CanReadAll(m_Header))
    {
        const int code = ArchiveStorageHeader::ReadAll(file, m_Header, m_BlocksInfo, m_DirectoryInfo);
        if (code != 0)
            return code;
        m_DirectoryLoaded = true;
    }
    else if (ArchiveStorageHeader::CanReadHeaderAndBlocksInfo(m_Header))
    {
        // Here the block list is known but the directory is not, so the flag stays false and Read
        // gathers the directory from decoded data later.
        const int code = ArchiveStorageHeader::ReadHeaderAndBlocksInfo(file, m_Header, m_BlocksInfo);
        if (code != 0)
            return code;
        m_DirectoryLoaded = false;
    }
    else
    {
        const int code = ReadCurrentBlocksAndDirectory(offset);
        if (code != 0)
            return code;
    }
    // The header's data offset counts from the start of the archive, so the archive's own offset
    // in the storage file is added.
    m_DataStart = offset + ArchiveStorageHeader::GetDataOffset(m_Header);
    if (!file.Seek(int64_t(m_DataStart), kFileOriginBegin))
        return 1;
    // The test for more than 8 bytes keeps the subtraction from wrapping or leaving an empty
    // block. A first block of 100 stored bytes becomes 92, and the compressed offsets, built after
    // this, count without the 8 skipped bytes; ReadFromStorage adds them back.
    if (m_Header.signature == ArchiveStorageHeader::kSignatureWeb && !m_BlocksInfo.blocks.empty() &&
        m_BlocksInfo.blocks[0].compressedSize > 8)
    {
        m_LegacySkip = true;
        m_BlocksInfo.blocks[0].compressedSize -= 8;
    }
    return 0;
}

int ArchiveStorageReader::ReadCurrentBlocksAndDirectory(uint64_t offset)
{
    FileAccessor& file = m_StorageAccessor;
    if (const int code = ArchiveStorageHeader::ReadHeader(file, m_Header); code != 0)
        return code;
    const uint64_t blobOffset = ArchiveStorageHeader::GetBlocksInfoOffset(m_Header);
    // An unknown blob position never becomes known by waiting.
    if (blobOffset == ArchiveStorageHeader::kUnknownOffset)
        return -1;
    // The claimed unpacked size is capped before any buffer is sized from it.
    if (m_Header.uncompressedBlocksInfoSize > ArchiveStorageHeader::kMaxBlocksInfoSize)
        return -1;
    if (!file.Seek(int64_t(offset + blobOffset), kFileOriginBegin))
        return 1;
    // The blob is read whole before it is parsed: its counts are then checked against the
    // bytes it really holds, and nothing is allocated for bytes that have not arrived.
    const uint32_t storedSize = m_Header.compressedBlocksInfoSize;
    const uint64_t fileSize = file.Size();
    // With the archive at 0, the blob at 100 and 50 stored bytes, a file of 120 bytes answers 1
    // until it has grown to 150.
    if (fileSize < offset + blobOffset + storedSize)
        return 1;
    dynamic_array<uint8_t> stored(kMemTempAlloc);
    stored.resize_uninitialized(storedSize);
    uint64_t read = 0;
    if (storedSize > 0 && (!file.Read(storedSize, stored.data(), &read) || read != storedSize))
        return 1;
    dynamic_array<uint8_t> unpacked(kMemTempAlloc);
    // Points at whichever array holds the plain bytes. Both arrays live to the end of the
    // function, so the memory file opened over them keeps valid bytes while it is parsed.
    const dynamic_array<uint8_t>* blob = &stored;
    const CompressionType type = m_Header.GetCompressionType();
    if (type != kCompressionNone)
    {
        const IDecompressor* decompressor = GetDecompressor(type);
        if (decompressor == nullptr)
            return -1;
        // The stored size is a claim; what the stored bytes can decode to is the real bound.
        if (m_Header.uncompressedBlocksInfoSize > MaxDecompressedSize(type, storedSize))
            return -1;
        unpacked.resize_uninitialized(m_Header.uncompressedBlocksInfoSize);
        // Both sizes go in as buffer sizes and may be changed by the call, so the produced size is
        // compared with the header's afterwards.
        unsigned long sourceSize = storedSize;
        unsigned long producedSize = unpacked.size();
        if (!decompressor->DecompressMemory(stored.data(), &sourceSize, unpacked.data(), &producedSize) ||
            producedSize != m_Header.uncompressedBlocksInfoSize)
            return 1;
        blob = &unpacked;
    }
    FileSystemEntry entry = MemoryFile::CreateFileSystemEntry(kMemFile, kFilePermissionRead,
                                                              const_cast<uint8_t*>(blob->data()), blob->size(), false);
    FileAccessor blobFile;
    if (!blobFile.Open(entry, kFilePermissionRead))
        return 1;
    int code = ArchiveStorageHeader::ReadBlocksInfo(blobFile, m_Header, m_BlocksInfo);
    bool directoryLoaded = true;
    if (code == 0 && (m_Header.flags & ArchiveStorageHeader::kHeaderBlocksAndDirectoryInfoCombined))
    {
        code = ArchiveStorageHeader::ReadDirectoryInfo(blobFile, m_Header, m_DirectoryInfo);
        directoryLoaded = code == 0;
    }
    blobFile.Close();
    m_DirectoryLoaded = directoryLoaded;
    // The blob is complete: a cut inside it is a broken archive, not data still to come.
    return code == 0 ? 0 : -1;
}

int ArchiveStorageReader::ValidateArchive()
{
    if (ArchiveStorageHeader::ValidateBlocks(m_Header, m_BlocksInfo, ArchiveStorageHeader::GetDataOffset(m_Header)) !=
        0)
        return -1;
    // The sum is kept in 64 bits because the block sizes are 32-bit and together can exceed that
    // range.
    uint64_t streamSize = 0;
    for (const ArchiveStorageHeader::StorageBlock& block : m_BlocksInfo.blocks)
        streamSize += block.uncompressedSize;
    // A directory that is not loaded yet is checked against the stream size later, in
    // AcceptCollectedDirectory.
    if (m_DirectoryLoaded && !ArchiveStorageHeader::IsDirectoryValid(m_DirectoryInfo, streamSize))
        return -1;
    return 0;
}

// ---- Storage ----

bool ArchiveStorageReader::MakeStorageUsed()
{
    Mutex::AutoLock lock(m_StorageMutex);
    // The count rises only after a successful open, so a failed call leaves nothing to give back.
    if (m_StorageUseCount == 0 && !m_StorageAccessor.Open(m_StorageEntry, kFilePermissionRead))
    {
        ErrorString(Format("Unable to open archive file: %s", m_StorageEntry.Path()).c_str());
        return false;
    }
    ++m_StorageUseCount;
    return true;
}

void ArchiveStorageReader::MakeStorageUnused()
{
    Mutex::AutoLock lock(m_StorageMutex);
    // A surplus call is ignored rather than driving the count below zero. From 2 the count drops
    // to 1 and the file stays open; from 1 it reaches 0 and the code below runs.
    if (m_StorageUseCount <= 0 || --m_StorageUseCount > 0)
        return;
    m_StorageAccessor.Close();
    // No read file holds a use now; the cache lock is taken inside the storage lock only here,
    // and no path takes them the other way round.
    Mutex::AutoLock cacheLock(m_CacheMutex);
    for (CachedBlock* block : m_CachedBlocks)
        DestroyCachedBlock(block);
    m_CachedBlocks.clear();
}

bool ArchiveStorageReader::IsStorageOpen()
{
    Mutex::AutoLock lock(m_StorageMutex);
    return m_StorageUseCount > 0;
}

size_t ArchiveStorageReader::GetCachedBlockCount()
{
    Mutex::AutoLock lock(m_CacheMutex);
    return m_CachedBlocks.size();
}

// Reads from the data area at a position counted as if the skipped legacy bytes did not exist. A
// short count at the end of the storage is a success; false means that the storage read itself
// failed.
bool ArchiveStorageReader::ReadFromStorage(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint64_t total = 0;
    // With the skip active, 20 bytes from position 0 become two reads: 5 bytes at 0 to 4, then 15
    // bytes at 13 to 27.
    if (m_LegacySkip && position < 5 && size > 0)
    {
        // The 8 size bytes after the 5 LZMA properties are not part of the coded data.
        const uint64_t part = std::min<uint64_t>(size, 5 - position);
        uint64_t got = 0;
        {
            Mutex::AutoLock lock(m_StorageMutex);
            if (!m_StorageAccessor.Read(m_DataStart + position, part, out, &got))
                return false;
        }
        total += got;
        // Going on after a short first part would leave a hole in the buffer, so the read ends
        // with what it has.
        if (got < part)
        {
            *bytesRead = total;
            return true;
        }
        position += part;
        size -= part;
        out += part;
    }
    if (size > 0)
    {
        const uint64_t stored = m_LegacySkip ? position + 8 : position;
        uint64_t got = 0;
        Mutex::AutoLock lock(m_StorageMutex);
        if (!m_StorageAccessor.Read(m_DataStart + stored, size, out, &got))
            return false;
        total += got;
    }
    *bytesRead = total;
    return true;
}

// ---- Reading the stream ----

bool ArchiveStorageReader::HasStreamBlocks() const
{
    // Uncompressed blocks are passed over even when flagged as streamed, because ReadBlock reads
    // them directly and they never need decode windows.
    for (const ArchiveStorageHeader::StorageBlock& block : m_BlocksInfo.blocks)
        if (block.GetCompressionType() != kCompressionNone && block.IsStreamed())
            return true;
    return false;
}

// Copies across block borders until the request is met or a block comes up short. When it returns
// false, *bytesRead is not written, and the buffer may already hold bytes from earlier blocks.
bool ArchiveStorageReader::Read(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    if (m_UncompressedOffsets.empty())
        return false;
    // Finds the first table entry beyond the position; the block is the one before it. With the
    // table 0, 100, 150, position 120 finds entry 2, so block 1 is read from its byte 20. Position
    // 150 finds none and fails.
    const auto upper = std::upper_bound(m_UncompressedOffsets.begin(), m_UncompressedOffsets.end(), position);
    if (upper == m_UncompressedOffsets.end())
        return false;
    if (size == 0)
    {
        *bytesRead = 0;
        return true;
    }
    const int blockCount = int(m_BlocksInfo.blocks.size());
    int index = int(upper - m_UncompressedOffsets.begin()) - 1;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint64_t done = 0;
    uint64_t inBlock = position - m_UncompressedOffsets[index];
    for (; index < blockCount && done < size; ++index)
    {
        const uint64_t room = m_BlocksInfo.blocks[index].uncompressedSize - inBlock;
        const uint64_t want = std::min(size - done, room);
        uint64_t got = 0;
        if (!ReadBlock(index, inBlock, want, out + done, &got))
            return false;
        done += got;
        // The output must stay contiguous, so a short block ends the read even if later blocks
        // could be read.
        if (got == 0 || got < want)
            break;
        inBlock = 0;
    }
    // Only the bytes really delivered are passed on, and only after all block reads succeeded.
    if (done > 0 && !IsDirectoryLoaded())
        TryToReadDirectoryFromBlockData(position, out, done);
    *bytesRead = done;
    return true;
}

// Reads within one block; Read keeps offset plus size inside it. The block found or prefilled
// stays held through the copy, which keeps other threads from refilling its buffer meanwhile.
bool ArchiveStorageReader::ReadBlock(int index, uint64_t offset, uint64_t size, uint8_t* buffer, uint64_t* bytesRead)
{
    const ArchiveStorageHeader::StorageBlock& info = m_BlocksInfo.blocks[index];
    if (IsStoredRaw(info))
        return ReadFromStorage(m_CompressedOffsets[index] + offset, size, buffer, bytesRead);

    CachedBlock* block = AcquireCachedBlock(index, offset);
    if (block == nullptr)
    {
        int result = 0;
        block = AcquireAndPrefillUnusedBlock(index, result);
        if (block == nullptr)
        {
            *bytesRead = 0;
            // Missing bytes are a successful read of 0 bytes; the negative results are failures.
            return result == kCacheNotAvailable;
        }
    }
    bool ok = true;
    uint64_t copied = 0;
    uint64_t at = offset;
    while (copied < size)
    {
        // A streamed block moves forward window by window until it covers the wanted byte. For
        // offset 300000 in a fresh block, the windows starting at 0 and 131072 are decoded and
        // passed over, and the copy begins 37856 bytes into the window at 262144.
        const uint64_t windowEnd = uint64_t(block->windowPosition) + block->data.size();
        if (at >= windowEnd || at < block->windowPosition)
        {
            // A chunk block holds all its bytes at once, so there is no further window to wait
            // for.
            if (!info.IsStreamed())
                break;
            const int result = FillStreamCachedBlock(*block);
            if (result != kCacheFilled)
            {
                // A positive result means that input is missing, so the bytes copied so far still
                // count as success. What the fill did decode stays in the window for the next
                // read.
                ok = result > 0;
                break;
            }
            if (block->data.empty())
                break; // the block's end
            continue;
        }
        const uint64_t piece = std::min(size - copied, windowEnd - at);
        std::memcpy(buffer + copied, block->data.data() + (at - block->windowPosition), piece);
        copied += piece;
        at += piece;
    }
    ReleaseCachedBlock(block);
    *bytesRead = copied;
    return ok;
}

// ---- Block cache ----

ArchiveStorageReader::CachedBlock* ArchiveStorageReader::AcquireCachedBlock(int index, uint64_t offset)
{
    // A chunk block is shared by any number of readers, with only the user count raised. A
    // streamed block belongs to one reader, who keeps its busy flag until ReleaseCachedBlock.
    Mutex::AutoLock lock(m_CacheMutex);
    for (CachedBlock* block : m_CachedBlocks)
    {
        if (block->blockIndex != index)
            continue;
        if (!m_BlocksInfo.blocks[index].IsStreamed())
        {
            // The user is added before the lock is left, so the block cannot be reused meanwhile.
            block->users.fetch_add(1, std::memory_order_seq_cst);
            if (block->busy.load(std::memory_order_seq_cst) != 0)
            {
                // The thread filling this block needs m_CacheMutex itself, in GetDecompressor and
                // when it resets a failed block, so waiting with the lock held would never end.
                m_CacheMutex.Unlock();
                while (block->busy.load(std::memory_order_seq_cst) != 0)
                    Thread::Sleep(0.01);
                // The block list may have grown during the wait. Both ways out below return, so
                // the loop does not go on with an old iterator.
                m_CacheMutex.Lock();
            }
            // Index -1 tells that the fill failed. The user added above is taken back, and
            // ReadBlock then makes its own attempt.
            if (block->blockIndex == -1)
            {
                block->users.fetch_sub(1, std::memory_order_seq_cst);
                return nullptr;
            }
            block->stamp = m_StampCounter++;
            return block;
        }
        int32_t idle = 0;
        // A streamed block in use by another reader is skipped, not waited for, so the same block
        // can be cached twice with separate decoder states.
        if (!block->busy.compare_exchange_strong(idle, 1, std::memory_order_seq_cst))
            continue;
        // Decoding runs forward only, so an offset before the window cannot be served. An offset
        // equal to the window's end is accepted, since the next fill begins there; one further on
        // is left to a fresh decoder.
        if (block->windowPosition <= offset && offset <= uint64_t(block->windowPosition) + block->data.size())
        {
            block->users.fetch_add(1, std::memory_order_seq_cst);
            block->stamp = m_StampCounter++;
            return block;
        }
        block->busy.store(0, std::memory_order_seq_cst);
    }
    return nullptr;
}

// Takes over an idle cache block, or adds one, and fills it for the index. On success the caller
// owns one user and, for a streamed block, also the busy flag; on failure it gets null and the
// reason in result.
ArchiveStorageReader::CachedBlock* ArchiveStorageReader::AcquireAndPrefillUnusedBlock(int index, int& result)
{
    CachedBlock* candidate = nullptr;
    m_CacheMutex.Lock();
    for (CachedBlock* block : m_CachedBlocks)
    {
        int32_t idle = 0;
        if (!block->busy.compare_exchange_strong(idle, 1, std::memory_order_seq_cst))
            continue;
        // A chunk block being read has busy at 0 but users above 0, so the busy flag alone does
        // not show that it is free. At most one candidate is kept claimed, and a candidate that
        // loses to a lower stamp gets its flag back.
        if (block->users.load(std::memory_order_seq_cst) == 0 &&
            (candidate == nullptr || block->stamp < candidate->stamp))
        {
            if (candidate != nullptr)
                candidate->busy.store(0, std::memory_order_seq_cst);
            candidate = block;
            continue;
        }
        block->busy.store(0, std::memory_order_seq_cst);
    }
    // The cache grows only when no block is free, so a single reading thread keeps it at one
    // block.
    if (candidate == nullptr)
    {
        candidate = ORVANE_NEW(CachedBlock, kMemFile)();
        candidate->blockIndex = -1;
        candidate->windowPosition = uint32_t(-1);
        candidate->stamp = m_StampCounter++;
        candidate->busy.store(1, std::memory_order_seq_cst);
        ReinitCachedBlock(*candidate, index);
        m_CachedBlocks.push_back(candidate);
    }
    else
    {
        ReinitCachedBlock(*candidate, index);
    }
    candidate->users.store(1, std::memory_order_seq_cst);
    // The slow fill runs without the lock. The index is already set and busy is 1, so other
    // readers of the same chunk block find it and wait instead of decoding it again.
    m_CacheMutex.Unlock();

    const bool streamed = m_BlocksInfo.blocks[index].IsStreamed();
    result = streamed ? FillStreamCachedBlock(*candidate) : FillChunkCachedBlock(*candidate);
    // An incomplete streamed block is kept because its decoder can continue from where it stopped.
    // An incomplete chunk block is dropped and read again in full next time.
    if (result == kCacheFilled || (streamed && result == kCacheNotAvailable))
    {
        // This lets the waiting readers in; the filled data is only read from now on, until the
        // last user leaves.
        if (!streamed)
            candidate->busy.store(0, std::memory_order_seq_cst);
        return candidate;
    }
    Mutex::AutoLock lock(m_CacheMutex);
    // The index is reset before busy is cleared, because a waiting reader checks for -1 as soon as
    // busy turns 0.
    ReinitCachedBlock(*candidate, -1);
    candidate->users.fetch_sub(1, std::memory_order_seq_cst);
    candidate->busy.store(0, std::memory_order_seq_cst);
    return nullptr;
}

void ArchiveStorageReader::ReleaseCachedBlock(CachedBlock* block)
{
    Mutex::AutoLock lock(m_CacheMutex);
    block->stamp = ArchiveReaderSecondsSinceStartup();
    // Readers of a chunk block do not hold its busy flag, so only a streamed block has one to
    // clear.
    const bool streamed = block->blockIndex >= 0 && m_BlocksInfo.blocks[block->blockIndex].IsStreamed();
    block->users.fetch_sub(1, std::memory_order_seq_cst);
    if (streamed)
        block->busy.store(0, std::memory_order_seq_cst);
}

// Prepares a block for another index, or for none with -1. The caller holds m_CacheMutex and has
// claimed busy, so no reader is using the buffers or the decoder state.
void ArchiveStorageReader::ReinitCachedBlock(CachedBlock& block, int index)
{
    const ArchiveStorageHeader::StorageBlock* next = index >= 0 ? &m_BlocksInfo.blocks[index] : nullptr;
    const bool nextStreamed = next != nullptr && next->IsStreamed() && !IsStoredRaw(*next);
    // A state of the same compression type is kept and handed to DecompressStreamInit again; any
    // other state must be ended by the decompressor that made it.
    if (block.streamState != nullptr && (!nextStreamed || next->GetCompressionType() != block.streamType))
    {
        if (const IDecompressor* old = GetDecompressor(block.streamType))
            old->DecompressStreamDeinit(block.streamState);
        block.streamState = nullptr;
    }
    block.data.resize_uninitialized(0);
    block.blockIndex = index;
    block.windowPosition = 0;
    if (nextStreamed)
    {
        const IDecompressor* decompressor = GetDecompressor(next->GetCompressionType());
        // If the decoder cannot be started, streamState ends up null, which FillStreamCachedBlock
        // reports as kCacheFailed.
        if (decompressor != nullptr && decompressor->DecompressStreamInit(&block.streamState))
        {
            block.streamType = next->GetCompressionType();
            decompressor->LimitStreamOutput(block.streamState, next->uncompressedSize);
        }
        else if (decompressor != nullptr && block.streamState != nullptr)
        {
            decompressor->DecompressStreamDeinit(block.streamState);
            block.streamState = nullptr;
        }
    }
    block.input.resize_uninitialized(0);
    block.inputConsumed = 0;
    block.fetched = 0;
    block.stamp = m_StampCounter++;
}

void ArchiveStorageReader::DestroyCachedBlock(CachedBlock* block)
{
    if (block->streamState != nullptr)
        if (const IDecompressor* decompressor = GetDecompressor(block->streamType))
            decompressor->DecompressStreamDeinit(block->streamState);
    ORVANE_DELETE(block, kMemFile);
}

// Creates a decompressor at first use and keeps it until the destructor. ReinitCachedBlock calls
// this with m_CacheMutex already held, so the code relies on Mutex being re-entrant. Callers share
// the object after the lock is left; what belongs to one stream lives in its CachedBlock.
const IDecompressor* ArchiveStorageReader::GetDecompressor(CompressionType type)
{
    if (type >= kCompressionTypeCount)
        return nullptr;
    Mutex::AutoLock lock(m_CacheMutex);
    if (m_Decompressors[type] == nullptr)
        m_Decompressors[type] = CreateDecompressor(type, kMemFile);
    return m_Decompressors[type];
}

// Decodes a whole block in one call, so every stored byte must be present first. The caller has
// claimed busy, which keeps readers out until the data is complete.
int ArchiveStorageReader::FillChunkCachedBlock(CachedBlock& block)
{
    const ArchiveStorageHeader::StorageBlock& info = m_BlocksInfo.blocks[block.blockIndex];
    const IDecompressor* decompressor = GetDecompressor(info.GetCompressionType());
    if (decompressor == nullptr && info.GetCompressionType() != kCompressionNone)
        return kCacheFailed;
    block.data.resize_uninitialized(info.uncompressedSize);
    block.windowPosition = 0;
    const uint64_t stored = m_CompressedOffsets[block.blockIndex];
    uint64_t got = 0;
    if (info.compressedSize == info.uncompressedSize)
    {
        if (!ReadFromStorage(stored, info.compressedSize, block.data.data(), &got))
            return kCacheStorageFailed;
        return got < info.compressedSize ? kCacheNotAvailable : kCacheFilled;
    }
    block.input.resize_uninitialized(info.compressedSize);
    if (!ReadFromStorage(stored, info.compressedSize, block.input.data(), &got))
        return kCacheStorageFailed;
    if (got < info.compressedSize)
        return kCacheNotAvailable;
    unsigned long sourceSize = info.compressedSize;
    unsigned long producedSize = info.uncompressedSize;
    if (decompressor == nullptr ||
        !decompressor->DecompressMemory(block.input.data(), &sourceSize, block.data.data(), &producedSize) ||
        producedSize != info.uncompressedSize)
        return kCacheFailed;
    // The decoded data serves all later reads, so the packed copy is not needed any more.
    block.input.clear_dealloc();
    return kCacheFilled;
}

// Replaces the window with the next stretch of the block. The caller must hold busy, because the
// decoder state, the input and the window all change.
int ArchiveStorageReader::FillStreamCachedBlock(CachedBlock& block)
{
    const ArchiveStorageHeader::StorageBlock& info = m_BlocksInfo.blocks[block.blockIndex];
    const IDecompressor* decompressor = GetDecompressor(info.GetCompressionType());
    if (decompressor == nullptr || block.streamState == nullptr)
        return kCacheFailed;
    // The step is the size really decoded, so after a partial window of 50000 bytes the next one
    // starts at 50000 and no byte is lost or repeated.
    block.windowPosition += uint32_t(block.data.size());
    // A block of 300000 bytes gives windows of 131072, 131072 and 37856 bytes. Once the whole
    // block is decoded the size is 0, and the fill succeeds with an empty window.
    const uint32_t windowSize = std::min(info.uncompressedSize - block.windowPosition, kStreamWindowSize);
    const bool endsAtBlockEnd = block.windowPosition + windowSize == info.uncompressedSize;
    block.data.resize_uninitialized(windowSize);
    uint32_t produced = 0;
    int result = kCacheFilled;
    while (produced < windowSize)
    {
        // The stream's first call needs its whole header (LZMA's 5 property bytes): until they
        // have arrived, input is gathered rather than replaced.
        const bool gatheringHeader =
            block.fetched == block.input.size() && block.inputConsumed == 0 && block.input.size() < kStreamHeaderSize;
        if ((block.inputConsumed >= block.input.size() || gatheringHeader) && block.fetched < info.compressedSize)
        {
            const uint32_t want = std::min(info.compressedSize - block.fetched, kStreamWindowSize);
            // If 3 bytes arrived earlier, new input is appended at index 3. Later on the input is
            // fully consumed before a refill, so it is overwritten from 0.
            const size_t kept = gatheringHeader ? block.input.size() : 0;
            block.input.resize_uninitialized(kept + want);
            uint64_t got = 0;
            if (!ReadFromStorage(m_CompressedOffsets[block.blockIndex] + block.fetched, want, block.input.data() + kept,
                                 &got))
            {
                result = kCacheStorageFailed;
                break;
            }
            // The input shrinks to what was really read, and fetched grows by the same amount, so
            // the next attempt asks for exactly the bytes still missing.
            block.input.resize_uninitialized(kept + size_t(got));
            if (!gatheringHeader)
                block.inputConsumed = 0;
            block.fetched += uint32_t(got);
        }
        const bool inputEmpty = block.inputConsumed >= block.input.size();
        const bool headerMissing = block.fetched == block.input.size() && block.inputConsumed == 0 &&
                                   block.input.size() < kStreamHeaderSize && block.fetched < info.compressedSize;
        // Empty input goes on to the decoder only when the whole block is fetched and this is its
        // last window, which gives the decoder its closing call with finish set.
        if ((inputEmpty || headerMissing) && (block.fetched < info.compressedSize || !endsAtBlockEnd))
        {
            result = kCacheNotAvailable;
            break;
        }
        unsigned long sourceSize = inputEmpty ? 0 : block.input.size() - block.inputConsumed;
        unsigned long producedSize = windowSize - produced;
        const bool finish = block.fetched >= info.compressedSize && endsAtBlockEnd;
        if (!decompressor->DecompressStream(block.streamState,
                                            inputEmpty ? nullptr : block.input.data() + block.inputConsumed,
                                            &sourceSize, block.data.data() + produced, &producedSize, finish))
        {
            result = kCacheFailed;
            break;
        }
        // A call that neither takes input nor gives output would repeat forever, so the fill stops
        // here.
        if (sourceSize == 0 && producedSize == 0)
        {
            result = kCacheNotAvailable;
            break;
        }
        block.inputConsumed += uint32_t(sourceSize);
        produced += uint32_t(producedSize);
    }
    // The window is cut to the bytes produced, because readers and the next fill take its size as
    // the count of valid bytes.
    block.data.resize_uninitialized(produced);
    return result;
}

// ---- Directory collected from block data (legacy streamed archives) ----

void ArchiveStorageReader::AcceptCollectedDirectory(ArchiveStorageHeader::DirectoryInfo& directory)
{
    // The same check that ValidateArchive makes for a directory read at the start. A refused
    // directory leaves m_DirectoryInfo untouched.
    if (ArchiveStorageHeader::IsDirectoryValid(directory, GetUncompressedSize()))
        m_DirectoryInfo = std::move(directory);
    else
    {
        ErrorString(Format("Unable to read header from archive file: %s", m_StorageEntry.Path()).c_str());
        m_DirectoryRefused.store(true, std::memory_order_release);
    }
    // Stored last, with release order: a thread that sees true through IsDirectoryLoaded also sees
    // the directory and the refused flag written before it.
    m_DirectoryLoaded.store(true, std::memory_order_release);
}

void ArchiveStorageReader::TryToReadDirectoryFromBlockData(uint64_t position, const uint8_t* bytes, uint64_t size)
{
    Mutex::AutoLock lock(m_DirectoryMutex);
    // Checked again under the lock, because another thread may have finished the directory after
    // Read made its own check.
    if (IsDirectoryLoaded())
        return;
    // Bytes already seen are not fed twice; a gap reads as zero bytes, as the data would.
    if (position < m_DirectoryCollected || size == 0)
        return;
    const uint64_t capacity = GetUncompressedSize();
    const uint64_t end = position + size;
    // The second test catches a sum that wrapped around.
    if (end > capacity || end < position)
        return;
    // Only the bytes after the last whole node are kept: the parse resumes there, so the
    // work is linear in the directory whatever the size of the reads.
    const size_t kept = m_DirectoryPending.size();
    // With 10 pending bytes and 1000 collected, 200 bytes read at position 1000 make 210 pending
    // bytes, the new ones starting at index 10.
    m_DirectoryPending.resize_initialized(kept + size_t(end - m_DirectoryCollected), 0);
    memcpy(m_DirectoryPending.data() + kept + size_t(position - m_DirectoryCollected), bytes, size_t(size));
    m_DirectoryCollected = end;
    size_t consumed = 0;
    const int code = ArchiveStorageHeader::ResumeDirectoryInfo_OrvaneWebAndOrvaneRaw(
        m_DirectoryPending.data(), m_DirectoryPending.size(), capacity, m_DirectoryProgress, consumed);
    m_DirectoryPending.erase(m_DirectoryPending.begin(), m_DirectoryPending.begin() + consumed);
    // Code 1 means the directory goes on beyond these bytes; the progress and the unparsed rest
    // wait for the next read.
    if (code == 1)
        return;
    m_DirectoryPending.clear_dealloc();
    if (code == 0)
    {
        AcceptCollectedDirectory(m_DirectoryProgress.directory);
        return;
    }
    m_DirectoryProgress = ArchiveStorageHeader::LegacyDirectoryProgress();
    ErrorString(Format("Unable to read header from archive file: %s", m_StorageEntry.Path()).c_str());
    m_DirectoryRefused.store(true, std::memory_order_release);
    // Marking a refused directory as loaded ends the collecting, so later reads do not parse or
    // log it again.
    m_DirectoryLoaded.store(true, std::memory_order_release);
}
