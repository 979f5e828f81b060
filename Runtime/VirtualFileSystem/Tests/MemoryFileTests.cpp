/*
 * Exercises the in-memory file layer from the bottom up: raw data objects first, then files over
 * them, then file system entries and accessors over those files. The data tests compare what is
 * read back with a known byte pattern and check sizes, block counts and short transfer counts at
 * the edges. The file tests cover permissions, seeking and closing, and the entry tests cover who
 * owns a buffer or an adapter and when it goes. Data objects are reference counted, so a test that
 * creates one directly has to release it with the label it was created with.
 */
#include "Runtime/Threads/Thread.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/IFileAdapter.h"
#include "Runtime/VirtualFileSystem/MemoryFile.h"
#include "Runtime/VirtualFileSystem/MemoryFileData.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Every data kind starts with its creator's reference; the tests hand it back here.
template<class T>
struct DataRef
{
    // The label goes in twice: once for the allocation and once as the first constructor argument.
    // The remaining arguments are forwarded unchanged, so each test names only what is specific to
    // its data kind.
    template<class... Args>
    explicit DataRef(Args&&... args) : data(ORVANE_NEW(T, kMemFile)(kMemFile, std::forward<Args>(args)...))
    {
    }
    ~DataRef() { data->Release(kMemFile); }
    T* operator->() const { return data; }
    T* data;
};

// Sizes the string first and reads into it in one call. A short read fails the test but still
// returns the text, with zeros where nothing arrived.
std::string ReadAll(const MemoryFileData& data)
{
    std::string text(data.Size(), '\0');
    EXPECT_EQ(data.Read(0, text.size(), text.data()), text.size());
    return text;
}

// Byte i is seed + 7i modulo 256. With seed 3 that gives 3, 10, 17 and so on; byte 36 is 255 and
// byte 37 wraps to 6. As 7 is odd, the pattern repeats only after 256 bytes, so neighbouring
// 64-byte blocks differ and a swapped block is noticed.
std::vector<uint8_t> FilePattern(size_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 7);
    return bytes;
}

// ---- The three data kinds read and write across block boundaries ----

enum class Kind
{
    MultiBlocks,
    SingleBlockOwned,
    RingBuffer,
};

// The caller receives the creator's reference and must release it.
MemoryFileData* MakeData(Kind kind)
{
    switch (kind)
    {
    case Kind::MultiBlocks:
        return ORVANE_NEW(MultiBlocksMemoryFileData, kMemFile)(kMemFile, 64);
    case Kind::SingleBlockOwned:
        // A null buffer with capacity 16 starts empty, so the 300-byte pattern forces this kind to
        // grow repeatedly.
        return ORVANE_NEW(SingleBlockMemoryFileData, kMemFile)(kMemFile, nullptr, 16, false);
    case Kind::RingBuffer:
        return ORVANE_NEW(RingBufferMemoryFileData, kMemFile)(kMemFile, 64);
    }
    return nullptr;
}

class MemoryFileDataKindTest : public ::testing::TestWithParam<Kind>
{
};

TEST_P(MemoryFileDataKindTest, WritesAndReadsAcrossBlockBoundaries)
{
    MemoryFileData* data = MakeData(GetParam());
    const std::vector<uint8_t> bytes = FilePattern(300, 3);
    // Pieces of uneven sizes that straddle the 64-byte blocks.
    const size_t pieces[] = {1, 63, 2, 64, 65, 100, 5};
    // The pieces end at 1, 64, 66, 130, 195, 295 and 300. The second fills the first block
    // exactly, the third starts on a boundary, and the next three each cross one.
    size_t at = 0;
    for (size_t piece : pieces)
    {
        ASSERT_EQ(data->Write(at, piece, bytes.data() + at), piece) << at;
        at += piece;
    }
    ASSERT_EQ(at, bytes.size());
    EXPECT_EQ(data->Size(), bytes.size());

    // Starts lie on, just before and just after a boundary. From 127, 130 bytes touch four blocks;
    // from 250 only 50 bytes remain, so the read has to come back short.
    for (size_t start : {0u, 1u, 63u, 64u, 127u, 250u})
    {
        std::vector<uint8_t> out(bytes.size(), 0xEE);
        const uint64_t got = data->Read(start, 130, out.data());
        const size_t expected = std::min<size_t>(130, bytes.size() - start);
        ASSERT_EQ(got, expected) << start;
        EXPECT_EQ(memcmp(out.data(), bytes.data() + start, expected), 0) << start;
    }
    std::vector<uint8_t> out(8);
    // Reading at the end or beyond it yields a count of zero, not an error value.
    EXPECT_EQ(data->Read(bytes.size(), 8, out.data()), 0u);
    EXPECT_EQ(data->Read(bytes.size() + 100, 8, out.data()), 0u);
    data->Release(kMemFile);
}

