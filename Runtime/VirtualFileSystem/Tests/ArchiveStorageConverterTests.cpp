/*
 * Feeds in-memory archives to the storage converter in pieces of several sizes, with and without
 * its worker thread, and checks the archive it writes to a mem:/ path. Bytes go in through
 * ProcessData; the converter calls a listener back for the blocks info and for the directory, and
 * the listener opens the target from inside the blocks info callback. FinalizeTargetArchive then
 * ends the run and hands back a CRC. In these tests a negative result is a failure, 1 means the
 * blocks info could not be parsed yet, and 0 means the data was taken.
 */
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/VirtualFileSystem/ArchiveStorageConverter.h"
#include "Runtime/VirtualFileSystem/Tests/ArchiveTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace ArchiveTestSupport;
namespace Fixtures = ArchiveFixtures;

// Listener that opens the target archive and counts its callbacks. The converter holds a pointer
// to it, so each test declares the listener first and it is destroyed last. The counters are plain
// ints; the threaded runs read them only after FinalizeTargetArchive has returned.
struct ConverterTarget : IArchiveStorageConverterListener
{
    std::string path;
    CompressionType type = kCompressionLz4;
    bool acceptBlocks = true;
    int blocksCalls = 0, directoryCalls = 0;

    bool OnArchiveStorageBlocksInfoProcessed(ArchiveStorageConverter* converter, ArchiveStorageReader*) override
    {
        ++blocksCalls;
        // When acceptBlocks is false the && stops here, so no target is opened and the converter
        // sees a refusal. This callback is where the target gets opened, as the data that follows
        // needs somewhere to go.
        return acceptBlocks && converter->InitializeTargetArchive(path, type, 131072);
    }
    bool OnArchiveStorageDirectoryInfoProcessed(ArchiveStorageConverter* converter, ArchiveStorageReader*) override
    {
        ++directoryCalls;
        return converter->GetDirectoryInfo() != nullptr;
    }
};

// Feeds bytes in pieces; the last result of ProcessData.
int ConverterFeed(ArchiveStorageConverter& converter, const Bytes& bytes, size_t piece)
{
    // Empty input never enters the loop and yields this 1, the same value as "needs more data".
    int result = 1;
    for (size_t at = 0; at < bytes.size(); at += piece)
    {
        // The last piece is cut to what is left: 10 bytes in pieces of 4 go in as 4, 4 and 2.
        result = converter.ProcessData(bytes.data() + at, std::min(piece, bytes.size() - at));
        if (result < 0)
            return result;
    }
    return result;
}

std::vector<Fixtures::FixtureFile> ConverterFiles()
{
    // The three files hold 140000 bytes together, more than the 131072 the listener passes to
    // InitializeTargetArchive. The middle one is the only one with flags set to 0 here.
    return {{"CAB-conv", PatternBytes(90000, 1, true)},
            {"CAB-conv.resS", PatternBytes(20000, 2, false), 0},
            {"CAB-other", PatternBytes(30000, 3, true)}};
}

class ArchiveStorageConverterTest : public ArchiveTest
{
};

TEST_F(ArchiveStorageConverterTest, AnLz4DownloadIsCopiedByteForByteThreadedOrNot)
{
    ArchiveStorageHeader::DirectoryInfo directory;
    const Bytes stream = Fixtures::ConcatenateFiles(ConverterFiles(), directory);
    Fixtures::CurrentFormOptions options;
    // The source has chunks of 16384 while the listener passes 131072, so a byte-for-byte equal
    // result shows that the chunks were passed through and not cut anew.
    options.chunkSize = 16384;
    const Bytes source = Fixtures::BuildCurrentForm(stream, directory, options);
    for (const bool threaded : {false, true})
        for (const size_t piece : {size_t(1), size_t(7 * 1024), size_t(64 * 1024)})
        {
            SCOPED_TRACE(std::to_string(piece) + (threaded ? " threaded" : ""));
            ConverterTarget target;
            target.path = "mem:/conv/copy";
            ArchiveStorageConverter converter(&target, threaded);
            EXPECT_EQ(converter.GetProgress(), 0.0f);
            const int result = ConverterFeed(converter, source, piece);
            EXPECT_EQ(result, threaded ? 0 : 0);
            // Starts at 1 so that the 0 expected below must have been written by the converter: a
            // plain copy reports a CRC of 0, unlike the recompression test, which gets the CRC of
            // the uncompressed stream.
            uint32_t crc = 1;
            ASSERT_TRUE(converter.FinalizeTargetArchive(&crc));
            EXPECT_EQ(crc, 0u);
            EXPECT_EQ(target.blocksCalls, 1);
            EXPECT_EQ(target.directoryCalls, 1);
            EXPECT_EQ(converter.GetOriginalArchiveSize(), source.size());
            EXPECT_EQ(converter.GetProgress(), 1.0f);
            EXPECT_EQ(ReadBytes("mem:/conv/copy"), source);
        }
}

