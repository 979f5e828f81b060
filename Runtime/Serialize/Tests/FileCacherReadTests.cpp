// The file cacher over the asynchronous read thread, read through a cached reader: block
// borders, prefetch, direct reads of whole blocks, and files that are missing, shorter than
// the range, or that shrink while they are read.
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/FileCacherRead.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "Runtime/VirtualFileSystem/Tests/ScopedFileSystem.h"
#include "Runtime/VirtualFileSystem/Tests/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
const unsigned long kBlock = 7168;
const char* const kOutOfBounds = "[Position out of bounds!]";
const char* const kReadFailed = "Could not read ";

// Byte i of a test file; 251 is prime, so no block size repeats the pattern.
uint8_t PatternAt(size_t i)
{
    return uint8_t(i * 13 % 251);
}

std::string Pattern(size_t size)
{
    std::string content(size, '\0');
    for (size_t i = 0; i < size; ++i)
        content[i] = char(PatternAt(i));
    return content;
}

// Records the direct reads the cached reader asks for and the blocks it locks.
class RecordingFileCacher : public FileCacherRead
{
public:
    using FileCacherRead::FileCacherRead;
    void DirectRead(void* data, unsigned long position, unsigned long size) override
    {
        directReads.push_back({position, size});
        FileCacherRead::DirectRead(data, position, size);
    }
    void LockCacheBlock(unsigned long block, unsigned char** begin, unsigned char** end) override
    {
        locks.push_back(block);
        FileCacherRead::LockCacheBlock(block, begin, end);
    }
    std::vector<std::pair<unsigned long, unsigned long>> directReads;
    std::vector<unsigned long> locks;
};

class FileCacherReadTest : public ::testing::Test
{
protected:
    void SetUp() override { InitializeAsyncReadManager(); }
    void TearDown() override { CleanupAsyncReadManager(); }

    std::string MakeFile(const std::string& name, size_t size)
    {
        m_Folder.Write(name, Pattern(size));
        return m_Folder.Path(name);
    }
    void Overwrite(const std::string& name, size_t position, const std::string& bytes)
    {
        std::fstream file(m_Folder.Path(name), std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(std::streamoff(position));
        file.write(bytes.data(), std::streamsize(bytes.size()));
    }
    // Every read requested before this call has finished: the read thread keeps request order.
    static void DrainReads() { AsyncReadForceCloseFile("/nonexistent/drain"); }

    ScopedFileSystem m_FileSystem;
    TemporaryFolder m_Folder;
};
} // namespace

TEST_F(FileCacherReadTest, ValuesReadAcrossBlockBordersMatchTheFile)
{
    // Small blocks put many borders under the reads; the large one is the serialized file's.
    for (unsigned long block : {16ul, 68ul, kBlock})
    {
        SCOPED_TRACE(block);
        const size_t size = block * 3 + block / 2;
        FileCacherRead cacher(MakeFile("f", size), block);
        EXPECT_EQ(cacher.GetFileLength(), size);
        EXPECT_EQ(cacher.GetCacheSize(), block);
        CachedReader reader;
        reader.InitRead(cacher, 0, size);
        // Sequential values of odd sizes: every border is crossed somewhere.
        size_t at = 0;
        while (at + 7 <= size)
        {
            uint8_t one = 0;
            uint16_t two = 0;
            uint32_t four = 0;
            reader.Read(one);
            reader.Read(two);
            reader.Read(four);
            ASSERT_EQ(one, PatternAt(at)) << at;
            ASSERT_EQ(two, PatternAt(at + 1) | PatternAt(at + 2) << 8) << at;
            ASSERT_EQ(four, uint32_t(PatternAt(at + 3)) | uint32_t(PatternAt(at + 4)) << 8 |
                                uint32_t(PatternAt(at + 5)) << 16 | uint32_t(PatternAt(at + 6)) << 24)
                << at;
            at += 7;
        }
        // Positioned reads jump back and forth over borders (the safe reader's pattern).
        for (size_t p : {size_t(block - 2), size_t(1), size_t(2 * block - 1), size_t(block - 4), size - 4})
        {
            uint32_t value = 0;
            reader.Read(value, p);
            EXPECT_EQ(value, uint32_t(PatternAt(p)) | uint32_t(PatternAt(p + 1)) << 8 |
                                 uint32_t(PatternAt(p + 2)) << 16 | uint32_t(PatternAt(p + 3)) << 24)
                << p;
        }
        EXPECT_FALSE(reader.IsOutOfBounds());
        EXPECT_EQ(reader.End(), size);
    }
}

