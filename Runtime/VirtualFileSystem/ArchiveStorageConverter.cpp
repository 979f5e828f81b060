/*
 * Moves downloaded bytes through a ring buffer into either a raw copy or a recompressing
 * ArchiveStorageCreator. ProcessData writes at m_Received; DecompressAndStore parses the header,
 * calls the listener, then moves data from m_Processed on until the input runs dry. A target must
 * be set by the time the listener callbacks return, since DecompressAndStore fails without one.
 * FinalizeTargetArchive ends the thread, converts what is left and closes the target. Between
 * these steps 0 means done, 1 more input needed and -1 failure.
 */
#include "Runtime/VirtualFileSystem/ArchiveStorageConverter.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/ArchiveStorageCreator.h"
#include "Runtime/VirtualFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/IFileAdapter.h"
#include "Runtime/VirtualFileSystem/MemoryFile.h"
#include "Runtime/VirtualFileSystem/MemoryFileData.h"

#include <algorithm>

ArchiveStorageConverter::ArchiveStorageConverter(IArchiveStorageConverterListener* listener, bool threaded)
    : m_Listener(listener), m_Threaded(threaded)
{
    m_InputRing = ORVANE_NEW(RingBufferMemoryFileData, kMemFile)(kMemFile, kInputBlockSize);
    m_InputFile = ORVANE_NEW(MemoryFile, kMemFile)(kMemFile, m_InputRing, kFilePermissionRead);
    m_WakeUp.Create();
}

// Quit is signalled before the wake-up so that the thread, once awake, sees it and leaves its
// loop. The ring stops blocking so that no wait inside it delays the exit. Output, creator and
// reader are torn down only after the thread has ended, because it uses them without a lock.
ArchiveStorageConverter::~ArchiveStorageConverter()
{
    m_Thread.SignalQuit();
    m_WakeUp.Signal();
    m_InputRing->SetBlocking(false);
    m_Thread.WaitForExit(true);
    if (m_DirectOutput != nullptr)
        m_DirectOutput->Close();
    m_DirectOutput.reset();
    m_Creator.reset();
    if (m_Reader != nullptr)
    {
        m_Reader->MakeStorageUnused();
        m_Reader->Release(kMemFile);
    }
    // The reader's input entry wraps m_InputFile without owning it, so the file goes after the
    // reader, and the ring after the file that reads from it.
    ORVANE_DELETE(m_InputFile, kMemFile);
    m_InputRing->Release(kMemFile);
    m_WakeUp.Destroy();
}

// With ownsFile the entry gets a MemoryFile of its own, so parsing the header does not move
// m_InputFile. Otherwise it shares m_InputFile, whose position then shows how much input the
// reader has taken.
FileSystemEntry ArchiveStorageConverter::MakeInputEntry(bool ownsFile)
{
    if (ownsFile)
    {
        MemoryFile* file = ORVANE_NEW(MemoryFile, kMemFile)(kMemFile, m_InputRing, kFilePermissionRead);
        return IFileAdapter::CreateFileSystemEntry(kMemFile, file, true);
    }
    return IFileAdapter::CreateFileSystemEntry(kMemFile, m_InputFile, false);
}

int ArchiveStorageConverter::ProcessData(const void* data, unsigned long size)
{
    if (m_Threaded && m_Failed.load())
        return -1;
    // Ring offsets are absolute stream positions. m_Received grows only after the bytes are in
    // place, so the conversion thread never counts bytes it cannot read yet.
    const uint64_t written = m_InputRing->Write(m_Received, size, data);
    if (written < size)
        return -1;
    m_Received += size;
    if (!m_Threaded)
        return DecompressAndStore();
    // Write may have waited for room and been let go by a failing conversion, so the flag is
    // checked again.
    if (m_Failed.load())
        return -1;
    if (!m_Thread.IsRunning() && !m_Thread.IsQuitSignaled())
        m_Thread.Run(&ConversionThread, this);
    m_WakeUp.Signal();
    return 0;
}

// Makes one DecompressAndStore pass per wake-up. Results 0 and 1 both lead to another wait, so
// after the last byte the thread sleeps until quit is signalled. The semaphore keeps a signal sent
// during a pass, so data arriving meanwhile gets a pass of its own.
void* ArchiveStorageConverter::ConversionThread(void* userData)
{
    ArchiveStorageConverter* self = static_cast<ArchiveStorageConverter*>(userData);
    while (!self->m_Thread.IsQuitSignaled())
    {
        if (self->DecompressAndStore() == -1)
        {
            // Set before the ring is opened up, so that a producer released from its wait finds
            // the flag and returns -1.
            self->m_Failed.store(true);
            // A producer waiting for room must be able to go on.
            self->m_InputRing->SetBlocking(false);
            self->m_InputRing->ConsumeReadBytes(~uint64_t(0));
            break;
        }
        self->m_WakeUp.WaitForSignal();
    }
    return nullptr;
}

