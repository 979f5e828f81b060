/*
 * Checks ArchiveStorageReader by building archives with the fixture builders, writing them to
 * mem:/ paths and comparing what Read gives with the uncompressed source. OpenArchive hands back a
 * reader whose storage is closed, so a test either calls ReadStream, which takes and drops a use
 * around one read, or puts MakeStorageUsed and MakeStorageUnused around its own Read calls. The
 * cases cover the current form, the older web, raw and archive forms, and input that is cut,
 * corrupt, missing or read by several threads.
 */
#include "Runtime/Threads/Thread.h"
#include "Runtime/VirtualFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/Tests/ArchiveTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using namespace ArchiveTestSupport;
namespace Fixtures = ArchiveFixtures;

// The uncompressed stream that reads are compared with, and the directory ConcatenateFiles filled
// for it, which gives the node offsets and goes into the built archive.
struct ReaderTestArchive
{
    Bytes stream;
    ArchiveStorageHeader::DirectoryInfo directory;
};

// Three files over several blocks: compressible text, noise (stored raw by the encoders) and
// a repeated pattern.
ReaderTestArchive ReaderTestStream(size_t scale = 1)
{
    std::vector<Fixtures::FixtureFile> files(3);
    // The three sizes add up to 280000 bytes at scale 1 and 560000 at scale 2. Positions and block
    // counts in the tests rest on these sums, so a change here must be carried over to them.
    files[0] = {"CAB-main", PatternBytes(150000 * scale, 1, true)};
    files[1] = {"CAB-main.resS", PatternBytes(40000 * scale, 2, false), 0};
    files[2] = {"sub/CAB-second", PatternBytes(90000 * scale, 3, true)};
    ReaderTestArchive archive;
    archive.stream = Fixtures::ConcatenateFiles(files, archive.directory);
    return archive;
}

class ArchiveStorageReaderTest : public ArchiveTest
{
};

// Builds an archive for each row and blob placement, 6 * 2 = 12 rounds, and expects the same bytes
// from each: the coding must not show in what Read returns.
TEST_F(ArchiveStorageReaderTest, EveryCodingAtBothBlobPlacementsReadsTheSourceBytes)
{
    struct Coding
    {
        const char* name;
        CompressionType blocks;
        bool streamed;
        CompressionType blob;
    };
    const Coding codings[] = {
        {"none", kCompressionNone, false, kCompressionNone},
        {"none streamed", kCompressionNone, true, kCompressionNone},
        {"LZ4 chunks", kCompressionLz4, false, kCompressionLz4},
        {"LZ4HC chunks", kCompressionLz4HC, false, kCompressionLz4HC},
        {"LZMA chunks", kCompressionLzma, false, kCompressionLzma},
        {"LZMA stream", kCompressionLzma, true, kCompressionNone},
    };
    const ReaderTestArchive source = ReaderTestStream();
    for (const Coding& coding : codings)
        for (const bool atEnd : {false, true})
        {
            SCOPED_TRACE(std::string(coding.name) + (atEnd ? ", blob at the end" : ", blob at the start"));
            Fixtures::CurrentFormOptions options;
            options.blockType = coding.blocks;
            options.streamed = coding.streamed;
            options.blobType = coding.blob;
            options.blobAtEnd = atEnd;
            // The 280000 source bytes need five chunks of this size, four full ones and one of
            // 17856, so in the chunked rows the full read crosses block borders.
            options.chunkSize = 65536;
            ASSERT_TRUE(
                WriteBytes("mem:/rd/coding", Fixtures::BuildCurrentForm(source.stream, source.directory, options)));
            ReaderPtr reader;
            ASSERT_EQ(OpenArchive(reader, "mem:/rd/coding"), 0);
            ASSERT_EQ(reader->GetDirectoryInfo().nodes.size(), 3u);
            EXPECT_EQ(reader->GetDirectoryInfo().nodes[2].path, "sub/CAB-second");
            // Being streamed is not enough: the uncompressed streamed row must report no stream
            // blocks, and only the LZMA stream row expects true.
            EXPECT_EQ(reader->HasStreamBlocks(), coding.streamed && coding.blocks != kCompressionNone);
            EXPECT_EQ(ReadStream(*reader, 0, source.stream.size()), source.stream);
            // A range inside the third file, far from any block start.
            const uint64_t at = source.directory.nodes[2].offset + 12345;
            EXPECT_EQ(ReadStream(*reader, at, 777),
                      Bytes(source.stream.begin() + at, source.stream.begin() + at + 777));
        }
}