TEST_F(FileCacherReadTest, LargeReadTakesWholeBlocksInOneDirectRead)
{
    struct Case
    {
        size_t fileSize, position, size;
        std::vector<std::pair<unsigned long, unsigned long>> direct;
    };
    const Case cases[] = {
        // 7068 bytes through the cache, two whole blocks directly, 110 through the cache.
        {4 * kBlock, 100, 3 * kBlock + 10, {{kBlock, 2 * kBlock}}},
        // From a border to the end of a file that ends inside its last block.
        {2 * kBlock + 123, 0, 2 * kBlock + 123, {{0, 2 * kBlock}}},
        // Less than a whole block after the first border: all through the cache.
        {2 * kBlock + 123, 50, kBlock + 60, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.position);
        RecordingFileCacher cacher(MakeFile("f", c.fileSize), kBlock);
        CachedReader reader;
        reader.InitRead(cacher, 0, c.fileSize);
        reader.SetPosition(c.position);
        std::vector<uint8_t> out(c.size, 0xAA);
        CapturedLog log;
        reader.Read(out.data(), out.size());
        EXPECT_EQ(cacher.directReads, c.direct);
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i], PatternAt(c.position + i)) << i;
        EXPECT_EQ(reader.End(), c.position + c.size);
        EXPECT_EQ(log.Text(), "");
    }
}

TEST_F(FileCacherReadTest, LastPartialBlockHoldsOnlyTheFileBytes)
{
    FileCacherRead cacher(MakeFile("f", 2 * kBlock + 123), kBlock);
    unsigned char* begin = nullptr;
    unsigned char* end = nullptr;
    cacher.LockCacheBlock(2, &begin, &end);
    ASSERT_NE(begin, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(begin) % 16, 0u);
    ASSERT_EQ(end - begin, 123);
    for (int i = 0; i < 123; ++i)
        ASSERT_EQ(begin[i], PatternAt(2 * kBlock + i)) << i;
    cacher.UnlockCacheBlock(2);
    // Past the file: no bytes, whatever a slot held before.
    cacher.LockCacheBlock(3, &begin, &end);
    EXPECT_EQ(begin, nullptr);
    EXPECT_EQ(end, nullptr);
    cacher.UnlockCacheBlock(3);
}

TEST_F(FileCacherReadTest, TheNextBlockIsPrefetchedIntoTheOtherSlot)
{
    // The file is changed on disk after the prefetch finished: the reader still sees the
    // bytes read before, which proves they came from the slot and not from a new read.
    const std::string path = MakeFile("f", 3 * kBlock);
    FileCacherRead cacher(path, kBlock);
    unsigned char* begin = nullptr;
    unsigned char* end = nullptr;
    cacher.LockCacheBlock(0, &begin, &end);
    EXPECT_EQ(begin[5], PatternAt(5));
    DrainReads();
    Overwrite("f", kBlock, std::string(kBlock, 'x'));
    cacher.UnlockCacheBlock(0);
    cacher.LockCacheBlock(1, &begin, &end);
    ASSERT_EQ(end - begin, long(kBlock));
    EXPECT_EQ(begin[0], PatternAt(kBlock));
    EXPECT_EQ(begin[kBlock - 1], PatternAt(2 * kBlock - 1));
    cacher.UnlockCacheBlock(1);

    // Locking the last block prefetches nothing past the file, so the slot that held block 1
    // keeps it; block 2 itself was prefetched while block 1 was locked.
    DrainReads();
    Overwrite("f", 0, std::string(3 * kBlock, 'y'));
    cacher.LockCacheBlock(2, &begin, &end);
    EXPECT_EQ(begin[0], PatternAt(2 * kBlock));
    cacher.UnlockCacheBlock(2);
    cacher.LockCacheBlock(1, &begin, &end);
    EXPECT_EQ(begin[0], PatternAt(kBlock));
    cacher.UnlockCacheBlock(1);
    // Block 0 was in neither slot any more: it is read again, now with the new bytes.
    cacher.LockCacheBlock(0, &begin, &end);
    EXPECT_EQ(begin[0], 'y');
    cacher.UnlockCacheBlock(0);
}