INSTANTIATE_TEST_SUITE_P(Kinds, MemoryFileDataKindTest,
                         ::testing::Values(Kind::MultiBlocks, Kind::SingleBlockOwned, Kind::RingBuffer));

// ---- Multi-block files ----

TEST(MultiBlocksMemoryFileDataTest, HolesReadAsZerosAndCostNothing)
{
    DataRef<MultiBlocksMemoryFileData> data;
    EXPECT_EQ(data->GetBlockSize(), MultiBlocksMemoryFileData::kDefaultBlockSize);
    const uint8_t one = 0x5A;
    ASSERT_EQ(data->Write(20000, 1, &one), 1u);
    // The size is the end of the furthest write, 20000 + 1, not the number of bytes written.
    EXPECT_EQ(data->Size(), 20001u);
    EXPECT_EQ(data->GetAllocatedBlockCount(), 1u); // two holes

    // Filled with 0xFF so that the zeros checked below can only come from Read.
    std::vector<uint8_t> out(20001, 0xFF);
    ASSERT_EQ(data->Read(0, out.size(), out.data()), out.size());
    for (size_t i = 0; i < 20000; ++i)
        ASSERT_EQ(out[i], 0) << i;
    EXPECT_EQ(out[20000], one);
}

TEST(MultiBlocksMemoryFileDataTest, TruncationKeepsThePrefixAndForgetsTheRest)
{
    DataRef<MultiBlocksMemoryFileData> data(64u);
    const std::vector<uint8_t> bytes = FilePattern(300, 9);
    data->Write(0, bytes.size(), bytes.data());
    // 300 bytes occupy five 64-byte blocks; 100 bytes need two, so three are given up.
    ASSERT_TRUE(data->SetLength(100));
    EXPECT_EQ(data->Size(), 100u);
    EXPECT_EQ(data->GetAllocatedBlockCount(), 2u);
    std::vector<uint8_t> out(100);
    // The buffer holds only 100 bytes, so asking for 300 relies on Read stopping at the new size.
    ASSERT_EQ(data->Read(0, 300, out.data()), 100u);
    EXPECT_EQ(memcmp(out.data(), bytes.data(), 100), 0);

    // Growing again shows zeros, not the bytes that were cut off.
    ASSERT_TRUE(data->SetLength(200));
    // Old bytes 100 to 127 shared the second block, which truncation keeps, so dropping whole
    // blocks is not enough: that tail has to be zeroed as well.
    std::vector<uint8_t> grown(200, 0xFF);
    ASSERT_EQ(data->Read(0, 200, grown.data()), 200u);
    for (size_t i = 100; i < 200; ++i)
        ASSERT_EQ(grown[i], 0) << i;
    // 2^33 does not fit a 32-bit size, so the length is refused.
    EXPECT_FALSE(data->SetLength(uint64_t(1) << 33));
}

TEST(MultiBlocksMemoryFileDataTest, LockGivesOneContiguousView)
{
    DataRef<MultiBlocksMemoryFileData> data(64u);
    // Starts as a non-null address, so the null seen below proves that Lock wrote the result.
    void* view = &view;
    ASSERT_TRUE(data->Lock(&view));
    EXPECT_EQ(view, nullptr); // no content
    // A successful Lock is paired with Unlock even when the view is null.
    data->Unlock(view);

    data->Write(0, 5, "small");
    ASSERT_TRUE(data->Lock(&view));
    EXPECT_EQ(std::string(static_cast<char*>(view), 5), "small"); // the first block itself
    data->Unlock(view);

    const std::vector<uint8_t> bytes = FilePattern(200, 1);
    // 200 bytes spread over four blocks, so no single block can serve as the view.
    data->Write(0, bytes.size(), bytes.data());
    ASSERT_TRUE(data->Lock(&view));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(view) % 16, 0u);
    EXPECT_EQ(memcmp(view, bytes.data(), bytes.size()), 0); // a copy of all blocks
    data->Unlock(view);
}

