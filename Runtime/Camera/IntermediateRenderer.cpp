/*
 * Creates, links, draws and deletes renderers that live until their list is cleared. The Add
 * functions take a renderer from a pool, initialize it, link it to its mesh or canvas, and hand
 * ownership to a camera's list or the renderer scene's. Culling reads the list's parallel nodes
 * and bounds, and drawing comes back through Render or the callbacks set on a render node. When
 * the asset notifies its users of its deletion, the renderers drop what they draw but stay in
 * their list. Clearing the list deletes them, which unlinks them from the asset and returns their
 * memory to the pool.
 */
#include "Runtime/Camera/IntermediateRenderer.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryPool.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Geometry/AABBUtility.h"
#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderingData.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/UI/Canvas.h"

#include <new>

// ---- Pools ----

namespace
{
constexpr int kPoolBubbleSize = 65536;

// A pool whose destruction waits for its last block: a renderer still listed when the
// run-time cleans up must still be able to give its memory back.
struct RendererPool
{
    const char* name;
    int blockSize;
    MemoryPool* pool = nullptr;
    // Blocks handed out and not yet given back. The pool may be destroyed only when this is 0.
    size_t live = 0;
    // Set while clean-up is waiting for the last block; Create withdraws the request.
    bool destroyRequested = false;

    // Can be called repeatedly: an existing pool is kept, since replacing it would strand the
    // blocks still out. It also cancels a pending destruction, so a start-up that follows a
    // clean-up with live blocks goes on using the same pool.
    void Create()
    {
        destroyRequested = false;
        if (pool == nullptr)
            pool = ORVANE_NEW(MemoryPool, kMemPoolAlloc)(true, name, blockSize, kPoolBubbleSize, kMemPoolAlloc, 16);
    }
    // Goes through Create, so a renderer can be made before start-up has run or after clean-up has
    // freed the pool.
    void* Allocate()
    {
        Create();
        void* block = pool->Allocate();
        // An operator new that may throw must not return null: the new expression would run the
        // constructor on it without a check.
        if (block == nullptr)
            throw std::bad_alloc();
        ++live;
        return block;
    }
    void Deallocate(void* block)
    {
        if (block == nullptr || pool == nullptr)
            return;
        pool->Deallocate(block);
        --live;
        // Completes a delayed clean-up. With two renderers live at RequestDestroy, the first
        // delete leaves live at 1 and the pool stays; the second brings it to 0 and frees the
        // pool.
        if (destroyRequested && live == 0)
            Destroy();
    }
    void RequestDestroy()
    {
        destroyRequested = true;
        if (live == 0)
            Destroy();
    }
    // Call only with live at 0. Clearing the pointer lets a later Create build a new pool.
    void Destroy()
    {
        ORVANE_DELETE(pool, kMemPoolAlloc);
        pool = nullptr;
        destroyRequested = false;
    }
};

// Each pool has one fixed block size, that of its class. Both classes are final, so no larger
// derived object can reach their operator new, and the size argument there can be ignored.
RendererPool s_MeshPool{"MeshIntermediateRenderer", static_cast<int>(sizeof(MeshIntermediateRenderer))};
RendererPool s_CanvasPool{"CanvasBatchIntermediateRenderer", static_cast<int>(sizeof(CanvasBatchIntermediateRenderer))};

RegisterRuntimeInitializeAndCleanup s_IntermediateRendererPools([](void*)
                                                                { StaticInitializeIntermediateRendererPools(); },
                                                                [](void*) { StaticDestroyIntermediateRendererPools(); },
                                                                0);
} // namespace

void StaticInitializeIntermediateRendererPools()
{
    s_MeshPool.Create();
    s_CanvasPool.Create();
}

// Only asks for destruction: a pool with live renderers outlasts this call and goes with its last
// block.
void StaticDestroyIntermediateRendererPools()
{
    s_MeshPool.RequestDestroy();
    s_CanvasPool.RequestDestroy();
}

void* MeshIntermediateRenderer::operator new(size_t)
{
    return s_MeshPool.Allocate();
}

void MeshIntermediateRenderer::operator delete(void* block)
{
    s_MeshPool.Deallocate(block);
}

void* CanvasBatchIntermediateRenderer::operator new(size_t)
{
    return s_CanvasPool.Allocate();
}

void CanvasBatchIntermediateRenderer::operator delete(void* block)
{
    s_CanvasPool.Deallocate(block);
}

// ---- Users ----