TEST_F(FileCacherReadTest, ALockedBlockIsNeverReadIntoNorPrefetchedInto)
{
    const std::string path = MakeFile("f", 8 * kBlock);
    FileCacherRead cacher(path, kBlock);
    unsigned char* held = nullptr;
    unsigned char* heldEnd = nullptr;
    cacher.LockCacheBlock(0, &held, &heldEnd);
    DrainReads();
    // A second holder, as a copy out of the cacher is while a reader keeps its block.
    unsigned char* begin = nullptr;
    unsigned char* end = nullptr;
    cacher.LockCacheBlock(5, &begin, &end);
    ASSERT_EQ(end - begin, long(kBlock));
    EXPECT_EQ(begin[0], PatternAt(5 * kBlock));
    DrainReads(); // a prefetch of block 6 would have landed by now
    bool blockZeroIntact = true;
    for (size_t i = 0; i < kBlock; ++i)
        blockZeroIntact = blockZeroIntact && held[i] == PatternAt(i);
    EXPECT_TRUE(blockZeroIntact);
    cacher.UnlockCacheBlock(5);
    cacher.UnlockCacheBlock(0);
}

TEST_F(FileCacherReadTest, ReadsOutsideTheFileOrTheRangeAreOutOfBounds)
{
    const size_t size = 2 * kBlock + 40;
    struct Case
    {
        size_t rangeStart, rangeSize, position, readSize;
    };
    const Case cases[] = {
        {0, size, size - 4, 8},             // 4 bytes before the end of the file
        {0, size + 100, size - 2, 16},      // a range longer than the file
        {kBlock, 100, kBlock + 96, 8},      // past the end of the range, inside the file
        {size - 10, 1000, size - 10, 1000}, // a range that mostly lies past the file
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.position);
        FileCacherRead cacher(MakeFile("f", size), kBlock);
        CachedReader reader;
        reader.InitRead(cacher, c.rangeStart, c.rangeSize);
        reader.SetPosition(c.position);
        CapturedLog log;
        std::vector<uint8_t> out(c.readSize, 0xAA);
        reader.Read(out.data(), out.size());
        EXPECT_EQ(out, std::vector<uint8_t>(c.readSize, 0));
        EXPECT_TRUE(reader.IsOutOfBounds());
        EXPECT_TRUE(log.Contains("The file '" + m_Folder.Path("f") +
                                 "' is corrupted! Remove it and launch orvane again!\n[Position out of bounds!]"));
        // Once out of bounds, later slow reads yield zeros without logging again.
        const size_t logged = log.Count(kOutOfBounds);
        uint32_t value = 7;
        reader.Read(value);
        EXPECT_EQ(value, 0u);
        EXPECT_EQ(log.Count(kOutOfBounds), logged);
        EXPECT_FALSE(log.Contains(kReadFailed));
        reader.End();
    }
}

TEST_F(FileCacherReadTest, MissingFileReadsAsOutOfBounds)
{
    CapturedLog log;
    FileCacherRead cacher(m_Folder.Path("missing"), kBlock);
    EXPECT_EQ(cacher.GetFileLength(), 0u);
    EXPECT_EQ(cacher.GetPathName(), m_Folder.Path("missing"));
    CachedReader reader;
    reader.InitRead(cacher, 0, 16);
    uint32_t value = 9;
    reader.Read(value);
    EXPECT_EQ(value, 0u);
    EXPECT_TRUE(reader.IsOutOfBounds());
    EXPECT_TRUE(log.Contains(kOutOfBounds));
    reader.End();
}

