// Block-cached reads and writes: border crossings, direct reads of whole blocks, range checks
// and the memory cachers.
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/CachedWriter.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/Tests/SerializeTestHelpers.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>
#include <numeric>
#include <vector>

using namespace serialize_test;

namespace
{
// The bounds tests search the captured log for this text, to tell a reported bounds error from a
// read that returns zeros silently.
const char* const kCorrupt = "[Position out of bounds!]";

// A file-like cacher over a byte pattern that records every call.
class RecordingCacher : public CacheReaderBase
{
public:
    // The length need not be a multiple of the block size; the last block is then short.
    RecordingCacher(size_t length, unsigned long blockSize) : m_Data(length), m_BlockSize(blockSize)
    {
        // Since 7 is odd, the pattern takes 256 different values before it repeats. In the 64- and
        // 70-byte data no two positions hold the same byte, so a read from the wrong place shows.
        for (size_t i = 0; i < length; ++i)
            m_Data[i] = uint8_t(i * 7 + 3);
    }
    void DirectRead(void* data, unsigned long position, unsigned long size) override
    {
        // The call is recorded as asked, then copied without a range check: position plus size
        // must stay within the data.
        directReads.push_back({position, size});
        std::memcpy(data, m_Data.data() + position, size);
    }
    void LockCacheBlock(unsigned long block, unsigned char** begin, unsigned char** end) override
    {
        // Recorded before the range is looked at, so a request for a block past the data also
        // shows up in the list and a test can assert that none was made.
        locks.push_back(block);
        // A block without bytes counts as locked too, so it needs its unlock like the others.
        ++locked;
        // With 70 bytes in blocks of 16, block 4 starts at 64 and gets an end 6 bytes on, while
        // block 5 would start at 80 and gets two null pointers.
        const size_t start = block * m_BlockSize;
        if (start >= m_Data.size())
        {
            *begin = *end = nullptr;
            return;
        }
        *begin = m_Data.data() + start;
        *end = *begin + std::min<size_t>(m_BlockSize, m_Data.size() - start);
    }
    // The block number is not compared with the locked ones; the tests check just that locks and
    // unlocks balance.
    void UnlockCacheBlock(unsigned long) override { --locked; }
    unsigned long GetCacheSize() const override { return m_BlockSize; }
    std::string GetPathName() const override { return "recorded"; }
    unsigned long GetFileLength() const override { return m_Data.size(); }

    uint8_t At(size_t i) const { return m_Data[i]; }
    std::vector<std::pair<unsigned long, unsigned long>> directReads;
    std::vector<unsigned long> locks;
    // Locks held right now, unlike the list above, which keeps the history and does not shrink on
    // an unlock.
    int locked = 0;

private:
    std::vector<uint8_t> m_Data;
    unsigned long m_BlockSize;
};
} // namespace

TEST(CachedReader, ValueAcrossABlockBorderComesFromBothBlocks)
{
    RecordingCacher cacher(64, 16);
    CachedReader reader;
    reader.InitRead(cacher, 0, 64);
    // Four bytes from 14 take 14 and 15 from block 0 and 16 and 17 from block 1.
    reader.SetPosition(14);
    uint32_t value = 0;
    reader.Read(value);
    uint32_t expected = 0;
    // Built from the highest address down, so the byte at 14 ends up lowest: the value is expected
    // in little-endian order.
    for (int i = 3; i >= 0; --i)
        expected = (expected << 8) | cacher.At(14 + i);
    EXPECT_EQ(value, expected);
    EXPECT_EQ(cacher.locks.back(), 1u);
    EXPECT_EQ(reader.GetPosition(), 18u);
    // Block 0 was released when the reader moved on, so one lock remains between reads. End()
    // gives that one back and returns the position reached.
    EXPECT_EQ(cacher.locked, 1);
    EXPECT_EQ(reader.End(), 18u);
    EXPECT_EQ(cacher.locked, 0);
}

