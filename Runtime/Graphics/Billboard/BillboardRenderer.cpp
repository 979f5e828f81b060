/*
 * Connects a billboard asset to the renderer system: it caches the asset and its material, derives
 * bounds, scale and yaw from the transform, and draws through BillboardBatchManager.
 * UpdateCachedBillboard resolves the asset reference and links this renderer into the asset's user
 * list, and the asset's messages then clear the cache or mark the bounds as changed.
 * UpdateTransformInfo must have run before drawing, because both draw paths use the rotation it
 * stores. Batched draws pass the scale with each instance, while single draws take it from the
 * object matrix.
 */
#include "Runtime/Graphics/Billboard/BillboardRenderer.h"

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Geometry/AABBUtility.h"
#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Billboard/BillboardAsset.h"
#include "Runtime/Graphics/Billboard/BillboardBatchManager.h"
#include "Runtime/Graphics/Billboard/SharedBillboardData.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <cmath>
#include <numbers>

namespace
{
BillboardRenderer& AsBillboardRenderer(void* receiver)
{
    // The pointer is read as an Object* first, so handlers must be given exactly that. Casting
    // straight from void* would skip any base class adjustment.
    return *static_cast<BillboardRenderer*>(static_cast<Object*>(receiver));
}

void OnDidDeleteBillboard(void* receiver, int, MessageData&)
{
    AsBillboardRenderer(receiver).DidDeleteBillboard();
}

void OnDidModifyBillboardBounds(void* receiver, int, MessageData&)
{
    AsBillboardRenderer(receiver).DidModifyBillboardBounds();
}
} // namespace

ORVANE_IMPLEMENT_OBJECT(BillboardRenderer, false)

BillboardRenderer::BillboardRenderer(MemLabelIdentifier label, ObjectCreationMode mode)
    : Renderer(kRendererBillboard, label, mode), m_BillboardNode(this)
{
    m_CastShadows = kShadowCastingOff;
    m_ReceiveShadows = false;
    m_UseLightProbes = 0;
    m_ReflectionProbeUsage = 0;
}

BillboardRenderer::~BillboardRenderer()
{
    // The asset's user list must not keep a node that lives inside a destroyed renderer.
    m_BillboardNode.RemoveFromList();
}

void BillboardRenderer::InitializeClass()
{
    Orvane::GameObject::RegisterMessageHandler(kClassID, kDidDeleteBillboard, &OnDidDeleteBillboard,
                                               BillboardAsset::kClassID);
    Orvane::GameObject::RegisterMessageHandler(kClassID, kDidModifyBillboardBounds, &OnDidModifyBillboardBounds,
                                               BillboardAsset::kClassID);
}

void BillboardRenderer::MainThreadCleanup()
{
    // Leaves the asset's list before the base class cleans up. With the cached pointer null,
    // AllowsBatching is false and Render returns at once.
    m_BillboardNode.RemoveFromList();
    m_CachedBillboard = nullptr;
    Super::MainThreadCleanup();
}

void BillboardRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Loading fills in only m_Billboard, so the cached pointer and material are derived from it
    // here.
    UpdateCachedBillboard();
    // Needed as well, because UpdateCachedBillboard returns before its own BoundsChanged when the
    // asset is the same.
    BoundsChanged();
}

void BillboardRenderer::SetBillboard(PPtr<BillboardAsset> billboard)
{
    if (billboard == m_Billboard)
        return;
    m_Billboard = billboard;
    UpdateCachedBillboard();
}

void BillboardRenderer::UpdateCachedBillboard()
{
    // Resolves the reference to a pointer. Null means there is no asset to draw, and then the
    // material is emptied too, so GetMaterialCount gives 0.
    BillboardAsset* asset = m_Billboard;
    if (asset == m_CachedBillboard)
        return;
    m_CachedBillboard = asset;
    m_CachedMaterial = asset != nullptr ? asset->GetMaterial() : PPtr<Orvane::Material>();
    SetTransformDirty();
    BoundsChanged();
    // The node is taken off the previous asset's list before it joins the new one.
    m_BillboardNode.RemoveFromList();
    if (asset != nullptr)
        asset->AddObjectUser(m_BillboardNode);
}

void BillboardRenderer::DidModifyBillboardBounds()
{
    // The asset pointer has not changed, so UpdateCachedBillboard would do nothing. The transform
    // is marked dirty because UpdateTransformInfo recomputes the world box only in that case.
    SetTransformDirty();
    BoundsChanged();
}

// ---- Bounds ----

void BillboardRenderer::UpdateLocalAABB()
{
    // Without an asset the box is a single point at the object's origin.
    if (m_CachedBillboard == nullptr)
        m_TransformInfo.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    else
        m_TransformInfo.localAABB = m_CachedBillboard->GetBounds();
}

