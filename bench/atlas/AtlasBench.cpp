// 256 RGBA32 textures of 8 to 64 pixels a side packed with 2 pixels of padding. PackTextureAtlas
// sorts, packs into its tree (growing the atlas until everything fits), allocates and clears the
// atlas and copies every texture into it (converting to the atlas's ARGB32). The baselines pack
// the same padded rectangles with stb_rect_pack into the same atlas size: alone, and followed by
// a row-by-row memcpy of the same pixels into a cleared buffer (no conversion).
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TexturePacking.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <benchmark/benchmark.h>

#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>

#include <cstring>
#include <random>
#include <vector>

namespace
{
// Times the engine's atlas packer against stb_rect_pack on one shared set of textures. Inputs is
// built on first use: it makes the textures from a fixed seed, then runs PackTextureAtlas once to
// learn the atlas size that the stb benchmarks use as their target. StbPack does the packing for
// both stb rows, and the copying row then uses each rectangle's id to find the pixels that belong
// to it.
constexpr int kCount = 256;
constexpr int kPadding = 2;

struct Inputs
{
    // Entry i here and entry i of pixels describe the same image; StbPack carries i through the
    // packer as the rectangle's id.
    std::vector<Texture2D*> textures;
    std::vector<std::vector<ColorRGBA32>> pixels;
    int atlasWidth = 0, atlasHeight = 0;

    Inputs()
    {
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        InitializeObjectModel([] {});
        // Inputs opens no graphics device, so the limit is set by hand, to the same 4096 that is
        // passed to PackTextureAtlas.
        GetGraphicsCaps().maxTextureSize = 4096;
        std::mt19937 random(11);
        for (int i = 0; i < kCount; ++i)
        {
            // The remainder is 0 to 56, giving sides of 8 to 64. The width is drawn before the
            // height, and the fixed seed makes the sizes the same on every run.
            const int w = 8 + static_cast<int>(random() % 57), h = 8 + static_cast<int>(random() % 57);
            auto* t = static_cast<Texture2D*>(Object::Produce(kClassTexture2D, 0, kMemTexture, kCreateObjectDefault));
            t->InitTexture(w, h, kTexFormatRGBA32, 0, 1, 1);
            // With 256 textures, i just fits a byte, so each texture has its own first component.
            pixels.emplace_back(static_cast<size_t>(w) * h, ColorRGBA32(static_cast<uint8_t>(i), 1, 2, 255));
            t->SetPixels32(0, pixels.back().data(), w * h);
            textures.push_back(t);
        }
        auto* atlas = static_cast<Texture2D*>(Object::Produce(kClassTexture2D, 0, kMemTexture, kCreateObjectDefault));
        std::vector<Rectf> rects(kCount);
        // Only the resulting size is kept; the atlas and its rectangles are thrown away.
        PackTextureAtlas(atlas, 4096, kCount, textures.data(), rects.data(), kPadding, false);
        atlasWidth = atlas->GetDataWidth();
        atlasHeight = atlas->GetDataHeight();
        DestroySingleObject(atlas);
    }
};

const Inputs& Get()
{
    static const Inputs inputs;
    return inputs;
}

void BM_PackTextureAtlas(benchmark::State& state)
{
    const Inputs& in = Get();
    auto* atlas = static_cast<Texture2D*>(Object::Produce(kClassTexture2D, 0, kMemTexture, kCreateObjectDefault));
    std::vector<Rectf> rects(kCount);
    for (auto _ : state)
    {
        if (!PackTextureAtlas(atlas, 4096, kCount, in.textures.data(), rects.data(), kPadding, false))
            state.SkipWithError("did not fit");
        benchmark::DoNotOptimize(rects.data());
    }
    state.SetLabel(std::to_string(in.atlasWidth) + "x" + std::to_string(in.atlasHeight));
    DestroySingleObject(atlas);
}

// Refills every rectangle and starts a new context on each call, so no call depends on the
// placement left by the last. True means every rectangle found a place. Padding is added to the
// size, so a texture 64 wide asks for 66 and its spare columns lie on the right.
bool StbPack(const Inputs& in, std::vector<stbrp_rect>& rects, std::vector<stbrp_node>& nodes)
{
    for (int i = 0; i < kCount; ++i)
    {
        rects[i].id = i;
        rects[i].w = in.textures[i]->GetDataWidth() + kPadding;
        rects[i].h = in.textures[i]->GetDataHeight() + kPadding;
    }
    stbrp_context context;
    stbrp_init_target(&context, in.atlasWidth, in.atlasHeight, nodes.data(), static_cast<int>(nodes.size()));
    return stbrp_pack_rects(&context, rects.data(), kCount) != 0;
}

void BM_StbRectPack(benchmark::State& state)
{
    const Inputs& in = Get();
    std::vector<stbrp_rect> rects(kCount);
    // One node per atlas column lets stb place rectangles at exact widths; with fewer it may round
    // widths up.
    std::vector<stbrp_node> nodes(static_cast<size_t>(in.atlasWidth));
    for (auto _ : state)
    {
        if (!StbPack(in, rects, nodes))
            state.SkipWithError("did not fit");
        benchmark::DoNotOptimize(rects.data());
    }
}

void BM_StbRectPackAndCopy(benchmark::State& state)
{
    const Inputs& in = Get();
    std::vector<stbrp_rect> rects(kCount);
    std::vector<stbrp_node> nodes(static_cast<size_t>(in.atlasWidth));
    std::vector<ColorRGBA32> atlas;
    for (auto _ : state)
    {
        if (!StbPack(in, rects, nodes))
            state.SkipWithError("did not fit");
        // Refills the whole atlas each time, as the engine's row also clears its own. The size
        // never changes, so only the first pass allocates.
        atlas.assign(static_cast<size_t>(in.atlasWidth) * in.atlasHeight, ColorRGBA32());
        for (const stbrp_rect& r : rects)
        {
            // Takes the padding off again, leaving the texture's own size for the copy.
            const int w = r.w - kPadding, h = r.h - kPadding;
            const ColorRGBA32* from = in.pixels[r.id].data();
            // Source rows are w pixels apart and atlas rows atlasWidth apart. In an atlas 1024
            // wide, row 1 of a rectangle at (10, 20) starts at 10 + 21 * 1024 = 21514.
            for (int y = 0; y < h; ++y)
                std::memcpy(&atlas[static_cast<size_t>(r.x + (r.y + y) * in.atlasWidth)], from + y * w,
                            static_cast<size_t>(w) * sizeof(ColorRGBA32));
        }
        benchmark::DoNotOptimize(atlas.data());
    }
}
} // namespace

BENCHMARK(BM_PackTextureAtlas);
BENCHMARK(BM_StbRectPack);
BENCHMARK(BM_StbRectPackAndCopy);