TEST_F(ArchiveStorageReaderTest, EndOfStreamZeroBytesAndRangesOverThreeBlocks)
{
    const ReaderTestArchive source = ReaderTestStream();
    Fixtures::CurrentFormOptions options;
    // 280000 bytes in chunks of 1000 make 280 blocks, which clears the 200 asked for below.
    options.chunkSize = 1000;
    ASSERT_TRUE(WriteBytes("mem:/rd/small", Fixtures::BuildCurrentForm(source.stream, source.directory, options)));
    ReaderPtr reader;
    ASSERT_EQ(OpenArchive(reader, "mem:/rd/small"), 0);
    ASSERT_GT(reader->GetBlocksInfo().blocks.size(), 200u);
    // OpenArchive dropped the use that Initialize took, so direct Read calls need one of their
    // own.
    ASSERT_TRUE(reader->MakeStorageUsed());
    uint8_t byte;
    // 99 is a marker: a refused read must leave the count untouched, which a start value of 0
    // would not show.
    uint64_t read = 99;
    EXPECT_FALSE(reader->Read(source.stream.size(), 1, &byte, &read));
    EXPECT_EQ(read, 99u);
    EXPECT_TRUE(reader->Read(source.stream.size() - 1, 0, &byte, &read));
    EXPECT_EQ(read, 0u);
    // Past the end the read stops at the stream's end.
    Bytes tail(10);
    // Only 4 bytes are left here, yet asking for 10 succeeds. Callers must go by the count, not by
    // the result alone.
    EXPECT_TRUE(reader->Read(source.stream.size() - 4, 10, tail.data(), &read));
    EXPECT_EQ(read, 4u);
    reader->MakeStorageUnused();
    // Bytes 999 to 2000 are the last byte of block 0, all of block 1 and the first byte of block
    // 2: 1 + 1000 + 1 = 1002.
    EXPECT_EQ(ReadStream(*reader, 999, 1002), Bytes(source.stream.begin() + 999, source.stream.begin() + 2001));

    // Never initialised.
    ReaderPtr empty = NewReader();
    EXPECT_FALSE(empty->Read(0, 1, &byte, &read));
}

// A short file is no error for Read: it returns true with the bytes it could decode, and the
// caller learns of the missing rest only from the count.
TEST_F(ArchiveStorageReaderTest, DataThatHasNotArrivedEndsTheReadEarly)
{
    const ReaderTestArchive source = ReaderTestStream();
    for (const bool streamed : {false, true})
    {
        SCOPED_TRACE(streamed ? "streamed" : "chunks");
        Fixtures::CurrentFormOptions options;
        options.blockType = streamed ? kCompressionLzma : kCompressionLz4;
        options.streamed = streamed;
        options.chunkSize = 50000;
        const Bytes whole = Fixtures::BuildCurrentForm(source.stream, source.directory, options);
        ReaderPtr probe;
        ASSERT_TRUE(WriteBytes("mem:/rd/whole", whole));
        ASSERT_EQ(OpenArchive(probe, "mem:/rd/whole"), 0);
        // Cut in the middle of the data.
        const size_t dataStart = size_t(probe->GetDataStart());
        // Everything before dataStart stays whole, so the cut archive still opens. A file of
        // 100100 bytes with its data from 100 would be cut at 50100.
        const size_t cut = dataStart + (whole.size() - dataStart) / 2;
        ASSERT_TRUE(WriteBytes("mem:/rd/partial", Bytes(whole.begin(), whole.begin() + cut)));
        ReaderPtr reader;
        ASSERT_EQ(OpenArchive(reader, "mem:/rd/partial"), 0);
        Bytes out(source.stream.size());
        uint64_t read = 0;
        ASSERT_TRUE(reader->MakeStorageUsed());
        EXPECT_TRUE(reader->Read(0, out.size(), out.data(), &read));
        EXPECT_GT(read, 0u);
        EXPECT_LT(read, out.size());
        EXPECT_TRUE(std::equal(out.begin(), out.begin() + read, source.stream.begin()));
        reader->MakeStorageUnused();
    }
}

