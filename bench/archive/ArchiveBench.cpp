// Reading an archive's uncompressed stream through the reader, against the raw decoder over
// the same stored blocks. Goals: at least 0.8x the raw throughput for LZ4 chunks and for a
// streamed LZMA block.
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/Compression/Compression.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "bench/common/BenchSmoke.h"
#include "tools/archive-fixtures/ArchiveFixtures.h"

#include <benchmark/benchmark.h>
#include <lz4.h>
#include <lzma/LzmaDec.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

Bytes BenchStream(size_t size)
{
    Bytes bytes(size);
    uint32_t state = 12345;
    for (size_t i = 0; i < size; ++i)
    {
        state = state * 1664525u + 1013904223u;
        // Text-like: runs of a small alphabet with occasional noise.
        bytes[i] = (state >> 28) == 0 ? uint8_t(state >> 16) : uint8_t("archive block data "[(i / 3) % 19]);
    }
    return bytes;
}

struct BenchArchive
{
    Bytes file;
    Bytes stream;
    ArchiveStorageHeader::BlocksInfo blocks;
    uint64_t dataStart = 0;
    ArchiveStorageReader* reader = nullptr;
};

BenchArchive& GetBenchArchive(bool lzma)
{
    static BenchArchive s_Archives[2];
    BenchArchive& archive = s_Archives[lzma ? 1 : 0];
    if (archive.reader != nullptr)
        return archive;
    // The program's start has started the file system; the memory mount (counted) is the rows' own.
    if (!FileSystemIsMounted())
        FileSystem::Start();
    GetFileSystem().MountMemoryFileSystem();
    // A smoke run reads a stream of a few chunks: coding 80 MB under the sanitizers took most of
    // its time, and the reads take the same paths at any count of chunks.
    archive.stream = BenchStream(lzma ? size_t(BenchSmoke::Size(16 << 20, 512 << 10))
                                      : size_t(BenchSmoke::Size(64 << 20, 1 << 20)));
    ArchiveStorageHeader::DirectoryInfo directory;
    ArchiveStorageHeader::Node node;
    node.size = archive.stream.size();
    node.path = "CAB-bench";
    directory.nodes.push_back(node);
    ArchiveFixtures::CurrentFormOptions options;
    options.blockType = lzma ? kCompressionLzma : kCompressionLz4;
    options.streamed = lzma;
    options.chunkSize = 128 * 1024;
    archive.file = ArchiveFixtures::BuildCurrentForm(archive.stream, directory, options);
    const char* path = lzma ? "mem:/bench/lzma" : "mem:/bench/lz4";
    FileAccessor out;
    uint64_t written = 0;
    if (!out.Open(path, kFilePermissionWrite) || !out.Write(archive.file.size(), archive.file.data(), &written) ||
        !out.Close())
        std::abort();
    archive.reader = ORVANE_NEW(ArchiveStorageReader, kMemFile)();
    if (archive.reader->Initialize(path, 0) != 0)
        std::abort();
    archive.blocks = archive.reader->GetBlocksInfo();
    archive.dataStart = archive.reader->GetDataStart();
    return archive;
}

