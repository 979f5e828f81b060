/*
 * Keeps a renderer's cached transform and bounds current, and flattens renderers into nodes of a
 * render queue. The getters that need fresh data and the flattening step go through
 * UpdateTransformInfoIfDirty first. A node receives copies of the renderer's settings, while its
 * per-material arrays go into one byte block shared by the whole queue and are found by offset.
 * Nodes hold references on shared material data and property sheets, so a filled queue has to go
 * through Cleanup to give them back.
 */
#include "Runtime/Camera/BaseRenderer.h"

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

BaseRenderer::BaseRenderer(uint8_t rendererType) : m_RendererType(rendererType)
{
    // Scale 1 and offset 0 leave lightmap coordinates unchanged.
    m_LightmapST[kStaticLightmap] = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    m_LightmapST[kDynamicLightmap] = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
}

BaseRenderer::~BaseRenderer()
{
    SetCustomProperties(nullptr);
}

// One UpdateTransformInfo call serves both flags. They are cleared after it returns, so marking
// the renderer dirty from inside that call has no effect.
void BaseRenderer::UpdateTransformInfoIfDirty()
{
    if (!m_TransformDirty && !m_BoundsDirty)
        return;
    UpdateTransformInfo();
    m_TransformDirty = false;
    m_BoundsDirty = false;
}

void BaseRenderer::GetLocalAABB(AABB& out)
{
    UpdateTransformInfoIfDirty();
    out = m_TransformInfo.localAABB;
}

void BaseRenderer::GetWorldAABB(AABB& out)
{
    UpdateTransformInfoIfDirty();
    out = m_TransformInfo.worldAABB;
}

const TransformInfo& BaseRenderer::GetTransformInfo()
{
    UpdateTransformInfoIfDirty();
    return m_TransformInfo;
}

int BaseRenderer::GetLightmapIndexInt(LightmapType type) const
{
    const uint16_t index = m_LightmapIndices.indices[type];
    return index == kLightmapIndexNone ? -1 : index;
}

void BaseRenderer::SetLightmapIndexIntNoDirty(int index, LightmapType type)
{
    // Handled before the range check because -1 is the regular way to clear the index and must not
    // log an error.
    if (index == -1)
    {
        m_LightmapIndices.indices[type] = kLightmapIndexNone;
        return;
    }
    if (index < 0 || index > kMaxLightmapIndex)
    {
        ErrorString(Format("Lightmap index must be less than %d", kMaxLightmapIndex).c_str());
        m_LightmapIndices.indices[type] = kLightmapIndexNone;
        return;
    }
    m_LightmapIndices.indices[type] = static_cast<uint16_t>(index);
}

void BaseRenderer::SetLightmapSTNoDirty(const Vector4f& scaleOffset, LightmapType type)
{
    m_LightmapST[type] = scaleOffset;
}

// The new sheet gains its reference before the old one loses its own. Setting the sheet that is
// already held therefore cannot drop its last reference in between.
void BaseRenderer::SetCustomProperties(ShaderPropertySheet* properties)
{
    if (properties != nullptr)
        properties->AddRef();
    if (m_CustomProperties != nullptr)
        m_CustomProperties->Release(kMemShader);
    m_CustomProperties = properties;
}

