#pragma once
// Texture-sheet animation: walks the particles through the tiles of a texture laid out as a
// grid, over the whole sheet or along one row.
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/ParticleSystem/ParticleSystemCurves.h"

#include <algorithm>
#include <cmath>

enum ParticleSystemUVAnimationType
{
    kUVAnimationWholeSheet = 0,
    kUVAnimationSingleRow = 1,
};

class UVModule : public ParticleSystemModule
{
public:
    DECLARE_SERIALIZE_NO_PPTR(UVModule)
    UVModule() : ParticleSystemModule(false) {}

    // Keeps every divisor and count positive. A non-finite cycle count takes 1 and a NaN frame
    // constant 0, so no conversion of such a float to an integer happens.
    void CheckConsistency()
    {
        m_AnimationType = std::clamp(m_AnimationType, 0, 1);
        m_TilesX = std::max(m_TilesX, 1);
        m_TilesY = std::max(m_TilesY, 1);
        m_Cycles = std::max(std::trunc(FiniteOr(m_Cycles, 1.0f)), 1.0f);
        m_RowIndex = std::clamp(m_RowIndex, 0, m_TilesY - 1);
        const float frame = m_FrameOverTime.GetScalar();
        m_FrameOverTime.SetScalar(std::isnan(frame) ? 0.0f : std::clamp(frame, 0.0f, 1.0f));
    }

    MinMaxCurve& GetFrameOverTime() { return m_FrameOverTime; }
    int GetTilesX() const { return m_TilesX; }
    int GetTilesY() const { return m_TilesY; }
    void SetTiles(int x, int y)
    {
        m_TilesX = x;
        m_TilesY = y;
    }
    int GetAnimationType() const { return m_AnimationType; }
    void SetAnimationType(int type) { m_AnimationType = type; }
    int GetRowIndex() const { return m_RowIndex; }
    void SetRowIndex(int row) { m_RowIndex = row; }
    float GetCycles() const { return m_Cycles; }
    void SetCycles(float cycles) { m_Cycles = cycles; }
    bool GetRandomRow() const { return m_RandomRow; }
    void SetRandomRow(bool value) { m_RandomRow = value; }

    // The sheet positions in [0, 1) of [fromIndex, toIndex): progress through the whole sheet,
    // which the geometry turns into a tile.
    void Update(const ParticleSystemParticles& ps, float* sheetIndices, size_t fromIndex, size_t toIndex) const;

private:
    MinMaxCurve m_FrameOverTime;
    int m_TilesX = 1;
    int m_TilesY = 1;
    int m_AnimationType = kUVAnimationWholeSheet;
    int m_RowIndex = 0;
    float m_Cycles = 1.0f;
    bool m_RandomRow = true;
};

template<class TransferFunction>
void UVModule::Transfer(TransferFunction& transfer)
{
    ParticleSystemModule::Transfer(transfer);
    transfer.Transfer(m_FrameOverTime, "frameOverTime");
    transfer.Transfer(m_TilesX, "tilesX");
    transfer.Transfer(m_TilesY, "tilesY");
    transfer.Transfer(m_AnimationType, "animationType");
    transfer.Transfer(m_RowIndex, "rowIndex");
    transfer.Transfer(m_Cycles, "cycles");
    transfer.Transfer(m_RandomRow, "randomRow");
    transfer.Align();
}
