// A script text generator asked again for the text it generated last: the cache hit compares
// the string and the settings and returns, against one settings comparison alone.
#include "scripting-api/TextGenerator.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
OrvaneEngine::TextGenerationSettings BenchSettings()
{
    OrvaneEngine::TextGenerationSettings s;
    s.color = OrvaneEngine::Color(1, 1, 1, 1);
    s.scaleFactor = 1.0f;
    s.lineSpacing = 1.0f;
    s.richText = true;
    s.generationExtents = OrvaneEngine::Vector2(300, 60);
    s.pivot = OrvaneEngine::Vector2(0.5f, 0.5f);
    return s;
}

void BM_TextGeneratorPopulateCacheHit(benchmark::State& state)
{
    OrvaneEngine::TextGenerator generator;
    const std::string text = "Level 12 - Gold 4,250";
    const OrvaneEngine::TextGenerationSettings settings = BenchSettings();
    generator.Populate(text, settings);
    for (auto _ : state)
        benchmark::DoNotOptimize(generator.Populate(text, settings));
}
BENCHMARK(BM_TextGeneratorPopulateCacheHit);

void BM_TextGenerationSettingsEqualsBaseline(benchmark::State& state)
{
    const OrvaneEngine::TextGenerationSettings a = BenchSettings();
    const OrvaneEngine::TextGenerationSettings b = BenchSettings();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(&a);
        benchmark::DoNotOptimize(a.Equals(b));
    }
}
BENCHMARK(BM_TextGenerationSettingsEqualsBaseline);
} // namespace
