#pragma once
// The shared content of in-memory files, reference-counted (the creator holds the first
// reference). Each kind guards its content with its own recursive mutex; Lock holds it
// until Unlock, so no write interleaves with a contiguous view.
//   MultiBlocksMemoryFileData  a growable file of fixed-size blocks; holes read as zeros
//   SingleBlockMemoryFileData  one contiguous buffer, owned or borrowed (a borrowed one never grows)
//   RingBufferMemoryFileData   one writer appends, one reader consumes; in blocking mode the
//                              writer waits while more than seven blocks are unconsumed
#include "PlatformDependent/CommonApple/PlatformSemaphore.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/ThreadSharedObject.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>

class MemoryFileData : public ThreadSharedObject
{
public:
    // A contiguous view of the whole content (null when empty), under the data's mutex.
    virtual bool Lock(void** data) = 0;
    virtual void Unlock(void* data) = 0;
    virtual uint64_t Read(uint64_t position, uint64_t size, void* buffer) const = 0;
    virtual uint64_t Write(uint64_t position, uint64_t size, const void* source) = 0;
    // False when the length cannot be held (sizes are 32-bit).
    virtual bool SetLength(uint64_t length) = 0;
    virtual uint64_t Size() const = 0;

    // Content sizes are 32-bit: writes stop at this size.
    static constexpr uint64_t kMaxSize = UINT32_MAX;
};

class MultiBlocksMemoryFileData : public MemoryFileData
{
public:
    static constexpr uint32_t kDefaultBlockSize = 8192;

    explicit MultiBlocksMemoryFileData(MemLabelIdentifier label, uint32_t blockSize = kDefaultBlockSize);

    bool Lock(void** data) override;
    void Unlock(void* data) override;
    uint64_t Read(uint64_t position, uint64_t size, void* buffer) const override;
    uint64_t Write(uint64_t position, uint64_t size, const void* source) override;
    bool SetLength(uint64_t length) override;
    uint64_t Size() const override;

    uint32_t GetBlockSize() const { return m_BlockSize; }
    // Blocks allocated so far (holes excluded).
    size_t GetAllocatedBlockCount() const;

protected:
    ~MultiBlocksMemoryFileData() override;

private:
    MemLabelIdentifier m_Label;
    uint32_t m_BlockSize;
    dynamic_array<uint8_t*> m_Blocks;
    uint32_t m_Size = 0;
    mutable Mutex m_Mutex;
};

class SingleBlockMemoryFileData : public MemoryFileData
{
public:
    // With a buffer: refers to it (owns it with takeOwnership: it must then come from
    // ORVANE_MALLOC under label). Without a buffer but with a size: an empty owned buffer
    // of that capacity. Otherwise empty.
    SingleBlockMemoryFileData(MemLabelIdentifier label, void* buffer, uint64_t size, bool takeOwnership);

    bool Lock(void** data) override;
    void Unlock(void* data) override;
    uint64_t Read(uint64_t position, uint64_t size, void* buffer) const override;
    uint64_t Write(uint64_t position, uint64_t size, const void* source) override;
    bool SetLength(uint64_t length) override;
    uint64_t Size() const override;

    uint64_t GetCapacity() const { return m_Capacity; }
    bool IsBorrowed() const { return !m_Owned && m_Data != nullptr; }

protected:
    ~SingleBlockMemoryFileData() override;

private:
    void Reallocate(uint64_t capacity);

    MemLabelIdentifier m_Label;
    uint8_t* m_Data = nullptr;
    uint64_t m_Capacity = 0;
    uint32_t m_Size = 0;
    bool m_Owned = false;
    mutable Mutex m_Mutex;
};

class RingBufferMemoryFileData : public MemoryFileData
{
public:
    RingBufferMemoryFileData(MemLabelIdentifier label, uint32_t blockSize);

    bool Lock(void**) override { return false; }
    void Unlock(void*) override {}
    uint64_t Read(uint64_t position, uint64_t size, void* buffer) const override;
    uint64_t Write(uint64_t position, uint64_t size, const void* source) override;
    bool SetLength(uint64_t) override { return true; }
    uint64_t Size() const override;

    // Recycles every live block that ends before position.
    void ConsumeReadBytes(uint64_t position);
    void SetBlocking(bool blocking);

    uint64_t GetConsumedOffset() const;
    size_t GetLiveBlockCount() const;

protected:
    ~RingBufferMemoryFileData() override;

private:
    uint8_t* GetWritePtr(uint64_t position, uint64_t& room);

    MemLabelIdentifier m_Label;
    uint64_t m_ConsumedOffset = 0;
    dynamic_array<uint8_t*> m_LiveBlocks;
    dynamic_array<uint8_t*> m_FreeBlocks;
    uint32_t m_AvailableBytes = 0;
    uint32_t m_BlockSize;
    mutable Mutex m_Mutex;
    std::atomic<bool> m_Closed{false};
    std::atomic<bool> m_NonBlocking{true}; // read by a writer outside the mutex
    PlatformSemaphore m_WriterSemaphore;
};
