/*
 * Moves renderers in and out of the renderer scene and keeps their scene node, materials, sorting
 * key and shader properties current. Entering is delayed: SetVisible and UpdateManagerState only
 * link the renderer into a global queue, and UpdateAllRenderersInternal later drains it through
 * UpdateRenderer, which checks afresh whether the renderer belongs in the scene. Leaving takes
 * effect at once. While a renderer is in the scene, changes to its bounds, layer or messages go
 * straight to its node; otherwise the node is filled in when the renderer enters.
 */
#include "Runtime/Graphics/Renderer/Renderer.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Geometry/AABBUtility.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Graphics/RendererAnimationBinding.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

namespace
{
// Renderers whose scene data is refreshed at the next update, and those queued while an
// update ran (they wait for the next pass that takes the deferred ones).
List<Renderer> gRenderersToUpdate;
// A renderer has a single list node, so it waits in this list or the one above, not both.
// IsInList() is true for either, which keeps a deferred renderer from being queued twice.
List<Renderer> gNextFrameUpdateRenderers;
// Made on first use, so starting the object model makes no hidden objects; a PPtr, so a
// clean-up that destroyed it makes a fresh one.
PPtr<Transform> gIdentityTransform;

// The game object's supported-messages bit of the will-render callback.
constexpr int kSupportsOnWillRenderObject = 1 << 4;
// The hide flags of engine-made objects that are never shown or saved.
constexpr int kHideAndDontSaveFlags = 61;

const char* const kInvalidSortingLayerError =
    "Invalid layer id. Please use the unique id of the layer (which is not the same as its index in the list).";

// Without a tag manager only the default layer exists.
TagManager* FindTagManager()
{
    // The result can be null, and each caller below tests for it.
    return static_cast<TagManager*>(GetManagerPtrFromContext(ManagerContext::kTagManager));
}

void RendererTransformChanged(void* receiver, int, MessageData& data)
{
    // The receiver is an Object pointer passed as void, so it goes back through Object first.
    // Renderer has a second base class, and a direct cast from void would skip any pointer
    // adjustment.
    static_cast<Renderer*>(static_cast<Object*>(receiver))->TransformChanged(data.GetInt());
}

void RendererLayerChanged(void* receiver, int, MessageData&)
{
    static_cast<Renderer*>(static_cast<Object*>(receiver))->LayerMaskChanged();
}
} // namespace

ORVANE_IMPLEMENT_ABSTRACT_OBJECT(Renderer)

Renderer::Renderer(uint8_t rendererType, MemLabelIdentifier label, ObjectCreationMode mode)
    : Orvane::Component(label, mode), BaseRenderer(rendererType), m_RenderersListNode(this)
{
    m_UseLightProbes = 1;
    m_ReflectionProbeUsage = 1;
}

// Calls the scene directly instead of RemoveFromScene, whose became-invisible message and event
// would otherwise run on an object being destroyed.
Renderer::~Renderer()
{
    // Destruction normally deactivates first; a renderer deleted while still in the scene must
    // not leave its node pointing at freed memory.
    if (IsInScene())
        Orvane::GetRendererScene().RemoveRenderer(m_SceneHandle);
    ClearCustomProperties();
    m_RenderersListNode.RemoveFromList();
}

// ---- Class hooks ----

void Renderer::InitializeClass()
{
    // The transform message is registered with an int because its handler reads one with GetInt();
    // the layer handler reads no data.
    Orvane::GameObject::RegisterMessageHandler(kClassID, kTransformChanged, &RendererTransformChanged,
                                               MessageIdentifier::kInt);
    Orvane::GameObject::RegisterMessageHandler(kClassID, kLayerChanged, &RendererLayerChanged, 0);
    InitializeRendererAnimationBindingInterface();
}

void Renderer::PostInitializeClass() {}