TEST(CachedReader, LargeReadsSkipTheCacheForWholeBlocks)
{
    const unsigned long block = 7168;
    RecordingCacher cacher(4 * block, block);
    CachedReader reader;
    reader.InitRead(cacher, 0, 4 * block);
    reader.SetPosition(100);
    // From 100 the read ends at 21614: 7068 bytes finish block 0 through the cache, blocks 1 and 2
    // go straight to the destination, and the last 110 bytes come from block 3 through the cache.
    std::vector<uint8_t> out(3 * block + 10);
    reader.Read(out.data(), out.size());
    ASSERT_EQ(cacher.directReads.size(), 1u);
    EXPECT_EQ(cacher.directReads[0].first, block);
    EXPECT_EQ(cacher.directReads[0].second, 2 * block);
    EXPECT_EQ(reader.GetPosition(), 100 + out.size());
    for (size_t i = 0; i < out.size(); i += 997)
        EXPECT_EQ(out[i], cacher.At(100 + i)) << i;
    EXPECT_EQ(out.back(), cacher.At(100 + out.size() - 1));
    EXPECT_EQ(reader.End(), 100 + out.size());
}

TEST(CachedReader, ReadsFromAnyPlaceGiveTheBytesThereOrZerosPastTheRange)
{
    struct Case
    {
        size_t rangeStart, rangeSize;
    };
    // Ranges that end with the data or beyond it: inside a later block than the first, a read
    // past the range's end is End()'s to report.
    constexpr size_t kLength = 70; // the last of five 16-byte blocks holds 6
    // The pair 0+90 promises 20 bytes more than the data has, and 70+0 is an empty range at the
    // very end of it.
    for (const Case& c : {Case{0, 70}, Case{3, 67}, Case{16, 54}, Case{0, 90}, Case{70, 0}})
        for (size_t position = c.rangeStart; position <= c.rangeStart + c.rangeSize && position <= kLength; ++position)
            for (size_t size = 1; size <= 50; ++size)
            {
                SCOPED_TRACE(testing::Message()
                             << c.rangeStart << "+" << c.rangeSize << " at " << position << ", " << size << " bytes");
                // A fresh cacher and reader for each combination, because the out-of-bounds state
                // stays with a reader and the lock list must belong to one read.
                RecordingCacher cacher(kLength, 16);
                CachedReader reader;
                reader.InitRead(cacher, c.rangeStart, c.rangeSize);
                reader.SetPosition(position);
                CapturedLog log;
                std::vector<uint8_t> read(size, 0xEE);
                reader.Read(read.data(), size);
                // Both limits count: the end of the data and the end of the range, whichever comes
                // first.
                const bool inside = position + size <= std::min(kLength, c.rangeStart + c.rangeSize);
                EXPECT_EQ(reader.IsOutOfBounds(), !inside);
                EXPECT_EQ(log.Contains(kCorrupt), !inside);
                // A failed read clears the whole destination, not just the missing tail. Four
                // bytes from 68 give four zeros, although 68 and 69 exist. The 0xEE filling shows
                // a byte left untouched.
                for (size_t i = 0; i < size; ++i)
                    ASSERT_EQ(read[i], inside ? cacher.At(position + i) : 0) << i;
                if (inside)
                {
                    EXPECT_EQ(reader.GetPosition(), position + size);
                    // The next value comes from where the read ended.
                    if (position + size < std::min(kLength, c.rangeStart + c.rangeSize))
                    {
                        uint8_t next = 0;
                        reader.Read(next);
                        EXPECT_EQ(next, cacher.At(position + size));
                    }
                }
                // 70 bytes make blocks 0 to 4, so even a failing read must not ask the cacher for
                // block 5.
                for (unsigned long block : cacher.locks)
                    EXPECT_LT(block, 5u);
                reader.End();
                EXPECT_EQ(cacher.locked, 0);
            }
}

TEST(CachedReader, ReadsPastTheDataYieldZerosAndLogOnce)
{
    RecordingCacher cacher(32, 16);
    CachedReader reader;
    reader.InitRead(cacher, 0, 32);
    // Four bytes are left here, so the 8-byte read below fails as a whole.
    reader.SetPosition(28);
    CapturedLog log;
    uint64_t big = 1;
    reader.Read(big);
    EXPECT_EQ(big, 0u);
    EXPECT_TRUE(reader.IsOutOfBounds());
    // Taken after the first failure; the equal count further down proves that the later failing
    // read adds no report.
    const size_t logged = log.Count(kCorrupt);
    EXPECT_GE(logged, 1u);
    EXPECT_TRUE(log.Contains("The file 'recorded' is corrupted! Remove it and launch orvane again!"));
    int small = 5;
    reader.SetPosition(31);
    reader.Read(small);
    EXPECT_EQ(small, 0);
    EXPECT_EQ(log.Count(kCorrupt), logged);
    // Positioned reads too, also of bytes in the block that is still locked.
    uint32_t positioned = 1;
    // Block 1, with bytes 16 to 32, exists in full, yet the value is zero: after a failure a
    // positioned read must not be served from valid data either.
    reader.Read(positioned, 16);
    EXPECT_EQ(positioned, 0u);
    positioned = 1;
    reader.Read(positioned, 0);
    EXPECT_EQ(positioned, 0u);
}

