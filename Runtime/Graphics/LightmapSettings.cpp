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
