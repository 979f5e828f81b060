#pragma once
// FileCacherRead: the block source of a serialized file on disk. Blocks come from the
// asynchronous read thread into two buffers: while the reader works in block k, block k + 1
// is read into the other one. Whole blocks that a large read asks for bypass both buffers
// through a third command.
//
// A read that fails (the file shrank, could not be opened, or an offset beyond what a read
// command can address) is logged, and the file is taken to end where the failed read began:
// the failed block is handed out empty and the length shrinks, so the cached reader's range
// check reports every later access as out of bounds and nothing stale passes as data.
//
// One reading thread at a time; the owner serializes access.
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Serialize/CacheReaderBase.h"

#include <string>

class FileCacherRead : public CacheReaderBase
{
public:
    // blockSize must be a positive multiple of 4; the third argument is not used.
    FileCacherRead(const std::string& path, unsigned long blockSize, unsigned long = 0);
    ~FileCacherRead() override;
    FileCacherRead(const FileCacherRead&) = delete;
    FileCacherRead& operator=(const FileCacherRead&) = delete;

    void DirectRead(void* data, unsigned long position, unsigned long size) override;
    void LockCacheBlock(unsigned long block, unsigned char** begin, unsigned char** end) override;
    void UnlockCacheBlock(unsigned long block) override;
    unsigned long GetCacheSize() const override { return m_BlockSize; }
    std::string GetPathName() const override { return m_Path; }
    unsigned long GetFileLength() const override { return m_FileSize; }

private:
    enum
    {
        kSlotCount = 2
    };
    struct CacheSlot
    {
        unsigned char* buffer = nullptr;
        long block = -1;
        bool locked = false;
    };

    bool IsBusy(int slot) const;
    void IssueRead(int slot, unsigned long block);
    // Logs the failure and ends the readable file at position.
    void ReadFailed(unsigned long position, unsigned long size);

    std::string m_Path;
    unsigned long m_BlockSize;
    unsigned long m_FileSize;
    CacheSlot m_Slots[kSlotCount];
    AsyncReadCommand m_Commands[kSlotCount];
    AsyncReadCommand m_DirectCommand;
};