void IntermediateUserNode::Unlink()
{
    // A null prev means the node is in no list, so unlinking twice is harmless. In a linked node
    // both neighbours exist, because the sentinel closes the circle, and no end of the list needs
    // special handling.
    if (prev == nullptr)
        return;
    prev->next = next;
    next->prev = prev;
    prev = next = nullptr;
}

IntermediateUsers::IntermediateUsers()
{
    m_Head.prev = m_Head.next = &m_Head;
}

// The kind -1 matches no notification, so users are unlinked without being told. An asset whose
// users must stop drawing from it has to send kImNotifyAssetDeleted before this runs.
IntermediateUsers::~IntermediateUsers()
{
    NotifyAndClear(-1);
}

// Unlinking first keeps a node in at most one list; adding it again moves it to the end, just
// before the sentinel.
void IntermediateUsers::Add(IntermediateUserNode& node)
{
    node.Unlink();
    node.prev = m_Head.prev;
    node.next = &m_Head;
    m_Head.prev->next = &node;
    m_Head.prev = &node;
}

// Tells users in the order they were added. A callback may unlink its own node but not the one
// after it: that successor is already held, and once unlinked its null next would break the walk.
void IntermediateUsers::Notify(int kind)
{
    if (kind != kImNotifyAssetDeleted && kind != kImNotifyBoundsChanged)
        return;
    for (IntermediateUserNode* node = m_Head.next; node != &m_Head;)
    {
        // The successor first: a user may leave the list while it is told.
        IntermediateUserNode* next = node->next;
        if (kind == kImNotifyAssetDeleted)
            node->owner->OnAssetDeleted();
        else
            node->owner->OnAssetBoundsChanged();
        node = next;
    }
}

// Users are told while still linked, then the first node is removed until the sentinel points at
// itself.
void IntermediateUsers::NotifyAndClear(int kind)
{
    Notify(kind);
    while (m_Head.next != &m_Head)
        m_Head.next->Unlink();
}

// Walks the whole list, so the cost grows with the number of users; IsEmpty is the cheap test.
size_t IntermediateUsers::GetCount() const
{
    size_t count = 0;
    for (const IntermediateUserNode* node = m_Head.next; node != &m_Head; node = node->next)
        ++count;
    return count;
}

// ---- IntermediateRenderer ----

IntermediateRenderer::IntermediateRenderer() : BaseRenderer(kRendererType)
{
    // The node only gets its owner here. It joins a list when a derived Initialize is given an
    // asset.
    m_UserNode.owner = this;
    // Allocated the way every holder of a sheet releases it.
    m_Properties = ORVANE_NEW(ShaderPropertySheet, kMemShader)(kMemRenderer);
}

IntermediateRenderer::~IntermediateRenderer()
{
    // Without this the asset's list would keep a pointer into freed memory.
    m_UserNode.Unlink();
    // The custom properties may point at m_Properties, so they are dropped before that sheet's
    // reference is released.
    SetCustomProperties(nullptr);
    m_Properties->Release(kMemShader);
}

void IntermediateRenderer::Initialize(const Matrix4x4f& matrix, const AABB& localBounds,
                                      PPtr<Orvane::Material> material, int layer, int castShadows, bool receiveShadows)
{
    m_Material = material;
    // Negative layers become 0 as well: -1 and 32 both end up as 0, while 31 is kept.
    m_Layer = layer < 0 || layer > 31 ? 0 : layer;
    m_CastShadows = static_cast<uint8_t>(castShadows);
    m_ReceiveShadows = receiveShadows;
    m_TransformInfo.worldMatrix = matrix;
    m_TransformInfo.transformType = ComputeTransformType(matrix, Vector3f::epsilon);
    m_TransformInfo.localAABB = localBounds;
    // The world box must be worked out here, because UpdateTransformInfo does nothing for these
    // renderers and would not fill it in later.
    TransformAABB(localBounds, matrix, m_TransformInfo.worldAABB);
    RendererBecameVisible();
    // Matrix and boxes were just set, so nothing is left to recompute.
    m_TransformDirty = false;
    m_BoundsDirty = false;
}

uint32_t IntermediateRenderer::GetLayerMask() const
{
    // Layer 5 gives 32. The range test matters because shifting a 32-bit value by 32 or more, or
    // by a negative amount, is undefined.
    return m_Layer >= 0 && m_Layer < 32 ? 1u << m_Layer : 0u;
}

