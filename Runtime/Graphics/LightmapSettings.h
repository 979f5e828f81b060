#pragma once
// The scene's lightmap settings as culling and lighting ask them: whether the scene has light
// probes baked and their tetrahedra built. Until scenes load a light probe asset the current
// settings are whatever was installed (tests install one); with none, no probes exist.
class LightmapSettings
{
public:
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
};

// The current scene's settings; null when the scene has none.
LightmapSettings* GetLightmapSettingsPtr();
void SetLightmapSettingsPtr(LightmapSettings* settings);