TEST_F(ArchiveStorageConverterTest, ALegacyStreamIsRecompressedKeepingItsNodesThreadedOrNot)
{
    Bytes stream;
    const Bytes source = Fixtures::BuildLegacyWeb(ConverterFiles(), 3, &stream);
    Bytes first;
    for (const bool threaded : {false, true})
        for (const size_t piece : {size_t(1), size_t(7 * 1024), size_t(64 * 1024)})
        {
            SCOPED_TRACE(std::to_string(piece) + (threaded ? " threaded" : ""));
            ConverterTarget target;
            target.path = "mem:/conv/lz4";
            ArchiveStorageConverter converter(&target, threaded);
            ASSERT_GE(ConverterFeed(converter, source, piece), 0);
            uint32_t crc = 0;
            ASSERT_TRUE(converter.FinalizeTargetArchive(&crc));
            EXPECT_EQ(crc, ComputeCRC32(stream.data(), stream.size()));
            EXPECT_EQ(target.directoryCalls, 1);
            const Bytes converted = ReadBytes("mem:/conv/lz4");
            // The first of the six runs becomes the reference, so neither the piece size nor the
            // thread may change a byte of the output.
            if (first.empty())
                first = converted;
            EXPECT_EQ(converted, first);

            ReaderPtr reader;
            ASSERT_EQ(OpenArchive(reader, "mem:/conv/lz4"), 0);
            EXPECT_EQ(reader->GetHeader().signature, "OrvaneFS");
            // The blocks info sits behind the data, as compressed sizes are known only once the
            // chunks have been compressed.
            EXPECT_TRUE(reader->GetHeader().flags & ArchiveStorageHeader::kHeaderBlocksInfoAtTheEnd);
            const auto& nodes = reader->GetDirectoryInfo().nodes;
            const auto& expected = converter.GetDirectoryInfo()->nodes;
            ASSERT_EQ(nodes.size(), 3u);
            for (size_t i = 0; i < nodes.size(); ++i)
            {
                EXPECT_EQ(nodes[i].path, expected[i].path);
                EXPECT_EQ(nodes[i].offset, expected[i].offset);
                EXPECT_EQ(nodes[i].size, expected[i].size);
                EXPECT_EQ(nodes[i].flags, expected[i].flags);
            }
            // Node 1 is CAB-conv.resS and node 2 is CAB-other; the values match the rule by
            // extension that LegacyNodeFlagsFollowTheExtension checks for legacy archives.
            EXPECT_EQ(nodes[1].flags, 0u);
            EXPECT_EQ(nodes[2].flags, 4u);
            for (const auto& block : reader->GetBlocksInfo().blocks)
                EXPECT_FALSE(block.IsStreamed());
            EXPECT_EQ(ReadStream(*reader, 0, stream.size()), stream);
        }
}

TEST_F(ArchiveStorageConverterTest, BlocksInfoAtTheEndOfAStreamOfUnknownSizeNeverParses)
{
    ArchiveStorageHeader::DirectoryInfo directory;
    const Bytes stream = Fixtures::ConcatenateFiles(ConverterFiles(), directory);
    Fixtures::CurrentFormOptions options;
    options.blobAtEnd = true;
    options.writeTotalSize = false;
    ConverterTarget target;
    target.path = "mem:/conv/never";
    ArchiveStorageConverter converter(&target, false);
    // The blob's place is computed back from the total size, which is 0 here, so the converter
    // goes on asking for data with 1 even after the last byte. A reader opening such an archive as
    // a file answers -1 instead.
    EXPECT_EQ(ConverterFeed(converter, Fixtures::BuildCurrentForm(stream, directory, options), 4096), 1);
    EXPECT_EQ(target.blocksCalls, 0);
    EXPECT_EQ(converter.GetOriginalArchiveSize(), 0u);
    EXPECT_EQ(converter.GetDirectoryInfo(), nullptr);
}

