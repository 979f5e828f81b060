#pragma once
// The shader tag registry: tag names and tag values ("LIGHTMODE", "ForwardBase") share one id
// space, compared without regard to letter case, so a tag map is a map from int to int. The
// first twelve ids are fixed: the shader runtime uses them as numbers. Main thread only.
#include <map>

namespace shadertag
{
enum
{
    kLightMode = 0,
    kShadowCaster = 1,
    kShadowCollector = 2,
    kVertex = 3,
    kVertexLM = 4,
    kVertexLMRGBM = 5,
    kTrue = 6,
    kQueue = 7,
    kRequireOptions = 8,
    kForceNoShadowCasting = 9,
    kIgnoreProjector = 10,
    kShadowSupport = 11,
};

// Creates the registry with the fixed names; nothing when it exists.
void Initialize();
void Cleanup();

// The id of a text, registering it when new; the stored text is the one first registered.
int GetShaderTagID(const char* name);
// The id of a text already registered, else -1 (nothing is registered).
int FindShaderTagID(const char* name);
// How many texts are registered.
int GetShaderTagCount();
// "<unknown tag>" for an id never handed out.
const char* GetShaderTagName(int id);
} // namespace shadertag

// The tags of a sub-shader or pass: tag-name id to tag-value id.
using ShaderTagMap = std::map<int, int>;