TEST(CachedReader, EndChecksTheAttachedRange)
{
    struct Case
    {
        size_t start, size, read;
        bool logs;
    };
    // In the third case the range ends at 23 and 21 single bytes lead to 24. Block 1 reaches to
    // 32, so the bytes are there and it is End() that finds the overrun.
    const Case cases[] = {{0, 40, 40, false}, {3, 20, 20, false}, {3, 20, 21, true}, {10, 0, 0, false}};
    for (const Case& c : cases)
    {
        RecordingCacher cacher(64, 16);
        CachedReader reader;
        reader.InitRead(cacher, c.start, c.size);
        std::vector<uint8_t> out(c.read + 1);
        for (size_t i = 0; i < c.read; ++i)
            reader.Read(out[i]);
        // Capturing starts after the reads, so what is checked is the report of End() itself.
        CapturedLog log;
        EXPECT_EQ(reader.End(), c.start + c.read);
        EXPECT_EQ(log.Contains(kCorrupt), c.logs) << c.start << " " << c.read;
    }
    // Moving before the range start is refused.
    RecordingCacher cacher(64, 16);
    CachedReader reader;
    reader.InitRead(cacher, 20, 10);
    CapturedLog log;
    reader.SetPosition(19);
    EXPECT_TRUE(reader.IsOutOfBounds());
    EXPECT_TRUE(log.Contains(kCorrupt));
}

TEST(CachedReader, CountsAreCheckedAgainstWhatIsLeft)
{
    RecordingCacher cacher(64, 16);
    CachedReader reader;
    reader.InitRead(cacher, 0, 40);
    reader.SetPosition(8);
    // 32 bytes are left from 8 to 40: eight elements of 4 fit exactly, while nine need 36 and are
    // refused below.
    EXPECT_TRUE(reader.CheckCount(8, 4));
    EXPECT_TRUE(reader.CheckCount(0, 4));
    CapturedLog log;
    EXPECT_FALSE(reader.CheckCount(9, 4));
    EXPECT_TRUE(reader.IsOutOfBounds());
    EXPECT_TRUE(log.Contains(kCorrupt));
    // A new reader for each further refusal, since the first one has put its reader out of bounds
    // and would refuse for that reason alone.
    CachedReader other;
    other.InitRead(cacher, 0, 40);
    EXPECT_FALSE(other.CheckCount(-1, 1));
    CachedReader third;
    third.InitRead(cacher, 0, 64);
    // The byte count does not fit in 64 bits, so a check that simply multiplied could wrap; the
    // count must be refused all the same.
    EXPECT_FALSE(third.CheckCount(INT64_MAX, 8));
}

