/*
 * Pins the byte layout of the archive header, blocks info and directory, and the codes the reader
 * gives for valid, cut and damaged archives. Most tests build a valid archive from two small
 * files, patch single big-endian fields at offsets found by the helpers, write it to a mem:/ path
 * and open it. The code is 0 for success, 1 when the data cannot be read yet or does not decode as
 * stated, and -1 for a refusal. Legacy directories are also fed straight to the resumable parser,
 * and block limits to ValidateBlocks.
 */
#include "Runtime/VirtualFileSystem/ArchiveStorageHeader.h"
#include "Runtime/VirtualFileSystem/Tests/ArchiveTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace
{
using namespace ArchiveTestSupport;
namespace Fixtures = ArchiveFixtures;

// Runs one writer against a fresh file and returns what landed in it. The file is read back only
// after Close succeeded; any failure gives empty bytes, which match none of the expected layouts.
Bytes HeaderGoldenWrite(const std::string& path, const std::function<bool(FileAccessor&)>& write)
{
    FileAccessor file;
    if (!file.Open(path.c_str(), kFilePermissionWrite) || !write(file) || !file.Close())
        return {};
    return ReadBytes(path);
}

std::vector<Fixtures::FixtureFile> HeaderTestFiles()
{
    // The files take up 0 to 4999 and 5000 to 7999 of the stream, 8000 bytes in total; later tests
    // rely on these numbers.
    std::vector<Fixtures::FixtureFile> files(2);
    files[0].path = "CAB-one";
    files[0].data = PatternBytes(5000, 1, true);
    files[1].path = "CAB-one.resS";
    files[1].flags = 0;
    files[1].data = PatternBytes(3000, 2, false);
    return files;
}

Bytes HeaderTestArchive(const Fixtures::CurrentFormOptions& options)
{
    ArchiveStorageHeader::DirectoryInfo directory;
    const Bytes stream = Fixtures::ConcatenateFiles(HeaderTestFiles(), directory);
    return Fixtures::BuildCurrentForm(stream, directory, options);
}

// Overwrites four bytes in place, highest first: 7 becomes 0, 0, 0, 7. There is no bounds check,
// so at + 4 must lie within the buffer.
void PutBigEndian32(Bytes& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = uint8_t(value >> (24 - 8 * i));
}

// Position of the version field after the signature, and of the fields after the strings.
size_t HeaderVersionAt(const Bytes& bytes)
{
    // The signature ends in a NUL, so "OrvaneFS" puts the version at 9. The bytes must start with
    // a terminated signature, or strlen runs on.
    return std::strlen(reinterpret_cast<const char*>(bytes.data())) + 1;
}
size_t HeaderSizesAt(const Bytes& bytes)
{
    // Skips the 4-byte version, then two NUL-terminated strings of any length. From the returned
    // offset the compressed size is at +8, the uncompressed size at +12, the flags at +16, and the
    // fixed fields end at +20.
    size_t at = HeaderVersionAt(bytes) + 4;
    for (int s = 0; s < 2; ++s)
        at += std::strlen(reinterpret_cast<const char*>(bytes.data() + at)) + 1;
    return at; // total size u64, then compressed u32, uncompressed u32, flags u32
}

class ArchiveStorageHeaderTest : public ArchiveTest
{
};

TEST_F(ArchiveStorageHeaderTest, WritesTheCurrentFormByteForByte)
{
    ArchiveStorageHeader::Header header;
    header.versionString1 = "1.x.x";
    header.versionString2 = "1.0.0f1";
    // Eight different bytes, so a swapped or shortened write of the size would show.
    header.size = 0x0102030405060708ull;
    header.compressedBlocksInfoSize = 0x11;
    header.uncompressedBlocksInfoSize = 0x22;
    header.flags = 0x43;
    const Bytes written = HeaderGoldenWrite("mem:/hdr/golden", [&](FileAccessor& f)
                                            { return ArchiveStorageHeader::WriteHeader(f, header); });
    Bytes expected;
    for (const char* s : {"OrvaneFS", "\0\0\0\x06", "1.x.x", "1.0.0f1"})
    {
        // The version literal begins with a NUL, where strlen would give 0, so it is taken as
        // exactly 4 bytes. The strings are copied with their terminator.
        const size_t length = s[0] == 0 ? 4 : std::strlen(s) + 1;
        expected.insert(expected.end(), s, s + length);
    }
    const uint8_t tail[] = {1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0x11, 0, 0, 0, 0x22, 0, 0, 0, 0x43};
    expected.insert(expected.end(), tail, tail + sizeof(tail));
    EXPECT_EQ(written, expected);
    // The 27 is made up of 4 for the version, 3 string terminators, 8 for the total size and 3
    // times 4 for the two blob sizes and the flags.
    EXPECT_EQ(ArchiveStorageHeader::GetHeaderSize(header), 8u + 5 + 7 + 27);
    EXPECT_EQ(ArchiveStorageHeader::GetHeaderSize(header), written.size());

    header.MakeWebPluginCompatible();
    EXPECT_EQ(header.signature, "OrvaneWeb");
    // The web signature is one character longer, and the web form adds one more byte after the
    // flags.
    EXPECT_EQ(ArchiveStorageHeader::GetHeaderSize(header), 9u + 5 + 7 + 27 + 1);

    ArchiveStorageHeader::BlocksInfo blocks;
    // An empty table still takes 20 bytes: 16 leading bytes and a 4-byte count. Each block adds
    // 10, two 32-bit sizes and 16-bit flags, so two blocks give 40.
    EXPECT_EQ(ArchiveStorageHeader::GetBlocksInfoSize(blocks), 20u);
    blocks.blocks.push_back({0x100, 0x80, 0x42});
    blocks.blocks.push_back({7, 7, 0});
    const Bytes blocksBytes = HeaderGoldenWrite("mem:/hdr/blocks", [&](FileAccessor& f)
                                                { return ArchiveStorageHeader::WriteBlocksInfo(f, blocks); });
    ASSERT_EQ(blocksBytes.size(), 40u);
    EXPECT_EQ(ArchiveStorageHeader::GetBlocksInfoSize(blocks), 40u);
    // Starts at offset 16, with the count of 2 and then the first block.
    const uint8_t firstBlock[] = {0, 0, 0, 2, 0, 0, 1, 0, 0, 0, 0, 0x80, 0, 0x42};
    EXPECT_EQ(Bytes(blocksBytes.begin() + 16, blocksBytes.begin() + 30), Bytes(firstBlock, firstBlock + 14));

    ArchiveStorageHeader::DirectoryInfo directory;
    EXPECT_EQ(ArchiveStorageHeader::GetDirectoryInfoSize(directory), 4u);
    directory.nodes.push_back({5, 6, 4, "ab"});
    const Bytes directoryBytes = HeaderGoldenWrite("mem:/hdr/dir", [&](FileAccessor& f)
                                                   { return ArchiveStorageHeader::WriteDirectoryInfo(f, directory); });
    // The count, then 64-bit offset and size, 32-bit flags and the path with its terminator. That
    // is 21 fixed bytes per node plus the path length, so 4 + 21 + 2 = 27 here.
    const uint8_t node[] = {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 6, 0, 0, 0, 4, 'a', 'b', 0};
    EXPECT_EQ(directoryBytes, Bytes(node, node + sizeof(node)));
    EXPECT_EQ(ArchiveStorageHeader::GetDirectoryInfoSize(directory), 4u + 21 + 2);
}

TEST_F(ArchiveStorageHeaderTest, OffsetsOfTheTwoPlacements)
{
    ArchiveStorageHeader::Header header;
    header.compressedBlocksInfoSize = 100;
    header.size = 1000;
    const uint64_t headerSize = ArchiveStorageHeader::GetHeaderSize(header);
    EXPECT_EQ(ArchiveStorageHeader::GetBlocksInfoOffset(header), headerSize);
    EXPECT_EQ(ArchiveStorageHeader::GetDataOffset(header), headerSize + 100);
    // With the blob in front, the data itself is not needed for parsing: header and blob are
    // enough.
    EXPECT_EQ(ArchiveStorageHeader::GetSizeRequiredToParseHeaderAndBlocksInfo(header), headerSize + 100);
    header.flags |= ArchiveStorageHeader::kHeaderBlocksInfoAtTheEnd;
    // Counted back from the end, 1000 - 100. Parsing now needs the whole archive, as the last blob
    // byte is also the last byte of the file.
    EXPECT_EQ(ArchiveStorageHeader::GetBlocksInfoOffset(header), 900u);
    EXPECT_EQ(ArchiveStorageHeader::GetDataOffset(header), headerSize);
    EXPECT_EQ(ArchiveStorageHeader::GetSizeRequiredToParseHeaderAndBlocksInfo(header), 1000u);
    header.size = 0;
    // A total of 0 means unknown, so there is no end to count back from. The required size of 0
    // stands for "cannot be told", not for "nothing needed".
    EXPECT_EQ(ArchiveStorageHeader::GetBlocksInfoOffset(header), ArchiveStorageHeader::kUnknownOffset);
    EXPECT_EQ(ArchiveStorageHeader::GetSizeRequiredToParseHeaderAndBlocksInfo(header), 0u);
}

TEST_F(ArchiveStorageHeaderTest, ResultCodesOfTheReader)
{
    // Each row builds its own bytes and names the code the reader must return. Patched rows start
    // from a valid archive, so the edited field is the one reason for a different result.
    struct Case
    {
        const char* name;
        std::function<Bytes()> make;
        int code;
    };
    Fixtures::CurrentFormOptions plain;
    const Case cases[] = {
        {"valid", [&] { return HeaderTestArchive(plain); }, 0},
        {"version 7",
         [&]
         {
             Bytes b = HeaderTestArchive(plain);
             PutBigEndian32(b, HeaderVersionAt(b), 7);
             return b;
         },
         -1},
        {"uncompressed blob smaller than compressed",
         [&]
         {
             Bytes b = HeaderTestArchive(plain);
             // Offset +12 is the uncompressed blob size; 3 is less than the stored blob takes up.
             PutBigEndian32(b, HeaderSizesAt(b) + 12, 3);
             return b;
         },
         -1},
        {"flag 0x80 with total 0",
         [&]
         {
             Fixtures::CurrentFormOptions o;
             // The blob is found from the total size, so without one a file on disk can never be
             // read and is refused outright.
             o.blobAtEnd = true;
             o.writeTotalSize = false;
             return HeaderTestArchive(o);
         },
         -1},
        {"legacy count above the level count",
         [&]
         {
             Bytes b = Fixtures::BuildLegacyRaw(HeaderTestFiles(), 3);
             // signature, version, two strings, skipped u32, data offset, then the first count
             PutBigEndian32(b, HeaderSizesAt(b) + 8, 2);
             return b;
         },
         1},
        {"cut signature", [&] { return Bytes{'O', 'r', 'v', 'a', 'n', 'e'}; }, -1},
        {"unknown signature", [&] { return Bytes{'O', 'r', 'v', 'a', 'n', 'e', 'X', 0, 0, 0, 0, 6}; }, -1},
        {"blob compressed with LZ4",
         [&]
         {
             Fixtures::CurrentFormOptions o;
             o.blobType = kCompressionLz4HC;
             return HeaderTestArchive(o);
         },
         0},
        {"blob type without decompressor",
         [&]
         {
             Bytes b = HeaderTestArchive(plain);
             // Keeps 0x40 and puts 5 in the compression bits, a type that has no decompressor.
             PutBigEndian32(b, HeaderSizesAt(b) + 16, 0x45);
             return b;
         },
         -1},
        {"blob decompressing to another size",
         [&]
         {
             Fixtures::CurrentFormOptions o;
             o.blobType = kCompressionLz4HC;
             Bytes b = HeaderTestArchive(o);
             const size_t at = HeaderSizesAt(b) + 12;
             // Reads the big-endian size and writes it back one larger. The cast on the top byte
             // keeps the shift by 24 out of signed int. The blob still decompresses, but to one
             // byte less than stated, which gives 1, whereas a stated size below the compressed
             // one gives -1.
             PutBigEndian32(b, at, (uint32_t(b[at]) << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3]) + 1);
             return b;
         },
         1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteBytes("mem:/hdr/case", c.make()));
        ReaderPtr reader;
        EXPECT_EQ(OpenArchive(reader, "mem:/hdr/case"), c.code);
        // The line is logged for -1 and must be absent for 0 and 1. Every row uses the same path
        // and so the same message, which is why the log is cleared after each.
        EXPECT_EQ(Logged("Unable to read header from archive file: mem:/hdr/case"), c.code == -1);
        LoggedLines().clear();
    }
}

