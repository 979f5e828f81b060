/*
 * Supplies the steps that replacement rendering is built from. While a pass is prepared, a
 * renderer is flattened into the node queue once, its view depth is computed and the depth is
 * packed into a sort key. While the job draws, a shader pass is applied under the combined
 * keywords of context and material.
 */
#include "Runtime/Camera/RenderLoops/ReplacementRenderLoopUtils.h"

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderImpl/Pass.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/SharedMaterialData.h"

#include <cmath>
#include <cstring>

namespace scenepass
{
// Subshader 1, batch 3, distance -2 and material ID 14 give the fields 1, 3, 768 and 7. The
// distance keeps its sign, exponent and top mantissa bit, so -2 and -2.9 share 768, while -8 gives
// 772 and sorts later: among negative depths, nearer comes first.
uint64_t PackSortKey(int subShaderIndex, int staticBatchIndex, float distance, int materialInstanceID)
{
    uint32_t distanceBits;
    std::memcpy(&distanceBits, &distance, sizeof(distanceBits));
    // The fields are widened to 64 bits before shifting; in 32 bits, subshader 32 shifted by 27
    // would vanish.
    const uint64_t sub = static_cast<uint32_t>(subShaderIndex);
    const uint64_t batch = static_cast<uint32_t>(staticBatchIndex) & 0xFFu;
    const uint64_t depth = distanceBits >> 22;
    const uint64_t material = (static_cast<uint32_t>(materialInstanceID) >> 1) & 0x1Fu;
    return (sub << 27) | (batch << 19) | (depth << 9) | (material << 4);
}

int FindOrAddNode(RenderNodeQueue& queue, RendererNodeMap& map, const VisibleNode& node, int tagID)
{
    BaseRenderer& renderer = *node.renderer;
    auto found = map.find(&renderer);
    if (found != map.end())
        return found->second;
    const int index = static_cast<int>(queue.nodes.size());
    renderer.AddAsRenderNode(queue, -1, -1, tagID);
    // An unchanged queue size means the renderer added no node. The failure is not stored in the
    // map, so its next slot tries again.
    if (static_cast<int>(queue.nodes.size()) == index)
        return -1;
    map.emplace(&renderer, index);
    // This reference is taken only after the renderer has been added, because growing the queue
    // may move its nodes.
    RenderNodeQueue::Node& added = queue.nodes[index];
    added.worldMatrix = node.transformInfo.worldMatrix;
    added.transformType = node.transformInfo.transformType;
    return index;
}

// Multiplies the centre by the matrix's third row: a row of (0, 0, -1, 10) and a centre of (3, 2,
// 14) give -4.
float ViewDepthOfNode(const Matrix4x4f& worldToCamera, const VisibleNode& node)
{
    const Vector3f& c = node.transformInfo.worldAABB.GetCenter();
    return worldToCamera.Get(2, 0) * c.x + worldToCamera.Get(2, 1) * c.y + worldToCamera.Get(2, 2) * c.z +
           worldToCamera.Get(2, 3);
}

const ChannelAssigns* ApplyPassWithMaterial(Prismel::Pass* pass, SharedMaterialData& material,
                                            ShaderPassContext& context, Shader* shader, int passIndex)
{
    if (pass == nullptr)
        return nullptr;
    // The context is shared by successive draws, so its keywords are restored below; otherwise one
    // material's keywords would leak into the next object.
    const ShaderKeywordSet saved = context.keywords;
    for (int w = 0; w < ShaderKeywordSet::kWordCount; ++w)
        context.keywords.m_Bits[w] |= material.keywords.m_Bits[w];
    GetGfxDevice().AddSetPassStat();
    const ChannelAssigns* channels =
        pass->ApplyPass(material.stateKey, &material.properties, context, shader, passIndex);
    context.keywords = saved;
    return channels;
}

} // namespace scenepass