TEST_F(ArchiveStorageReaderTest, AStreamedBlockReadBackwardsDecodesFromItsStartAgain)
{
    // Doubled to 560000 bytes so that the last range, 550000 to 555000, still lies inside the
    // stream.
    const ReaderTestArchive source = ReaderTestStream(2);
    Fixtures::CurrentFormOptions options;
    options.blockType = kCompressionLzma;
    options.streamed = true;
    ASSERT_TRUE(WriteBytes("mem:/rd/stream", Fixtures::BuildCurrentForm(source.stream, source.directory, options)));
    ReaderPtr reader;
    ASSERT_EQ(OpenArchive(reader, "mem:/rd/stream"), 0);
    ASSERT_TRUE(reader->MakeStorageUsed());
    // The order mixes jumps both ways. 299990 is only 10 bytes before the previous start, but that
    // read ran on to 305000, so this one goes back too.
    const uint64_t positions[] = {500000, 1000, 300000, 299990, 0, 550000};
    for (const uint64_t at : positions)
    {
        Bytes out(5000);
        uint64_t read = 0;
        ASSERT_TRUE(reader->Read(at, out.size(), out.data(), &read)) << at;
        ASSERT_EQ(read, out.size()) << at;
        EXPECT_EQ(out, Bytes(source.stream.begin() + at, source.stream.begin() + at + 5000)) << at;
    }
    // One reader keeps one block.
    EXPECT_EQ(reader->GetCachedBlockCount(), 1u);
    reader->MakeStorageUnused();
}

TEST_F(ArchiveStorageReaderTest, ClosingTheLastUseEmptiesTheCacheAndReopensLater)
{
    const ReaderTestArchive source = ReaderTestStream();
    ASSERT_TRUE(WriteBytes(
        "mem:/rd/uses", Fixtures::BuildCurrentForm(source.stream, source.directory, Fixtures::CurrentFormOptions())));
    // OpenArchive would not do here: it drops the use that Initialize leaves, and this test needs
    // that use held so that the storage starts out open.
    ReaderPtr reader = NewReader();
    ASSERT_EQ(reader->Initialize("mem:/rd/uses", 0), 0);
    EXPECT_TRUE(reader->IsStorageOpen());
    Bytes out(100);
    uint64_t read = 0;
    ASSERT_TRUE(reader->Read(0, 100, out.data(), &read));
    EXPECT_EQ(reader->GetCachedBlockCount(), 1u);
    // Ends the one use Initialize took. As it is the last, the storage closes and the cached block
    // goes with it.
    reader->MakeStorageUnused();
    EXPECT_FALSE(reader->IsStorageOpen());
    EXPECT_EQ(reader->GetCachedBlockCount(), 0u);
    // ReadStream takes a new use, which opens the storage again without a second Initialize.
    EXPECT_EQ(ReadStream(*reader, 200000, 100), Bytes(source.stream.begin() + 200000, source.stream.begin() + 200100));
}

