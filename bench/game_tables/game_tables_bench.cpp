// The first lookup of a generated 20,000-section INI asset through the game's INI reader (GB
// decode, parse, one section found), against libinih parsing the same text; and the GB decode of
// 1 MB against raw iconv. Goals: within 2x and 1.2x of the baselines.
#include "game/GameLogic/VqAniFile.h"
#include "game/Network/StringEncodingConvert.h"

#include <benchmark/benchmark.h>

#include <iconv.h>

#include <memory>
#include <string>
#include <vector>

#if defined(ORVANE_BENCH_HAS_INIH)
#include <ini.h>
#endif

namespace
{
std::vector<uint8_t> IniAsset()
{
    std::string text;
    for (int s = 0; s < 20000; ++s)
    {
        text += "[item" + std::to_string(1000000 + s) + "]\n";
        text += "frames=1\n";
        text += "path=item/icon" + std::to_string(s) + ".tga\n";
    }
    return std::vector<uint8_t>(text.begin(), text.end());
}

// 1 MB of GB text: two-byte characters mixed with ASCII, as the game's text tables hold.
std::vector<uint8_t> GbMegabyte()
{
    static const uint8_t kPiece[] = {0xD6, 0xD0, 0xCE, 0xC4, ' ', 'a', '=', '1', 0xC3, 0xFB, '\n'};
    std::vector<uint8_t> bytes;
    while (bytes.size() + sizeof(kPiece) <= (1u << 20))
        bytes.insert(bytes.end(), kPiece, kPiece + sizeof(kPiece));
    return bytes;
}

void BM_VqAniFileFirstLookup(benchmark::State& state)
{
    const std::vector<uint8_t> asset = IniAsset();
    for (auto _ : state)
    {
        auto file = std::make_unique<GameLogic::VqAniFile>();
        file->LoadIniFile(&asset);
        benchmark::DoNotOptimize(file->Find("item1019999"));
        // The game keeps its files for the life of the tables: freeing one is no part of a lookup.
        state.PauseTiming();
        file.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(asset.size()));
}
BENCHMARK(BM_VqAniFileFirstLookup)->Unit(benchmark::kMillisecond);

#if defined(ORVANE_BENCH_HAS_INIH)
void BM_InihParse(benchmark::State& state)
{
    const std::vector<uint8_t> asset = IniAsset();
    const std::string text(asset.begin(), asset.end());
    for (auto _ : state)
    {
        size_t entries = 0;
        ini_parse_string(
            text.c_str(),
            [](void* user, const char*, const char*, const char*) -> int
            {
                ++*static_cast<size_t*>(user);
                return 1;
            },
            &entries);
        benchmark::DoNotOptimize(entries);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(asset.size()));
}
BENCHMARK(BM_InihParse)->Unit(benchmark::kMillisecond);
#endif

void BM_GbDecode(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = GbMegabyte();
    for (auto _ : state)
        benchmark::DoNotOptimize(Network::StringEncodingConvert::GetUniStr(bytes.data(), bytes.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_GbDecode)->Unit(benchmark::kMillisecond);

void BM_RawIconv(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = GbMegabyte();
    std::vector<char> out(bytes.size() * 2);
    for (auto _ : state)
    {
        iconv_t cd = iconv_open("UTF-8", Network::StringEncodingConvert::kGbCodePage);
        char* in = reinterpret_cast<char*>(const_cast<uint8_t*>(bytes.data()));
        size_t inLeft = bytes.size();
        char* outPtr = out.data();
        size_t outLeft = out.size();
        iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        iconv_close(cd);
        benchmark::DoNotOptimize(outPtr);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_RawIconv)->Unit(benchmark::kMillisecond);
} // namespace