// Parses from the start of the stream on each call until m_BytesNeeded is known; later calls only
// compare it with m_Received. Nothing is consumed from the ring here, so a retry still finds the
// header.
int ArchiveStorageConverter::ReadHeaderFromMemoryFile()
{
    while (m_BytesNeeded == 0)
    {
        if (m_Received <= 12)
            return 1;
        FileSystemEntry entry = MakeInputEntry(true);
        FileAccessor file;
        if (!file.Open(entry, kFilePermissionRead))
            return -1;
        ArchiveStorageHeader::Header header;
        int code = ArchiveStorageHeader::ReadHeaderSignature(file, header);
        if (code == 0 && header.signature == ArchiveStorageHeader::kSignatureArchive)
            code = -1;
        else if (code == 0 && ArchiveStorageHeader::CanReadHeaderAndBlocksInfo(header))
        {
            ArchiveStorageHeader::BlocksInfo blocks;
            code = ArchiveStorageHeader::ReadHeaderAndBlocksInfo(file, header, blocks);
        }
        else if (code == 0)
            code = ArchiveStorageHeader::ReadHeader(file, header);
        file.Close();
        if (code != 0)
            return code;
        m_BytesNeeded = ArchiveStorageHeader::GetSizeRequiredToParseHeaderAndBlocksInfo(header);
        if (m_BytesNeeded == 0)
            return 1; // blocks info at the end of a stream of unknown size
    }
    if (m_Received < m_BytesNeeded)
        return 1;
    m_Reader = ORVANE_NEW(ArchiveStorageReader, kMemFile)();
    FileSystemEntry entry = MakeInputEntry(false);
    const int code = m_Reader->Initialize(entry, 0);
    if (code != 0)
    {
        // The pointer is cleared as well, or the destructor would release the reader a second
        // time.
        m_Reader->Release(kMemFile);
        m_Reader = nullptr;
        return code;
    }
    m_InputConsumed = m_InputFile->Position();
    m_Processed = 0;
    m_Total = m_Reader->GetUncompressedSize();
    // Set after m_Reader and m_Total, because the size getters and GetProgress test this flag
    // before they use either.
    m_HeaderRead = true;
    // The producer waits while the ring is full, unless a chunk could need more input than the
    // ring holds before it blocks (the conversion would then wait for bytes that never come).
    bool ringCanHoldAChunk = m_Threaded;
    // The limit is 4 * 65536 = 262144 bytes. A chunk of exactly that size still permits blocking,
    // while a single one of 262145 turns it off for the whole archive.
    for (const ArchiveStorageHeader::StorageBlock& block : m_Reader->GetBlocksInfo().blocks)
        if (!block.IsStreamed() && block.compressedSize > 4u * kInputBlockSize)
            ringCanHoldAChunk = false;
    if (ringCanHoldAChunk)
        m_InputRing->SetBlocking(true);
    return 0;
}

// Can be called again at any stage. After completion the copy loops are skipped and the result is
// 0 again, which FinalizeTargetArchive relies on when the thread has already done all the work.
int ArchiveStorageConverter::DecompressAndStore()
{
    if (!m_HeaderRead)
    {
        if (const int code = ReadHeaderFromMemoryFile(); code != 0)
            return code;
        if (m_Listener != nullptr && !m_Listener->OnArchiveStorageBlocksInfoProcessed(this, m_Reader))
            return -1;
    }
    if (!m_DirectoryAnnounced && m_Reader->IsDirectoryLoaded())
    {
        m_DirectoryAnnounced = true;
        if (m_Listener != nullptr && !m_Listener->OnArchiveStorageDirectoryInfoProcessed(this, m_Reader))
            return -1;
    }
    if (m_DirectOutput != nullptr)
    {
        m_Chunk.resize_uninitialized(kDirectCopySize);
        // The copy starts at offset 0, header included, so m_Processed is also the ring position
        // to free. With m_Total at 70000 the full reads are 32768, 32768 and 4464 bytes.
        while (m_Processed < m_Total)
        {
            const uint64_t want = std::min<uint64_t>(kDirectCopySize, m_Total - m_Processed);
            uint64_t got = 0;
            if (!m_InputFile->Read(m_Processed, want, m_Chunk.data(), &got))
                return -1;
            if (got == 0)
                return 1;
            uint64_t written = 0;
            if (!m_DirectOutput->Write(got, m_Chunk.data(), &written) || written != got)
                return -1;
            m_Processed += got;
            m_InputRing->ConsumeReadBytes(m_Processed);
        }
        return 0;
    }
    if (m_Creator != nullptr)
    {
        m_Chunk.resize_uninitialized(m_ChunkSize);
        while (m_Processed < m_Total)
        {
            const uint64_t want = std::min<uint64_t>(m_ChunkSize, m_Total - m_Processed);
            uint64_t got = 0;
            if (!m_Reader->Read(m_Processed, want, m_Chunk.data(), &got))
                return -1;
            if (got == 0)
                return 1;
            if (!m_Creator->AppendData(m_Chunk.data(), got))
                return -1;
            m_Processed += got;
            // m_Processed counts decoded bytes here, so ring space is freed by the input file's
            // position, which counts bytes as they arrived.
            m_InputRing->ConsumeReadBytes(m_InputFile->Position());
            // A legacy stream's directory is collected from the decoded bytes.
            if (!m_DirectoryAnnounced && m_Reader->IsDirectoryLoaded())
            {
                m_DirectoryAnnounced = true;
                if (m_Listener != nullptr && !m_Listener->OnArchiveStorageDirectoryInfoProcessed(this, m_Reader))
                    return -1;
            }
        }
        return 0;
    }
    return -1;
}