TEST_F(ArchiveStorageHeaderTest, ACutAnywhereBeforeTheDataIsNotReadableYet)
{
    for (const bool atEnd : {false, true})
    {
        Fixtures::CurrentFormOptions options;
        options.blobAtEnd = atEnd;
        options.blobType = kCompressionLz4HC;
        const Bytes whole = HeaderTestArchive(options);
        ArchiveStorageHeader::Header header;
        header.compressedBlocksInfoSize = 0;
        // Cuts begin after the signature's terminator, at 9 bytes. A shorter cut is an unknown
        // signature and gives -1, as the "cut signature" row above shows.
        const size_t signatureEnd = std::strlen("OrvaneFS") + 1;
        // With the blob at the end, nothing can be parsed before the last byte has arrived.
        ReaderPtr probe;
        ASSERT_TRUE(WriteBytes("mem:/hdr/whole", whole));
        ASSERT_EQ(OpenArchive(probe, "mem:/hdr/whole"), 0);
        // With the blob in front, the archive opens as soon as the bytes up to the data start are
        // there, even if no data follows.
        const size_t needed = atEnd ? whole.size() : size_t(probe->GetDataStart());
        for (size_t length = signatureEnd; length < needed; ++length)
        {
            ASSERT_TRUE(WriteBytes("mem:/hdr/cut", Bytes(whole.begin(), whole.begin() + length)));
            ReaderPtr reader;
            ASSERT_EQ(OpenArchive(reader, "mem:/hdr/cut"), 1) << "cut at " << length << " of " << needed;
        }
    }
}

