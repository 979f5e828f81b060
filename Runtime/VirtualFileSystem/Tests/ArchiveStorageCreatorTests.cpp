/*
 * Writes archives with the storage creator and checks them twice, through the creator's own tables
 * and by opening the file with the reader. The calls follow a fixed order: Initialize, then
 * BeginBlock or BeginStreamBlock, then AppendData, and last Finalize, which writes out the pending
 * block and returns the CRC of the uncompressed stream. Nodes are declared separately with
 * AppendRawNode, as ranges of that stream, and need no open block. Refused calls must return
 * false, and several are also checked for the line they log.
 */
#include "Runtime/VirtualFileSystem/ArchiveStorageCreator.h"
#include "Runtime/VirtualFileSystem/Tests/ArchiveTestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace
{
using namespace ArchiveTestSupport;

uint32_t CreatorZlibCrc(const Bytes& bytes)
{
    // The inner call with Z_NULL returns zlib's starting value. The length is narrowed to uInt, so
    // the input has to stay below 4 GiB.
    return uint32_t(crc32(crc32(0L, Z_NULL, 0), bytes.data(), uInt(bytes.size())));
}

class ArchiveStorageCreatorTest : public ArchiveTest
{
};

TEST_F(ArchiveStorageCreatorTest, RoundTripsThroughTheReaderAtBothPlacements)
{
    // Compressible, then noise LZ4 cannot shrink, then compressible again.
    Bytes stream = PatternBytes(100000, 1, true);
    // The stream is 220000 bytes long, with the noise at 100000 to 170000.
    const Bytes noise = PatternBytes(70000, 2, false);
    stream.insert(stream.end(), noise.begin(), noise.end());
    const Bytes tail = PatternBytes(50000, 3, true);
    stream.insert(stream.end(), tail.begin(), tail.end());
    for (const bool atStart : {true, false})
        for (const bool web : {false, true})
        {
            SCOPED_TRACE(std::string(atStart ? "blocks info at the start" : "at the end") + (web ? ", web" : ""));
            const std::string path = "mem:/cr/round";
            ArchiveStorageCreator creator;
            ASSERT_TRUE(creator.Initialize(path, atStart, web));
            ASSERT_TRUE(creator.BeginBlock(kCompressionLz4, kCompressionLevelNormal, 50000));
            // Uneven pieces: whole chunks straight from the caller, partial ones copied.
            size_t at = 0;
            // The pieces add up to 200000 bytes, four full chunks of 50000. The 1 and 49999 fill
            // chunk 0 together, 50000 is chunk 1 by itself, 60000 covers chunk 2 and starts chunk
            // 3 with 10000 bytes, and 40000 completes it.
            for (const size_t piece : {1u, 49999u, 50000u, 60000u, 40000u})
            {
                ASSERT_TRUE(creator.AppendData(stream.data() + at, piece));
                at += piece;
            }
            // Switching the block type in mid-archive sends the last 20000 bytes out uncompressed.
            // They fit in one chunk of 40000, which gives the fifth block.
            ASSERT_TRUE(creator.BeginBlock(kCompressionNone, kCompressionLevelNone, 40000));
            ASSERT_TRUE(creator.AppendData(stream.data() + at, stream.size() - at));
            ASSERT_TRUE(creator.AppendRawNode("CAB-a", ArchiveStorageHeader::kNodeSerializedFile, 0, 100000));
            // This node runs from 100000 to 220000 and so crosses the change of block type at
            // 200000: nodes address the uncompressed stream and need not line up with blocks.
            ASSERT_TRUE(creator.AppendRawNode("CAB-a.resS", ArchiveStorageHeader::kNodeDefault, 100000,
                                              stream.size() - 100000));
            uint32_t crc = 0;
            ASSERT_TRUE(creator.Finalize(&crc));
            // The CRC covers the data before compression, so it is the same for both placements
            // and both signatures.
            EXPECT_EQ(crc, CreatorZlibCrc(stream));
            // The .tmp file beside the target must be gone after Finalize.
            EXPECT_FALSE(FileSystemEntry("mem:/cr/round.tmp").Exists());

            // Chunk 3 holds noise: stored raw with type 0 while the other LZ4 chunks keep type 2.
            const auto& blocks = creator.GetBlocksInfo().blocks;
            ASSERT_GE(blocks.size(), 5u);
            EXPECT_EQ(blocks[0].flags, kCompressionLz4);
            EXPECT_EQ(blocks[2].flags, kCompressionNone);
            EXPECT_EQ(blocks[2].compressedSize, blocks[2].uncompressedSize);
            // This chunk mixes 20000 bytes of noise with 30000 compressible ones and still
            // shrinks, so the choice to store raw is made per chunk.
            EXPECT_EQ(blocks[3].flags, kCompressionLz4);

            const Bytes file = ReadBytes(path);
            const ArchiveStorageHeader::Header& header = creator.GetHeader();
            EXPECT_EQ(file.size(), header.size);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data())), web ? "OrvaneWeb" : "OrvaneFS");
            // 0x40 says that the directory lies in the same blob as the blocks info, and 0x80 that
            // the blob is at the end. The web flag lies outside this byte, so the mask gives the
            // same value with and without it.
            EXPECT_EQ(header.flags & 0xFF, atStart ? 0x40u : 0xC0u);
            // Layout: header, blob, data; or header, data, blob.
            const uint64_t headerSize = ArchiveStorageHeader::GetHeaderSize(header);
            // The creator's value includes the blob size in both placements. The reader's, checked
            // below, includes it only when the blob comes first.
            EXPECT_EQ(creator.GetDataStart(), headerSize + header.compressedBlocksInfoSize);
            const uint64_t blobAt = atStart ? headerSize : file.size() - header.compressedBlocksInfoSize;
            // The blob opens with 16 bytes expected to be zero; the block count follows them.
            EXPECT_EQ(Bytes(file.begin() + blobAt, file.begin() + blobAt + 16), Bytes(16, 0));

            ReaderPtr reader;
            ASSERT_EQ(OpenArchive(reader, path), 0);
            EXPECT_EQ(ArchiveStorageHeader::GetBlocksInfoOffset(reader->GetHeader()), blobAt);
            EXPECT_EQ(reader->GetDataStart(), atStart ? headerSize + header.compressedBlocksInfoSize : headerSize);
            ASSERT_EQ(reader->GetDirectoryInfo().nodes.size(), 2u);
            EXPECT_EQ(ReadStream(*reader, 0, stream.size()), stream);
        }
}

