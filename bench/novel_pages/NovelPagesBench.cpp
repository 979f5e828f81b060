// A 20,000-character chapter (paragraphs of words, as the novel service sends) fitted into the
// pages of the reader's text area, 640 by 900 units, through the page text widget's measure and its
// lines' guess at DejaVu Sans 28, 32 and 40: the whole forward layout from the chapter's start. The baseline is
// one HarfBuzz shaping pass over the whole chapter at the same size with FreeType metrics, the
// least any layout that knows its glyph advances must do; the goal is within three times it.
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

#include "game/AppLogic/MainScene/Novel/NovelPageLayout.h"
#include "game/AppLogic/MainScene/Novel/NovelPageMeasure.h"

#include <benchmark/benchmark.h>

#include <hb.h>

#include <string>

namespace
{
constexpr int kLength = 20000;
constexpr BenchTextArea kPage = {640.0f, 900.0f};

struct PagesWorld : BenchTextWorld
{
    std::string chapter;

    PagesWorld() : BenchTextWorld("page", kPage)
    {
        const char* words[] = {"the",   "river", "ran",   "north", "past", "a",     "mill",  "where", "nobody",
                               "lived", "for",   "years", "and",   "the",  "wheel", "still", "turned"};
        for (int i = 0; chapter.size() < kLength; ++i)
        {
            if (i % 60 == 0)
                chapter += "\n  ";
            chapter += words[(i * 7 + i / 5) % 17];
            chapter += ' ';
        }
        chapter.resize(kLength);
    }

    void UseSize(int size)
    {
        if (text->get_fontSize() == size && text->get_font())
            return;
        text->set_font(HeadlessUI::MakeDynamicFont(fontData, size, "DejaVu Sans"));
        text->set_fontSize(size);
    }
};

PagesWorld& World()
{
    static PagesWorld* s_World = new PagesWorld();
    return *s_World;
}

void BM_FitChapter(benchmark::State& state)
{
    PagesWorld& world = World();
    world.UseSize(static_cast<int>(state.range(0)));
    const AppLogic::MainScene::Novel::PageFits fits =
        AppLogic::MainScene::Novel::TextWidgetFits(*world.text, kPage.height);
    const AppLogic::MainScene::Novel::PageEndGuess guess =
        AppLogic::MainScene::Novel::TextWidgetPageEnd(*world.text, kPage.height);
    size_t pages = 0;
    int64_t measurements = 0;
    for (auto _ : state)
    {
        const AppLogic::MainScene::Novel::ChapterLayout layout =
            AppLogic::MainScene::Novel::LayoutChapterPages(std::string_view(world.chapter), 0, fits, guess);
        pages = layout.pages.size();
        measurements = layout.measurements;
        benchmark::DoNotOptimize(layout.pages.data());
    }
    if (pages < 2)
        state.SkipWithError("the chapter did not fill two pages");
    state.counters["pages"] = static_cast<double>(pages);
    state.counters["measures"] = static_cast<double>(measurements);
    state.SetItemsProcessed(state.iterations() * kLength);
}
BENCHMARK(BM_FitChapter)->Arg(28)->Arg(32)->Arg(40)->Unit(benchmark::kMillisecond);

// One shaping pass over the chapter and the line breaks its advances give.
void BM_FitChapterHarfBuzzBaseline(benchmark::State& state)
{
    PagesWorld& world = World();
    const int size = static_cast<int>(state.range(0));
    FT_Set_Char_Size(world.face, 0, size * 64, 72, 72);
    const BenchShaper shaper(world.face);
    int lines = 0;
    for (auto _ : state)
    {
        unsigned count = 0;
        const hb_glyph_position_t* positions = shaper.Shape(world.chapter, count);
        float x = 0.0f;
        lines = 1;
        for (unsigned i = 0; i < count; ++i)
        {
            const float advance = static_cast<float>(positions[i].x_advance) / 64.0f;
            if (x + advance > kPage.width)
            {
                x = 0.0f;
                ++lines;
            }
            x += advance;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = lines;
    state.SetItemsProcessed(state.iterations() * kLength);
}
BENCHMARK(BM_FitChapterHarfBuzzBaseline)->Arg(28)->Arg(32)->Arg(40)->Unit(benchmark::kMillisecond);
} // namespace
