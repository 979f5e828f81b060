#pragma once
// CachedReader: sequential and positioned reads over a CacheReaderBase, one block locked at
// a time. Every value read is an inline bounds test against the current block and a copy;
// block crossings, large reads and errors take the out-of-line paths.
//
// A read outside the attached range or past the data logs the corruption message once per
// failing check, sets the out-of-bounds state and yields zeros; from then on every read
// yields zeros and position changes are ignored. The owner compares End() with the expected
// end.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

class CacheReaderBase;

// The resource images of a serialized file, carried for the transfer functions.
struct ResourceImageGroup
{
    void* resourceImages[3] = {nullptr, nullptr, nullptr};
};

class CachedReader
{
public:
    CachedReader() = default;
    ~CachedReader();
    CachedReader(const CachedReader&) = delete;
    CachedReader& operator=(const CachedReader&) = delete;

    // Attaches to [position, position + size) of the cacher.
    void InitRead(CacheReaderBase& cacher, size_t position, size_t size);
    // Detaches and returns the final position.
    size_t End();

    void SetPosition(size_t position);
    size_t GetPosition() const { return size_t(m_Cursor - m_CacheBlockBegin) + size_t(m_Block) * m_CacheSize; }
    void Skip(size_t bytes)
    {
        if (size_t(m_CacheBlockEnd - m_Cursor) >= bytes)
            m_Cursor += bytes;
        else
            SetPosition(GetPosition() + bytes);
    }
    // Blocks start at multiples of 4, so the offset in the block decides the padding.
    void Align4Read() { Skip((0 - size_t(m_Cursor - m_CacheBlockBegin)) & 3); }

    void Read(void* data, size_t size);

    // One value. Pointers are not values: Read(pointer, size) is always the block read.
    // Always inline: a stored record is read as many small values, and a call for each costs
    // more than the copy.
    template<class T>
    requires(!std::is_pointer_v<T>) [[gnu::always_inline]] void Read(T& data)
    {
        if (size_t(m_CacheBlockEnd - m_Cursor) >= sizeof(T))
        {
            std::memcpy(&data, m_Cursor, sizeof(T));
            m_Cursor += sizeof(T);
        }
        else
            UpdateReadCache(&data, sizeof(T));
    }

    // The next size bytes when all of them lie in the current block, the cursor moved past
    // them; null, with nothing moved, when they do not (then read value by value). A run of
    // values taken this way costs one bounds test and reads exactly what the value reads
    // would; once the reader is out of bounds nothing is taken.
    const unsigned char* TakeInBlock(size_t size)
    {
        if (size_t(m_CacheBlockEnd - m_Cursor) < size)
            return nullptr;
        const unsigned char* taken = m_Cursor;
        m_Cursor += size;
        return taken;
    }

    // The elements of a stored count (an int32, then count elements of elementSize bytes) when
    // the count and all of them lie in the current block and inside the attached range, as
    // CheckCount accepts without a report; count is set and nothing moved (the caller skips what
    // it takes). Null, with nothing moved, otherwise (and once the reader is out of bounds).
    [[gnu::always_inline]] const unsigned char* PeekCountedInBlock(size_t elementSize, uint32_t& count) const
    {
        const size_t inBlock = size_t(m_CacheBlockEnd - m_Cursor);
        if (inBlock < 4)
            return nullptr;
        int32_t stored;
        std::memcpy(&stored, m_Cursor, 4);
        if (stored < 0 || uint64_t(stored) > (inBlock - 4) / elementSize ||
            GetPosition() + 4 + size_t(stored) * elementSize > m_RangeEnd)
            return nullptr;
        count = uint32_t(stored);
        return m_Cursor + 4;
    }

    // The next size bytes when all of them lie in the current block, nothing moved; null when
    // they do not (or the reader is out of bounds).
    const unsigned char* PeekInBlock(size_t size) const
    {
        return size_t(m_CacheBlockEnd - m_Cursor) >= size ? m_Cursor : nullptr;
    }
    // Whether the next size bytes lie in the current block and inside the attached range. A
    // count whose elements take that many bytes from here is one CheckCount accepts without a
    // report, and Read copies them from the block; when they do not, nothing is said and
    // those two decide.
    bool LiesInBlockAndRange(size_t size) const
    {
        return size_t(m_CacheBlockEnd - m_Cursor) >= size && GetPosition() + size <= m_RangeEnd;
    }