void IntermediateRenderer::CopyCustomPropertiesFrom(const ShaderPropertySheet& source)
{
    // Stored hashes are stale until their owner hashes again: a sheet filled but never hashed
    // would read as equal to an empty one and its values would be dropped, so both sides are
    // hashed as they stand.
    const uint32_t hash = source.CalculateHash();
    // Equal hashes are taken to mean equal values, and the copy is skipped.
    if (hash != m_Properties->CalculateHash())
    {
        // Must come before CopyFrom, or every other holder of the sheet would see the new values.
        UnshareProperties();
        m_Properties->CopyFrom(source);
        m_Properties->ComputeHash();
    }
    // Done even when nothing was copied: on a first call with matching values the custom
    // properties may not point at the sheet yet.
    SetCustomProperties(m_Properties);
}

// Swaps only m_Properties. The custom properties stay on the old sheet until SetCustomProperties
// is called again, as CopyCustomPropertiesFrom does.
void IntermediateRenderer::UnshareProperties()
{
    if (m_Properties->GetRefCount() == 1)
        return;
    // Copied while this renderer's reference still holds the old sheet.
    ShaderPropertySheet* copy = ORVANE_NEW(ShaderPropertySheet, kMemShader)(kMemRenderer, *m_Properties);
    m_Properties->Release(kMemShader);
    m_Properties = copy;
}

// ---- MeshIntermediateRenderer ----

namespace
{
// The subset drawn is the material slot's: a renderer of one slot ignores it.
void DrawMeshIntermediateNode(const RenderNodeQueue& queue, int nodeIndex, const ChannelAssigns& channels, int subset)
{
    BaseRenderer* renderer = queue.nodes[nodeIndex].renderer;
    if (renderer != nullptr)
        renderer->Render(subset, channels);
}

// The node's mesh-rendering record holds the mesh's data as it was when the node was made.
void CleanupMeshIntermediateNode(RenderNodeQueue& queue, int nodeIndex)
{
    RenderNodeQueue::Node& node = queue.nodes[nodeIndex];
    // A negative offset means there is no record or it was already released, so a second clean-up
    // does nothing.
    if (node.rendererDataOffset < 0)
        return;
    // The record sits in the queue's raw byte storage, so its Release has to be called by hand.
    reinterpret_cast<MeshRenderingData*>(queue.additionalData.data() + node.rendererDataOffset)->Release();
    node.rendererDataOffset = -1;
}

void DrawMultipleMeshIntermediateNodes(const RenderNodeQueue&, const RenderMultipleMeshData& data,
                                       const ChannelAssigns& channels, bool sharedProperties)
{
    RenderMultipleMeshes(data, channels, sharedProperties);
}
} // namespace

void MeshIntermediateRenderer::Initialize(const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds,
                                          PPtr<Orvane::Material> material, int layer, int castShadows,
                                          bool receiveShadows, int subMeshIndex)
{
    m_Mesh = mesh;
    if (mesh != nullptr)
    {
        // Lets the mesh announce its deletion, upon which OnAssetDeleted clears m_Mesh.
        mesh->GetIntermediateUsers().Add(m_UserNode);
        // With two sub-meshes, indices 0 and 1 are kept, while -1 and 2 become 0.
        if (subMeshIndex < 0 || subMeshIndex >= mesh->GetSubMeshCount())
            subMeshIndex = 0;
    }
    m_SubMeshIndex = subMeshIndex;
    IntermediateRenderer::Initialize(matrix, localBounds, material, layer, castShadows, receiveShadows);
}

void IntermediateRenderer::RenderMesh(Mesh* mesh, int subMeshIndex, const ChannelAssigns& channels,
                                      bool sharedProperties)
{
    if (mesh == nullptr)
        return;
    // The properties go to the device before the draw that uses them. Callers that leave
    // sharedProperties at its default, such as MeshIntermediateRenderer::Render, take the copying
    // path.
    if (m_CustomProperties != nullptr && sharedProperties)
        GetGfxDevice().SetShaderPropertiesShared(*m_CustomProperties);
    else if (m_CustomProperties != nullptr)
        GetGfxDevice().SetShaderPropertiesCopied(*m_CustomProperties);
    DrawUtil::DrawMeshRaw(channels, *mesh, subMeshIndex);
}