TEST_F(ArchiveStorageCreatorTest, NodeDeclarations)
{
    ArchiveStorageCreator creator;
    ASSERT_TRUE(creator.Initialize("mem:/cr/nodes", true, false));
    struct Case
    {
        const char* path;
        uint64_t offset, size;
        bool accepted;
        const char* message;
    };
    // Ranges are half open: a covers 0 to 9 and b covers 10 to 19, so b may start at 10. A range
    // from 9 with size 3 hits both, and the message names a. An empty node at 20 touches nothing
    // and is accepted. The second a lies clear of everything and is refused for its path alone.
    const Case cases[] = {
        {"a", 0, 10, true, nullptr},
        {"a", 50, 10, false, "Node 'a' already exists in the archive"},
        {"b", 10, 10, true, nullptr},
        {"c", 9, 3, false, "Node 'c' overlaps with existing node 'a' in the archive"},
        {"c", 19, 1, false, "Node 'c' overlaps with existing node 'b' in the archive"},
        {"c", 20, 0, true, nullptr}, // a refused path can be declared again
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path + std::string(" at ") + std::to_string(c.offset));
        // Old lines would let a message from an earlier row satisfy this one.
        LoggedLines().clear();
        EXPECT_EQ(creator.AppendRawNode(c.path, ArchiveStorageHeader::kNodeDefault, c.offset, c.size), c.accepted);
        if (c.message != nullptr)
        {
            EXPECT_TRUE(Logged(c.message));
        }
    }
    // The accepted a, b and c; refused declarations leave nothing behind.
    EXPECT_EQ(creator.GetDirectoryInfo().nodes.size(), 3u);
}

