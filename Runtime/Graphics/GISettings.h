#pragma once
// How global illumination lights a scene: the realtime bounce, indirect and albedo scales, the
// realtime update threshold and which of baked and realtime lighting is on. Every scene's
// lightmap settings carry one.

// Stored at version 2; the checked read upgrades version 1, whose environment lighting was one
// bool.
#include "Runtime/Serialize/SerializeUtility.h"

struct GISettings
{
    float m_BounceScale = 1.0f;
    // Scale of indirect light; also applied to every light-probe lookup.
    float m_IndirectOutputScale = 1.0f;
    float m_AlbedoBoost = 1.0f;
    // The change below which realtime GI does not update.
    float m_TemporalCoherenceThreshold = 1.0f;
    // 0 realtime environment lighting, 1 baked.
    unsigned m_EnvironmentLightingMode = 0;
    bool m_EnableBakedLightmaps = true;
    bool m_EnableRealtimeLightmaps = true;

    void Reset() { *this = GISettings(); }
    // Realtime GI lights the environment: realtime is on, and either the mode asks for it or
    // there are no baked lightmaps to carry it.
    bool IsRealtimeEnvironmentLighting() const
    {
        return m_EnableRealtimeLightmaps && (m_EnvironmentLightingMode == 0 || !m_EnableBakedLightmaps);
    }

    DECLARE_SERIALIZE_NO_PPTR(GISettings)
};