TEST(MultiBlocksMemoryFileDataTest, WritesStopAtTheThirtyTwoBitSize)
{
    DataRef<MultiBlocksMemoryFileData> data(1u << 20);
    const char text[4] = {1, 2, 3, 4};
    // Starting two bytes below the limit, only two of the four bytes fit. The skipped range is a
    // hole without blocks, so reaching this size takes little memory.
    EXPECT_EQ(data->Write(MemoryFileData::kMaxSize - 2, 4, text), 2u);
    EXPECT_EQ(data->Size(), MemoryFileData::kMaxSize);
    EXPECT_EQ(data->Write(MemoryFileData::kMaxSize, 4, text), 0u);
}

// ---- Single blocks ----

TEST(SingleBlockMemoryFileDataTest, BorrowedBuffersNeverGrow)
{
    // Nine characters and the terminator make exactly ten bytes.
    char buffer[10] = "012345678";
    DataRef<SingleBlockMemoryFileData> data(buffer, 10u, false);
    EXPECT_TRUE(data->IsBorrowed());
    EXPECT_EQ(data->Size(), 10u);
    const std::string twenty = "ABCDEFGHIJKLMNOPQRST";
    // The write is cut at the end of the caller's buffer instead of failing: 10 of 20 bytes go in.
    EXPECT_EQ(data->Write(0, 20, twenty.data()), 10u);
    EXPECT_EQ(std::string(buffer, 10), "ABCDEFGHIJ");
    EXPECT_EQ(data->Write(10, 5, twenty.data()), 0u);
    EXPECT_EQ(data->Size(), 10u);

    // A longer length moves the content into memory of its own; the caller's stays.
    ASSERT_TRUE(data->SetLength(12));
    EXPECT_FALSE(data->IsBorrowed());
    // Bytes 10 and 11 exist only since the length became 12; the same offset took nothing while
    // the buffer was borrowed.
    EXPECT_EQ(data->Write(10, 2, "yz"), 2u);
    EXPECT_EQ(ReadAll(*data.data), "ABCDEFGHIJyz");
    EXPECT_EQ(std::string(buffer, 10), "ABCDEFGHIJ");
}

TEST(SingleBlockMemoryFileDataTest, OwnedBuffersGrowAndViewsSeeThem)
{
    // Without a buffer the number is a starting capacity, not a size.
    DataRef<SingleBlockMemoryFileData> data(nullptr, 4u, false);
    EXPECT_EQ(data->Size(), 0u);
    EXPECT_EQ(data->GetCapacity(), 4u);
    void* view = &view;
    ASSERT_TRUE(data->Lock(&view));
    EXPECT_EQ(view, nullptr);
    data->Unlock(view);

    EXPECT_EQ(data->Write(0, 6, "abcdef"), 6u);
    EXPECT_EQ(data->GetCapacity(), 8u); // twice the capacity beats the end
    // The write ends at 12, past the capacity of 8, which doubles to 16. Bytes 6 to 9 were never
    // written.
    EXPECT_EQ(data->Write(10, 2, "kl"), 2u);
    EXPECT_EQ(data->GetCapacity(), 16u);
    // The length is given explicitly because the literal contains zero bytes that would otherwise
    // end the string.
    EXPECT_EQ(ReadAll(*data.data), std::string("abcdef\0\0\0\0kl", 12)); // the gap reads as zeros
    ASSERT_TRUE(data->Lock(&view));
    EXPECT_EQ(memcmp(view, "abcdef", 6), 0);
    data->Unlock(view);
    ASSERT_TRUE(data->SetLength(3));
    EXPECT_EQ(ReadAll(*data.data), "abc");

    // Allocated under the label the data object uses, since that object takes the buffer over and
    // the test does not free it.
    void* owned = ORVANE_MALLOC(kMemFile, 3);
    memcpy(owned, "own", 3);
    DataRef<SingleBlockMemoryFileData> taken(owned, 3u, true);
    EXPECT_EQ(taken->Write(3, 3, "ers"), 3u);
    EXPECT_EQ(ReadAll(*taken.data), "owners");
}

