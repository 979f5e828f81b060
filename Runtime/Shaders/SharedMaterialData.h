#pragma once
// The runtime state of a material that render nodes share: the shader the sheet was built
// for, the runtime property values, the keywords and two hashes. Reference counted; a
// material changes only a copy nobody else holds.
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/ThreadSharedObject.h"

#include <cstdint>

class Shader;

struct SharedMaterialData : public ThreadSharedObject
{
    enum Flags : uint8_t
    {
        kCachedPassesStale = 1 << 0,
        kPropertiesBuilt = 1 << 1,
        kHashesStale = 1 << 2,
    };

    SharedMaterialData() : properties(kMemMaterial) {}
    // A copy with its own count of 1.
    SharedMaterialData(const SharedMaterialData& other)
        : ThreadSharedObject(), shader(other.shader), properties(kMemMaterial, other.properties),
          keywords(other.keywords), shadowCasterHash(other.shadowCasterHash), stateKey(other.stateKey),
          flags(other.flags)
    {
    }

    Shader* shader = nullptr;
    ShaderPropertySheet properties;
    ShaderKeywordSet keywords;
    // Values hash of the shader's shadow caster pass; 0 when it has none.
    uint32_t shadowCasterHash = 0;
    // The hash of the values that drive the render state: the key the pass applies state under.
    uint32_t stateKey = 0;
    uint8_t flags = 0;
};
