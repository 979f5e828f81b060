#pragma once
// What the replacement-shader pass and the depth pass share: the packed sort key, the
// renderer-to-node map of their preparation, and the per-object state and draws of their jobs.
#include "Runtime/Camera/RenderNodeQueue.h"

#include <cstdint>
#include <string>
#include <unordered_map>

class GfxDevice;
class Shader;
struct ChannelAssigns;
struct ShaderPassContext;
struct SharedMaterialData;
struct VisibleNode;
class Camera;
class Matrix4x4f;
namespace Prismel
{
class Pass;
}

struct ShaderReplaceData;

namespace scenepass
{
// The render manager's current camera; null when there is none.
Camera* CurrentCamera();
ShaderReplaceData MakeReplaceData(Shader* shader, const std::string& tag);

// The renderers already flattened into a pass's node queue, with their node index.
using RendererNodeMap = std::unordered_map<const BaseRenderer*, int>;

// Most significant first: the subshader index (above bit 27, wide enough that no subshader
// aliases another), the low 8 bits of the static batch index (bits 19 to 26), the top 10 bits
// of the distance's float pattern (bits 9 to 18), bits 1 to 5 of the material's instance ID
// (bits 4 to 8).
uint64_t PackSortKey(int subShaderIndex, int staticBatchIndex, float distance, int materialInstanceID);

// The subshader to draw with: the material shader's active one without a replacement; with
// one, the replacement's first for a negative tag, else its subshader whose tag has the
// override value (or the material shader's own value for the tag); -1 when none matches.
int SubShaderToUse(const Shader* materialShader, const Shader* replacement, int tagID, int overrideValue);

// The view-space depth of the node's bounds centre (negative in front of the camera).
float ViewDepthOfNode(const Matrix4x4f& worldToCamera, const VisibleNode& node);

// The node index of the visible node's renderer in the queue, flattening it (with the visible
// node's placement) the first time; -1 when the renderer cannot be drawn this way.
int FindOrAddNode(RenderNodeQueue& queue, RendererNodeMap& map, const VisibleNode& node, int tagID);

// Device LOD fade |fade|; "LOD_FADE_PERCENTAGE" for negative, "LOD_FADE_CROSSFADE" for
// positive fades.
void SetupLODFade(GfxDevice& device, ShaderPassContext& context, float fade);
// The w of "orvane_WorldTransformParams": -1 for an odd number of negative scale axes.
void SetupOddNegativeScale(GfxDevice& device, bool oddNegativeScale);

// Applies the pass with the material's keywords added for its duration and its properties;
// the channel bindings, or null when it does not draw.
const ChannelAssigns* ApplyPassWithMaterial(Prismel::Pass* pass, SharedMaterialData& material,
                                            ShaderPassContext& context, Shader* shader, int passIndex);
// Sets the node's world matrix and draws one submesh of it through its callback or renderer.
void DrawNode(const RenderNodeQueue& queue, int nodeIndex, int subset, const ChannelAssigns& channels);
} // namespace scenepass