// ---- Ring buffers ----

TEST(RingBufferMemoryFileDataTest, ConsumingRecyclesWholeBlocksOnly)
{
    DataRef<RingBufferMemoryFileData> data(16u);
    const std::vector<uint8_t> bytes = FilePattern(64, 0);
    ASSERT_EQ(data->Write(0, 64, bytes.data()), 64u);
    EXPECT_EQ(data->GetLiveBlockCount(), 4u);

    data->ConsumeReadBytes(16); // exactly the end of the first block: kept
    EXPECT_EQ(data->GetConsumedOffset(), 0u);
    // The argument is an absolute position, not an increment. Were 16 and 17 added up, 33 would
    // free two blocks; as a position, 17 lies just past block 0 and frees only that one.
    data->ConsumeReadBytes(17);
    EXPECT_EQ(data->GetConsumedOffset(), 16u);
    EXPECT_EQ(data->GetLiveBlockCount(), 3u);
    // Consuming does not shrink the size, which goes on counting from the start of the stream.
    EXPECT_EQ(data->Size(), 64u);

    uint8_t out[8];
    EXPECT_EQ(data->Read(8, 8, out), 0u); // consumed
    EXPECT_EQ(data->Read(16, 0, out), 0u);
    ASSERT_EQ(data->Read(30, 8, out), 8u);
    EXPECT_EQ(memcmp(out, bytes.data() + 30, 8), 0);
    EXPECT_EQ(data->Read(60, 8, out), 4u);   // only what was written
    EXPECT_EQ(data->Write(8, 4, out), 0u);   // behind the consumed offset
    EXPECT_EQ(data->Write(200, 4, out), 0u); // far ahead of the live blocks
    // A ring buffer offers no contiguous view, so Lock reports failure.
    EXPECT_FALSE(data->Lock(nullptr));

    // A recycled block takes the next write.
    ASSERT_EQ(data->Write(64, 16, bytes.data()), 16u);
    EXPECT_EQ(data->GetLiveBlockCount(), 4u);
}

TEST(RingBufferMemoryFileDataTest, AvailableCountStopsAtItsLargestValueInsteadOfWrapping)
{
    // Each write over the first block counts its bytes again: 4 GiB of counted bytes with
    // 1 MiB of memory.
    constexpr uint32_t kBlock = 1u << 20;
    DataRef<RingBufferMemoryFileData> data(kBlock);
    const std::vector<uint8_t> bytes(kBlock, 0x5A);
    uint64_t counted = 0;
    // 4095 full writes of 1 MiB leave room for 1,048,575 bytes, one less than a block, so write
    // 4096 comes back short and ends the loop. The bound of 4200 only keeps a failing run finite.
    for (int i = 0; i < 4200; ++i)
    {
        const uint64_t written = data->Write(0, kBlock, bytes.data());
        counted += written;
        if (written < kBlock)
            break;
    }
    EXPECT_EQ(counted, uint64_t(UINT32_MAX));
    EXPECT_EQ(data->Size(), uint64_t(UINT32_MAX));
    EXPECT_EQ(data->Write(0, 1, bytes.data()), 0u);
}