void Renderer::CleanupClass()
{
    CleanupRendererAnimationBindingInterface();
    // Only the reference is dropped here. The next GetIdentityTransform() call then makes a new
    // object.
    gIdentityTransform = PPtr<Transform>();
    gRenderersToUpdate.clear();
    gNextFrameUpdateRenderers.clear();
}

Transform* Renderer::GetIdentityTransform()
{
    if (Transform* transform = gIdentityTransform)
        return transform;
    Orvane::GameObject& go = CreateGameObjectWithHideFlags("", false, kHideAndDontSaveFlags, "Transform", nullptr);
    Transform* transform = go.QueryComponent<Transform>();
    gIdentityTransform = transform;
    return transform;
}

// ---- Component life cycle ----

void Renderer::SmartReset()
{
    // A reset component has one material slot. Growing from none leaves that slot empty.
    SetMaterialCount(1);
}

void Renderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Outside a disk load the visibility is applied again, which may queue the renderer or take it
    // out of the scene. After a disk load, the UpdateManagerState call below does the queueing.
    if ((mode & kDidLoadFromDisk) == 0)
        SetVisible(m_Visible);
    // The layer value is derived from the stored unique id through the tag manager, so it has to
    // be looked up before UpdateSortingKey() below uses it.
    if ((mode & (kDidLoadFromDisk | kInstantiateOrCreateFromCodeAwakeFromLoad | kActivateAwakeFromLoad)) != 0)
        RefreshSortingLayerValue();
    // Queues by the game object's state alone; a disabled renderer may be queued too, and
    // UpdateRenderer then keeps it out of the scene.
    UpdateManagerState(GetGameObjectPtr() != nullptr && GetGameObject().IsActive());
    UpdateSortingKey();
}

void Renderer::CheckConsistency()
{
    Super::CheckConsistency();
    HealSubsetIndices();
}

void Renderer::Deactivate(Orvane::DeactivateOperation operation)
{
    Super::Deactivate(operation);
    RemoveFromScene();
    // Unlinked last, so that a callback run by RemoveFromScene cannot leave the renderer queued.
    m_RenderersListNode.RemoveFromList();
}

void Renderer::MainThreadCleanup()
{
    m_RenderersListNode.RemoveFromList();
    // The group caches its renderers, so it must forget this one before the pointer to it is
    // cleared.
    if (m_LODGroup != nullptr)
        m_LODGroup->RemoveFromCachedRenderers(this);
    m_LODGroup = nullptr;
    Super::MainThreadCleanup();
}

void Renderer::SupportedMessagesDidChange(int mask)
{
    // Outside the scene there is no node to patch; UpdateSceneHandle reads the same bit when the
    // renderer enters.
    if (IsInScene())
        Orvane::GetRendererScene().GetNode(m_SceneHandle).needsCullCallback = (mask & kSupportsOnWillRenderObject) != 0;
}

// ---- Scene membership ----

bool Renderer::ShouldBeInScene() const
{
    // The one test for membership, used both when a change is requested and when the queue is
    // drained. The null check must come before the game object is used.
    return m_Enabled && m_Visible && GetGameObjectPtr() != nullptr && GetGameObject().IsActive();
}

void Renderer::SetEnabled(bool enabled)
{
    m_Enabled = enabled;
    // Passing the current visibility makes SetVisible weigh the new enabled state without changing
    // the visible flag.
    SetVisible(m_Visible);
}

void Renderer::SetVisible(bool visible)
{
    m_Visible = visible;
    const bool shouldBeInScene = ShouldBeInScene();
    // Nothing to do when the scene already agrees. A renderer that is queued but not yet in the
    // scene also stops here when hidden: it stays queued, and UpdateRenderer later declines to add
    // it.
    if (shouldBeInScene == IsInScene())
        return;
    if (shouldBeInScene)
    {
        // The node may already be in a queue, and linking it a second time would corrupt the
        // lists.
        if (!m_RenderersListNode.IsInList())
            gRenderersToUpdate.push_front(m_RenderersListNode);
        return;
    }
    RemoveFromScene();
    m_RenderersListNode.RemoveFromList();
    InvokeEvent(kBecameInvisibleEvent);
}

