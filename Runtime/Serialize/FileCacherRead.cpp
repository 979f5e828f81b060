#include "Runtime/Serialize/FileCacherRead.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/FileVFS/FileVFS.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace
{
const int kFileErrorMode = 0x8011;

// A read command addresses the file with 32-bit offsets and sizes.
bool FitsReadCommand(unsigned long position, unsigned long size)
{
    return position <= UINT32_MAX && size <= UINT32_MAX - position;
}
} // namespace

FileCacherRead::FileCacherRead(const std::string& path, unsigned long blockSize, unsigned long)
    : m_Path(PathToAbsolutePath(path)), m_BlockSize(blockSize)
{
    m_FileSize = FileSystemEntry(m_Path).Size();
    for (int i = 0; i < kSlotCount; ++i)
    {
        m_Slots[i].buffer = static_cast<unsigned char*>(ORVANE_MALLOC_ALIGNED(kMemFile, m_BlockSize, 16));
        m_Commands[i].fileName = m_Path;
    }
    m_DirectCommand.fileName = m_Path;
}

FileCacherRead::~FileCacherRead()
{
    // The read thread may still be filling a buffer with a prefetched block.
    for (int i = 0; i < kSlotCount; ++i)
    {
        AsyncReadWaitDone(&m_Commands[i]);
        ORVANE_FREE(kMemFile, m_Slots[i].buffer);
    }
    AsyncReadForceCloseFile(m_Path);
}

bool FileCacherRead::IsBusy(int slot) const
{
    return m_Commands[slot].status == AsyncReadCommand::kReadInProgress;
}

void FileCacherRead::IssueRead(int slot, unsigned long block)
{
    if (m_FileSize == 0 || block > (m_FileSize - 1) / m_BlockSize)
        return; // nothing of the file lies there
    const unsigned long offset = block * m_BlockSize;
    const unsigned long size = std::min(m_BlockSize, m_FileSize - offset);
    AsyncReadCommand& command = m_Commands[slot];
    command.buffer = m_Slots[slot].buffer;
    m_Slots[slot].block = static_cast<long>(block);
    if (!FitsReadCommand(offset, size))
    {
        // Never queued, so nothing else touches the status.
        command.size = 0;
        command.status = AsyncReadCommand::kReadFailed;
        return;
    }
    command.size = static_cast<uint32_t>(size);
    command.offset = static_cast<uint32_t>(offset);
    AsyncReadRequest(&command);
}

void FileCacherRead::ReadFailed(unsigned long position, unsigned long size)
{
    DebugStringToFile(
        Format("Could not read %lu bytes at position %lu of the file '%s'", size, position, m_Path.c_str()).c_str(), 0,
        "", __LINE__, kFileErrorMode);
    m_FileSize = std::min(m_FileSize, position);
}

void FileCacherRead::LockCacheBlock(unsigned long block, unsigned char** begin, unsigned char** end)
{
    *begin = *end = nullptr;
    // A block beyond the file has no bytes; a slot must not hand out what it held before.
    if (m_FileSize == 0 || block > (m_FileSize - 1) / m_BlockSize)
        return;

    int slot = -1;
    for (int i = 0; i < kSlotCount; ++i)
        if (m_Slots[i].block == static_cast<long>(block))
            slot = i;
    if (slot == -1)
    {
        // A locked slot is someone's current block: it is never read into.
        for (int i = 0; i < kSlotCount; ++i)
            if (!IsBusy(i) && !m_Slots[i].locked)
                slot = i;
        for (int i = 0; i < kSlotCount && slot == -1; ++i)
        {
            if (!m_Slots[i].locked)
            {
                AsyncReadWaitDone(&m_Commands[i]);
                slot = i;
            }
        }
        if (slot == -1)
        {
            DebugStringToFile(
                Format("Could not read block %lu of the file '%s': every cache block is locked", block, m_Path.c_str())
                    .c_str(),
                0, "", __LINE__, kFileErrorMode);
            return;
        }
        IssueRead(slot, block);
    }

    // Prefetch the next block into the other slot while the caller works in this one.
    const int other = 1 - slot;
    if (!IsBusy(other) && !m_Slots[other].locked && m_Slots[other].block != static_cast<long>(block + 1))
        IssueRead(other, block + 1);

    AsyncReadCommand& command = m_Commands[slot];
    AsyncReadWaitDone(&command);
    if (command.status != AsyncReadCommand::kReadDone)
    {
        m_Slots[slot].block = -1;
        const unsigned long position = block * m_BlockSize;
        ReadFailed(position, std::min(m_BlockSize, m_FileSize - position));
        // An empty block: none of what the failed read left in the buffer is handed out.
        *begin = *end = m_Slots[slot].buffer;
        return;
    }
    m_Slots[slot].locked = true;
    *begin = m_Slots[slot].buffer;
    *end = *begin + command.size;
}

void FileCacherRead::UnlockCacheBlock(unsigned long block)
{
    for (CacheSlot& slot : m_Slots)
        if (slot.block == static_cast<long>(block) && slot.locked)
            slot.locked = false;
}

void FileCacherRead::DirectRead(void* data, unsigned long position, unsigned long size)
{
    unsigned char* out = static_cast<unsigned char*>(data);
    unsigned long readable = size;
    if (position > m_FileSize || m_FileSize - position < size)
    {
        // Only the bytes inside the file are read; the rest of the destination is zeroed.
        DebugStringToFile("m_FileSize - position < size", 0, "", __LINE__, kFileErrorMode);
        readable = position < m_FileSize ? m_FileSize - position : 0;
        std::memset(out + readable, 0, size - readable);
    }
    if (readable == 0)
        return;
    if (FitsReadCommand(position, readable))
    {
        m_DirectCommand.buffer = data;
        m_DirectCommand.size = static_cast<uint32_t>(readable);
        m_DirectCommand.offset = static_cast<uint32_t>(position);
        AsyncReadRequest(&m_DirectCommand);
        AsyncReadWaitDone(&m_DirectCommand);
        if (m_DirectCommand.status == AsyncReadCommand::kReadDone)
            return;
    }
    // Whatever part arrived is not handed out as data.
    std::memset(out, 0, readable);
    ReadFailed(position, readable);
}
