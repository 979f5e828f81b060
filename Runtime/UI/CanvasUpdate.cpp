// The canvas's per-frame work: rebuilding its instruction list from the hierarchy, numbering
// renderers for events, starting the batch jobs, and drawing or submitting the batches.
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RectTransform.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Math/SaturatingCast.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"

#include <algorithm>
#include <cmath>

namespace UI
{
namespace
{
// An order of -1.0f marks a canvas that the hierarchy walk has not placed, and it goes after the
// placed ones. If both are unplaced, or their orders are equal, the result is 1 whichever way
// round they are passed, so CompareCanvasDepth answers false both ways and the sort treats them as
// equivalent.
int CompareNestedOrders(const Canvas* a, const Canvas* b)
{
    // -1: a first, 1: b first.
    if (a->GetNestedOrder() == -1.0f)
        return 1;
    if (b->GetNestedOrder() == -1.0f)
        return -1;
    return a->GetNestedOrder() < b->GetNestedOrder() ? -1 : 1;
}
} // namespace

bool CompareCanvasDepth(const Canvas* a, const Canvas* b)
{
    // Overlay canvases skip the sorting layer and are ordered by root order and then by nested
    // order.
    if (a->GetRenderMode() != Canvas::kRenderOverlay &&
        a->GetCachedSortingLayerValue() != b->GetCachedSortingLayerValue())
        return a->GetCachedSortingLayerValue() < b->GetCachedSortingLayerValue();
    if (a->GetSortingRootOrder() != b->GetSortingRootOrder())
        return a->GetSortingRootOrder() < b->GetSortingRootOrder();
    if (a == b)
        return false;
    return CompareNestedOrders(a, b) < 0;
}

// Walks depth first, so instructions come out in hierarchy order: a renderer, its descendants,
// then its pop instruction. Subtrees of nested canvases are not entered once a renderer in them is
// found; a single placeholder stands for each. The counter numbers the placeholders 0, 1, 2 and so
// on.
void Canvas::AddRenderersToCanvas(Transform& transform, int& counter)
{
    Orvane::GameObject& go = transform.GetGameObject();
    auto* renderer = static_cast<CanvasRenderer*>(go.QueryComponentExactTypeImplementation(CanvasRenderer::kClassID));
    if (renderer != nullptr)
    {
        Canvas* owner = FindAncestorCanvas(go);
        if (owner == this)
        {
            renderer->AttachToCanvas(this, kMainInstruction);
        }
        else if (owner != nullptr)
        {
            Canvas* nested = owner;
            // Climbs to the canvas directly below this one. If this is A, with B nested in A and C
            // nested in B, a renderer owned by C leads up to B, so A's list gets a placeholder for
            // B and none for C.
            while (nested->m_ParentCanvas != nullptr && nested->m_ParentCanvas != this)
                nested = nested->m_ParentCanvas;
            // Only the first renderer met under a nested canvas adds the placeholder. If the
            // canvas object has no renderer itself, several of its children may get here, and the
            // later ones find the order already set.
            if (nested->m_NestedOrder == -1.0f)
            {
                UIInstruction placeholder;
                placeholder.nestedCanvas = true;
                placeholder.index = static_cast<int>(m_CanvasData.instructions.size());
                m_CanvasData.instructions.push_back(placeholder);
                nested->m_NestedOrder = static_cast<float>(counter++);
            }
            // The nested canvas builds its own list from this subtree, so the walk must not
            // descend further.
            if (nested != this)
                return;
        }
    }
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        AddRenderersToCanvas(transform.GetChild(i), counter);
    // Runs after the recursion so that the pop instruction follows everything added by the
    // descendants.
    if (renderer != nullptr && renderer->GetCanvas() == this && renderer->GetHasPopInstruction())
        renderer->AttachToCanvas(this, kPopInstruction);
}

void Canvas::UpdateBatchOrder()
{
    if (!m_CanvasData.IsDirty(kCanvasOrderDirty))
        return;
    // The jobs were given a pointer into the instruction vector, so they must finish before it is
    // cleared and refilled.
    WaitOnBatchGeneration(m_Batches);
    ClearCanvasData(m_CanvasData);
    // Resetting the orders lets the walk add a placeholder for each canvas again; an order left
    // from the last rebuild would suppress it.
    for (Canvas* nested : m_NestedCanvases)
        nested->m_NestedOrder = -1.0f;
    int counter = 0;
    AddRenderersToCanvas(GetGameObject().GetComponentTransform(), counter);
    // Drawing and event numbering step through this vector with a cursor, one entry per
    // placeholder, so the sort has to come after the walk has assigned the orders and before the
    // event indexes are updated.
    if (!m_NestedCanvases.empty())
        std::stable_sort(m_NestedCanvases.begin(), m_NestedCanvases.end(), &CompareCanvasDepth);
    UpdateEventIndexes();
    m_CanvasData.ClearDirty(kCanvasOrderDirty);
    m_CanvasData.MarkDirty(kCanvasGeometryDirty);
}

// Numbering restarts at the sorting root even if only one nested canvas was rebuilt, because one
// counter runs through the whole tree and a change in one canvas shifts every index after it.
void Canvas::UpdateEventIndexes()
{
    int counter = 0;
    GetSortingRoot().UpdateEventIndexesRecursive(counter);
}

// Merges this canvas's handles with its nested canvases in list order. Take instructions A at 0, a
// placeholder at 1 and B at 2: A gets index 0, then B's position 2 is greater than 1, so the
// nested canvas is numbered first. If that uses up 1 and 2, B gets 3.
void Canvas::UpdateEventIndexesRecursive(int& counter)
{
    size_t nested = 0;
    int position = 0;
    const std::vector<CanvasHandle*>& handles = m_CanvasData.handles;
    for (size_t h = 0; h < handles.size();)
    {
        CanvasHandle* handle = handles[h];
        // A handle lying beyond the current position means a placeholder comes before it. The
        // handle is not consumed here; it is looked at again after the nested canvas.
        if (handle != nullptr && handle->instructionIndex > position && nested < m_NestedCanvases.size())
        {
            m_NestedCanvases[nested++]->UpdateEventIndexesRecursive(counter);
            ++position;
            continue;
        }
        // A null handle takes up a position but no event index.
        if (handle != nullptr)
            handle->eventIndex = counter++;
        ++position;
        ++h;
    }
    // Nested canvases that come after the last handle have nothing to trigger them in the loop, so
    // they are numbered here.
    for (; nested < m_NestedCanvases.size(); ++nested)
        m_NestedCanvases[nested]->UpdateEventIndexesRecursive(counter);
}

// Scales the larger side of the rect by the normalized bucket size: 800 by 600 with 0.25 gives
// 200. Without a rect transform the result is 120.
int Canvas::CalculateMinBucketSize() const
{
    RectTransform* rt = GetRectTransform();
    if (rt == nullptr)
        return 120;
    const Vector2f& size = rt->GetSizeDelta();
    // The size comes from the file or a script: a NaN or one beyond the int range truncates to
    // 0 or the range's end, not to whatever an undefined conversion gives.
    return SaturatingInt(std::max(size.x, size.y) * GetSortingBucketNormalizedSize());
}

// The order of steps matters: the rect first, then the instruction list, then the renderers'
// pending changes, and the jobs last, since they read what the earlier steps wrote. Nested
// canvases follow with the same force flag, so a changed rect here also makes them recompute
// theirs.
void Canvas::UpdateBatches(bool force)
{
    if (force || m_RectTransformDirty)
    {
        UpdateCanvasRectTransform(true);
        m_RectTransformDirty = false;
        force = true;
    }
    const float alpha = CalculateCanvasAlpha();
    UpdateBatchOrder();
    // Syncing renderers writes into instructions that jobs from an earlier update may still be
    // reading. UpdateBatchOrder does not wait when the order is unchanged.
    WaitOnBatchGeneration(m_Batches);
    GetCanvasManager().UpdateDirtyRenderers(this);
    if (m_CanvasData.IsDirty(kCanvasGeometryDirty))
    {
        WaitOnBatchGeneration(m_Batches);
        CanvasJobData jobData;
        jobData.screenSpace = GetRenderMode() != kRenderWorldSpace;
        jobData.bucketSize = GetSortingBucketNormalizedSize();
        jobData.minBucketSize = CalculateMinBucketSize();
        // A fully transparent canvas submits no instructions, though the schedule call is still
        // made, with a count of 0.
        const int count = alpha > 0.0f ? static_cast<int>(m_CanvasData.instructions.size()) : 0;
        ScheduleUIJobsForInstructions(m_Batches, count, m_CanvasData.instructions.data(), alpha,
                                      m_CanvasData.potentialVertexCount, m_CanvasData.potentialIndexCount, jobData,
                                      &m_CanvasData);
        m_CanvasData.ClearDirty(kCanvasGeometryDirty);
        // The new batches bring new bounds, and the canvases above have these merged into their
        // cached ones.
        SetBoundsDirtyUpChain();
    }
    for (size_t i = 0; i < m_NestedCanvases.size(); ++i)
        m_NestedCanvases[i]->UpdateBatches(force);
}

// ---- Overlays ----

Matrix4x4f Canvas::GetProjectionMatrix()
{
    ScreenManager& screen = GetScreenManager();
    Matrix4x4f ortho;
    ortho.SetOrtho(0.0f, static_cast<float>(screen.GetWidth()), 0.0f, static_cast<float>(screen.GetHeight()), -1000.0f,
                   1000.0f);
    const Matrix4x4f root = GetRootLocalToWorldMatrix();
    // Folds the root's local-to-world matrix into the projection, which is why
    // SetupOverlayMatrices can leave world and view at identity.
    MultiplyMatrices4x4(&ortho, &root, &m_OverlayProjection);
    return m_OverlayProjection;
}

void Canvas::SetupOverlayMatrices()
{
    GfxDevice& device = GetGfxDevice();
    device.SetProjectionMatrix(GetProjectionMatrix());
    const Matrix4x4f identity;
    device.SetWorldMatrix(identity);
    device.SetViewMatrix(identity);
}

// Draws every sub-batch once per material pass. A pass that yields no channels is skipped, and a
// batch without a material draws nothing.
void Canvas::DrawRawMesh(const Batch& batch, GfxBuffer* vertexBuffer, GfxBuffer* indexBuffer)
{
    Orvane::Material* material = batch.material;
    if (material == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    for (int pass = 0; pass < material->GetPassCount(); ++pass)
    {
        const ChannelAssigns* channels = material->SetPassSlow(pass, GetDefaultPassContext());
        if (channels == nullptr)
            continue;
        for (int s = 0; s < batch.subBatchCount; ++s)
        {
            if (vertexBuffer == nullptr || indexBuffer == nullptr)
                continue;
            const SubBatch& sub = m_Batches.subBatches[static_cast<size_t>(batch.firstSubBatch + s)];
            // Each sub-batch has its own properties, so they are set again before each draw.
            device.SetShaderPropertiesCopied(*sub.properties);
            VertexStreamSource stream;
            stream.buffer = vertexBuffer;
            stream.stride = m_Batches.vertexStride;
            device.DrawBuffers(indexBuffer, &stream, 1, &sub.range, 1, m_Batches.vertexDeclaration, *channels);
        }
    }
}

void Canvas::RenderOverlays()
{
    WaitOnBatchGeneration(m_Batches);
    size_t cursor = 0;
    for (const Batch& batch : m_Batches.batches)
    {
        // A placeholder batch is where the nested canvas belongs in drawing order. The cursor
        // pairs the first placeholder with the first nested canvas, the second with the second,
        // which relies on the sort in UpdateBatchOrder.
        if (batch.nestedCanvas && cursor < m_NestedCanvases.size())
        {
            m_NestedCanvases[cursor++]->RenderOverlays();
            continue;
        }
        // Set for each batch because drawing a nested canvas in between sets the device matrices
        // too.
        SetupOverlayMatrices();
        DrawRawMesh(batch, m_Batches.vertexBuffer, m_Batches.indexBuffer);
    }
    // With no batches there are no placeholders to stop at, so the nested canvases are drawn here,
    // in their sorted order.
    if (m_Batches.batches.empty())
        for (Canvas* nested : m_NestedCanvases)
            nested->RenderOverlays();
}

// ---- Cameras ----

void Canvas::EmitWorldGeometry(Camera* camera, uint16_t& sortIndex, bool force)
{
    WaitOnBatchGeneration(m_Batches);
    // With force set, a camera that has not been added to the manager is accepted as well.
    if (camera != nullptr && !force && !camera->IsAddedToManager())
        return;
    if (camera == nullptr)
        return;
    const int layer = static_cast<int>(GetGameObject().GetLayer());
    const Matrix4x4f matrix = GetRootLocalToWorldMatrix();
    size_t cursor = 0;
    for (const Batch& batch : m_Batches.batches)
    {
        if (batch.nestedCanvas && cursor < m_NestedCanvases.size())
        {
            m_NestedCanvases[cursor++]->EmitWorldGeometry(camera, sortIndex, force);
            continue;
        }
        // The index is shared by reference with the nested calls, so it keeps rising across the
        // tree in drawing order. It is raised before use: a caller passing 0 gets 1 for the first
        // batch.
        ++sortIndex;
        DrawIntermediateRenderer(batch, matrix, layer, *camera, sortIndex);
    }
    if (m_Batches.batches.empty())
        for (Canvas* nested : m_NestedCanvases)
            nested->EmitWorldGeometry(camera, sortIndex, force);
}

// Bounds, sorting layer and sorting order come from the sorting root, so batches of nested
// canvases are sorted with their root and differ among themselves by sortIndex.
void Canvas::DrawIntermediateRenderer(const Batch& batch, const Matrix4x4f& matrix, int layer, Camera& camera,
                                      uint16_t sortIndex)
{
    Canvas& root = GetSortingRoot();
    const MinMaxAABB bounds = root.EncapsulateChildrenMeshBounds();
    const float inf = std::numeric_limits<float>::infinity();
    // Infinite inverted bounds mean that nothing in the tree has geometry. Their centre and extent
    // would not be finite, so the batch is dropped.
    if ((bounds.m_Min.x == inf && bounds.m_Min.y == inf && bounds.m_Min.z == inf) ||
        (bounds.m_Max.x == -inf && bounds.m_Max.y == -inf && bounds.m_Max.z == -inf))
        return;
    CanvasBatchIntermediateRenderer* renderer = AddCanvasIntermediateRenderer(
        this, m_Batches.vertexBuffer, m_Batches.vertexDeclaration, m_Batches.vertexStride, m_Batches.indexBuffer,
        matrix, sortIndex, AABB(bounds.GetCenter(), bounds.GetExtent()), batch.material, layer, 0, false, &camera);
    const int layerValue =
        GetTagManager().GetSortingLayerValueFromUniqueID(static_cast<uint32_t>(root.m_SortingLayerID));
    // Flipping the top bit makes signed layer values compare correctly as unsigned: -1 becomes
    // 0x7FFF0000, 0 becomes 0x80000000 and 1 becomes 0x80010000.
    const uint32_t high = ((static_cast<uint32_t>(layerValue) << 16) ^ 0x80000000u) & 0xFFFF0000u;
    // Shifts orders from -32768..32767 to 0..65535, so a negative order sorts below zero. Layer 0
    // with order 0 gives the key 0x80008000; the layer sits in the high half and so outweighs the
    // order.
    const uint32_t low = static_cast<uint32_t>(root.m_SortingOrder + 32768) & 0xFFFFu;
    renderer->SetSortingKey(high | low);
    for (int s = 0; s < batch.subBatchCount; ++s)
    {
        const SubBatch& sub = m_Batches.subBatches[static_cast<size_t>(batch.firstSubBatch + s)];
        renderer->AddSubBatch(sub.range, sub.properties);
    }
}

// Cached until the bounds are marked dirty again, since DrawIntermediateRenderer asks for the
// root's bounds once per batch.
MinMaxAABB Canvas::EncapsulateChildrenMeshBounds()
{
    if (m_BoundsDirty)
    {
        // The batch bounds belong to the generated batches, so generation has to finish before
        // they are read.
        WaitOnBatchGeneration(m_Batches);
        m_ChildrenMeshBounds = m_Batches.bounds;
        for (Canvas* nested : m_NestedCanvases)
            m_ChildrenMeshBounds.Encapsulate(nested->EncapsulateChildrenMeshBounds());
        m_BoundsDirty = false;
    }
    return m_ChildrenMeshBounds;
}
} // namespace UI
