#pragma once
// The painted texture layers of a terrain asset. So far only the alphamap resolution is kept:
// the side, in texels, of every alphamap, which the realtime lighting uses to normalise
// rectangles of the terrain.
class SplatDatabase
{
public:
    static constexpr int kMinAlphamapResolution = 16;
    static constexpr int kMaxAlphamapResolution = 2048;

    int GetAlphamapResolution() const { return m_AlphamapResolution; }
    // Clamped to 16..2048.
    void SetAlphamapResolution(int resolution);

private:
    int m_AlphamapResolution = 512;
};