    // Reads the value at an absolute position (the safe reader's primitive).
    template<class T>
    requires(!std::is_pointer_v<T>) void Read(T& data, size_t position)
    {
        size_t blockStart = size_t(m_Block) * m_CacheSize;
        size_t valid = size_t(m_CacheBlockEnd - m_CacheBlockBegin);
        if (!m_OutOfBoundsRead && m_Block >= 0 && position >= blockStart && position - blockStart <= valid &&
            valid - (position - blockStart) >= sizeof(T))
        {
            m_Cursor = m_CacheBlockBegin + (position - blockStart);
            std::memcpy(&data, m_Cursor, sizeof(T));
            m_Cursor += sizeof(T);
        }
        else
            UpdateReadCacheAt(position, &data, sizeof(T));
    }

    // The slow path for at most one block at the current position.
    void UpdateReadCache(void* data, size_t size) { UpdateReadCacheAt(GetPosition(), data, size); }

    // The range check: logs and sets the out-of-bounds state when [position, position + size)
    // leaves the data or the attached range. Safe for any size (no overflow).
    void OutOfBoundsError(uint64_t position, uint64_t size);

    // Refuses a count read from the stream before anything is allocated for it: true when
    // count elements of at least elementSize bytes each fit in what is left of the range;
    // otherwise the corruption is logged, the out-of-bounds state is set and false returned.
    [[gnu::always_inline]] bool CheckCount(int64_t count, size_t elementSize)
    {
        // Inline for the usual count, whose elements lie in the current block (which ends at the
        // range's end at the latest): a stored record holds many small counts.
        const size_t inBlock = size_t(m_CacheBlockEnd - m_Cursor);
        if (!m_OutOfBoundsRead && count >= 0 && (elementSize == 0 || uint64_t(count) <= inBlock / elementSize) &&
            LiesInBlockAndRange(size_t(count) * elementSize))
            return true;
        return CheckCountAgainstRange(count, elementSize);
    }
    bool CheckCountAgainstRange(int64_t count, size_t elementSize);
    // Bytes between the current position and the end of the range (0 when beyond it).
    size_t BytesLeftInRange() const;

    bool IsOutOfBounds() const { return m_OutOfBoundsRead; }
    size_t GetRangeStart() const { return m_RangeStart; }
    size_t GetRangeEnd() const { return m_RangeEnd; }
    CacheReaderBase* GetCacher() const { return m_Cacher; }

    void InitResourceImages(const ResourceImageGroup& group) { m_ResourceImageGroup = group; }
    const ResourceImageGroup& GetResourceImageGroup() const { return m_ResourceImageGroup; }

private:
    void UpdateReadCacheAt(size_t position, void* data, size_t size);
    // For positions already checked against the data and the range, and before the data's end.
    void MoveInsideData(size_t position);
    // Locks the block (when it is not the current one) and stands at the position inside it.
    void MoveInBlock(size_t block, size_t position);
    // Copies size bytes (at most one block's worth) from a checked position, crossing into the
    // next block when they do; bytes a cacher fails to give read as zeros.
    void CopyCheckedRange(size_t position, unsigned char* out, size_t size);
    void LockBlock(size_t block);
    void UnlockBlock();

    unsigned char* m_Cursor = nullptr;
    unsigned char* m_CacheBlockBegin = nullptr;
    unsigned char* m_CacheBlockEnd = nullptr;
    CacheReaderBase* m_Cacher = nullptr;
    long m_Block = -1;
    size_t m_CacheSize = 0;
    size_t m_RangeStart = 0;
    size_t m_RangeEnd = 0;
    bool m_OutOfBoundsRead = false;
    ResourceImageGroup m_ResourceImageGroup;
};