TEST_F(ArchiveStorageHeaderTest, WebVersionSixIsTheCurrentForm)
{
    Fixtures::CurrentFormOptions options;
    options.webCompatible = true;
    const Bytes bytes = HeaderTestArchive(options);
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(bytes.data())), "OrvaneWeb");
    ASSERT_TRUE(WriteBytes("mem:/hdr/web6", bytes));
    ReaderPtr reader;
    ASSERT_EQ(OpenArchive(reader, "mem:/hdr/web6"), 0);
    // The reader reports the normal signature although the file says "OrvaneWeb"; the flag checked
    // next is what still tells the two apart.
    EXPECT_EQ(reader->GetHeader().signature, "OrvaneFS");
    EXPECT_TRUE(reader->GetHeader().flags & ArchiveStorageHeader::kHeaderOldWebPluginCompatibility);
    // The blob starts one byte after the flags word.
    EXPECT_EQ(ArchiveStorageHeader::GetBlocksInfoOffset(reader->GetHeader()), HeaderSizesAt(bytes) + 20 + 1);
    ASSERT_EQ(reader->GetDirectoryInfo().nodes.size(), 2u);
    EXPECT_EQ(ReadStream(*reader, 0, 5000), HeaderTestFiles()[0].data);
}

TEST_F(ArchiveStorageHeaderTest, WithoutFlag40TheDirectoryIsEmpty)
{
    Bytes bytes = HeaderTestArchive(Fixtures::CurrentFormOptions());
    // Only the flags word changes. The directory's bytes stay in the file but are no longer looked
    // at.
    PutBigEndian32(bytes, HeaderSizesAt(bytes) + 16, 0);
    ASSERT_TRUE(WriteBytes("mem:/hdr/nodir", bytes));
    ReaderPtr reader;
    ASSERT_EQ(OpenArchive(reader, "mem:/hdr/nodir"), 0);
    // Loaded and empty: a caller waiting for the directory must not wait forever on an archive
    // that has none.
    EXPECT_TRUE(reader->IsDirectoryLoaded());
    EXPECT_TRUE(reader->GetDirectoryInfo().nodes.empty());
    // The blocks are still parsed, and their sizes add up to 5000 + 3000.
    EXPECT_EQ(reader->GetUncompressedSize(), 8000u);
}

