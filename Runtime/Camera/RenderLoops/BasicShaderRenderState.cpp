/*
 * Reduces a render object to a small record in Init, so that IsDifferent can compare two records
 * exactly, except for the LOD fade, which LODFadesDiffer compares by sign and coarse steps.
 */
#include "Runtime/Camera/RenderLoops/BasicShaderRenderState.h"

#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <cmath>

namespace
{
int FadeClass(float fade)
{
    if (fade == 0.0f)
        return 0;
    return fade > 0.0f ? 1 : 2;
}
} // namespace

bool LODFadesDiffer(float a, float b)
{
    const int classA = FadeClass(a);
    // Tested before the steps below, because 0 and 0.01 would both land in step 0.
    if (classA != FadeClass(b))
        return true;
    if (classA == 2)
        return std::fabs(a - b) > 1e-6f;
    // 0.26 and 0.30 scale to 4.16 and 4.8, both step 4, so they match; 0.32 reaches step 5 and
    // differs.
    return static_cast<int>(a * 16.0f) != static_cast<int>(b * 16.0f);
}

void BasicShaderRenderState::Init(const RenderObjectData& object)
{
    material = object.material;
    shader = object.shader;
    const BaseRenderer* renderer = object.node != nullptr ? object.node->renderer : nullptr;
    const ShaderPropertySheet* custom = renderer != nullptr ? renderer->GetCustomProperties() : nullptr;
    customPropertiesHash = custom != nullptr ? custom->GetHash() : 0;
    subShaderWord = object.subShaderWord;
    // Not read from the object: a caller that wants it compared must set it after Init.
    receivesShadows = 0;
    lightmapIndices = object.GetLightmapIndicesWord();
    lodFade = object.node != nullptr ? object.node->lodFade : 0.0f;
}

bool BasicShaderRenderState::IsDifferent(const BasicShaderRenderState& other) const
{
    if (material != other.material || shader != other.shader)
        return true;
    if (subShaderWord != other.subShaderWord || receivesShadows != other.receivesShadows)
        return true;
    if (customPropertiesHash != other.customPropertiesHash || lightmapIndices != other.lightmapIndices)
        return true;
    return LODFadesDiffer(lodFade, other.lodFade);
}
