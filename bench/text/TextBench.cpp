// Text of 10,000 characters drawn from about 1,000 distinct DejaVu Sans characters at size 16:
// laid out cold (every glyph rasterised through FreeType, packed into the atlas and uploaded,
// the atlas rebuilt and grown as it fills), against the least any text engine must do, a loop
// of FreeType's FT_Load_Char with rendering over the distinct characters; and laid out warm,
// in a warm font with every cache emptied before each layout.
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/TextRendering/DynamicFontData.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/FontPlatform.h"
#include "Runtime/TextRendering/TextGenerator.h"
#include "Runtime/Utilities/LogAssert.h"
#include "bench/common/NoPlatformFonts.h"

#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <vector>

namespace
{
constexpr int kFontSize = 16;
constexpr int kDistinct = 1000;
constexpr int kTextLength = 10000;
const char* const kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Sub-image uploads copied into a CPU copy of the atlas, as a driver copies them.
class CpuTextureDevice : public GfxDeviceNull
{
public:
    void UploadTextureSubData2D(TextureID, const uint8_t* data, int, int, int x, int y, int width, int height,
                                TextureFormat, int) override
    {
        const size_t needed = static_cast<size_t>(y + height) * kRowBytes;
        if (m_Pixels.size() < needed)
            m_Pixels.resize(needed);
        for (int row = 0; row < height; ++row)
            std::memcpy(&m_Pixels[static_cast<size_t>(y + row) * kRowBytes + static_cast<size_t>(x)],
                        data + static_cast<size_t>(row) * static_cast<size_t>(width), static_cast<size_t>(width));
    }

private:
    static constexpr size_t kRowBytes = 4096;
    std::vector<uint8_t> m_Pixels;
};

struct TextScene
{
    CpuTextureDevice device;
    std::vector<char> fontData;
    std::vector<unsigned> distinct;
    std::vector<uint16_t> text;
    FT_Library library = nullptr;
    FT_Face face = nullptr;

    TextScene()
    {
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        TextRenderingPrivate::SetFontPlatformOperations(&BenchFonts::kNoPlatformFonts);
        InitializeObjectModel(
            []()
            {
                RegisterClass_Material();
                RegisterClass_Font();
            });
        GetGraphicsCaps().maxTextureSize = 4096;
        SetGfxDevice(&device);
        std::ifstream in(kFontPath, std::ios::binary);
        fontData.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        FT_Init_FreeType(&library);
        FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(fontData.data()),
                           static_cast<FT_Long>(fontData.size()), 0, &face);
        // The first 1,000 characters the face has after the space: Latin, Greek, Cyrillic...
        for (unsigned ch = 0x21; face != nullptr && distinct.size() < kDistinct && ch < 0x10000; ++ch)
        {
            if (FT_Get_Char_Index(face, ch) != 0)
                distinct.push_back(ch);
        }
        for (int i = 0; i < kTextLength; ++i)
            text.push_back(i % 9 == 8 ? uint16_t(' ') : static_cast<uint16_t>(distinct[size_t(i) % distinct.size()]));
    }