TEST(RingBufferMemoryFileDataTest, BlockingWriterWaitsForTheReader)
{
    constexpr uint32_t kBlock = 16;
    DataRef<RingBufferMemoryFileData> data(kBlock);
    data->SetBlocking(true);
    const std::vector<uint8_t> bytes = FilePattern(kBlock * 12, 0);
    std::atomic<uint64_t> written{0};
    // Hands the thread everything it uses by pointer. These objects live on the test's stack, so
    // the thread must have ended before the test returns.
    struct Writer
    {
        RingBufferMemoryFileData* data;
        const std::vector<uint8_t>* bytes;
        std::atomic<uint64_t>* written;
        static void* Run(void* self)
        {
            Writer* writer = static_cast<Writer*>(self);
            for (uint64_t at = 0; at < writer->bytes->size(); at += kBlock)
            {
                writer->data->Write(at, kBlock, writer->bytes->data() + at);
                // Stored after Write returns, so the count covers finished chunks and stands still
                // while a write is blocked.
                writer->written->store(at + kBlock);
            }
            return nullptr;
        }
    } writer{data.data, &bytes, &written};
    Thread thread;
    thread.Run(&Writer::Run, &writer);

    // More than seven blocks unconsumed: the writer stops before its next chunk.
    auto settle = [&]
    {
        // That a thread has stopped can't be signalled by the thread itself, so the test gives it
        // ample time and then looks at the count.
        for (int i = 0; i < 50; ++i)
            Thread::Sleep(0.002);
    };
    settle();
    // Chunk eight finds seven blocks unconsumed and still goes in; chunk nine finds eight and
    // waits.
    EXPECT_EQ(written.load(), kBlock * 8);

    data->ConsumeReadBytes(kBlock + 1); // frees one block: one more chunk goes in
    settle();
    EXPECT_EQ(written.load(), kBlock * 9);

    // Has to come before the wait for the thread: nothing consumes any more, so a writer still in
    // blocking mode would never finish.
    data->SetBlocking(false); // the rest goes through at once
    thread.WaitForExit(false);
    EXPECT_EQ(written.load(), bytes.size());
    uint8_t out[kBlock];
    ASSERT_EQ(data->Read(kBlock * 11, kBlock, out), kBlock);
    EXPECT_EQ(memcmp(out, bytes.data() + kBlock * 11, kBlock), 0);
}

// ---- Memory files ----

TEST(MemoryFileTest, PermissionsPositionsAndSeeks)
{
    MemoryFile file(kMemFile, nullptr, kFilePermissionReadWrite);
    ASSERT_TRUE(file.IsOpen());
    uint64_t count = 0;
    ASSERT_TRUE(file.Write(5, "hello", &count));
    EXPECT_EQ(file.Position(), 5u);
    EXPECT_TRUE(file.Seek(0, kFileOriginEnd)); // the size itself is allowed
    EXPECT_EQ(file.Position(), 5u);
    EXPECT_FALSE(file.Seek(6, kFileOriginBegin));
    // An offset from the end counts backwards: the position is size minus offset. With five bytes,
    // -1 would mean 6 and is refused, while 5 means the start.
    EXPECT_FALSE(file.Seek(-1, kFileOriginEnd));
    EXPECT_TRUE(file.Seek(5, kFileOriginEnd));
    EXPECT_EQ(file.Position(), 0u);
    EXPECT_TRUE(file.Seek(2, kFileOriginCurrent));
    char buffer[8] = {};
    // Eight bytes are asked for and three remain; a short read succeeds and reports the number in
    // count.
    ASSERT_TRUE(file.Read(8, buffer, &count));
    EXPECT_EQ(std::string(buffer, count), "llo");
    EXPECT_EQ(file.Position(), 5u);
    ASSERT_TRUE(file.Read(9, 1, buffer, &count)); // past the end: nothing, but true
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(file.SetLength(2));
    EXPECT_EQ(file.Size(), 2u);
    EXPECT_TRUE(file.Flush());

    // Shares the first file's data. Permissions belong to each file, not to the data, so one file
    // may refuse what another allows.
    MemoryFile reader(kMemFile, file.GetData(), kFilePermissionRead);
    EXPECT_FALSE(reader.Write(1, "x", &count));
    EXPECT_FALSE(reader.SetLength(0));
    ASSERT_TRUE(reader.Read(0, 2, buffer, &count));
    EXPECT_EQ(std::string(buffer, 2), "he");

    MemoryFile writer(kMemFile, file.GetData(), kFilePermissionWrite);
    EXPECT_FALSE(writer.Read(0, 1, buffer, &count));

    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(file.Read(0, 1, buffer, &count));
    EXPECT_FALSE(file.Seek(0, kFileOriginBegin));
    EXPECT_EQ(file.Size(), 0u);
    // Closing twice is harmless and still reports success.
    EXPECT_TRUE(file.Close());
}