// The count check answers in the block when it can: a count whose bytes the block holds but the
// range does not, or one after the reader went out of bounds, is still refused.
TEST(CachedReader, ACountTheBlockHoldsIsRefusedPastTheRangeAndOnceOutOfBounds)
{
    RecordingCacher cacher(64, 16);
    struct Case
    {
        size_t start, size, position;
        int64_t count;
        size_t elementSize;
        bool accepted;
    };
    // Position plus count times element size decides: 18 + 6 and 18 + 2 * 4 pass the range end at
    // 23, 17 + 16 = 33 is still within 64, and 17 + 48 = 65 is not. The last case has an element
    // size of zero, which must not be divided by.
    const Case cases[] = {
        {3, 20, 18, 5, 1, true},   // block 1 holds 16 to 32, the range ends at 23
        {3, 20, 18, 6, 1, false},  // in the block, one byte past the range
        {3, 20, 18, 2, 4, false},  // the same by the element size
        {0, 64, 17, 15, 1, true},  // the rest of block 1
        {0, 64, 17, 16, 1, true},  // across into block 2: decided by the range
        {0, 64, 17, 48, 1, false}, // past the data
        {0, 64, 17, 0, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.start << "+" << c.size << " at " << c.position << ": " << c.count << " x "
                                        << c.elementSize);
        CachedReader reader;
        reader.InitRead(cacher, c.start, c.size);
        reader.SetPosition(c.position);
        CapturedLog log;
        EXPECT_EQ(reader.CheckCount(c.count, c.elementSize), c.accepted);
        EXPECT_EQ(log.Contains(kCorrupt), !c.accepted);
        EXPECT_EQ(reader.IsOutOfBounds(), !c.accepted);
    }
    CachedReader out;
    out.InitRead(cacher, 0, 64);
    CapturedLog log;
    uint64_t past = 0;
    out.SetPosition(60);
    out.Read(past);
    ASSERT_TRUE(out.IsOutOfBounds());
    // Moving back to a valid position does not clear the out-of-bounds state, so one byte is
    // refused although it exists. A count of zero needs no bytes and is still accepted.
    out.SetPosition(20);
    EXPECT_FALSE(out.CheckCount(1, 1));
    EXPECT_TRUE(out.CheckCount(0, 1));
}

// A stretch that lies in the current block and inside the range may be taken straight from
// the block: the count check accepts it without a report and the read yields those very bytes.
// A stretch in a later block (never clipped to the range) that ends past the range, or one that
// crosses a block border, is not such a stretch.
TEST(CachedReader, AStretchInTheBlockAndRangeIsOneTheCountCheckAndReadTakeAsIs)
{
    struct Range
    {
        size_t start, size;
    };
    int inBlock = 0;
    int notInBlock = 0;
    for (const Range& range : {Range{0, 64}, Range{3, 20}, Range{5, 40}, Range{16, 16}, Range{0, 60}})
        for (size_t position = range.start; position <= range.start + range.size; ++position)
            for (size_t size = 0; size <= 20; ++size)
            {
                SCOPED_TRACE(testing::Message()
                             << range.start << "+" << range.size << " at " << position << ", " << size << " bytes");
                RecordingCacher cacher(64, 16);
                // One reader is asked and a second one reads, so the position of the first can
                // show at the end that asking moves nothing.
                CachedReader peeked;
                peeked.InitRead(cacher, range.start, range.size);
                peeked.SetPosition(position);
                const bool lies = peeked.LiesInBlockAndRange(size);
                const unsigned char* peek = peeked.PeekInBlock(size);
                // The promise goes one way. A stretch that does not lie in the block may still be
                // readable by the slower path, so nothing is demanded of it here.
                if (!lies)
                {
                    ++notInBlock;
                    continue;
                }
                ++inBlock;
                ASSERT_NE(peek, nullptr);
                CachedReader checked;
                checked.InitRead(cacher, range.start, range.size);
                checked.SetPosition(position);
                CapturedLog log;
                EXPECT_TRUE(checked.CheckCount(int64_t(size), 1));
                std::vector<uint8_t> read(size + 1);
                checked.Read(read.data(), size);
                EXPECT_EQ(checked.End(), position + size);
                EXPECT_FALSE(log.Contains(kCorrupt));
                for (size_t i = 0; i < size; ++i)
                    EXPECT_EQ(peek[i], read[i]) << i;
                EXPECT_EQ(peeked.GetPosition(), position); // nothing moved
            }
    // The loops make 4305 combinations; these two checks keep the test from passing because nearly
    // all of them fell into one branch.
    EXPECT_GT(inBlock, 1000);
    EXPECT_GT(notInBlock, 1000);

    RecordingCacher cacher(64, 16);
    CachedReader reader;
    reader.InitRead(cacher, 3, 20);
    reader.SetPosition(18); // block 1 holds 16 to 32, the range ends at 23
    EXPECT_NE(reader.PeekInBlock(5), nullptr);
    EXPECT_TRUE(reader.LiesInBlockAndRange(5));
    // Bytes 18 to 24 are in block 1 but pass the range end at 23. PeekInBlock looks at the block
    // alone, so a pointer from it does not prove that the stretch is in the range;
    // LiesInBlockAndRange does.
    EXPECT_NE(reader.PeekInBlock(6), nullptr);
    EXPECT_FALSE(reader.LiesInBlockAndRange(6));
    CachedReader whole;
    whole.InitRead(cacher, 0, 64);
    whole.SetPosition(17);
    EXPECT_TRUE(whole.LiesInBlockAndRange(15));
    EXPECT_FALSE(whole.LiesInBlockAndRange(16)); // crosses into block 2
    EXPECT_EQ(whole.PeekInBlock(16), nullptr);
    // Once out of bounds, nothing lies in the block.
    CapturedLog log;
    uint64_t past = 0;
    whole.SetPosition(60);
    whole.Read(past);
    ASSERT_TRUE(whole.IsOutOfBounds());
    whole.SetPosition(20);
    EXPECT_FALSE(whole.LiesInBlockAndRange(1));
    EXPECT_EQ(whole.PeekInBlock(1), nullptr);
}