    TextRenderingPrivate::Font* NewFont()
    {
        using TextRenderingPrivate::Font;
        auto* texture =
            static_cast<Texture2D*>(Object::Produce(kClassTexture2D, 0, kMemBaseObject, kCreateObjectDefault));
        auto* font = static_cast<Font*>(Object::Produce(Font::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        font->Reset();
        font->SetTexture(texture);
        font->SetConvertCase(TextRenderingPrivate::kDynamicFont);
        font->SetFontSize(kFontSize);
        font->GetFontData() = fontData;
        font->AwakeFromLoad(kDefaultAwakeFromLoad);
        return font;
    }

    static void DeleteFont(TextRenderingPrivate::Font* font)
    {
        Texture* texture = font->GetTexture();
        delete_object_internal(font);
        if (texture != nullptr)
            delete_object_internal(texture);
    }

    // What the generator's set-up caches: the space, then the text.
    bool Cache(TextRenderingPrivate::Font* font)
    {
        const uint16_t space = ' ';
        return font->CacheFontForText(&space, 1, 0, 1.0f, 0, {}) &&
               font->CacheFontForText(text.data(), static_cast<int>(text.size()), 0, 1.0f, 0, {});
    }

    // One layout of the whole text; answers the number of quads.
    int Layout(TextRenderingPrivate::Font* font, dynamic_array<UI::UIVertex>& vertices)
    {
        // Borrowed: the layout reads the text in place.
        UTF16String string;
        string.text = reinterpret_cast<const UTF16*>(text.data());
        string.length = static_cast<int>(text.size());
        vertices.resize_uninitialized(text.size() * 4 + 4);
        TextRenderingPrivate::NativeTextGenerator generator(string, font, ColorRGBA32(255, 255, 255, 255), 0, 1.0f,
                                                            Vector2f(800.0f, FLT_MAX), false, 0, 1.0f, 0, 4, true, 1.0f,
                                                            1.0f, true, false, &vertices);
        generator.Setup();
        generator.ProcessString();
        return generator.GetQuadCount();
    }
};

TextScene& Scene()
{
    static TextScene scene;
    return scene;
}

void BM_TextColdLayout(benchmark::State& state)
{
    TextScene& scene = Scene();
    dynamic_array<UI::UIVertex> vertices;
    for (auto _ : state)
    {
        state.PauseTiming();
        TextRenderingPrivate::Font* font = scene.NewFont();
        state.ResumeTiming();
        benchmark::DoNotOptimize(scene.Layout(font, vertices));
        state.PauseTiming();
        TextScene::DeleteFont(font);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kTextLength);
}
BENCHMARK(BM_TextColdLayout)->Unit(benchmark::kMillisecond);

// The font cache's share of the cold layout: the same two caching calls the generator makes
// before it lays the text out, into a new dynamic font each iteration.
void BM_TextColdCache(benchmark::State& state)
{
    TextScene& scene = Scene();
    for (auto _ : state)
    {
        state.PauseTiming();
        TextRenderingPrivate::Font* font = scene.NewFont();
        state.ResumeTiming();
        benchmark::DoNotOptimize(scene.Cache(font));
        state.PauseTiming();
        TextScene::DeleteFont(font);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kTextLength);
}
BENCHMARK(BM_TextColdCache)->Unit(benchmark::kMillisecond);

// The baseline: FreeType loading and rendering each distinct character once at the same size.
void BM_FreeTypeLoadCharLoop(benchmark::State& state)
{
    TextScene& scene = Scene();
    FT_Set_Char_Size(scene.face, 0, kFontSize * 64, 72, 72);
    for (auto _ : state)
    {
        for (unsigned ch : scene.distinct)
        {
            FT_Load_Char(scene.face, ch, FT_LOAD_NO_HINTING | FT_LOAD_RENDER);
            benchmark::DoNotOptimize(scene.face->glyph->bitmap.buffer);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(scene.distinct.size()));
}
BENCHMARK(BM_FreeTypeLoadCharLoop)->Unit(benchmark::kMillisecond);

double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The cold layout against its baseline, the two alternated within each iteration and each timed
// in this thread's CPU time: on a shared host whose speed swings within seconds, rows run apart
// meet different hosts, while these two meet the same one, which makes it the row to compare two
// programs by. Its ratio runs under that of the two rows apart, whichever of the two goes first:
// the loop run alone finds its face's data and FreeType's state in the caches where the last of
// its iterations left them, and here a layout has run over them in between.
void BM_TextColdLayoutOverLoadCharLoop(benchmark::State& state)
{
    TextScene& scene = Scene();
    FT_Set_Char_Size(scene.face, 0, kFontSize * 64, 72, 72);
    dynamic_array<UI::UIVertex> vertices;
    double ours = 0.0, peer = 0.0;
    for (auto _ : state)
    {
        TextRenderingPrivate::Font* font = scene.NewFont();
        const double start = ThreadSeconds();
        for (unsigned ch : scene.distinct)
        {
            FT_Load_Char(scene.face, ch, FT_LOAD_NO_HINTING | FT_LOAD_RENDER);
            benchmark::DoNotOptimize(scene.face->glyph->bitmap.buffer);
        }
        const double between = ThreadSeconds();
        benchmark::DoNotOptimize(scene.Layout(font, vertices));
        const double end = ThreadSeconds();
        TextScene::DeleteFont(font);
        peer += between - start;
        ours += end - between;
        state.SetIterationTime(end - start);
    }
    const double n = static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    state.counters["ours_ms"] = 1e3 * ours / n;
    state.counters["peer_ms"] = 1e3 * peer / n;
    state.counters["ratio"] = peer > 0.0 ? ours / peer : 0.0;
}
BENCHMARK(BM_TextColdLayoutOverLoadCharLoop)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_TextWarmLayout(benchmark::State& state)
{
    TextScene& scene = Scene();
    static TextRenderingPrivate::Font* font = scene.NewFont();
    dynamic_array<UI::UIVertex> vertices;
    scene.Layout(font, vertices);
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.Layout(font, vertices));
    state.SetItemsProcessed(state.iterations() * kTextLength);
}
BENCHMARK(BM_TextWarmLayout)->Unit(benchmark::kMicrosecond);

// The generator's memory traffic apart from the font cache's time: the warm layout, but with
// every cache level emptied before each iteration (64 MiB written, more than the host's last
// level), as the cold layout finds its output, its own arrays and the font's records after the
// cache pass has run over the atlas.
void BM_TextEvictedLayout(benchmark::State& state)
{
    TextScene& scene = Scene();
    static TextRenderingPrivate::Font* font = scene.NewFont();
    dynamic_array<UI::UIVertex> vertices;
    scene.Layout(font, vertices);
    std::vector<uint8_t> flood(size_t(64) << 20);
    uint8_t pass = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        std::memset(flood.data(), ++pass, flood.size());
        benchmark::ClobberMemory();
        state.ResumeTiming();
        benchmark::DoNotOptimize(scene.Layout(font, vertices));
    }
    state.SetItemsProcessed(state.iterations() * kTextLength);
}
BENCHMARK(BM_TextEvictedLayout)->Unit(benchmark::kMicrosecond);
} // namespace