TEST(MemoryFileTest, EntryOverACallersBuffer)
{
    // The entry is given sizeof - 1, 13 bytes, which leaves out the terminator.
    char buffer[] = "payload bytes";
    FileSystemEntry entry =
        MemoryFile::CreateFileSystemEntry(kMemFile, kFilePermissionRead, buffer, sizeof(buffer) - 1, false);
    // Such an entry carries only the accessor's handler, so it can be opened but has no path to
    // look up.
    EXPECT_EQ(entry.handler, nullptr);
    ASSERT_NE(entry.accessorHandler, nullptr);
    EXPECT_FALSE(entry.Exists()); // no path handler

    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open(entry, kFilePermissionRead));
    EXPECT_EQ(accessor.Size(), sizeof(buffer) - 1);
    char out[8] = {};
    uint64_t count = 0;
    ASSERT_TRUE(accessor.Seek(8, kFileOriginBegin));
    ASSERT_TRUE(accessor.Read(5, out, &count));
    EXPECT_EQ(std::string(out, count), "bytes");
    EXPECT_EQ(accessor.Position(), 13u);
    EXPECT_FALSE(accessor.Write(1, "x", &count));
    EXPECT_TRUE(accessor.Close()); // closes the file; the accessor's entry lets go of the adapter
    EXPECT_EQ(accessor.GetEntry().accessorHandler, nullptr);

    // An owned buffer goes with the entry.
    void* owned = ORVANE_MALLOC(kMemFile, 4);
    memcpy(owned, "mine", 4);
    FileSystemEntry ownedEntry = MemoryFile::CreateFileSystemEntry(kMemFile, kFilePermissionReadWrite, owned, 4, true);
    FileAccessor second;
    ASSERT_TRUE(second.Open(ownedEntry, kFilePermissionReadWrite));
    // Writing at the end of the four-byte buffer makes it grow, which ownership permits.
    ASSERT_TRUE(second.Write(4, 2, "!!", &count));
    EXPECT_EQ(second.Size(), 6u);
    EXPECT_TRUE(second.Close());
}

// A file that counts its destruction.
struct CountedMemoryFile : MemoryFile
{
    explicit CountedMemoryFile(int& destroyed)
        : MemoryFile(kMemFile, nullptr, kFilePermissionReadWrite), m_Destroyed(destroyed)
    {
    }
    ~CountedMemoryFile() override { ++m_Destroyed; }
    // Refers to the test's own counter, which has to outlive the file.
    int& m_Destroyed;
};

TEST(MemoryFileTest, AdapterLivesAsLongAsTheEntriesThatNameIt)
{
    int destroyed = 0;
    {
        // Never opened: the owned file goes with the last copy of the entry.
        FileSystemEntry entry =
            IFileAdapter::CreateFileSystemEntry(kMemFile, ORVANE_NEW(CountedMemoryFile, kMemFile)(destroyed), true);
        FileSystemEntry copy(entry);
        // Drops one of the two references to the adapter; the copy still keeps the file alive.
        entry = FileSystemEntry();
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1);

    // Closed through an accessor: the file goes at once, and every entry that still names
    // the adapter answers without a file.
    char buffer[] = "payload";
    FileSystemEntry entry = MemoryFile::CreateFileSystemEntry(kMemFile, kFilePermissionRead, buffer, 7, false);
    const FileSystemEntry copy(entry);
    {
        FileAccessor accessor;
        ASSERT_TRUE(accessor.Open(entry, kFilePermissionRead));
        EXPECT_TRUE(accessor.Close());
    }
    EXPECT_EQ(entry.Size(), 0u);
    EXPECT_EQ(FileSystemEntry(copy).Size(), 0u);
    FileAccessor again;
    // The caller's buffer still exists, but the adapter has lost its file for good and does not
    // make a new one.
    EXPECT_FALSE(again.Open(copy, kFilePermissionRead));
}
} // namespace
