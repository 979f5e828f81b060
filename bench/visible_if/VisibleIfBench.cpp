// A 20-token visibility expression evaluated by the engine against the same expression as
// compiled C++ that reads the same inputs by name.
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Graphics/Substance/ProceduralMaterial.h"
#include "Runtime/Graphics/Substance/VisibleIf.h"

#include <benchmark/benchmark.h>

namespace
{
// 20 tokens: 5 inputs, 4 numbers, 9 operators and 2 parentheses.
const char* const kExpression = "input.a > 0.5 && input.b.y < 2 || !(input.c == 3) && input.d * 2 >= input.e";

// Builds the material on the first call and hands the same one to both benchmarks, so they read
// identical inputs; it is never released here.
ProceduralMaterial* Material()
{
    static ProceduralMaterial* material = []
    {
        // The classes have to be registered before Produce can make an object from a class ID.
        InitializeObjectModel(&RegisterModule_Substance);
        auto* m = static_cast<ProceduralMaterial*>(
            Object::Produce(ProceduralMaterial::kClassID, 0, kMemMaterial, kCreateObjectDefault));
        const char* names[] = {"a", "b", "c", "d", "e"};
        const int kitTypes[] = {0, 1, 4, 0, 0};
        for (int i = 0; i < 5; ++i)
        {
            SubstanceInput input;
            input.name = names[i];
            input.type = 1;
            input.internalType = kitTypes[i];
            // Inputs a to e get 1 to 5 as their first component, and each gets 1.5 as its second.
            // The expression is therefore true through its left half, 1 > 0.5 and 1.5 < 2; the
            // right half would be false, as c is 3.
            input.value.scalar[0] = 1.0f + static_cast<float>(i);
            input.value.scalar[1] = 1.5f;
            m->GetInputs().push_back(input);
        }
        return m;
    }();
    return material;
}

void BM_VisibleIfEvaluate(benchmark::State& state)
{
    ProceduralMaterial* m = Material();
    const std::string expression = kExpression;
    for (auto _ : state)
        benchmark::DoNotOptimize(VisibleIf::Evaluate(m, expression));
}
BENCHMARK(BM_VisibleIfEvaluate);

void BM_VisibleIfCompiled(benchmark::State& state)
{
    ProceduralMaterial* m = Material();
    for (auto _ : state)
    {
        // Makes the compiler take m as used and possibly changed, so the five lookups run again in
        // each iteration and are not moved out of the loop.
        benchmark::DoNotOptimize(m);
        const float a = m->FindSubstanceInput("a")->value.scalar[0];
        const float by = m->FindSubstanceInput("b")->value.scalar[1];
        const float c = m->FindSubstanceInput("c")->value.scalar[0];
        const float d = m->FindSubstanceInput("d")->value.scalar[0];
        const float e = m->FindSubstanceInput("e")->value.scalar[0];
        const bool visible = (a > 0.5f && by < 2.0f) || (!(c == 3.0f) && d * 2.0f >= e);
        benchmark::DoNotOptimize(visible);
    }
}
BENCHMARK(BM_VisibleIfCompiled);
} // namespace