TEST_F(ArchiveStorageHeaderTest, LegacyNodeFlagsFollowTheExtension)
{
    std::vector<Fixtures::FixtureFile> files;
    for (const char* path : {"CAB-x", "level0.assets", "a.sharedAssets", "b.resS", "c.Assets", "dir.x/name"})
        files.push_back({path, Bytes(10, 1), 0});
    ASSERT_TRUE(WriteBytes("mem:/hdr/raw", Fixtures::BuildLegacyRaw(files, 3)));
    ReaderPtr reader;
    ASSERT_EQ(OpenArchive(reader, "mem:/hdr/raw"), 0);
    const auto& nodes = reader->GetDirectoryInfo().nodes;
    ASSERT_EQ(nodes.size(), files.size());
    // No extension, .assets and .sharedAssets give 4, and .resS gives 0. The match is
    // case-sensitive, so c.Assets gives 0, and a dot in a folder name, as in dir.x/name, is not an
    // extension.
    const uint32_t expected[] = {4, 4, 4, 0, 0, 4};
    for (size_t i = 0; i < nodes.size(); ++i)
        EXPECT_EQ(nodes[i].flags, expected[i]) << nodes[i].path;
}

// Fed in pieces of every size, the legacy directory comes out the same as read whole, and
// each call takes only whole nodes, so the next resumes where it stopped.
TEST_F(ArchiveStorageHeaderTest, ALegacyDirectoryResumesAcrossPiecesOfAnySize)
{
    std::vector<Fixtures::FixtureFile> files;
    for (const char* path : {"CAB-x", "level0.assets", "b.resS"})
        files.push_back({path, Bytes(10, 1), 0});
    Bytes stream;
    Fixtures::BuildLegacyRaw(files, 3, &stream);
    for (size_t piece : {size_t(1), size_t(3), size_t(9), stream.size()})
    {
        SCOPED_TRACE(piece);
        // Holds the nodes parsed so far between calls, so each piece size needs a fresh one.
        ArchiveStorageHeader::LegacyDirectoryProgress progress;
        Bytes pending;
        int code = 1;
        for (size_t at = 0; at < stream.size() && code == 1; at += piece)
        {
            // The end is clamped to the stream, as the last piece may be shorter.
            pending.insert(pending.end(), stream.begin() + at, stream.begin() + std::min(stream.size(), at + piece));
            size_t consumed = 0;
            // The third argument is the size of the whole stream, not of what has arrived, so the
            // parser can judge the count early. 1 asks for more bytes and 0 ends the loop.
            code = ArchiveStorageHeader::ResumeDirectoryInfo_OrvaneWebAndOrvaneRaw(pending.data(), pending.size(),
                                                                                   stream.size(), progress, consumed);
            // Taken bytes are dropped, while an incomplete node stays in front and is offered
            // again with the next piece appended.
            pending.erase(pending.begin(), pending.begin() + ptrdiff_t(consumed));
        }
        ASSERT_EQ(code, 0);
        ASSERT_EQ(progress.directory.nodes.size(), 3u);
        EXPECT_EQ(progress.directory.nodes[2].path, "b.resS");
        // Every file holds 10 bytes, so neighbouring nodes lie 10 apart.
        EXPECT_EQ(progress.directory.nodes[1].offset, progress.directory.nodes[0].offset + 10);
        EXPECT_EQ(progress.directory.nodes[1].size, 10u);
    }
}