TEST_F(ArchiveStorageCreatorTest, BlocksThatCanAndCannotBeOpened)
{
    struct Case
    {
        bool stream;
        CompressionType type;
        bool opens;
    };
    // Chunks can be written as LZ4 or stored, while a streamed block can only be stored.
    const Case cases[] = {
        {false, kCompressionLzma, false}, {false, kCompressionLz4HC, false}, {false, kCompressionLz4, true},
        {false, kCompressionNone, true},  {true, kCompressionLz4, false},    {true, kCompressionNone, true},
        {true, kCompressionLzma, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.type) + (c.stream ? " streamed" : " chunks"));
        ArchiveStorageCreator creator;
        ASSERT_TRUE(creator.Initialize("mem:/cr/open", false, false));
        const bool opened = c.stream ? creator.BeginStreamBlock(c.type, kCompressionLevelNormal)
                                     : creator.BeginBlock(c.type, kCompressionLevelNormal, 1000);
        EXPECT_EQ(opened, c.opens);
    }

    ArchiveStorageCreator creator;
    ASSERT_TRUE(creator.Initialize("mem:/cr/nodata", false, false));
    const uint8_t byte = 1;
    EXPECT_FALSE(creator.AppendData(&byte, 1));
    EXPECT_TRUE(Logged("BeginBlock must be called before adding any data to the archive 'mem:/cr/nodata'!"));
    // Cleared so that the next message has to come from Finalize, which fails as no block was ever
    // begun.
    LoggedLines().clear();
    EXPECT_FALSE(creator.Finalize(nullptr));
    EXPECT_TRUE(Logged("Unable to process final block of to archive file: 'mem:/cr/nodata'"));
}

TEST_F(ArchiveStorageCreatorTest, AStreamedBlockRoundTripsAndRefusesFourGigabytes)
{
    const Bytes stream = PatternBytes(300000, 9, true);
    ArchiveStorageCreator creator;
    ASSERT_TRUE(creator.Initialize("mem:/cr/stream", true, false));
    ASSERT_TRUE(creator.BeginStreamBlock(kCompressionNone, kCompressionLevelNone));
    ASSERT_TRUE(creator.AppendData(stream.data(), 100000));
    ASSERT_TRUE(creator.AppendData(stream.data() + 100000, 200000));
    // The size check comes before any byte is touched.
    EXPECT_FALSE(creator.AppendData(stream.data(), 0xFFFFFFFFul));
    ASSERT_TRUE(creator.AppendRawNode("CAB-s", ArchiveStorageHeader::kNodeSerializedFile, 0, stream.size()));
    uint32_t crc = 0;
    ASSERT_TRUE(creator.Finalize(&crc));
    EXPECT_EQ(crc, CreatorZlibCrc(stream));
    ASSERT_EQ(creator.GetBlocksInfo().blocks.size(), 1u);
    // Exact equality also means that the compression bits are 0, the stored type.
    EXPECT_EQ(creator.GetBlocksInfo().blocks[0].flags, ArchiveStorageHeader::kBlockStreamed);
    ReaderPtr reader;
    ASSERT_EQ(OpenArchive(reader, "mem:/cr/stream"), 0);
    EXPECT_EQ(ReadStream(*reader, 0, stream.size()), stream);
}

TEST_F(ArchiveStorageCreatorTest, AFileThatCannotBeOpenedIsReported)
{
    ArchiveStorageCreator creator;
    // On Linux no folder can be created under /proc, so opening fails whatever rights the test
    // runs with.
    EXPECT_FALSE(creator.Initialize("/proc/no/such/folder/archive", false, false));
    EXPECT_TRUE(Logged("Unable to open archive file for writing: '/proc/no/such/folder/archive'"));
}
} // namespace