// Queues the renderer for a refresh even if it is already in the scene, unlike SetVisible, which
// returns early in that case. False takes it off whichever list holds it but leaves the scene
// alone.
void Renderer::UpdateManagerState(bool needsUpdate)
{
    if (needsUpdate)
    {
        if (!m_RenderersListNode.IsInList())
            gRenderersToUpdate.push_front(m_RenderersListNode);
        return;
    }
    m_RenderersListNode.RemoveFromList();
}

// Repeated calls are harmless: the handle is requested only when the renderer has none in the
// scene.
void Renderer::AddToScene()
{
    if (!IsInScene())
        m_SceneHandle = Orvane::GetRendererScene().AddRenderer(this);
}

void Renderer::RemoveFromScene()
{
    if (!IsInScene())
        return;
    const bool wasVisible = m_IsVisibleInScene;
    Orvane::GetRendererScene().RemoveRenderer(m_SceneHandle);
    // The handle is cleared before the became-invisible callbacks run, so they do not see a handle
    // the scene has already given up.
    m_SceneHandle = -1;
    if (wasVisible)
        RendererBecameInvisible();
}

void Renderer::UpdateRenderer()
{
    // The state may have changed since the renderer was queued, so it is tested again here, and a
    // renderer that no longer qualifies is removed instead.
    if (!ShouldBeInScene())
    {
        RemoveFromScene();
        return;
    }
    AddToScene();
    UpdateSceneHandle();
}

void Renderer::UpdateSceneHandle()
{
    if (!IsInScene())
        return;
    Orvane::RendererScene& scene = Orvane::GetRendererScene();
    // The bounds are written straight into the scene's own box for this handle, which is why the
    // dirty mark can be cleared two lines on.
    GetWorldAABB(scene.GetBoundingBox(m_SceneHandle));
    SceneNode& node = scene.GetNode(m_SceneHandle);
    node.dirtyBounds = false;
    node.needsCullCallback = (GetGameObject().GetSupportedMessages() & kSupportsOnWillRenderObject) != 0;
    node.layer = static_cast<uint32_t>(GetLayer());
    UpdateLODGroup();
}

// Copies the LOD group's index and mask for this renderer into its node. Without a group both stay
// 0, which also wipes what a former group left there.
void Renderer::UpdateLODGroup()
{
    if (!IsInScene())
        return;
    SceneNode& node = Orvane::GetRendererScene().GetNode(m_SceneHandle);
    uint32_t index = 0;
    uint32_t mask = 0;
    if (m_LODGroup != nullptr)
        m_LODGroup->GetLODGroupIndexAndMask(this, index, mask);
    node.lodGroupManagerIndex = 0;
    node.lodGroupIndex = index;
    node.lodMask = mask;
}

void Renderer::BoundsChanged()
{
    // The local mark makes UpdateTransformInfo recompute the local box; the scene's mark covers
    // the copy of the bounds held there. A renderer outside the scene needs only the first.
    m_BoundsDirty = true;
    if (IsInScene())
        Orvane::GetRendererScene().SetDirtyBounds(m_SceneHandle);
}

// The change mask is ignored: any transform change makes both the matrix and the bounds stale.
void Renderer::TransformChanged(int)
{
    m_TransformDirty = true;
    BoundsChanged();
}

void Renderer::LayerMaskChanged()
{
    if (IsInScene())
        Orvane::GetRendererScene().GetNode(m_SceneHandle).layer = static_cast<uint32_t>(GetLayer());
}

int Renderer::GetLayer() const
{
    // Without a game object the layer is 0.
    return GetGameObjectPtr() != nullptr ? static_cast<int>(GetGameObject().GetLayer()) : 0;
}

void Renderer::SendWillRenderObjectMessage()
{
    MessageData data;
    SendMessageAny(kOnWillRenderObject, data);
}