TEST_F(ArchiveStorageHeaderTest, ALegacyDirectoryThatCannotFitIsRefusedBeforeItArrives)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
        uint64_t capacity;
    };
    // One node whose path runs on for 5000 bytes without a terminator. It is refused now, though a
    // terminator could still arrive, so pending data cannot grow without end.
    Bytes longPath = {0, 0, 0, 1};
    longPath.resize(4 + 5000, 'a');
    // A node takes at least 9 bytes, an empty path's terminator and 8 more. Two nodes need 4 + 18
    // = 22 bytes, so a capacity of 21 is refused from the count alone.
    const Case cases[] = {
        {"every bit of the count", {0xFF, 0xFF, 0xFF, 0xFF}, 1u << 20},
        {"one node more than the room holds", {0, 0, 0, 2}, 4 + 17},
        {"a path longer than any the form has", longPath, 1u << 20},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ArchiveStorageHeader::LegacyDirectoryProgress progress;
        size_t consumed = 0;
        EXPECT_EQ(ArchiveStorageHeader::ResumeDirectoryInfo_OrvaneWebAndOrvaneRaw(c.bytes.data(), c.bytes.size(),
                                                                                  c.capacity, progress, consumed),
                  -1);
    }
    // Two empty-path nodes fit 4 + 18 bytes exactly: the count alone is not refused.
    ArchiveStorageHeader::LegacyDirectoryProgress progress;
    size_t consumed = 0;
    const Bytes count = {0, 0, 0, 2};
    EXPECT_EQ(ArchiveStorageHeader::ResumeDirectoryInfo_OrvaneWebAndOrvaneRaw(count.data(), count.size(), 4 + 18,
                                                                              progress, consumed),
              1);
    // The count has been taken, so the next call starts at the first node.
    EXPECT_EQ(consumed, 4u);
}

