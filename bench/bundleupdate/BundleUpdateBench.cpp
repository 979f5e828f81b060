// A 20 MB bundle as the update server serves it (LZMA single stream with its size header),
// stored through the resource update's path (decode, then replace the cache file) against the
// SDK's LzmaDecode of the same bytes into memory.
#include "bench/common/BenchSmoke.h"
#include "game/Global/ResUpdateInfo.h"

#include <benchmark/benchmark.h>
#include <lzma/LzmaDec.h>
#include <lzma/LzmaEnc.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

void* BenchAlloc(void*, size_t size)
{
    return std::malloc(size);
}
void BenchFree(void*, void* address)
{
    std::free(address);
}
ISzAlloc g_Alloc = {&BenchAlloc, &BenchFree};

// A smoke run stores a bundle of a few coder blocks: coding 20 MB under the sanitizers took most
// of its time, and the rows' paths do not depend on the size.
const size_t kBundleBytes = size_t(BenchSmoke::Size(20 << 20, 256 << 10));

// Bundle-like content: runs of structured records with noise, so the coder works (not all
// repeats, not all entropy).
Bytes MakePlain()
{
    Bytes plain(kBundleBytes);
    uint32_t state = 12345;
    for (size_t i = 0; i < plain.size(); ++i)
    {
        state = state * 1103515245u + 12345u;
        const uint8_t noise = static_cast<uint8_t>(state >> 24);
        plain[i] = (i % 64 < 40) ? static_cast<uint8_t>("orvane bundle record "[i % 21] + (i / 4096) % 3)
                                 : static_cast<uint8_t>(noise & 0x3f);
    }
    return plain;
}

struct Served
{
    Bytes plain;
    Bytes served;
};

const Served& GetServed()
{
    static const Served s = []
    {
        Served out;
        out.plain = MakePlain();
        CLzmaEncProps props;
        LzmaEncProps_Init(&props);
        props.level = 1;
        props.dictSize = 1u << 20;
        Bytes coded(out.plain.size() + out.plain.size() / 3 + 256);
        SizeT codedSize = coded.size();
        Byte header[LZMA_PROPS_SIZE];
        SizeT headerSize = LZMA_PROPS_SIZE;
        if (LzmaEncode(coded.data(), &codedSize, out.plain.data(), out.plain.size(), &props, header, &headerSize, 0,
                       nullptr, &g_Alloc, &g_Alloc) != SZ_OK)
            std::abort();
        out.served.assign(header, header + LZMA_PROPS_SIZE);
        for (int i = 0; i < 8; ++i)
            out.served.push_back(static_cast<uint8_t>(uint64_t(out.plain.size()) >> (8 * i)));
        out.served.insert(out.served.end(), coded.begin(), coded.begin() + static_cast<long>(codedSize));
        return out;
    }();
    return s;
}

void BM_UpdatePathStore(benchmark::State& state)
{
    const Served& s = GetServed();
    const std::string path = (std::filesystem::temp_directory_path() / "bench-bundleupdate" / "res/ui.ab").string();
    for (auto _ : state)
    {
        if (StoreLzmaBundle(s.served.data(), s.served.size(), path) != kLzmaBundleOk)
            std::abort();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.plain.size()));
    std::filesystem::remove_all(std::filesystem::temp_directory_path() / "bench-bundleupdate");
}
BENCHMARK(BM_UpdatePathStore)->Unit(benchmark::kMillisecond);

void BM_UpdatePathDecode(benchmark::State& state)
{
    const Served& s = GetServed();
    Bytes out;
    for (auto _ : state)
    {
        if (DecompressLzmaBundle(s.served.data(), s.served.size(), out) != kLzmaBundleOk)
            std::abort();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.plain.size()));
}
BENCHMARK(BM_UpdatePathDecode)->Unit(benchmark::kMillisecond);

void BM_RawLzmaDecode(benchmark::State& state)
{
    const Served& s = GetServed();
    Bytes out(s.plain.size());
    for (auto _ : state)
    {
        SizeT outLength = out.size();
        SizeT inLength = s.served.size() - kLzmaBundleHeaderSize;
        ELzmaStatus status;
        if (LzmaDecode(out.data(), &outLength, s.served.data() + kLzmaBundleHeaderSize, &inLength, s.served.data(),
                       LZMA_PROPS_SIZE, LZMA_FINISH_ANY, &status, &g_Alloc) != SZ_OK ||
            outLength != out.size())
            std::abort();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.plain.size()));
}
BENCHMARK(BM_RawLzmaDecode)->Unit(benchmark::kMillisecond);
} // namespace
