#pragma once
// The state that decides whether consecutive objects may share one batch: material, shader,
// the renderer's custom-property hash, the subshader word, shadow receiving, lightmaps and the
// LOD fade (compared in sixteenths, so a slowly fading object keeps batching).
#include <cstdint>

class Shader;
struct RenderObjectData;
namespace Orvane
{
class Material;
}

struct BasicShaderRenderState
{
    Orvane::Material* material = nullptr;
    Shader* shader = nullptr;
    uint32_t customPropertiesHash = 0;
    uint16_t subShaderWord = 0;
    uint8_t receivesShadows = 0;
    uint32_t lightmapIndices = 0;
    float lodFade = 0.0f;

    void Init(const RenderObjectData& object);
    bool IsDifferent(const BasicShaderRenderState& other) const;
};

// Zero (either sign), positive and negative fades never match; negatives within 1e-6 and
// non-negatives in the same sixteenth do.
bool LODFadesDiffer(float a, float b);