TEST_F(ArchiveStorageHeaderTest, RefusesDirectoriesAndBlocksADownloadCannotBeTrustedWith)
{
    struct Case
    {
        const char* name;
        std::function<void(Bytes& stream, ArchiveStorageHeader::DirectoryInfo&, Fixtures::CurrentFormOptions&)> edit;
    };
    // The nodes cover 0 to 4999 and 5000 to 7999 of an 8000-byte stream, so one byte more on the
    // second runs past the end. The wrapping offset is 2^64 - 3; adding the size of 3000 overflows
    // to 2997, which would pass a check that only compares the sum with 8000.
    const Case cases[] = {
        {"node past the stream", [](Bytes&, auto& d, auto&) { d.nodes[1].size += 1; }},
        {"node offset wrapping", [](Bytes&, auto& d, auto&) { d.nodes[1].offset = ~uint64_t(0) - 2; }},
        {"empty path", [](Bytes&, auto& d, auto&) { d.nodes[0].path.clear(); }},
        {"absolute path", [](Bytes&, auto& d, auto&) { d.nodes[0].path = "/etc/x"; }},
        {"dot-dot component", [](Bytes&, auto& d, auto&) { d.nodes[0].path = "a/../../x"; }},
        {"dot component", [](Bytes&, auto& d, auto&) { d.nodes[0].path = "./x"; }},
        {"chunk above the limit",
         [](Bytes& s, auto& d, auto& o)
         {
             // Stream and chunk size are both one byte above the limit, so a single block holds
             // everything. With the nodes cleared, that block is all there is to refuse.
             s = PatternBytes(ArchiveStorageHeader::kMaxChunkBlockSize + 1, 3, true);
             d.nodes.clear();
             o.chunkSize = ArchiveStorageHeader::kMaxChunkBlockSize + 1;
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ArchiveStorageHeader::DirectoryInfo directory;
        Bytes stream = Fixtures::ConcatenateFiles(HeaderTestFiles(), directory);
        Fixtures::CurrentFormOptions options;
        c.edit(stream, directory, options);
        ASSERT_TRUE(WriteBytes("mem:/hdr/bad", Fixtures::BuildCurrentForm(stream, directory, options)));
        ReaderPtr reader;
        EXPECT_EQ(OpenArchive(reader, "mem:/hdr/bad"), -1);
    }

    // Compressed sizes beyond the total size, and a block count the blob cannot hold.
    Bytes bytes = HeaderTestArchive(Fixtures::CurrentFormOptions());
    Bytes shrunk = bytes;
    // Offset +4 is the low half of the 64-bit total size, whose high half is 0 for an archive this
    // small. The total now ends 10 bytes before the data does.
    PutBigEndian32(shrunk, HeaderSizesAt(shrunk) + 4, uint32_t(bytes.size() - 10));
    ASSERT_TRUE(WriteBytes("mem:/hdr/total", shrunk));
    ReaderPtr reader;
    EXPECT_EQ(OpenArchive(reader, "mem:/hdr/total"), -1);
    Bytes counted = bytes;
    const ArchiveStorageHeader::Header header;
    // Skips the 20 bytes of fixed fields and the blob's 16 leading bytes to reach the block count.
    // At 10 bytes each, 0x10000000 blocks would need about 2.5 GiB, so the count has to be checked
    // against the blob before memory is reserved for it.
    PutBigEndian32(counted, HeaderSizesAt(counted) + 20 + 16, 0x10000000);
    ASSERT_TRUE(WriteBytes("mem:/hdr/count", counted));
    EXPECT_EQ(OpenArchive(reader, "mem:/hdr/count"), -1);
}
// A chunk is decoded whole into a buffer of its stated size, so the stated size may be no more
// than its stored bytes can decode to; a streamed block is decoded a window at a time and keeps
// its claim. The bound holds the densest real data: a mebibyte of zeros from each encoder.
TEST(ArchiveStorageHeaderLimits, AChunkMayStateNoMoreThanItsBytesCanDecodeTo)
{
    const Bytes zeros(1u << 20, 0);
    uint16_t lz4Flags = 0, lzmaFlags = 0;
    const Bytes lz4 = Fixtures::EncodeBlock(kCompressionLz4, zeros.data(), zeros.size(), lz4Flags);
    const Bytes lzma = Fixtures::EncodeBlock(kCompressionLzma, zeros.data(), zeros.size(), lzmaFlags);
    // Makes sure the blocks really were compressed; a block stored raw would make the bounds below
    // prove nothing.
    ASSERT_EQ(lz4Flags & ArchiveStorageHeader::kBlockCompressionMask, kCompressionLz4);
    ASSERT_EQ(lzmaFlags & ArchiveStorageHeader::kBlockCompressionMask, kCompressionLzma);
    EXPECT_GE(MaxDecompressedSize(kCompressionLz4, lz4.size()), zeros.size());
    EXPECT_GE(MaxDecompressedSize(kCompressionLzma, lzma.size()), zeros.size());

    // Rows come in pairs at the bound and one byte past it, which fixes the exact limit. The LZ4HC
    // row claims 16 MiB from 40 bytes, over 400000 to one, where LZ4 cannot exceed about 255 to
    // one. The streamed row claims 512 MiB and still passes, as that output never sits in one
    // buffer.
    struct Case
    {
        const char* name;
        uint16_t flags;
        uint32_t compressed;
        uint32_t uncompressed;
        int expected;
    } cases[] = {
        {"LZ4 chunk at its bound", kCompressionLz4, 40, uint32_t(MaxDecompressedSize(kCompressionLz4, 40)), 0},
        {"LZ4 chunk past it", kCompressionLz4, 40, uint32_t(MaxDecompressedSize(kCompressionLz4, 40)) + 1, -1},
        {"LZ4 high-compression chunk past it", kCompressionLz4HC, 40, 16u << 20, -1},
        {"LZMA chunk at its bound", kCompressionLzma, 100, uint32_t(MaxDecompressedSize(kCompressionLzma, 100)), 0},
        {"LZMA chunk past it", kCompressionLzma, 100, uint32_t(MaxDecompressedSize(kCompressionLzma, 100)) + 1, -1},
        {"stored chunk", kCompressionNone, 40, 40, 0},
        {"streamed LZMA claim", uint16_t(uint32_t(kCompressionLzma) | uint32_t(ArchiveStorageHeader::kBlockStreamed)), 40, 512u << 20, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ArchiveStorageHeader::Header header;
        header.size = 0; // no total to check the blocks against
        ArchiveStorageHeader::BlocksInfo blocks;
        ArchiveStorageHeader::StorageBlock block;
        block.flags = c.flags;
        block.compressedSize = c.compressed;
        block.uncompressedSize = c.uncompressed;
        blocks.blocks.push_back(block);
        EXPECT_EQ(ArchiveStorageHeader::ValidateBlocks(header, blocks, 0), c.expected);
    }
}
} // namespace