TEST_F(ArchiveStorageReaderTest, LegacyWebSkipsTheStoredSizeAndCollectsItsDirectory)
{
    std::vector<Fixtures::FixtureFile> files(2);
    files[0] = {"CAB-legacy", PatternBytes(200000, 5, true)};
    files[1] = {"CAB-legacy.resS", PatternBytes(1000, 6, false), 0};
    Bytes stream;
    const Bytes bytes = Fixtures::BuildLegacyWeb(files, 3, &stream);
    ASSERT_TRUE(WriteBytes("mem:/rd/web", bytes));
    ReaderPtr reader;
    ASSERT_EQ(OpenArchive(reader, "mem:/rd/web"), 0);
    ASSERT_EQ(reader->GetBlocksInfo().blocks.size(), 1u);
    const uint64_t storedSize = bytes.size() - reader->GetDataStart();
    // The 8 bytes are the stored size kept with the compressed data; the block's own size must not
    // count them.
    EXPECT_EQ(reader->GetBlocksInfo().blocks[0].compressedSize, storedSize - 8);
    // The directory of this form lies inside the compressed stream, so opening alone does not
    // yield the nodes.
    EXPECT_FALSE(reader->IsDirectoryLoaded());
    // The directory arrives over several small reads.
    ASSERT_TRUE(reader->MakeStorageUsed());
    // A legacy directory is a four-byte count, then for each node a name with its terminator and
    // eight more bytes. These two nodes take 4 + 19 + 24 = 47 bytes, so a piece of 7 can end
    // inside a name or a number.
    Bytes piece(7);
    uint64_t position = 0;
    // The bound of 200 ends the loop if the directory never completes, and the assertion after it
    // then fails.
    while (!reader->IsDirectoryLoaded() && position < 200)
    {
        uint64_t read = 0;
        ASSERT_TRUE(reader->Read(position, piece.size(), piece.data(), &read));
        ASSERT_EQ(read, piece.size());
        position += read;
    }
    reader->MakeStorageUnused();
    ASSERT_TRUE(reader->IsDirectoryLoaded());
    ASSERT_EQ(reader->GetDirectoryInfo().nodes.size(), 2u);
    EXPECT_EQ(reader->GetDirectoryInfo().nodes[1].path, "CAB-legacy.resS");
    EXPECT_EQ(reader->GetDirectoryInfo().nodes[0].flags, 4u);
    EXPECT_EQ(ReadStream(*reader, 0, stream.size()), stream);
}

// A few hundred bytes that unpack to a mebibyte whose directory claims 0xFFFFFFFF nodes: the
// count cannot fit the data, so the directory is refused at the first read instead of being
// waited for over the whole stream.
TEST_F(ArchiveStorageReaderTest, ALegacyNodeCountTheDataCannotHoldIsRefusedAtOnce)
{
    Bytes stream(1 << 20, 0);
    // These four bytes are the node count. The zeros after them let the mebibyte pack into less
    // than 4096 bytes.
    stream[0] = stream[1] = stream[2] = stream[3] = 0xFF;
    const Bytes bytes = Fixtures::BuildLegacyWebFromStream(stream, 3);
    ASSERT_LT(bytes.size(), 4096u);
    ASSERT_TRUE(WriteBytes("mem:/rd/hostile", bytes));
    ReaderPtr reader;
    ASSERT_EQ(OpenArchive(reader, "mem:/rd/hostile"), 0);
    ASSERT_TRUE(reader->MakeStorageUsed());
    Bytes piece(64);
    uint64_t read = 0;
    // The read itself succeeds: a refused directory is logged but does not keep the stream's bytes
    // from the caller.
    EXPECT_TRUE(reader->Read(0, piece.size(), piece.data(), &read));
    reader->MakeStorageUnused();
    // Loaded also holds after a refusal, so it says that collecting has ended, not that nodes were
    // found.
    EXPECT_TRUE(reader->IsDirectoryLoaded());
    EXPECT_TRUE(reader->GetDirectoryInfo().nodes.empty());
    EXPECT_TRUE(Logged("Unable to read header from archive file"));
}