// ---- The update pass ----

void Renderer::UpdateAllRenderersInternal(bool includeDeferred)
{
    // Without includeDeferred, renderers deferred by an earlier pass stay where they are.
    if (includeDeferred)
        gRenderersToUpdate.splice_back(gNextFrameUpdateRenderers);
    // The pass takes the queue as it stands; updates that queue renderers fill a fresh one.
    // Taking from the front each time stays sound when an update unlinks another renderer.
    List<Renderer> pass;
    pass.swap(gRenderersToUpdate);
    while (!pass.empty())
    {
        ListNode<Renderer>* node = pass.begin();
        // Unlinked before its update, so that the update can queue the same renderer again; left
        // linked, it would fail the IsInList() test and the request would be lost.
        node->RemoveFromList();
        node->GetData()->UpdateRenderer();
    }
    // What the updates queued is deferred, not run in this pass. A renderer that queues itself on
    // each update therefore cannot keep the loop going for ever.
    gNextFrameUpdateRenderers.splice_back(gRenderersToUpdate);
}

size_t Renderer::GetQueuedRendererCount()
{
    return gRenderersToUpdate.size_slow();
}

size_t Renderer::GetDeferredRendererCount()
{
    return gNextFrameUpdateRenderers.size_slow();
}

// ---- Transform and bounds ----

Transform& Renderer::GetTransform() const
{
    // Subset indices switch the renderer away from its game object's transform: to the static
    // batch root if there is one, else to the shared identity transform, which leaves the vertices
    // where they are.
    if (m_SubsetIndices.empty())
        return GetGameObject().GetComponentTransform();
    if (Transform* root = m_StaticBatchRoot)
        return *root;
    return *GetIdentityTransform();
}

void Renderer::UpdateTransformInfo()
{
    // The order matters: the world box is built from the matrix and the local box, so both are
    // refreshed first if marked dirty. The world box itself is recomputed on every call.
    Transform& transform = GetTransform();
    if (m_TransformDirty)
        m_TransformInfo.transformType =
            static_cast<uint32_t>(transform.CalculateTransformMatrix(m_TransformInfo.worldMatrix));
    if (m_BoundsDirty)
        UpdateLocalAABB();
    TransformAABB(m_TransformInfo.localAABB, m_TransformInfo.worldMatrix, m_TransformInfo.worldAABB);
}

Matrix4x4f Renderer::GetWorldToLocalMatrix() const
{
    return GetTransform().GetWorldToLocalMatrix();
}

Matrix4x4f Renderer::GetLocalToWorldMatrix() const
{
    return GetTransform().GetLocalToWorldMatrix();
}

// ---- Materials and sub-meshes ----

PPtr<Orvane::Material> Renderer::GetMaterial(int slot) const
{
    // An out-of-range slot gives an empty reference here and is ignored by SetMaterial; neither
    // grows the array.
    if (slot < 0 || slot >= GetMaterialCount())
        return PPtr<Orvane::Material>();
    return m_Materials[static_cast<size_t>(slot)];
}

void Renderer::SetMaterial(PPtr<Orvane::Material> material, int slot)
{
    if (slot >= 0 && slot < GetMaterialCount())
        m_Materials[static_cast<size_t>(slot)] = material;
}

void Renderer::SetMaterialCount(int count)
{
    // A negative count becomes 0. The subset indices are healed after the resize because they take
    // their length from the material array.
    count = std::max(count, 0);
    if (count == GetMaterialCount())
        return;
    m_Materials.resize(static_cast<size_t>(count));
    HealSubsetIndices();
    BoundsChanged();
}

int Renderer::GetSubsetIndex(int slot) const
{
    // An empty array means that each slot draws the sub-mesh of the same number. A slot beyond the
    // array gets the same answer.
    if (m_SubsetIndices.empty())
        return slot;
    if (slot < 0 || static_cast<size_t>(slot) >= m_SubsetIndices.size())
        return slot;
    return static_cast<int>(m_SubsetIndices[static_cast<size_t>(slot)]);
}