TEST(CachedWriter, FastPathNeverFillsTheLastByteOfABlock)
{
    dynamic_array<uint8_t> bytes;
    MemoryCacheWriter cacher(bytes);
    CachedWriter writer;
    writer.InitWrite(cacher);
    // Exactly one block of 256 bytes. Writing its last byte also moves the writer on, so block 1
    // is already locked although nothing is in it yet.
    for (int i = 0; i < 256; ++i)
        writer.Write(uint8_t(i));
    EXPECT_EQ(writer.GetPosition(), 256u);
    EXPECT_EQ(cacher.GetLockCount(), 1); // block 1 locked, block 0 released
    // 256 is a multiple of 4, so nothing is added. After one more byte the same call pads 257 to
    // 260 with zeros.
    writer.Align4Write();
    EXPECT_EQ(writer.GetPosition(), 256u);
    writer.Write(uint8_t(1));
    writer.Align4Write();
    EXPECT_EQ(writer.GetPosition(), 260u);
    const uint32_t word = 0xA1B2C3D4;
    writer.Write(word);
    EXPECT_TRUE(writer.CompleteWriting());
    EXPECT_EQ(cacher.GetLockCount(), 0);
    // The vector grows by whole blocks while writing; completing cuts it to the 264 bytes written.
    ASSERT_EQ(bytes.size(), 264u);
    EXPECT_EQ(bytes[255], 255);
    EXPECT_EQ(bytes[257], 0);
    EXPECT_EQ(bytes[260], 0xD4);
}

TEST(CachedWriter, LargeWritesAreSplitIntoBlocks)
{
    std::vector<uint8_t> data(1000);
    std::iota(data.begin(), data.end(), 0);
    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    CachedWriter writer;
    writer.InitWrite(blocks);
    // This single byte shifts the large write off the block borders, so it starts and ends inside
    // a block.
    writer.Write(uint8_t(9));
    writer.Write(data.data(), data.size());
    writer.UpdateWriteCache(data.data(), 257); // larger than a block: ignored
    EXPECT_TRUE(writer.CompleteWriting());
    EXPECT_EQ(blocks.GetFileLength(), 1001u);
    // 1001 / 256 is 3, plus one for the block that holds the remaining 233 bytes.
    EXPECT_EQ(blocks.GetBlockCount(), 1001u / 256 + 1);
    EXPECT_EQ(blocks.GetLockCount(), 0);

    // Read back through the same blocks, as cloning does.
    MemoryCacherReadBlocks cacher(blocks.GetBlocks(), int(blocks.GetFileLength()), 256);
    EXPECT_EQ(cacher.GetAddressOfMemory(), blocks.GetBlocks()[0]);
    CachedReader reader;
    reader.InitRead(cacher, 0, cacher.GetFileLength());
    uint8_t first = 0;
    reader.Read(first);
    std::vector<uint8_t> back(1000);
    reader.Read(back.data(), back.size());
    EXPECT_EQ(first, 9);
    EXPECT_EQ(back, data);
    EXPECT_EQ(reader.End(), 1001u);
}