// The declared size of an old web form's data is a claim: beyond what a bundle may hold it is
// refused at once, and within it a directory whose nodes never arrive is waited for, not
// reserved for.
TEST_F(ArchiveStorageReaderTest, ALegacyDeclaredSizeIsAClaimTheReaderDoesNotAllocateFor)
{
    // The count is stored high byte first: 0x00700000 claims 7340032 nodes, but only one name
    // follows.
    const Bytes shortStream = {0x00, 0x70, 0x00, 0x00, 'C', 'A', 'B', 0};
    ASSERT_TRUE(WriteBytes("mem:/rd/huge", Fixtures::BuildLegacyWebFromStream(shortStream, 3, 0xFFFFFFF0u)));
    ReaderPtr refused;
    EXPECT_EQ(OpenArchive(refused, "mem:/rd/huge"), -1);

    const uint32_t declared = uint32_t(ArchiveStorageHeader::kMaxDataSize / 2);
    ASSERT_TRUE(WriteBytes("mem:/rd/short", Fixtures::BuildLegacyWebFromStream(shortStream, 3, declared)));
    ReaderPtr reader;
    ASSERT_EQ(OpenArchive(reader, "mem:/rd/short"), 0);
    ASSERT_TRUE(reader->MakeStorageUsed());
    Bytes piece(64);
    uint64_t read = 0;
    EXPECT_TRUE(reader->Read(0, piece.size(), piece.data(), &read));
    EXPECT_EQ(read, shortStream.size());
    EXPECT_FALSE(reader->IsDirectoryLoaded());
    reader->MakeStorageUnused();

    // The same claim parsed as its bytes arrive: 0x700000 nodes of the directory's room would
    // take 400 MB; two nodes' bytes make room for about two.
    Bytes directory = {0x00, 0x70, 0x00, 0x00};
    for (int i = 0; i < 2; ++i)
        directory.insert(directory.end(), {'C', 'A', 'B', 0, 0, 0, 0, 0, 0, 0, 0, 1});
    ArchiveStorageHeader::LegacyDirectoryProgress progress;
    size_t consumed = 0;
    // The result is 1 while the directory is still incomplete: both records are kept in progress
    // and the other claimed nodes are outstanding.
    EXPECT_EQ(ArchiveStorageHeader::ResumeDirectoryInfo_OrvaneWebAndOrvaneRaw(directory.data(), directory.size(),
                                                                              declared, progress, consumed),
              1);
    EXPECT_EQ(consumed, directory.size());
    EXPECT_EQ(progress.directory.nodes.size(), 2u);
    // The size would be 2 even if room for the claimed count had been reserved; only the capacity
    // shows that it was not.
    EXPECT_LT(progress.directory.nodes.capacity(), 64u);
}

TEST_F(ArchiveStorageReaderTest, LegacyRawAndArchiveForms)
{
    std::vector<Fixtures::FixtureFile> files(2);
    files[0] = {"CAB-a", PatternBytes(90000, 7, true)};
    files[1] = {"CAB-a.resource", PatternBytes(30000, 8, false), 0};
    Bytes rawStream, archiveStream;
    ASSERT_TRUE(WriteBytes("mem:/rd/raw", Fixtures::BuildLegacyRaw(files, 1, &rawStream)));
    ASSERT_TRUE(
        WriteBytes("mem:/rd/arch", Fixtures::BuildLegacyArchive(files, kCompressionLz4HC, 20000, &archiveStream)));
    for (const char* path : {"mem:/rd/raw", "mem:/rd/arch"})
    {
        SCOPED_TRACE(path);
        ReaderPtr reader;
        ASSERT_EQ(OpenArchive(reader, path), 0);
        ASSERT_TRUE(reader->IsDirectoryLoaded());
        ASSERT_EQ(reader->GetDirectoryInfo().nodes.size(), 2u);
        const ArchiveStorageHeader::Node& node = reader->GetDirectoryInfo().nodes[1];
        EXPECT_EQ(node.path, "CAB-a.resource");
        // Reading by the node's own offset and size ties the directory to the data: an offset
        // counted from the wrong start would give other bytes.
        EXPECT_EQ(ReadStream(*reader, node.offset, node.size), files[1].data);
    }
    ReaderPtr reader;
    ASSERT_EQ(OpenArchive(reader, "mem:/rd/arch"), 0);
    // 90000 + 30000 = 120000 bytes in chunks of 20000 are exactly six blocks; a single byte more
    // in the stream would make a seventh.
    EXPECT_EQ(reader->GetBlocksInfo().blocks.size(), 6u);
    EXPECT_EQ(ReadStream(*reader, 0, archiveStream.size()), archiveStream);
}