void Renderer::SetSubsetIndex(int slot, int subset)
{
    // The first call spells out the implied mapping, so that changing one slot leaves the others
    // as they were: with three materials, setting slot 1 to 5 gives 0, 5, 2.
    if (m_SubsetIndices.empty())
    {
        m_SubsetIndices.resize(m_Materials.size());
        for (size_t i = 0; i < m_SubsetIndices.size(); ++i)
            m_SubsetIndices[i] = static_cast<uint32_t>(i);
    }
    if (slot >= 0 && static_cast<size_t>(slot) < m_SubsetIndices.size())
        m_SubsetIndices[static_cast<size_t>(slot)] = static_cast<uint32_t>(subset);
    BoundsChanged();
}

void Renderer::ClearSubsetIndices()
{
    // The swap with a temporary also frees the storage, which clear() would keep.
    std::vector<uint32_t>().swap(m_SubsetIndices);
    BoundsChanged();
}

void Renderer::HealSubsetIndices()
{
    // An empty array is valid for any material count and must stay empty, since filling it would
    // change which transform GetTransform() returns.
    if (m_SubsetIndices.empty() || m_SubsetIndices.size() == m_Materials.size())
        return;
    const size_t old = m_SubsetIndices.size();
    m_SubsetIndices.resize(m_Materials.size());
    // Added slots get their own number: indices 5, 6 with four materials become 5, 6, 2, 3. When
    // the array shrinks, the loop does not run.
    for (size_t i = old; i < m_SubsetIndices.size(); ++i)
        m_SubsetIndices[i] = static_cast<uint32_t>(i);
    BoundsChanged();
}

// Gives the slot a material instance made for this renderer and returns it. A slot past the end
// starts from the default diffuse material, and a negative slot returns null.
Orvane::Material* Renderer::GetAndAssignInstantiatedMaterial(int slot, bool allowInEditMode)
{
    if (slot < 0)
        return nullptr;
    Orvane::Material* instance = nullptr;
    if (slot < GetMaterialCount())
    {
        Orvane::Material* material = m_Materials[static_cast<size_t>(slot)];
        instance = Orvane::Material::GetInstantiatedMaterial(material, *this, allowInEditMode);
        // The same pointer back means the slot already holds the right material, so nothing is
        // written.
        if (instance == material)
            return instance;
    }
    else
    {
        instance = Orvane::Material::GetInstantiatedMaterial(Orvane::Material::GetDefaultDiffuseMaterial(), *this,
                                                             allowInEditMode);
    }
    // Asking for slot 3 of a renderer with one material grows the array to four and leaves slots 1
    // and 2 empty. This must happen before the write below.
    if (GetMaterialCount() < slot + 1)
        SetMaterialCount(slot + 1);
    m_Materials[static_cast<size_t>(slot)] = instance;
    return instance;
}

// ---- Per-renderer shader properties ----

void Renderer::ClearCustomProperties()
{
    SetCustomProperties(nullptr);
}

ShaderPropertySheet& Renderer::GetCustomPropertiesRememberToUpdateHash()
{
    if (m_CustomProperties == nullptr)
    {
        // The new sheet's own reference becomes the renderer's.
        m_CustomProperties = ORVANE_NEW(ShaderPropertySheet, kMemShader)(kMemRenderer);
        return *m_CustomProperties;
    }
    // A count of 1 means that nobody else holds the sheet, so it can be changed in place.
    if (m_CustomProperties->GetRefCount() == 1)
        return *m_CustomProperties;
    // A render node still reads the shared sheet: this renderer writes a copy of its own.
    ShaderPropertySheet* copy = ORVANE_NEW(ShaderPropertySheet, kMemShader)(kMemRenderer, *m_CustomProperties);
    // Gives up only this renderer's reference, after the copy has been read from the old sheet.
    // The other holders keep that sheet unchanged.
    m_CustomProperties->Release(kMemShader);
    m_CustomProperties = copy;
    return *m_CustomProperties;
}

