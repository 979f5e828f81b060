#include "Runtime/Camera/RendererProbeUtils.h"

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"

bool IsUsingLightProbesForRendering(const BaseRenderer& renderer, bool interpolatedAllowed, bool fixedAllowed)
{
    const int usage = renderer.GetLightProbeUsage();
    if (!((usage == 1 && interpolatedAllowed) || (usage == 2 && fixedAllowed)))
        return false;
    const LightmapIndices indices = renderer.GetLightmapIndices();
    return indices.indices[0] >= 0xFFFE && indices.indices[1] >= 0xFFFE;
}

bool GetLightProbeCoefficients(const BaseRenderer& renderer, const AABB& worldBounds, SphericalHarmonicsL2& out)
{
    const LightProbes* probes = GetLightProbes();
    if (probes == nullptr)
        return false;
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    const float scale = settings != nullptr ? settings->GetIndirectOutputScale() : 1.0f;
    const int usage = renderer.GetLightProbeUsage();
    if (usage == 2)
    {
        probes->GetCombinedProbe(static_cast<unsigned>(renderer.GetLightProbeIndex()), scale, out);
        return true;
    }
    if (usage != 1)
        return false;
    Vector3f position = worldBounds.GetCenter();
    if (const Transform* anchor = renderer.GetProbeAnchorReference())
        position = anchor->GetPosition();
    int cell = renderer.GetLightProbeIndex();
    Vector4f weights;
    float t = 0.0f;
    probes->GetInterpolatedLightProbe(position, scale, cell, weights, t, out);
    renderer.SetLightProbeIndex(cell);
    return true;
}

void GetAmbientAndLightProbeSHConstants(const VisibleNode& node, const SphericalHarmonicsL2& ambient, bool useProbes,
                                        SphericalHarmonicsL2& out)
{
    if (useProbes && node.renderer != nullptr &&
        GetLightProbeCoefficients(*node.renderer, node.transformInfo.worldAABB, out))
        return;
    out = ambient;
}
