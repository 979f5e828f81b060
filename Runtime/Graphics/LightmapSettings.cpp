#include "Runtime/Graphics/LightmapSettings.h"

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