TEST_F(ArchiveStorageConverterTest, AFailureOnTheThreadFailsLaterDataWithoutBlockingTheProducer)
{
    ArchiveStorageHeader::DirectoryInfo directory;
    const Bytes stream = Fixtures::ConcatenateFiles(ConverterFiles(), directory);
    Fixtures::CurrentFormOptions options;
    options.blockType = kCompressionLzma;
    options.streamed = true;
    const Bytes source = Fixtures::BuildCurrentForm(stream, directory, options);
    ConverterTarget target;
    target.path = "mem:/conv/refused";
    target.acceptBlocks = false;
    ArchiveStorageConverter converter(&target, true);
    // With the thread on, this call returns 0 although the listener is going to refuse: the
    // failure comes up later, on the thread.
    ASSERT_EQ(converter.ProcessData(source.data(), 4096), 0);
    // Far more than the ring holds: the producer must not stay blocked once the thread failed.
    const Bytes flood(2 << 20, 0x11);
    int result = 0;
    // The same first 64 KiB are sent each time, up to 125 MiB over 2000 rounds. The limit makes
    // the test fail rather than run forever if the error never reaches the producer, and the sleep
    // gives the thread time to run.
    for (int i = 0; i < 2000 && result == 0; ++i)
    {
        result = converter.ProcessData(flood.data(), 64 * 1024);
        if (result == 0)
            Thread::Sleep(0.001);
    }
    EXPECT_EQ(result, -1);
    // The failure sticks: even 10 more bytes are refused, and finalizing fails too.
    EXPECT_EQ(converter.ProcessData(flood.data(), 10), -1);
    EXPECT_FALSE(converter.FinalizeTargetArchive(nullptr));
}

TEST_F(ArchiveStorageConverterTest, ConversionIsNeededForStreamsAndOtherCodings)
{
    ArchiveStorageHeader::DirectoryInfo directory;
    const Bytes stream = Fixtures::ConcatenateFiles(ConverterFiles(), directory);
    struct Case
    {
        CompressionType source;
        bool streamed;
        CompressionType target;
        bool converts;
    };
    // LZ4HC differs from LZ4 only in the encoder and decodes the same way, so it needs no
    // conversion to LZ4. A change of coding does, and so does the LZMA stream.
    const Case cases[] = {
        {kCompressionLz4, false, kCompressionLz4, false}, {kCompressionLz4HC, false, kCompressionLz4, false},
        {kCompressionLzma, false, kCompressionLz4, true}, {kCompressionLzma, true, kCompressionNone, true},
        {kCompressionLz4, false, kCompressionNone, true}, {kCompressionNone, false, kCompressionNone, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.source) + " -> " + std::to_string(c.target));
        Fixtures::CurrentFormOptions options;
        options.blockType = c.source;
        options.streamed = c.streamed;
        struct Probe : IArchiveStorageConverterListener
        {
            CompressionType target;
            bool converts = false;
            bool OnArchiveStorageBlocksInfoProcessed(ArchiveStorageConverter* converter, ArchiveStorageReader*) override
            {
                converts = converter->ArchiveRequiresConversion(target);
                // Refusing stops the converter right after the question was answered, so no target
                // is needed and the feed ends in -1 for every row, including those that need no
                // conversion.
                return false;
            }
            bool OnArchiveStorageDirectoryInfoProcessed(ArchiveStorageConverter*, ArchiveStorageReader*) override
            {
                return true;
            }
        } probe;
        probe.target = c.target;
        ArchiveStorageConverter converter(&probe, false);
        EXPECT_EQ(ConverterFeed(converter, Fixtures::BuildCurrentForm(stream, directory, options), 1 << 20), -1);
        EXPECT_EQ(probe.converts, c.converts);
    }
}
} // namespace