TEST_F(FileCacherReadTest, FileThatShrinksWhileReadGivesNoStaleBlock)
{
    // The size is taken when the cacher is made; the file then loses its end, so the
    // prefetch of block 1 comes back short and fails.
    const std::string path = MakeFile("f", 3 * kBlock);
    FileCacherRead cacher(path, kBlock);
    std::filesystem::resize_file(path, kBlock + 100);
    CachedReader reader;
    reader.InitRead(cacher, 0, 3 * kBlock);
    CapturedLog log;
    std::vector<uint32_t> values(3 * kBlock / 4, 0xAAAAAAAA);
    for (uint32_t& value : values)
        reader.Read(value);
    for (size_t i = 0; i < kBlock / 4; ++i)
        ASSERT_EQ(values[i], uint32_t(PatternAt(4 * i)) | uint32_t(PatternAt(4 * i + 1)) << 8 |
                                 uint32_t(PatternAt(4 * i + 2)) << 16 | uint32_t(PatternAt(4 * i + 3)) << 24)
            << i;
    // The bytes of the failed block never pass as data, not even the 100 that did arrive.
    for (size_t i = kBlock / 4; i < values.size(); ++i)
        ASSERT_EQ(values[i], 0u) << i;
    EXPECT_TRUE(reader.IsOutOfBounds());
    EXPECT_EQ(log.Count(kReadFailed + std::string("7168 bytes at position 7168 of the file '") + path + "'"), 1u);
    EXPECT_TRUE(log.Contains(kOutOfBounds));
    EXPECT_EQ(cacher.GetFileLength(), kBlock);
    EXPECT_NE(reader.End(), 3 * kBlock);
}

TEST_F(FileCacherReadTest, FailedDirectReadIsZeroedAndOutOfBounds)
{
    const std::string path = MakeFile("f", 3 * kBlock);
    RecordingFileCacher cacher(path, kBlock);
    CachedReader reader;
    reader.InitRead(cacher, 0, 3 * kBlock);
    uint8_t first = 0;
    reader.Read(first);
    reader.SetPosition(kBlock);
    std::filesystem::resize_file(path, 2 * kBlock + 5);
    CapturedLog log;
    std::vector<uint8_t> out(2 * kBlock, 0xAA);
    reader.Read(out.data(), out.size());
    ASSERT_EQ(cacher.directReads.size(), 1u);
    EXPECT_EQ(out, std::vector<uint8_t>(out.size(), 0));
    EXPECT_TRUE(log.Contains(kReadFailed + std::string("14336 bytes at position 7168 of the file '") + path + "'"));
    EXPECT_TRUE(log.Contains(kOutOfBounds));
    EXPECT_TRUE(reader.IsOutOfBounds());
    reader.End();
}

TEST_F(FileCacherReadTest, DirectReadStopsAtTheEndOfTheFile)
{
    const size_t size = kBlock + 10;
    FileCacherRead cacher(MakeFile("f", size), kBlock);
    struct Case
    {
        size_t position, size, inFile;
    };
    const Case cases[] = {{size - 10, 100, 10}, {size, 4, 0}, {size + 50, 8, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.position);
        CapturedLog log;
        std::vector<uint8_t> out(c.size, 0xAA);
        cacher.DirectRead(out.data(), c.position, c.size);
        EXPECT_EQ(log.Count("m_FileSize - position < size"), 1u);
        EXPECT_FALSE(log.Contains(kReadFailed));
        for (size_t i = 0; i < c.size; ++i)
            ASSERT_EQ(out[i], i < c.inFile ? PatternAt(c.position + i) : 0) << i;
    }
    EXPECT_EQ(cacher.GetFileLength(), size);
}

TEST_F(FileCacherReadTest, WithoutTheReadThreadEveryReadFails)
{
    const std::string path = MakeFile("f", 2 * kBlock);
    CleanupAsyncReadManager();
    CapturedLog log;
    {
        FileCacherRead cacher(path, kBlock);
        CachedReader reader;
        reader.InitRead(cacher, 0, 2 * kBlock);
        uint32_t value = 1;
        reader.Read(value);
        EXPECT_EQ(value, 0u);
        EXPECT_TRUE(reader.IsOutOfBounds());
        reader.End();
    }
    EXPECT_TRUE(log.Contains(kReadFailed));
}