void Renderer::CopyCustomPropertiesFrom(const ShaderPropertySheet& source)
{
    // Hashed as they stand: a stored hash is stale until its owner hashes again, and an unhashed
    // source would otherwise read as equal to an empty sheet and be dropped.
    const uint32_t hash = source.CalculateHash();
    if (m_CustomProperties != nullptr && m_CustomProperties->CalculateHash() == hash)
        return;
    // May swap in a new sheet, so the reference has to be taken from this call and not from the
    // earlier pointer.
    ShaderPropertySheet& sheet = GetCustomPropertiesRememberToUpdateHash();
    sheet.CopyFrom(source);
    // The caller of the getter above must hash again after writing; here the stored hash is
    // brought in line with the copied contents.
    sheet.ComputeHash();
}

// ---- Lightmaps ----

void Renderer::SetLightmapIndexInt(int index, LightmapType type)
{
    SetLightmapIndexIntNoDirty(index, type);
}

void Renderer::SetLightmapST(const Vector4f& scaleOffset, LightmapType type)
{
    // An exact comparison: setting the same values again neither warns nor writes.
    const Vector4f& current = GetLightmapST(type);
    if (current.x == scaleOffset.x && current.y == scaleOffset.y && current.z == scaleOffset.z &&
        current.w == scaleOffset.w)
        return;
    if (IsPartOfStaticBatch())
    {
        const std::string message =
            Format("The renderer %s is a part of a static batch. Setting the lightmap scale and offset will not affect "
                   "the rendering. The scale and offset is already burnt into the lightmapping UVs in the static "
                   "batch.",
                   GetName());
        DebugStringToFile(message.c_str(), 0, "", __LINE__, kLogModeScriptWarning, GetInstanceID());
    }
    // Also reached by a static batch member: the warning does not stop the value from being
    // stored.
    SetLightmapSTNoDirty(scaleOffset, type);
}

// ---- Sorting ----

uint32_t Renderer::CalculateSortingKey(int16_t layerValue, int16_t order)
{
    // Flipping the top bit maps the signed range onto unsigned values in the same order: -1
    // becomes 0x7FFF, 0 becomes 0x8000 and 1 becomes 0x8001. Adding 0x8000 in 16 bits does the
    // same for the order below.
    const uint32_t layer = static_cast<uint16_t>(layerValue) ^ 0x8000u;
    const uint32_t biasedOrder = static_cast<uint16_t>(static_cast<uint16_t>(order) + 0x8000u);
    // The layer fills the high half, so it outweighs any order: layer 1 with order -5 gives
    // 0x80017FFB, above layer 0 with order 32767 at 0x8000FFFF.
    return (layer << 16) | biasedOrder;
}

void Renderer::RefreshSortingLayerValue()
{
    TagManager* tags = FindTagManager();
    // Without a tag manager the value is 0, whatever id is stored.
    m_SortingLayer =
        tags != nullptr ? static_cast<int16_t>(tags->GetSortingLayerValueFromUniqueID(uint32_t(m_SortingLayerID))) : 0;
}

void Renderer::SetSortingLayerID(int id)
{
    if (id == m_SortingLayerID)
        return;
    TagManager* tags = FindTagManager();
    // Id 0 is accepted even without a tag manager; any other id needs one that knows it. A
    // rejected id leaves the current layer in place.
    const bool valid = id == 0 || (tags != nullptr && tags->IsSortingLayerUniqueIDValid(static_cast<uint32_t>(id)));
    if (!valid)
    {
        ErrorString(kInvalidSortingLayerError);
        return;
    }
    m_SortingLayerID = id;
    // Id, value and key depend on one another in this order, so the key is updated last.
    RefreshSortingLayerValue();
    UpdateSortingKey();
}

