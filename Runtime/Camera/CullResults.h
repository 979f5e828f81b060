#pragma once
// One camera's culling output: the visible index lists of the five renderer lists, the
// visible nodes, the renderers that want the pre-render message or a per-type callback, the
// lights, and the parameters the pass ran with. Lives for one camera render. Its index arrays
// are sized once from the renderer counts before any job starts and never grow; the fences
// are the only synchronisation with the jobs that fill it.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Camera/Culling/PerObjectLightCulling.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Graphics/LOD/LODDataArray.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <string>

class Shader;

struct ShaderReplaceData
{
    Shader* replacementShader = nullptr;
    int replacementTagID = -1;
};

enum CameraCullingFlag : int
{
    kCullFlagStandalone = 1,
    kCullFlagOcclusion = 2,
    kCullFlagShadowCasters = 4,
};

// What a camera's culling entry is asked for.
struct CameraCullingParameters
{
    Camera* camera = nullptr;
    ShaderReplaceData replaceData;
    int cullingFlags = 0;
    // Copied unchanged into the scene culling parameters.
    int passThrough[2] = {0, 0};
};

class CullResults
{
public:
    CullResults();
    ~CullResults();
    CullResults(const CullResults&) = delete;
    CullResults& operator=(const CullResults&) = delete;

    // With occlusion data (and an occlusion module), list 0's visible array is sized from it
    // and a visibility object is made over it; without, it is sized by InitDynamic.
    void Init(const void* occlusionTome);
    void InitDynamic(const RendererCullData* lists);

    JobFence occlusionCullingFence;
    JobFence dynamicCullingFence;
    CullingOutput sceneCullingOutput;
    JobFence prepareSceneNodesFence;
    dynamic_array<VisibleNode> nodes{kMemTempJobAlloc};
    dynamic_array<BaseRenderer*> needsCullCallbackRenderers{kMemTempJobAlloc};
    dynamic_array<BaseRenderer*> visibleByRendererType[kGlobalCallbackRendererTypeCount];
    ActiveLights activeLights;
    JobFence perObjectLightsFence;
    dynamic_array<CulledLight> perObjectLights{kMemTempJobAlloc};
    // The lights of node n are perObjectLights[offsets[n], offsets[n + 1]).
    dynamic_array<uint32_t> perObjectLightOffsets = dynamic_array<uint32_t>(kMemTempJobAlloc);
    dynamic_array<ShadowedLight, 16> shadowedLights{kMemTempAlloc};
    SceneCullingParameters sceneCullParameters;
    dynamic_array<LODDataArray> lodDataArrays{kMemTempAlloc};
    dynamic_array<SceneNode> treeSceneNodes{kMemTempAlloc};
    dynamic_array<AABB> treeBoundingBoxes{kMemTempAlloc};
    // Owned; only while lights are culled.
    ShadowCullData* shadowCullData = nullptr;
    JobFence shadowCasterCullingFence;
    dynamic_array<int> combinedDynamicVisibleIndices = dynamic_array<int>(kMemTempJobAlloc);
    // Under occlusion culling, the world boxes of the visible renderers of lists 1 to 4 as
    // (minimum, maximum) point pairs: what each directional light's occlusion shadow culler is
    // set up with. Complete once shadowCasterCullingFence is.
    dynamic_array<Vector3f> combinedDynamicBounds{kMemTempJobAlloc};
    ShaderReplaceData shaderReplaceData;
    // Set once the camera's culling has completed.
    bool isValid = false;

    RenderingPath GetRenderingPath() const { return static_cast<RenderingPath>(sceneCullParameters.renderingPath); }
};

// Waits, each only when set, for the occlusion, per-object light and shadow-caster fences and
// each shadowed light's caster fence, in that order. The dynamic culling and scene-node
// fences are completed by scene culling itself.
void SyncFenceCullResults(CullResults& results);
// Nothing for a null shader; else the shader and the tag's ID (-1 for an empty tag).
void InitShaderReplaceData(Shader* shader, const std::string& tag, ShaderReplaceData& out);
