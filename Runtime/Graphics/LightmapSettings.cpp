#include "Runtime/Graphics/LightmapSettings.h"

#include "Runtime/Camera/LightProbes.h"

namespace
{
LightmapSettings* s_LightmapSettings = nullptr;
}

LightmapSettings* GetLightmapSettingsPtr()
{
    return s_LightmapSettings;
}

void SetLightmapSettingsPtr(LightmapSettings* settings)
{
    s_LightmapSettings = settings;
}

LightProbes* LightmapSettings::GetLightProbes() const
{
    return m_LightProbes;
}

void LightmapSettings::SetLightProbesAsset(LightProbes* probes)
{
    m_LightProbes = probes;
}

void LightmapSettings::SetLightmaps(const dynamic_array<LightmapData>& lightmaps)
{
    if (&lightmaps != &m_Lightmaps)
        m_Lightmaps = lightmaps;
}

void LightmapSettings::Reset()
{
    m_LightmapsMode = kCombinedDirectionalLightmapsMode;
    m_RuntimeCPUUsage = 25;
    m_GISettings.Reset();
}
