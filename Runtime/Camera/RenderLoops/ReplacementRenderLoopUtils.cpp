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
uint64_t PackSortKey(int subShaderIndex, int staticBatchIndex, float distance, int materialInstanceID)
{
    uint32_t distanceBits;
    std::memcpy(&distanceBits, &distance, sizeof(distanceBits));
    const uint64_t sub = static_cast<uint32_t>(subShaderIndex);
    const uint64_t batch = static_cast<uint32_t>(staticBatchIndex) & 0xFFu;
    const uint64_t depth = distanceBits >> 22;
    const uint64_t material = (static_cast<uint32_t>(materialInstanceID) >> 1) & 0x1Fu;
    return (sub << 27) | (batch << 19) | (depth << 9) | (material << 4);
}

int SubShaderToUse(const Shader* materialShader, const Shader* replacement, int tagID, int overrideValue)
{
    if (replacement == nullptr)
        return materialShader != nullptr ? materialShader->GetActiveSubShaderIndex() : -1;
    if (tagID < 0)
        return 0;
    int value = overrideValue;
    if (value < 0 && materialShader != nullptr && materialShader->GetPrismelShader() != nullptr)
        value = materialShader->GetPrismelShader()->GetTag(tagID, true);
    if (value < 0)
        return -1;
    return replacement->GetSubShaderWithTagValue(tagID, value);
}

int FindOrAddNode(RenderNodeQueue& queue, RendererNodeMap& map, const VisibleNode& node, int tagID)
{
    BaseRenderer& renderer = *node.renderer;
    auto found = map.find(&renderer);
    if (found != map.end())
        return found->second;
    const int index = static_cast<int>(queue.nodes.size());
    renderer.AddAsRenderNode(queue, -1, -1, tagID);
    if (static_cast<int>(queue.nodes.size()) == index)
        return -1;
    map.emplace(&renderer, index);
    RenderNodeQueue::Node& added = queue.nodes[index];
    added.worldMatrix = node.transformInfo.worldMatrix;
    added.transformType = node.transformInfo.transformType;
    return index;
}

float ViewDepthOfNode(const Matrix4x4f& worldToCamera, const VisibleNode& node)
{
    const Vector3f& c = node.transformInfo.worldAABB.GetCenter();
    return worldToCamera.Get(2, 0) * c.x + worldToCamera.Get(2, 1) * c.y + worldToCamera.Get(2, 2) * c.z +
           worldToCamera.Get(2, 3);
}

void SetupLODFade(GfxDevice& device, ShaderPassContext& context, float fade)
{
    // Built-in keyword numbers of "LOD_FADE_PERCENTAGE" and "LOD_FADE_CROSSFADE".
    const int percentage = 29;
    const int crossfade = 30;
    device.SetLODFade(std::fabs(fade));
    if (fade < 0.0f)
        context.keywords.Enable(percentage);
    else
        context.keywords.Disable(percentage);
    if (fade > 0.0f)
        context.keywords.Enable(crossfade);
    else
        context.keywords.Disable(crossfade);
}

void SetupOddNegativeScale(GfxDevice& device, bool oddNegativeScale)
{
    SetBuiltinVector(device, "orvane_WorldTransformParams",
                     Vector4f(0.0f, 0.0f, 0.0f, oddNegativeScale ? -1.0f : 1.0f));
}

const ChannelAssigns* ApplyPassWithMaterial(Prismel::Pass* pass, SharedMaterialData& material,
                                            ShaderPassContext& context, Shader* shader, int passIndex)
{
    if (pass == nullptr)
        return nullptr;
    const ShaderKeywordSet saved = context.keywords;
    for (int w = 0; w < ShaderKeywordSet::kWordCount; ++w)
        context.keywords.m_Bits[w] |= material.keywords.m_Bits[w];
    GetGfxDevice().AddSetPassStat();
    const ChannelAssigns* channels =
        pass->ApplyPass(material.stateKey, &material.properties, context, shader, passIndex);
    context.keywords = saved;
    return channels;
}

void DrawNode(const RenderNodeQueue& queue, int nodeIndex, int subset, const ChannelAssigns& channels)
{
    const RenderNodeQueue::Node& node = queue.nodes[nodeIndex];
    GetGfxDevice().SetWorldMatrixAndType(node.worldMatrix, static_cast<int>(node.transformType));
    if (node.drawCallback != nullptr)
        node.drawCallback(queue, nodeIndex, channels, subset);
    else if (node.renderer != nullptr)
        node.renderer->Render(subset, channels);
}
} // namespace scenepass