// Runs in two steps: the node's plain fields are copied first, then the material and subset arrays
// are reserved and filled. The values a and b are stored untouched, and tagID selects the override
// tag looked up on each material.
int BaseRenderer::FlattenToRenderQueue(RenderNodeQueue& queue, BaseRenderer& renderer, int a, int b, int tagID)
{
    const int index = static_cast<int>(queue.nodes.size());
    queue.nodes.emplace_back();
    // Has to come before the copies below, which read m_TransformInfo directly.
    renderer.UpdateTransformInfoIfDirty();

    // A negative count becomes 0; cast to unsigned it would turn into a huge one.
    const int materialCount = std::max(renderer.GetMaterialCount(), 0);
    {
        RenderNodeQueue::Node& node = queue.nodes[index];
        node.materialCount = static_cast<uint32_t>(materialCount);
        node.rendererType = renderer.m_RendererType;
        node.renderer = &renderer;
        node.callerValues[0] = a;
        node.callerValues[1] = b;
        node.customPropertiesHash = renderer.m_CustomProperties != nullptr ? renderer.m_CustomProperties->GetHash() : 0;
        node.worldMatrix = renderer.m_TransformInfo.worldMatrix;
        node.transformType = renderer.m_TransformInfo.transformType;
        node.worldAABB = renderer.m_TransformInfo.worldAABB;
        node.lightmapST[kStaticLightmap] = renderer.m_LightmapST[kStaticLightmap];
        node.lightmapST[kDynamicLightmap] = renderer.m_LightmapST[kDynamicLightmap];
        node.lightmapIndices = renderer.m_LightmapIndices;
        node.reflectionProbeUsage = renderer.m_ReflectionProbeUsage;
        // No reflection probes exist yet, so no anchor ever finds one.
        node.probeAnchor[0] = -1;
        node.probeAnchor[1] = -1;
        node.rendererData[0] = node.rendererData[1] = 0;
        node.cameraRenderable = 0;
        node.flags = (renderer.AllowsBatching() ? RenderNodeQueue::kAllowsBatching : 0) |
                     (renderer.m_CastShadows == kShadowCastingTwoSided ? RenderNodeQueue::kTwoSidedShadows : 0) |
                     (renderer.m_ReceiveShadows ? RenderNodeQueue::kReceivesShadows : 0);
    }

    // Offsets, not pointers: reserving may move the block.
    const int materialsOffset =
        queue.ReserveAdditionalData(sizeof(RenderNodeQueue::MaterialEntry) * static_cast<size_t>(materialCount));
    // With three materials, 16-byte entries and an empty block, the entries start at 0 and the
    // subsets at 48. These end at 60, so the next piece starts at 64.
    const int subsetsOffset = queue.ReserveAdditionalData(sizeof(int32_t) * static_cast<size_t>(materialCount));
    for (int i = 0; i < materialCount; ++i)
    {
        // A slot with neither its own nor a default material keeps this null entry, which Cleanup
        // skips.
        RenderNodeQueue::MaterialEntry entry{nullptr, -1};
        if (Orvane::Material* material = renderer.GetMaterial(i))
        {
            entry.shared = material->AcquireSharedMaterialData();
            entry.overrideTag = material->GetOverrideTag(tagID);
        }
        else if (Orvane::Material* fallback = Orvane::Material::GetDefault())
        {
            // The fallback supplies only the shared data; the override tag stays -1.
            entry.shared = fallback->AcquireSharedMaterialData();
        }
        const int32_t subset = renderer.GetSubsetIndex(i);
        unsigned char* block = queue.additionalData.data();
        std::memcpy(block + materialsOffset + i * sizeof(entry), &entry, sizeof(entry));
        std::memcpy(block + subsetsOffset + i * sizeof(subset), &subset, sizeof(subset));
    }

    // Looked up again by index, so no reference into the node array is held across the calls on
    // the renderer and its materials.
    RenderNodeQueue::Node& node = queue.nodes[index];
    node.materialsOffset = materialsOffset;
    node.subsetsOffset = subsetsOffset;
    node.rendererDataOffset = -1;
    node.drawCallback = nullptr;
    node.drawMultipleCallback = nullptr;
    node.cleanupCallback = nullptr;
    if (renderer.m_CustomProperties != nullptr)
    {
        // The node takes its own reference, so the sheet stays alive until Cleanup even if the
        // renderer is given another one meanwhile.
        renderer.m_CustomProperties->AddRef();
        node.customProperties = renderer.m_CustomProperties;
    }
    return index;
}

// Returns the offset of the new piece. The rounding turns a size of 60 into 64 and leaves 64 as it
// is.
int RenderNodeQueue::ReserveAdditionalData(size_t size)
{
    // Every piece starts 16-byte aligned, as the block does: material entries hold pointers and
    // may follow a node's 4-byte subsets.
    const size_t old = (additionalData.size() + 15) & ~static_cast<size_t>(15);
    const size_t wanted = old + size;
    // Capacity at least doubles on growth, so many small pieces cause few moves of the block.
    if (wanted > additionalData.capacity())
        additionalData.reserve(std::max(additionalData.capacity() * 2, wanted));
    // The new bytes hold no defined values; the caller has to fill them before Cleanup reads the
    // entries.
    additionalData.resize_uninitialized(wanted);
    return static_cast<int>(old);
}

void RenderNodeQueue::Cleanup()
{
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        Node& node = nodes[i];
        // The callback runs first, while the node's sheet and materials are still held.
        if (node.cleanupCallback != nullptr)
            node.cleanupCallback(*this, static_cast<int>(i));
        if (node.customProperties != nullptr)
            node.customProperties->Release(kMemShader);
        node.customProperties = nullptr;
        for (uint32_t slot = 0; slot < node.materialCount; ++slot)
        {
            MaterialEntry entry;
            std::memcpy(&entry, additionalData.data() + node.materialsOffset + slot * sizeof(entry), sizeof(entry));
            if (entry.shared != nullptr)
                entry.shared->Release(kMemMaterial);
        }
    }
    // The arrays go last because the loop reads the material entries out of additionalData.
    nodes.clear_dealloc();
    additionalData.clear_dealloc();
}