TEST_F(ArchiveStorageReaderTest, ThreadsReadingRandomRangesSeeTheSourceBytes)
{
    const ReaderTestArchive source = ReaderTestStream();
    for (const bool streamed : {false, true})
    {
        SCOPED_TRACE(streamed ? "streamed" : "chunks");
        Fixtures::CurrentFormOptions options;
        options.blockType = streamed ? kCompressionLzma : kCompressionLz4;
        options.streamed = streamed;
        options.chunkSize = 30000;
        ASSERT_TRUE(
            WriteBytes("mem:/rd/threads", Fixtures::BuildCurrentForm(source.stream, source.directory, options)));
        ReaderPtr reader;
        ASSERT_EQ(OpenArchive(reader, "mem:/rd/threads"), 0);
        ASSERT_TRUE(reader->MakeStorageUsed());
        std::atomic<int> mismatches{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back(
                [&, t]
                {
                    // t is captured by value because the loop goes on changing it. It gives each
                    // thread its own repeatable sequence of ranges.
                    uint32_t state = 1234u + t;
                    Bytes out;
                    // Fewer rounds when streamed, since a read behind the decoder's position
                    // decodes the block from its start again.
                    for (int i = 0; i < (streamed ? 6 : 60); ++i)
                    {
                        state = state * 1664525u + 1013904223u;
                        const uint64_t at = state % source.stream.size();
                        // Sizes run from 1 to 70000 and are cut at the stream's end, so a full
                        // read can be demanded. Over chunks of 30000 a range can touch four
                        // blocks, as 1 + 30000 + 30000 + 9999 does.
                        const uint64_t size = std::min<uint64_t>(1 + (state >> 8) % 70000, source.stream.size() - at);
                        out.resize(size);
                        uint64_t read = 0;
                        if (!reader->Read(at, size, out.data(), &read) || read != size ||
                            !std::equal(out.begin(), out.end(), source.stream.begin() + at))
                            ++mismatches;
                    }
                });
        // The lambdas hold references to the reader, the source and the counter, so the threads
        // must end before the checks and before the storage use is dropped.
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(mismatches.load(), 0);
        // At most one block for each of the four threads, however many blocks their ranges
        // touched.
        EXPECT_LE(reader->GetCachedBlockCount(), 4u);
        reader->MakeStorageUnused();
    }
}

TEST_F(ArchiveStorageReaderTest, ACorruptBlockFailsItsReadAndLeavesNoBlockBehind)
{
    const ReaderTestArchive source = ReaderTestStream();
    Fixtures::CurrentFormOptions options;
    options.chunkSize = 65536;
    Bytes bytes = Fixtures::BuildCurrentForm(source.stream, source.directory, options);
    ReaderPtr probe;
    ASSERT_TRUE(WriteBytes("mem:/rd/probe", bytes));
    ASSERT_EQ(OpenArchive(probe, "mem:/rd/probe"), 0);
    // The test needs a block that can fail to decode. Were block 0 stored raw, the overwritten
    // bytes would simply be read back as data and the read would succeed.
    ASSERT_EQ(probe->GetBlocksInfo().blocks[0].GetCompressionType(), kCompressionLz4);
    for (size_t i = 0; i < 64; ++i)
        bytes[probe->GetDataStart() + i] = 0xFF;
    ASSERT_TRUE(WriteBytes("mem:/rd/corrupt", bytes));
    ReaderPtr reader;
    ASSERT_EQ(OpenArchive(reader, "mem:/rd/corrupt"), 0);
    ASSERT_TRUE(reader->MakeStorageUsed());
    Bytes out(100);
    uint64_t read = 0;
    EXPECT_FALSE(reader->Read(0, 100, out.data(), &read));
    // The failed block went back to the pool; later blocks still read.
    const uint64_t later = 65536 * 2;
    EXPECT_TRUE(reader->Read(later, 100, out.data(), &read));
    EXPECT_EQ(out, Bytes(source.stream.begin() + later, source.stream.begin() + later + 100));
    // This is the later read's block; a count of 2 would mean that the failed one had been kept.
    EXPECT_EQ(reader->GetCachedBlockCount(), 1u);
    reader->MakeStorageUnused();
}

TEST_F(ArchiveStorageReaderTest, AMissingFileIsReported)
{
    ReaderPtr reader;
    EXPECT_EQ(OpenArchive(reader, "mem:/rd/none"), -1);
    // The result code only says that opening failed; the path is found in the log line.
    EXPECT_TRUE(Logged("Unable to open archive file: mem:/rd/none"));
}
} // namespace