void Renderer::SetSortingLayerName(const std::string& name)
{
    TagManager* tags = FindTagManager();
    // Goes through the id setter, so the name's id gets the same validity check and key update.
    // Without a tag manager every name selects id 0.
    SetSortingLayerID(tags != nullptr ? static_cast<int>(tags->GetSortingLayerUniqueIDFromName(name)) : 0);
}

std::string Renderer::GetSortingLayerName() const
{
    if (TagManager* tags = FindTagManager())
        return tags->GetSortingLayerNameFromUniqueID(static_cast<uint32_t>(m_SortingLayerID));
    return m_SortingLayerID == 0 ? "Default" : "<unknown layer>";
}

void Renderer::SetSortingOrder(int16_t order)
{
    if (order == m_SortingOrder)
        return;
    // The order is part of the key, so the two must change together.
    m_SortingOrder = order;
    UpdateSortingKey();
}

// ---- Visibility ----

void Renderer::RendererBecameVisible()
{
    // The flag is set before the callbacks, so they see the new state. The event comes before the
    // message here, and RendererBecameInvisible uses the reverse order.
    m_IsVisibleInScene = true;
    InvokeEvent(kBecameVisibleEvent);
    MessageData data;
    SendMessageAny(kBecameVisible, data);
}

void Renderer::RendererBecameInvisible()
{
    m_IsVisibleInScene = false;
    MessageData data;
    SendMessageAny(kBecameInvisible, data);
    InvokeEvent(kBecameInvisibleEvent);
}

// ---- Serialised form ----

#include "Runtime/BaseClasses/ObjectTransferImpl.h"

// One template serves reading as well as the other kinds of transfer, so a field added here takes
// part in all of them.
template<class TransferFunction>
void Renderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", 1);
    transfer.Align();
    transfer.Transfer(m_CastShadows, "m_CastShadows");
    transfer.Transfer(m_ReceiveShadows, "m_ReceiveShadows");
    transfer.Align();
    transfer.Transfer(m_LightmapIndices.indices[kStaticLightmap], "m_LightmapIndex", 0x800001);
    transfer.Transfer(m_LightmapIndices.indices[kDynamicLightmap], "m_LightmapIndexDynamic", 0x800001);
    transfer.Transfer(m_LightmapST[kStaticLightmap], "m_LightmapTilingOffset", 0x800001);
    transfer.Transfer(m_LightmapST[kDynamicLightmap], "m_LightmapTilingOffsetDynamic", 0x800001);
    transfer.Transfer(m_Materials, "m_Materials");
    transfer.Transfer(m_SubsetIndices, "m_SubsetIndices", 1);
    transfer.Transfer(m_StaticBatchRoot, "m_StaticBatchRoot", 1);
    // Stored as a bool: only usage 1 survives a round trip.
    bool useLightProbes = m_UseLightProbes == 1;
    // A usage of 2, for example, is stored as false and read back as 0.
    transfer.Transfer(useLightProbes, "m_UseLightProbes");
    if constexpr (TransferFunction::IsReading() || TransferFunction::IsRemapPPtrTransfer())
        m_UseLightProbes = useLightProbes ? 1 : 0;
    transfer.Align();
    transfer.Transfer(m_ReflectionProbeUsage, "m_ReflectionProbeUsage");
    transfer.Transfer(m_ProbeAnchor, "m_ProbeAnchor");
    transfer.Align();
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", 1);
    transfer.Transfer(m_SortingOrder, "m_SortingOrder", 1);
    transfer.Align();
    // Stored subset indices follow the stored material count.
    if constexpr (TransferFunction::IsReading())
        HealSubsetIndices();
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(Renderer)

void RegisterClass_Renderer()
{
    // InitializeClass and CleanupClass are a pair: the animation binding interface set up by the
    // first is taken down by the second.
    RegisterInitializeClassCallback(Renderer::kClassID, &Renderer::RegisterClass, &Renderer::InitializeClass,
                                    &Renderer::PostInitializeClass, &Renderer::CleanupClass);
}
