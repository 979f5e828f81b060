#pragma once
// The LOD state that culling reads for one LOD group manager: per group, the active LOD mask
// (bit k set when level k is drawn) and the cross-fade value. The LOD group manager fills one
// for each camera it selects levels for (LODGroupManager::CalculateLODDataArray).
#include <cstdint>

struct LODDataArray
{
    const uint8_t* activeLODMask = nullptr;
    const float* lodFade = nullptr;
    uint32_t groupCount = 0;
};

// The fade of a node in no LOD group.
constexpr float kLODFadeDisabled = 0.0f;
