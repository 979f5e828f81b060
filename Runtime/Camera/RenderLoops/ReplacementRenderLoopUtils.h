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

// The view-space depth of the node's bounds centre (negative in front of the camera).
float ViewDepthOfNode(const Matrix4x4f& worldToCamera, const VisibleNode& node);

// The node index of the visible node's renderer in the queue, flattening it (with the visible
// node's placement) the first time; -1 when the renderer cannot be drawn this way.
int FindOrAddNode(RenderNodeQueue& queue, RendererNodeMap& map, const VisibleNode& node, int tagID);

// Applies the pass with the material's keywords added for its duration and its properties;
// the channel bindings, or null when it does not draw.
const ChannelAssigns* ApplyPassWithMaterial(Prismel::Pass* pass, SharedMaterialData& material,
                                            ShaderPassContext& context, Shader* shader, int passIndex);
} // namespace scenepass