void IntermediateRenderer::AddMeshAsRenderNode(Mesh* mesh, RenderNodeQueue& queue, int a, int b, int tagID)
{
    if (mesh == nullptr)
        return;
    // Geometry changed since the last upload goes up before the node takes the mesh's buffers.
    if (mesh->GetStateBits() & (Mesh::kVerticesDirty | Mesh::kIndicesDirty))
        mesh->CreateMesh();
    const int index = FlattenToRenderQueue(queue, *this, a, b, tagID);
    const int recordOffset = queue.ReserveAdditionalData(sizeof(MeshRenderingData));
    // The address is taken only after the space is reserved, and the node stores the offset
    // instead, so readers work it out from the storage's current start.
    MeshRenderingData* record = reinterpret_cast<MeshRenderingData*>(queue.additionalData.data() + recordOffset);
    // Intermediate renderers are no objects: no instance ID to hand on.
    record->Init(*mesh, nullptr, 0, nullptr);
    RenderNodeQueue::Node& node = queue.nodes[index];
    node.rendererDataOffset = recordOffset;
    node.drawCallback = &DrawMeshIntermediateNode;
    node.drawMultipleCallback = &DrawMultipleMeshIntermediateNodes;
    // Pairs with the record's Init above: this callback releases it, finding it through
    // rendererDataOffset.
    node.cleanupCallback = &CleanupMeshIntermediateNode;
}

void MeshIntermediateRenderer::Render(int, const ChannelAssigns& channels)
{
    RenderMesh(m_Mesh, m_SubMeshIndex, channels);
}

void MeshIntermediateRenderer::AddAsRenderNode(RenderNodeQueue& queue, int a, int b, int tagID)
{
    // The one material slot holds the material (or the default one) and subMeshIndex.
    AddMeshAsRenderNode(m_Mesh, queue, a, b, tagID);
}

void MeshIntermediateRenderer::RenderMultiple(const RenderMultipleMeshData& data, const ChannelAssigns& channels)
{
    RenderMultipleMeshes(data, channels, false);
}

// ---- CanvasBatchIntermediateRenderer ----

CanvasBatchIntermediateRenderer::~CanvasBatchIntermediateRenderer()
{
    // Gives back only the sheet references; the vertex and index buffers are not owned here.
    ReleaseSubBatches();
}

void CanvasBatchIntermediateRenderer::Initialize(UI::Canvas* canvas, GfxBuffer* vertexBuffer,
                                                 VertexDeclaration* vertexDeclaration, uint32_t vertexStride,
                                                 GfxBuffer* indexBuffer, const Matrix4x4f& matrix,
                                                 uint16_t distanceSortPriority, const AABB& localBounds,
                                                 PPtr<Orvane::Material> material, int layer, int castShadows,
                                                 bool receiveShadows)
{
    // Without a canvas nothing here learns that the buffers have gone, so the caller must keep
    // them alive until the renderer's list is cleared.
    if (canvas != nullptr)
        canvas->GetIntermediateUsers().Add(m_UserNode);
    m_VertexBuffer = vertexBuffer;
    m_IndexBuffer = indexBuffer;
    m_VertexStride = vertexStride;
    m_VertexDeclaration = vertexDeclaration;
    m_DistanceSortPriority = distanceSortPriority;
    IntermediateRenderer::Initialize(matrix, localBounds, material, layer, castShadows, receiveShadows);
}

void CanvasBatchIntermediateRenderer::AddSubBatch(const DrawBuffersRange& range, const ShaderPropertySheet* properties)
{
    // Balanced by the Release in ReleaseSubBatches, so the caller may drop its own reference after
    // this call.
    if (properties != nullptr)
        properties->AddRef();
    m_SubBatches.push_back(InternalSubBatch{range, const_cast<ShaderPropertySheet*>(properties)});
}

void CanvasBatchIntermediateRenderer::ReleaseSubBatches()
{
    for (InternalSubBatch& sub : m_SubBatches)
        if (sub.properties != nullptr)
            sub.properties->Release(kMemShader);
    // Emptying the list keeps the destructor from releasing the same sheets again after
    // OnAssetDeleted.
    m_SubBatches.clear_dealloc();
}

void CanvasBatchIntermediateRenderer::OnAssetDeleted()
{
    // The buffer pointers are left as they were; it is the empty list that makes Render return
    // before using them.
    ReleaseSubBatches();
}