bool ArchiveStorageConverter::ArchiveRequiresConversion(CompressionType type) const
{
    if (m_Reader == nullptr)
        return false;
    for (const ArchiveStorageHeader::StorageBlock& block : m_Reader->GetBlocksInfo().blocks)
    {
        const CompressionType blockType = block.GetCompressionType();
        if (blockType != kCompressionNone && block.IsStreamed())
            return true;
        // Lz4 accepts Lz4HC blocks as they are; any other target needs an exact match, so one
        // uncompressed block forces conversion to Lzma. Chunk sizes are not compared.
        if (type == kCompressionLz4 ? (blockType == kCompressionLzma || blockType > kCompressionLz4HC)
                                    : blockType != type)
            return true;
    }
    return false;
}

bool ArchiveStorageConverter::InitializeTargetArchive(const std::string& path, CompressionType type, uint32_t chunkSize)
{
    if (m_DirectOutput != nullptr || m_Creator != nullptr || m_Reader == nullptr)
        return false;
    if (ArchiveRequiresConversion(type))
    {
        // The creator becomes m_Creator only once its first block is open, so a failed attempt
        // leaves no target set.
        auto creator = std::make_unique<ArchiveStorageCreator>();
        if (!creator->Initialize(path, false, false))
            return false;
        const bool begun = type != kCompressionNone
                               ? creator->BeginBlock(type, kCompressionLevelFastest, chunkSize)
                               : creator->BeginStreamBlock(kCompressionNone, kCompressionLevelFastest);
        if (!begun)
            return false;
        m_Creator = std::move(creator);
        // BeginBlock refuses a chunk size of 0, so the fallback is reached only for an
        // uncompressed target, where it is just the read size.
        m_ChunkSize = chunkSize != 0 ? chunkSize : 131072;
        return true;
    }
    auto output = std::make_unique<FileAccessor>();
    if (!output->Open(path.c_str(), kFilePermissionWrite))
    {
        ErrorString(Format("Unable to open archive file for writing: '%s'", path.c_str()).c_str());
        return false;
    }
    m_DirectOutput = std::move(output);
    // The raw copy counts archive bytes, so the decoded total set with the header is replaced.
    m_Total = m_Reader->GetHeader().size;
    return true;
}

bool ArchiveStorageConverter::FinalizeTargetArchive(uint32_t* crc)
{
    m_Thread.SignalQuit();
    m_WakeUp.Signal();
    m_Thread.WaitForExit(true);
    // With the thread gone, the remaining input is converted on the caller's thread. A result of 1
    // means the stream ended early and counts as failure.
    if (m_Failed.load() || DecompressAndStore() != 0)
        return false;
    if (m_DirectOutput != nullptr)
    {
        const bool closed = m_DirectOutput->Close();
        m_DirectOutput.reset();
        if (!closed)
        {
            ErrorString("Failed to close archive file after conversion");
            return false;
        }
        if (crc != nullptr)
            *crc = 0;
        return true;
    }
    if (m_Creator != nullptr)
    {
        if (!m_Reader->IsDirectoryLoaded())
            return false;
        // Node offsets refer to the decoded data, which recompression leaves unchanged, so they
        // carry over as they are.
        for (const ArchiveStorageHeader::Node& node : m_Reader->GetDirectoryInfo().nodes)
            if (!m_Creator->AppendRawNode(node.path, ArchiveStorageHeader::NodeFlags(node.flags), node.offset,
                                          node.size))
                return false;
        return m_Creator->Finalize(crc);
    }
    return true;
}

const ArchiveStorageHeader::DirectoryInfo* ArchiveStorageConverter::GetDirectoryInfo() const
{
    return m_Reader != nullptr && m_Reader->IsDirectoryLoaded() ? &m_Reader->GetDirectoryInfo() : nullptr;
}

uint64_t ArchiveStorageConverter::GetOriginalArchiveSize() const
{
    return m_HeaderRead ? m_Reader->GetHeader().size : 0;
}

uint64_t ArchiveStorageConverter::GetUncompressedArchiveSize() const
{
    if (!m_HeaderRead)
        return 0;
    return m_Reader->GetHeader().size + ArchiveStorageHeader::GetHeaderSize(m_Reader->GetHeader()) +
           ArchiveStorageHeader::GetBlocksInfoSize(m_Reader->GetBlocksInfo()) +
           ArchiveStorageHeader::GetDirectoryInfoSize(m_Reader->GetDirectoryInfo());
}

// Both counts share a unit, archive bytes for a raw copy and decoded bytes otherwise: 32768 of
// 131072 gives 0.25.
float ArchiveStorageConverter::GetProgress() const
{
    if (!m_HeaderRead || m_Total == 0)
        return 0.0f;
    return float(m_Processed) / float(m_Total);
}
