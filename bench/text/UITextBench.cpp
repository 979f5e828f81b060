// A 1,000-character UI label (DejaVu Sans 16, wrapped in a 600-unit wide rect) filled through
// the script Text component into a vertex helper. Warm (every glyph in the atlas, the layout
// redone) against HarfBuzz shaping the same string plus writing the same quads; cold (a new
// font each time, every glyph rasterised and packed) against FreeType's load-and-render loop over
// the label's distinct characters; and the engine's native generator alone on the same string.
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/TextRendering/TextGenerator.h"
#include "bench/common/BenchTextWorld.h"
#include "scripting-api/Font.h"
#include "scripting-api/TextGenerator.h"
#include "scripting-api/UI/VertexHelper.h"

#include <benchmark/benchmark.h>

#include <hb.h>

#include <cfloat>
#include <set>
#include <string>

namespace
{
constexpr int kFontSize = 16;
constexpr int kLength = 1000;
// Wrapped at the width; high enough for every line.
constexpr BenchTextArea kLabelArea = {600.0f, 2000.0f};

struct UITextWorld : BenchTextWorld
{
    std::string label;
    std::vector<unsigned> distinct;
    OrvaneEngine::UI::VertexHelper helper;

    UITextWorld() : BenchTextWorld("label", kLabelArea)
    {
        // Words of ASCII letters and digits, as a long message of the game shows.
        const std::string words = "Gold reward collected for quest 42 in the northern valley of the old kingdom ";
        while (label.size() < kLength)
            label += words;
        label.resize(kLength);
        std::set<unsigned> seen(label.begin(), label.end());
        seen.erase(' ');
        distinct.assign(seen.begin(), seen.end());
        FT_Set_Char_Size(face, 0, kFontSize * 64, 72, 72);
        text->set_font(NewFont());
        text->set_fontSize(kFontSize);
        text->set_text(label);
    }

    OrvaneEngine::Font NewFont() { return HeadlessUI::MakeDynamicFont(fontData, kFontSize, "DejaVu Sans"); }

    // The text's own fill, its generator forced to lay out again.
    int Fill()
    {
        text->get_cachedTextGenerator().Invalidate();
        helper.Clear();
        text->OnPopulateMesh(helper);
        return helper.get_currentVertCount();
    }
};

UITextWorld& World()
{
    static UITextWorld* s_World = new UITextWorld();
    return *s_World;
}

void BM_UITextLabelWarm(benchmark::State& state)
{
    UITextWorld& world = World();
    // Four vertices a drawn glyph: shows the fill is real work.
    state.counters["vertices"] = static_cast<double>(world.Fill());
    for (auto _ : state)
        benchmark::DoNotOptimize(world.Fill());
    state.SetItemsProcessed(state.iterations() * kLength);
}
BENCHMARK(BM_UITextLabelWarm)->Unit(benchmark::kMicrosecond);

// Shaping the string and writing four positioned, coloured, textured vertices a glyph.
void BM_UITextLabelWarmHarfBuzzBaseline(benchmark::State& state)
{
    UITextWorld& world = World();
    const BenchShaper shaper(world.face);
    std::vector<OrvaneEngine::UIVertex> quads(static_cast<size_t>(kLength) * 4);
    for (auto _ : state)
    {
        unsigned count = 0;
        const hb_glyph_position_t* positions = shaper.Shape(world.label, count);
        float x = 0.0f, y = 0.0f;
        for (unsigned i = 0; i < count; ++i)
        {
            const float advance = static_cast<float>(positions[i].x_advance) / 64.0f;
            if (x + advance > kLabelArea.width)
            {
                x = 0.0f;
                y -= kFontSize;
            }
            const float corners[4][2] = {{0, 0}, {0, kFontSize}, {advance, kFontSize}, {advance, 0}};
            for (int k = 0; k < 4; ++k)
            {
                OrvaneEngine::UIVertex& v = quads[i * 4 + static_cast<unsigned>(k)];
                v.position = OrvaneEngine::Vector3(x + corners[k][0], y + corners[k][1], 0.0f);
                v.color = OrvaneEngine::Color32(255, 255, 255, 255);
                v.uv0 = OrvaneEngine::Vector2(corners[k][0] / 512.0f, corners[k][1] / 512.0f);
            }
            x += advance;
        }
        benchmark::DoNotOptimize(quads.data());
    }
    state.SetItemsProcessed(state.iterations() * kLength);
}
BENCHMARK(BM_UITextLabelWarmHarfBuzzBaseline)->Unit(benchmark::kMicrosecond);

// A new font each time: every distinct glyph is rasterised and packed into a new atlas.
void BM_UITextLabelCold(benchmark::State& state)
{
    UITextWorld& world = World();
    for (auto _ : state)
    {
        state.PauseTiming();
        OrvaneEngine::Font old = world.text->get_font();
        world.text->set_font(world.NewFont());
        DestroySingleObject(&old.Native());
        state.ResumeTiming();
        benchmark::DoNotOptimize(world.Fill());
    }
    state.SetItemsProcessed(state.iterations() * kLength);
}
BENCHMARK(BM_UITextLabelCold)->Unit(benchmark::kMicrosecond);

void BM_UITextLabelColdFreeTypeBaseline(benchmark::State& state)
{
    UITextWorld& world = World();
    for (auto _ : state)
        for (unsigned ch : world.distinct)
        {
            FT_Load_Char(world.face, ch, FT_LOAD_NO_HINTING | FT_LOAD_RENDER);
            benchmark::DoNotOptimize(world.face->glyph->bitmap.buffer);
        }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(world.distinct.size()));
}
BENCHMARK(BM_UITextLabelColdFreeTypeBaseline)->Unit(benchmark::kMicrosecond);

// The engine's generator on the same string and width, without the script layers above it.
void BM_UITextLabelNativeGenerator(benchmark::State& state)
{
    UITextWorld& world = World();
    TextRenderingPrivate::Font* font = &world.text->get_font().Native();
    std::vector<uint16_t> utf16(world.label.begin(), world.label.end());
    dynamic_array<UI::UIVertex> vertices;
    vertices.resize_uninitialized(utf16.size() * 4 + 4);
    UTF16String string;
    string.text = reinterpret_cast<const UTF16*>(utf16.data());
    string.length = static_cast<int>(utf16.size());
    for (auto _ : state)
    {
        TextRenderingPrivate::NativeTextGenerator generator(string, font, ColorRGBA32(255, 255, 255, 255), 0, 1.0f,
                                                            Vector2f(kLabelArea.width, FLT_MAX), false, 0, 1.0f, 0, 4,
                                                            true, 1.0f, 1.0f, true, false, &vertices);
        generator.Setup();
        generator.ProcessString();
        benchmark::DoNotOptimize(generator.GetQuadCount());
    }
    state.SetItemsProcessed(state.iterations() * kLength);
}
BENCHMARK(BM_UITextLabelNativeGenerator)->Unit(benchmark::kMicrosecond);
} // namespace
