#pragma once
// The lights that are enabled and active, in the order they were added. Each entry holds a
// reference on the light's block. Main thread only.
#include "Runtime/Utilities/dynamic_array.h"

struct SharedLightData;

class LightManager
{
public:
    LightManager() = default;
    ~LightManager();
    LightManager(const LightManager&) = delete;
    LightManager& operator=(const LightManager&) = delete;

    // A light already listed moves to the end.
    void AddLight(SharedLightData* light);
    void RemoveLight(SharedLightData* light);
    const dynamic_array<SharedLightData*>& GetLights() const { return m_Lights; }
    size_t GetLightCount() const { return m_Lights.size(); }

private:
    dynamic_array<SharedLightData*> m_Lights;
};

// Made on first use.
LightManager& GetLightManager();
// Tests only: drops every light.
void ResetLightManagerForTests();