void BillboardRenderer::UpdateTransformInfo()
{
    // Read before the base update, so the decision rests on the state at entry even if that call
    // resets the flag.
    const bool transformDirty = m_TransformDirty;
    Super::UpdateTransformInfo();
    if (!transformDirty)
        return;
    Transform& transform = GetTransform();
    const Quaternionf rotation = transform.GetRotation();
    const Vector3f scale = transform.GetWorldScaleLossy();
    const Vector3f position = transform.GetPosition();
    m_WidthScale = scale.x;
    m_HeightScale = scale.y;
    // Only the yaw turns a billboard, wrapped into [0, 2pi).
    constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
    const float yaw = QuaternionToEuler(rotation, math::kOrderZXY).y;
    // The floor handles negative angles as well: -pi/2 is -0.25 turns, whose floor is -1, so a
    // full turn is added and the result is 3pi/2.
    m_Rotation = yaw - std::floor(yaw / kTwoPi) * kTwoPi;
    Matrix4x4f matrix;
    matrix.SetTranslate(position);
    // The x scale is used for z too, as the width applies along either horizontal axis. The
    // object's own z scale and its rotation stay out of this matrix; the yaw travels separately in
    // m_Rotation.
    matrix.Scale(Vector3f(scale.x, scale.y, scale.x));
    m_TransformInfo.worldMatrix = matrix;
    TransformAABB(m_TransformInfo.localAABB, matrix, m_TransformInfo.worldAABB);
}

// ---- Drawing ----

void BillboardRenderer::RenderInstance(const ChannelAssigns& channels)
{
    // The object matrix carries the scale already.
    BillboardBatchManager::Get().DrawSingleBillboard(channels, m_CachedBillboard->GetData(), 1.0f, 1.0f, m_Rotation,
                                                     m_Fourth);
}

void BillboardRenderer::Render(int, const ChannelAssigns& channels)
{
    // RenderInstance dereferences the cached asset without a check, so its callers must stop a
    // null one first, as here and in RenderMultiple.
    if (m_CachedBillboard == nullptr)
        return;
    if (m_CustomProperties != nullptr)
        GetGfxDevice().SetShaderPropertiesShared(*m_CustomProperties);
    RenderInstance(channels);
}

void BillboardRenderer::RenderMultiple(const RenderMultipleMeshData& data, const ChannelAssigns& channels)
{
    if (data.instanceCount == 0)
        return;
    // The first instance's custom properties apply to the whole run, so the caller must group only
    // renderers that can share them.
    if (const ShaderPropertySheet* properties = data.instances[0].renderer->GetCustomProperties())
        GetGfxDevice().SetShaderPropertiesShared(*properties);
    if (data.dynamicBatchingAllowed)
    {
        BillboardBatchManager& manager = BillboardBatchManager::Get();
        // The count only reserves room; renderers without an asset are skipped below, so fewer may
        // be added.
        manager.BeginBatch(data.instanceCount);
        for (uint32_t i = 0; i < data.instanceCount; ++i)
        {
            auto* renderer = static_cast<BillboardRenderer*>(data.instances[i].renderer);
            if (renderer->m_CachedBillboard == nullptr)
                continue;
            const Matrix4x4f& m = data.instances[i].matrix;
            // Only the translation column of the matrix is used. The batch is drawn with an
            // identity matrix, so the scale has to go along as width and height.
            manager.AddBatchInstance(renderer->m_CachedBillboard->GetData(), Vector3f(m(0, 3), m(1, 3), m(2, 3)),
                                     renderer->m_WidthScale, renderer->m_HeightScale, renderer->m_Rotation,
                                     renderer->m_Fourth);
        }
        manager.EndBatchAndSubmit(channels);
        return;
    }
    for (uint32_t i = 0; i < data.instanceCount; ++i)
    {
        auto* renderer = static_cast<BillboardRenderer*>(data.instances[i].renderer);
        if (renderer->m_CachedBillboard == nullptr)
            continue;
        // RenderInstance passes a size of 1 by 1 and relies on this matrix for position and scale,
        // so it must be set before each draw.
        SetupObjectMatrix(data.instances[i].matrix, data.instances[i].transformType);
        renderer->RenderInstance(channels);
    }
}

// ---- Serialised form ----

#include "Runtime/BaseClasses/ObjectTransferImpl.h"

template<class TransferFunction>
void BillboardRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The only field stored beyond the base class. Scale and yaw are recomputed from the
    // transform, and the string is the stored field's name, so changing it would lose the
    // reference in existing data.
    transfer.Transfer(m_Billboard, "m_Billboard");
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(BillboardRenderer)

void RegisterClass_BillboardRenderer()
{
    RegisterInitializeClassCallback(BillboardRenderer::kClassID, &BillboardRenderer::RegisterClass,
                                    &BillboardRenderer::InitializeClass, nullptr, &BillboardRenderer::CleanupClass);
}