void CanvasBatchIntermediateRenderer::Render(int, const ChannelAssigns& channels)
{
    if (m_SubBatches.empty())
        return;
    GfxDevice& device = GetGfxDevice();
    VertexStreamSource stream;
    stream.buffer = m_VertexBuffer;
    stream.stride = m_VertexStride;
    // All sub-batches share one vertex stream and one index buffer; each range picks its part, and
    // a sheet is applied just before its own draw.
    for (const InternalSubBatch& sub : m_SubBatches)
    {
        if (sub.properties != nullptr)
            device.SetShaderPropertiesCopied(*sub.properties);
        device.DrawBuffers(m_IndexBuffer, &stream, 1, &sub.range, 1, m_VertexDeclaration, channels);
    }
}

// ---- Lists ----

void IntermediateRenderers::Add(IntermediateRenderer* renderer)
{
    // Layer and world box are copied at this moment, so the renderer must be initialized first;
    // later changes to it do not reach the list.
    SceneNode node;
    node.renderer = renderer;
    node.layer = static_cast<uint32_t>(renderer->GetLayer());
    node.occlusionIndex = -1;
    m_SceneNodes.push_back(node);
    AABB bounds;
    renderer->GetWorldAABB(bounds);
    // One push to each array per renderer keeps index i the same renderer in both.
    m_BoundingBoxes.push_back(bounds);
}

void IntermediateRenderers::Clear(size_t first)
{
    // Also keeps the resize below from growing the arrays with uninitialized entries when first
    // lies past the end.
    if (first >= m_SceneNodes.size())
        return;
    // The virtual destructor also selects the concrete class's operator delete, so each block
    // returns to its own pool. With five renderers, Clear(3) deletes 3 and 4 and keeps 0 to 2.
    for (size_t i = first; i < m_SceneNodes.size(); ++i)
        delete static_cast<IntermediateRenderer*>(m_SceneNodes[i].renderer);
    m_SceneNodes.resize_uninitialized(first);
    m_BoundingBoxes.resize_uninitialized(first);
}

// The chosen list takes ownership: the caller must not delete the renderer, and its pointer is
// good only until that list is cleared.
void AddIntermediateRenderer(IntermediateRenderer* renderer, Camera* camera)
{
    if (camera != nullptr)
    {
        IntermediateRenderers& queue = camera->GetIntermediateRenderers();
        queue.Add(renderer);
        // Once per queue filled since it was last emptied.
        if (queue.size() == 1)
            if (RenderManager* manager = GetRenderManagerPtr())
                manager->NoteCameraIntermediateRenderers(*camera);
    }
    else
        Orvane::GetRendererScene().GetIntermediateRenderers().Add(renderer);
}

MeshIntermediateRenderer* AddMeshIntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh,
                                                      PPtr<Orvane::Material> material, int layer, int castShadows,
                                                      bool receiveShadows, int subMeshIndex, Camera* camera)
{
    const AABB bounds = mesh != nullptr ? mesh->GetLocalAABB() : AABB(Vector3f::zero, Vector3f::zero);
    return AddMeshIntermediateRenderer(matrix, mesh, bounds, material, layer, castShadows, receiveShadows, subMeshIndex,
                                       camera);
}

MeshIntermediateRenderer* AddMeshIntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds,
                                                      PPtr<Orvane::Material> material, int layer, int castShadows,
                                                      bool receiveShadows, int subMeshIndex, Camera* camera)
{
    MeshIntermediateRenderer* renderer = new MeshIntermediateRenderer();
    // Must come before AddIntermediateRenderer, which reads the layer and world box.
    renderer->Initialize(matrix, mesh, localBounds, material, layer, castShadows, receiveShadows, subMeshIndex);
    AddIntermediateRenderer(renderer, camera);
    return renderer;
}

CanvasBatchIntermediateRenderer*
AddCanvasIntermediateRenderer(UI::Canvas* canvas, GfxBuffer* vertexBuffer, VertexDeclaration* vertexDeclaration,
                              uint32_t vertexStride, GfxBuffer* indexBuffer, const Matrix4x4f& matrix,
                              uint16_t distanceSortPriority, const AABB& localBounds, PPtr<Orvane::Material> material,
                              int layer, int castShadows, bool receiveShadows, Camera* camera)
{
    // Joins its list without anything to draw; Render returns at once until AddSubBatch is called
    // on the returned pointer.
    CanvasBatchIntermediateRenderer* renderer = new CanvasBatchIntermediateRenderer();
    renderer->Initialize(canvas, vertexBuffer, vertexDeclaration, vertexStride, indexBuffer, matrix,
                         distanceSortPriority, localBounds, material, layer, castShadows, receiveShadows);
    AddIntermediateRenderer(renderer, camera);
    return renderer;
}