// The whole stream through the reader in 128 KiB reads, front to back (a streamed block then
// decodes once per pass).
void BenchReadThroughReader(benchmark::State& state, bool lzma)
{
    BenchArchive& archive = GetBenchArchive(lzma);
    Bytes out(128 * 1024);
    for (auto _ : state)
    {
        for (uint64_t at = 0; at < archive.stream.size(); at += out.size())
        {
            uint64_t read = 0;
            if (!archive.reader->Read(at, out.size(), out.data(), &read))
                std::abort();
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(archive.stream.size()));
}

void BM_ReaderLz4Chunks(benchmark::State& state)
{
    BenchReadThroughReader(state, false);
}
BENCHMARK(BM_ReaderLz4Chunks)->Unit(benchmark::kMillisecond);

void BM_RawLz4DecompressSafe(benchmark::State& state)
{
    BenchArchive& archive = GetBenchArchive(false);
    Bytes out(128 * 1024);
    for (auto _ : state)
    {
        uint64_t stored = archive.dataStart;
        for (const ArchiveStorageHeader::StorageBlock& block : archive.blocks.blocks)
        {
            const char* source = reinterpret_cast<const char*>(archive.file.data() + stored);
            if (block.compressedSize == block.uncompressedSize)
                std::memcpy(out.data(), source, block.uncompressedSize);
            else if (LZ4_decompress_safe(source, reinterpret_cast<char*>(out.data()), int(block.compressedSize),
                                         int(out.size())) != int(block.uncompressedSize))
                std::abort();
            stored += block.compressedSize;
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(archive.stream.size()));
}
BENCHMARK(BM_RawLz4DecompressSafe)->Unit(benchmark::kMillisecond);

void BM_ReaderLzmaStream(benchmark::State& state)
{
    BenchReadThroughReader(state, true);
}
BENCHMARK(BM_ReaderLzmaStream)->Unit(benchmark::kMillisecond);

void* BenchLzmaAlloc(void*, size_t size)
{
    return std::malloc(size);
}
void BenchLzmaFree(void*, void* address)
{
    std::free(address);
}

void BM_RawLzmaDecode(benchmark::State& state)
{
    BenchArchive& archive = GetBenchArchive(true);
    ISzAlloc alloc = {&BenchLzmaAlloc, &BenchLzmaFree};
    Bytes out(archive.stream.size());
    const ArchiveStorageHeader::StorageBlock& block = archive.blocks.blocks[0];
    const Byte* source = archive.file.data() + archive.dataStart;
    for (auto _ : state)
    {
        SizeT outLength = out.size();
        SizeT inLength = block.compressedSize - LZMA_PROPS_SIZE;
        ELzmaStatus status;
        if (LzmaDecode(out.data(), &outLength, source + LZMA_PROPS_SIZE, &inLength, source, LZMA_PROPS_SIZE,
                       LZMA_FINISH_ANY, &status, &alloc) != SZ_OK ||
            outLength != out.size())
            std::abort();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(archive.stream.size()));
}
BENCHMARK(BM_RawLzmaDecode)->Unit(benchmark::kMillisecond);

// Streams whose properties ask for the largest literal table (lc 8, lp 4: 6 MiB of
// probabilities): a few bytes of a crafted stream (argument 0) and 256 KiB of the bench data
// coded that way (argument 1), in one call into a buffer of the stream's size, by the engine's
// decompressor against the SDK's own one-call decode. The SDK sets the whole table before the
// first symbol; the engine sets what the stream reaches.
Bytes LargestTableStream(bool whole)
{
    if (whole)
    {
        const Bytes plain = BenchStream(256 * 1024);
        return ArchiveFixtures::LzmaEncodeWith(plain.data(), plain.size(), 8, 4, 0);
    }
    Bytes coded = {uint8_t(8 + 9 * 4), 0x00, 0x10, 0x00, 0x00, 0x00};
    uint32_t noise = 7;
    for (int i = 0; i < 12; ++i)
    {
        noise = noise * 1664525u + 1013904223u;
        coded.push_back(uint8_t(noise >> 24));
    }
    return coded;
}

void BM_LzmaLargestTable(benchmark::State& state)
{
    const Bytes coded = LargestTableStream(state.range(0) != 0);
    IDecompressor* decompressor = CreateDecompressor(kCompressionLzma, kMemFile);
    Bytes out(256 * 1024);
    for (auto _ : state)
    {
        unsigned long inLength = coded.size(), outLength = out.size();
        benchmark::DoNotOptimize(decompressor->DecompressMemory(coded.data(), &inLength, out.data(), &outLength));
        benchmark::ClobberMemory();
    }
    ORVANE_DELETE(decompressor, kMemFile);
}
BENCHMARK(BM_LzmaLargestTable)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_RawLzmaLargestTable(benchmark::State& state)
{
    const Bytes coded = LargestTableStream(state.range(0) != 0);
    ISzAlloc alloc = {&BenchLzmaAlloc, &BenchLzmaFree};
    Bytes out(256 * 1024);
    for (auto _ : state)
    {
        SizeT outLength = out.size();
        SizeT inLength = coded.size() - LZMA_PROPS_SIZE;
        ELzmaStatus status;
        benchmark::DoNotOptimize(LzmaDecode(out.data(), &outLength, coded.data() + LZMA_PROPS_SIZE, &inLength,
                                            coded.data(), LZMA_PROPS_SIZE, LZMA_FINISH_ANY, &status, &alloc));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RawLzmaLargestTable)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
} // namespace
