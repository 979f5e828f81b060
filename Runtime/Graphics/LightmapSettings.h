#pragma once
// The scene's lightmap settings as culling and lighting ask them: whether the scene has light
// probes baked and their tetrahedra built, the light-probe asset and the realtime probe scale. Until scenes load a
// light probe asset the current settings are whatever was installed (tests install one); with none, no probes exist.
#include "Runtime/BaseClasses/PPtr.h"

class LightProbes;

class LightmapSettings
{
public:
    // The scene's light-probe asset; null without one.
    LightProbes* GetLightProbes() const;
    void SetLightProbesAsset(LightProbes* probes);
    // Scale of realtime probe lighting over the baked.
    float GetIndirectOutputScale() const { return m_IndirectOutputScale; }
    void SetIndirectOutputScale(float scale) { m_IndirectOutputScale = scale; }

    bool HasLightProbeTetrahedra() const { return m_HasLightProbeTetrahedra; }
    bool AreLightProbesBaked() const { return m_LightProbesBaked; }
    void SetLightProbes(bool hasTetrahedra, bool baked)
    {
        m_HasLightProbeTetrahedra = hasTetrahedra;
        m_LightProbesBaked = baked;
    }

private:
    bool m_HasLightProbeTetrahedra = false;
    bool m_LightProbesBaked = false;
    PPtr<LightProbes> m_LightProbes;
    float m_IndirectOutputScale = 1.0f;
};

// The current scene's settings; null when the scene has none.
LightmapSettings* GetLightmapSettingsPtr();
void SetLightmapSettingsPtr(LightmapSettings* settings);
