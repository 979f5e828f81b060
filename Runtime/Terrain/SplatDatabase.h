#pragma once
// The painted texture layers of a terrain asset. So far it keeps what the asset stores, so a file
// reads and writes back unchanged, and answers the alphamap resolution: the side, in texels, of
// every alphamap, which the realtime lighting uses to normalise rectangles of the terrain. The
// alphamaps and the base map come with the terrain surface.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Utilities/dynamic_array.h"

class Texture2D;

struct SplatPrototype
{
    DECLARE_SERIALIZE(SplatPrototype)
    PPtr<Texture2D> texture;
    PPtr<Texture2D> normalMap;
    Vector2f tileSize = Vector2f(15.0f, 15.0f);
    Vector2f tileOffset = Vector2f(0.0f, 0.0f);
    Vector4f specularMetallic = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    float smoothness = 0.0f;
};

class SplatDatabase
{
public:
    static constexpr int kMinAlphamapResolution = 16;
    static constexpr int kMaxAlphamapResolution = 2048;

    int GetAlphamapResolution() const { return m_AlphamapResolution; }
    // Clamped to 16..2048.
    void SetAlphamapResolution(int resolution);
    int GetBaseMapResolution() const { return m_BaseMapResolution; }
    const dynamic_array<SplatPrototype>& GetSplatPrototypes() const { return m_Splats; }
    const dynamic_array<PPtr<Texture2D>>& GetAlphaTextures() const { return m_AlphaTextures; }

    DECLARE_SERIALIZE(SplatDatabase)

private:
    dynamic_array<SplatPrototype> m_Splats = dynamic_array<SplatPrototype>(kMemTerrain);
    dynamic_array<PPtr<Texture2D>> m_AlphaTextures = dynamic_array<PPtr<Texture2D>>(kMemTerrain);
    int m_AlphamapResolution = 512;
    int m_BaseMapResolution = 512;
    int m_ColorSpace = -1;
    bool m_MaterialRequiresMetallic = true;
    bool m_MaterialRequiresSmoothness = true;
};
