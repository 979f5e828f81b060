#include "Runtime/ParticleSystem/Modules/UVModule.h"

#include "Runtime/ParticleSystem/Modules/ParticleSystemModuleLoops.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"

#include <cstdint>

namespace
{
constexpr uint32_t kUVSeedOffset = 0x13740583u;
constexpr uint32_t kUVRowSeedOffset = 0xAF502044u;

// The fractional progress through the present cycle.
inline float CycleFraction(float cycles, float value)
{
    const float x = cycles * value;
    return x - std::floor(x);
}

template<ParticleSystemCurveEvalMode kMode>
void UpdateWholeSheetTpl(const MinMaxCurve& curve, float cycles, const ParticleSystemParticles& ps, float* sheet,
                         size_t fromIndex, size_t toIndex)
{
    MinMaxCurveEvalCache cache;
    for (size_t i = fromIndex; i < toIndex; ++i)
    {
        float r = 0.0f;
        if constexpr (kEvalModeNeedsRandom<kMode>)
            r = Random01(ps.randomSeed[i], kUVSeedOffset);
        sheet[i] = CycleFraction(cycles, EvaluateForMode<kMode>(curve, ps.agePercent[i] * 0.01f, r, cache));
    }
}
} // namespace

void UVModule::Update(const ParticleSystemParticles& ps, float* sheetIndices, size_t fromIndex, size_t toIndex) const
{
    if (m_AnimationType == kUVAnimationWholeSheet)
    {
        DispatchEvalMode(m_FrameOverTime.GetEvalMode(),
                         [&](auto mode) {
                             UpdateWholeSheetTpl<decltype(mode)::value>(m_FrameOverTime, m_Cycles, ps, sheetIndices,
                                                                        fromIndex, toIndex);
                         });
        return;
    }
    if (m_AnimationType != kUVAnimationSingleRow)
        return;
    // Scripts may set tiles below 1; the row arithmetic needs at least one of each.
    const int tilesX = std::max(m_TilesX, 1);
    const int tilesY = std::max(m_TilesY, 1);
    // Stored or script tile counts may be large enough that their product leaves the int range.
    const int64_t tiles = int64_t(tilesX) * int64_t(tilesY);
    const float rowStep = (1.0f / float(tiles)) * float(tilesX);
    const float fixedRowStart = rowStep * std::floor(float(tilesY) * (rowStep * float(m_RowIndex)));
    for (size_t i = fromIndex; i < toIndex; ++i)
    {
        const uint32_t seed = ps.randomSeed[i];
        const float f =
            CycleFraction(m_Cycles, Evaluate(m_FrameOverTime, ps.agePercent[i] * 0.01f, Random01(seed, kUVSeedOffset)));
        // A draw of exactly 1 would pick the row below the sheet; it takes the last row.
        const float row = std::min(std::floor(float(tilesY) * Random01(seed, kUVRowSeedOffset)), float(tilesY - 1));
        const float rowStart = m_RandomRow ? rowStep * row : fixedRowStart;
        sheetIndices[i] = (1.0f - f) * rowStart + f * (rowStart + rowStep);
    }
}
