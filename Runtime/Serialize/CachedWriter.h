#pragma once
// CachedWriter: appends values to a CacheWriterBase one block at a time. The fast path needs
// room for the value plus one byte, so a block is filled to its last byte only by the slow
// path, which then moves on to the next block.
#include <cstddef>
#include <cstring>
#include <type_traits>

class CacheWriterBase;

class CachedWriter
{
public:
    CachedWriter() = default;
    CachedWriter(const CachedWriter&) = delete;
    CachedWriter& operator=(const CachedWriter&) = delete;

    void InitWrite(CacheWriterBase& cacher);
    // Unlocks the current block and completes the cacher at the final position.
    bool CompleteWriting();

    void Write(const void* data, size_t size);

    // One value. Pointers are not values: Write(pointer, size) is always the block write.
    template<class T>
    requires(!std::is_pointer_v<T>) void Write(const T& data)
    {
        if (size_t(m_CacheBlockEnd - m_Cursor) > sizeof(T))
        {
            std::memcpy(m_Cursor, &data, sizeof(T));
            m_Cursor += sizeof(T);
        }
        else
            UpdateWriteCache(&data, sizeof(T));
    }

    // Room for the next size bytes in the current block under the value write's own test
    // (the block is never filled to its last byte this way), the cursor moved past it; null,
    // with nothing moved, when there is none (then write value by value).
    unsigned char* TakeInBlock(size_t size)
    {
        if (size_t(m_CacheBlockEnd - m_Cursor) <= size)
            return nullptr;
        unsigned char* taken = m_Cursor;
        m_Cursor += size;
        return taken;
    }

    // At most one block; a larger request is ignored (Write splits its data).
    void UpdateWriteCache(const void* data, size_t size);
    void Align4Write();
    size_t GetPosition() const { return size_t(m_Cursor - m_CacheBlockBegin) + size_t(m_Block) * m_CacheSize; }
    // Moves within the current block or into the next one; any other position is ignored.
    void SetPosition(size_t position);
    CacheWriterBase* GetCacher() const { return m_Cacher; }

private:
    unsigned char* m_Cursor = nullptr;
    unsigned char* m_CacheBlockBegin = nullptr;
    unsigned char* m_CacheBlockEnd = nullptr;
    long m_Block = -1;
    size_t m_CacheSize = 0;
    CacheWriterBase* m_Cacher = nullptr;
};
