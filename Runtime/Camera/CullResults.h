#pragma once
// What culling hands to a camera's render: whether culling completed, the replacement shader
// in force, and the rendering path. The visible lists join when the scene culling does; until
// then a culled camera sees no renderers of the scene and draws its clear only.
#include "Runtime/Camera/Camera.h"

#include <string>

class Shader;

struct ShaderReplaceData
{
    Shader* replacementShader = nullptr;
    int replacementTagID = -1;
};

class CullResults
{
public:
    CullResults() = default;
    CullResults(const CullResults&) = delete;
    CullResults& operator=(const CullResults&) = delete;

    bool isCulled = false;
    RenderingPath renderingPath = kRenderPathForward;
    ShaderReplaceData shaderReplaceData;
};

// Waits for the culling jobs the results carry (none yet).
inline void SyncFenceCullResults(CullResults&) {}
// Nothing for a null shader; else the shader and the tag's ID (-1 for an empty tag).
void InitShaderReplaceData(Shader* shader, const std::string& tag, ShaderReplaceData& out);