TEST(MemoryCachers, BlocksOfAVectorAndCopiesOutOfThem)
{
    dynamic_array<uint8_t> bytes(300, uint8_t(1));
    MemoryCacheReader reader(bytes);
    unsigned char* begin = nullptr;
    unsigned char* end = nullptr;
    // 300 bytes give a full block 0, 44 bytes in block 1 and nothing in block 2. The lock without
    // bytes is counted as well, hence three.
    reader.LockCacheBlock(0, &begin, &end);
    EXPECT_EQ(end - begin, 256);
    reader.LockCacheBlock(1, &begin, &end);
    EXPECT_EQ(end - begin, 44);
    reader.LockCacheBlock(2, &begin, &end);
    EXPECT_EQ(begin, nullptr);
    EXPECT_EQ(reader.GetLockCount(), 3);
    EXPECT_EQ(reader.GetPathName(), "MemoryStream");

    RecordingCacher cacher(64, 16);
    uint8_t out[20] = {};
    // Ten is the position and zero the size: an empty copy must not lock any block. The next one
    // covers 10 to 30, so it takes blocks 0 and 1, and its last byte is the one at 29.
    ReadFileCache(cacher, out, 10, 0);
    EXPECT_TRUE(cacher.locks.empty());
    ReadFileCache(cacher, out, 10, 20);
    EXPECT_EQ(cacher.locks, (std::vector<unsigned long>{0, 1}));
    EXPECT_EQ(out[19], cacher.At(29));
    EXPECT_EQ(cacher.locked, 0);
}

TEST(MemoryCachers, WriterGrowsItsVectorAndTrimsItWhenComplete)
{
    dynamic_array<uint8_t> bytes;
    MemoryCacheWriter writer(bytes);
    unsigned char* begin = nullptr;
    unsigned char* end = nullptr;
    // Locking block 2 of an empty vector grows it to three blocks, 3 * 256 = 768 bytes, so blocks
    // need not be locked in order.
    writer.LockCacheBlock(2, &begin, &end);
    EXPECT_EQ(bytes.size(), 768u);
    EXPECT_EQ(begin, bytes.data() + 512);
    EXPECT_EQ(end - begin, 256);
    writer.UnlockCacheBlock(2);
    // The final length comes from the caller, not from the blocks locked: 768 bytes shrink to 10,
    // and the capacity with them.
    EXPECT_TRUE(writer.CompleteWriting(10));
    EXPECT_EQ(bytes.size(), 10u);
    EXPECT_EQ(bytes.capacity(), 10u);

    CapturedLog log;
    // GetAddressOfMemory and WriteHeaderAndCloseFile are left out here, so the calls below reach
    // the defaults of the base class.
    struct Plain : CacheWriterBase
    {
        bool CompleteWriting(unsigned long) override { return true; }
        void LockCacheBlock(unsigned long, unsigned char**, unsigned char**) override {}
        void UnlockCacheBlock(unsigned long) override {}
        unsigned long GetCacheSize() const override { return 256; }
        std::string GetPathName() const override { return "plain"; }
        unsigned long GetFileLength() const override { return 0; }
    } plain;
    EXPECT_EQ(plain.GetAddressOfMemory(), nullptr);
    EXPECT_FALSE(plain.WriteHeaderAndCloseFile(nullptr, 0, 0));
    EXPECT_TRUE(log.Contains("GetAddressOfMemory called on CacheWriterBase which does not support it"));
}

TEST(CachedReader, NoBlockPastTheDataIsEverLocked)
{
    RecordingCacher cacher(64, 16);
    CachedReader reader;
    reader.InitRead(cacher, 0, 64);
    std::vector<uint8_t> out(64);
    reader.Read(out.data(), 1);
    // 15 bytes finish block 0 and the 48 bytes of blocks 1 to 3 are read directly. The position is
    // then 64, where a block 4 would start; the reader must not lock it just because it stands
    // there.
    reader.Read(out.data() + 1, 63); // ends with a direct read up to the end of the data
    EXPECT_EQ(reader.GetPosition(), 64u);
    reader.SetPosition(64);
    reader.Align4Read();
    EXPECT_EQ(reader.End(), 64u);
    for (unsigned long block : cacher.locks)
        EXPECT_LT(block, 4u);
    EXPECT_EQ(out[63], cacher.At(63));

    // An empty range at the very end of the data.
    CachedReader empty;
    empty.InitRead(cacher, 64, 0);
    CapturedLog log;
    EXPECT_EQ(empty.End(), 64u);
    EXPECT_EQ(log.Text(), "");
    // The list still holds the locks of the first reader, so this covers both.
    for (unsigned long block : cacher.locks)
        EXPECT_LT(block, 4u);
}
