/*
 * Connects the LOD levels of a game object to an entry in the LOD group manager and to the scene
 * nodes of the renderers in those levels. The manager index carries the state: -1 is unregistered,
 * 0 is registered without an entry (disabled, or no manager), and a positive value names the
 * entry. Create and Cleanup are the two ends of a registration; changes to levels, size or
 * reference point run both, while fade settings and transform changes update the entry in place.
 * Claimed renderers are kept in a list of their own, so they can be released after the levels have
 * changed. The functions at the end fit the group's size to its renderers and force a level.
 */
#include "Runtime/Graphics/LOD/LODGroup.h"

#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/AABBUtility.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>

ORVANE_IMPLEMENT_OBJECT(LODGroup, false)

namespace
{
constexpr ClassIDType kBillboardRendererClassID = 227;

void LODGroupTransformChanged(void* receiver, int, MessageData& data)
{
    // The pointer goes back to Object* before the downcast, since a void* may only be cast to the
    // type it came from; the sender must therefore pass an Object*. The integer is the mask of
    // what changed.
    static_cast<LODGroup*>(static_cast<Object*>(receiver))->OnTransformChanged(data.GetInt());
}

// The renderer's own node, if the scene still holds it: a test may tear the scene down under
// live renderers, whose handles then name nothing (or another renderer's node in a new scene).
SceneNode* SceneNodeOf(Renderer& renderer)
{
    Orvane::RendererScene* scene = Orvane::GetRendererScenePtr();
    const int handle = renderer.GetSceneHandle();
    // Callers treat null as normal: they skip the node's fields but still set or clear the
    // renderer's link to its group.
    if (scene == nullptr || handle < 0 || handle >= scene->GetNodeCount())
        return nullptr;
    SceneNode& node = scene->GetNode(handle);
    return node.renderer == &renderer ? &node : nullptr;
}
} // namespace

void RegisterClass_LODGroup()
{
    RegisterInitializeClassCallback(LODGroup::kClassID, &LODGroup::RegisterClass, &LODGroup::InitializeClass, nullptr,
                                    nullptr);
}

void LODGroup::InitializeClass()
{
    // The kInt argument type has to match the GetInt call in the handler.
    Orvane::GameObject::RegisterMessageHandler(kClassID, kTransformChanged, &LODGroupTransformChanged,
                                               MessageIdentifier::kInt);
}

// Index -1 means that nothing is registered yet; Create is reached later, through AwakeFromLoad or
// SetEnabled.
LODGroup::LODGroup(MemLabelIdentifier label, ObjectCreationMode mode)
    : Super(label, mode), m_LocalReferencePoint(0.0f, 0.0f, 0.0f), m_Size(1.0f), m_FadeMode(kLODFadeModeNone),
      m_AnimateCrossFading(false), m_LODGroupManagerIndex(-1), m_Enabled(true), m_CachedRenderers(label)
{
}

// ---- Component life ----

void LODGroup::Reset()
{
    // Fade mode, cross-fade animation and the enabled flag are not reset here. Nor is the
    // registration: renderers already claimed stay in m_CachedRenderers until the next Cleanup.
    Super::Reset();
    m_LocalReferencePoint = Vector3f(0.0f, 0.0f, 0.0f);
    m_Size = 1.0f;
    m_LODs.clear();
}

void LODGroup::SmartReset()
{
    Super::SmartReset();
    // Levels are appended, so the list has to be empty for the group to end up with exactly these
    // three, which begin at 60, 30 and 10 percent of the screen height.
    for (float height : {0.6f, 0.3f, 0.1f})
    {
        LOD level;
        level.screenRelativeHeight = height;
        m_LODs.push_back(level);
    }
}

void LODGroup::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_LODs.size() > static_cast<size_t>(kMaximumLODLevels))
    {
        WarningString(
            Format("LODGroup '%s' has %d LODs; only %d are kept.", GetName(), GetLODCount(), kMaximumLODLevels)
                .c_str());
        // The first levels are the ones kept. The limit matters because each level owns one bit of
        // a 32-bit mask and one slot in the description's arrays.
        m_LODs.resize(kMaximumLODLevels);
    }
}

void LODGroup::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Levels beyond the mask's width would shift past it.
    CheckConsistency();
    // Loading can hit a group that is already registered, so the old claims and entry go first;
    // Create would otherwise overwrite the index and lose the entry.
    Cleanup();
    Orvane::GameObject* go = GetGameObjectPtr();
    if (go != nullptr && go->IsActive())
        Create();
    // On an inactive object the index is still -1 and this does nothing; after the Create above it
    // registers again from the same data.
    SyncLODGroupManager();
}

void LODGroup::Deactivate(Orvane::DeactivateOperation operation)
{
    Super::Deactivate(operation);
    Cleanup();
}

void LODGroup::MainThreadCleanup()
{
    // Renderers hold a pointer to this group, so it is taken back before the base class cleans up.
    Cleanup();
    Super::MainThreadCleanup();
}

// ---- Setters ----

void LODGroup::SetEnabled(bool enabled)
{
    if (m_Enabled == enabled)
        return;
    m_Enabled = enabled;
    // The index switches between a real entry and 0, and the nodes carry a copy of it, so the
    // group is registered anew. A disabled group on an active object still claims its renderers,
    // with index 0.
    Cleanup();
    Orvane::GameObject* go = GetGameObjectPtr();
    if (go != nullptr && go->IsActive())
        Create();
}

void LODGroup::SetLocalReferencePoint(const Vector3f& point)
{
    // While the group is unregistered the value is just stored, and the next Create passes it on.
    m_LocalReferencePoint = point;
    SyncLODGroupManager();
}

void LODGroup::SetSize(float size)
{
    m_Size = size;
    SyncLODGroupManager();
}

void LODGroup::SetLODArray(const std::vector<LOD>& lods)
{
    // A caller may hand back the group's own array, which needs no copy.
    if (&lods != &m_LODs)
        m_LODs = lods;
    // Trims the levels before they are registered. The Cleanup inside the sync still releases the
    // former renderers, because it walks m_CachedRenderers and not the array just replaced.
    CheckConsistency();
    SyncLODGroupManager();
}

void LODGroup::SetFadeMode(int mode)
{
    if (m_FadeMode == mode)
        return;
    m_FadeMode = mode;
    // Fading does not affect which renderers belong to which level, so the entry is updated
    // without touching them. With index 0 or -1 there is no entry, and a later Create reads the
    // new mode through Describe.
    if (m_LODGroupManagerIndex > 0)
        GetLODGroupManager().UpdateLODGroupParameters(m_LODGroupManagerIndex, Describe(), this,
                                                      GetWorldReferencePoint(), GetWorldSpaceScale() * m_Size);
}

void LODGroup::SetAnimateCrossFading(bool animate)
{
    if (m_AnimateCrossFading == animate)
        return;
    m_AnimateCrossFading = animate;
    if (m_LODGroupManagerIndex > 0)
        GetLODGroupManager().UpdateLODGroupParameters(m_LODGroupManagerIndex, Describe(), this,
                                                      GetWorldReferencePoint(), GetWorldSpaceScale() * m_Size);
}

float LODGroup::GetWorldSpaceScale() const
{
    const Vector3f scale = GetGameObject().GetComponentTransform().GetWorldScaleLossy();
    // The largest axis counts, without its sign: a scale of (-3, 1, 2) gives 3, so mirrored
    // objects keep a positive size.
    return std::max(std::fabs(scale.x), std::max(std::fabs(scale.y), std::fabs(scale.z)));
}

Vector3f LODGroup::GetWorldReferencePoint() const
{
    return GetGameObject().GetComponentTransform().TransformPoint(m_LocalReferencePoint);
}

LODGroupDescription LODGroup::Describe() const
{
    LODGroupDescription description;
    // Bounds the loop by the description's fixed arrays, even if the level list is longer.
    description.lodCount = std::min(GetLODCount(), kMaximumLODLevels);
    for (int i = 0; i < description.lodCount; ++i)
    {
        description.screenRelativeHeights[i] = m_LODs[i].screenRelativeHeight;
        description.fadeTransitionWidths[i] = m_LODs[i].fadeTransitionWidth;
    }
    description.fadeMode = m_FadeMode;
    description.animateCrossFading = m_AnimateCrossFading;
    // Only a last level with exactly one renderer can count as a billboard level; an empty
    // reference leaves the flag as it was.
    if (description.lodCount > 0 && m_LODs[description.lodCount - 1].renderers.size() == 1)
    {
        Renderer* last = m_LODs[description.lodCount - 1].renderers[0].renderer;
        description.lastLevelIsBillboard = last != nullptr && last->IsDerivedFrom(kBillboardRendererClassID);
    }
    return description;
}

// ---- Registration ----

void LODGroup::SyncLODGroupManager()
{
    // An unregistered group must stay so, or setting a property would register a group on an
    // inactive object.
    if (m_LODGroupManagerIndex == -1)
        return;
    Cleanup();
    Create();
}

void LODGroup::Create()
{
    // Expects index -1, which is why its callers run Cleanup first. Both outcomes leave a value
    // other than -1, so Cleanup later knows there are renderers to release.
    if (m_Enabled && GetLODGroupManagerPtr() != nullptr)
        m_LODGroupManagerIndex =
            GetLODGroupManager().AddLODGroup(Describe(), this, GetWorldReferencePoint(), GetWorldSpaceScale() * m_Size);
    else
        m_LODGroupManagerIndex = 0;
    // Has to follow the index assignment, as the index is copied into each node.
    RegisterCachedRenderers();
}

void LODGroup::Cleanup()
{
    // Makes a repeated call harmless, for example Deactivate followed by MainThreadCleanup.
    if (m_LODGroupManagerIndex == -1)
        return;
    // Nodes drop the index before the entry it names is removed. The manager itself may already be
    // gone, hence the pointer test below.
    ClearCachedRenderers();
    if (m_LODGroupManagerIndex != 0 && GetLODGroupManagerPtr() != nullptr)
        GetLODGroupManager().RemoveLODGroup(m_LODGroupManagerIndex);
    m_LODGroupManagerIndex = -1;
}

void LODGroup::RegisterCachedRenderers()
{
    const int count = std::min(GetLODCount(), kMaximumLODLevels);
    for (int level = 0; level < count; ++level)
    {
        // Level 0 is bit 1, level 2 is bit 4.
        const uint32_t bit = 1u << level;
        for (const LODRenderer& entry : m_LODs[level].renderers)
        {
            Renderer* renderer = entry.renderer;
            if (renderer == nullptr)
                continue;
            // The current owner selects the case: none means claim it, another group means warn
            // and leave it there, this group means it was already met in an earlier entry.
            LODGroup* owner = renderer->GetLODGroup();
            if (owner == nullptr)
            {
                renderer->SetLODGroup(this);
                if (SceneNode* node = SceneNodeOf(*renderer))
                {
                    node->lodGroupManagerIndex = 0;
                    node->lodGroupIndex = static_cast<uint32_t>(m_LODGroupManagerIndex);
                    // Assigned rather than added, which discards any mask the node had before this
                    // claim.
                    node->lodMask = bit;
                }
                // Listed even when it has no scene node, since the link set above must still be
                // undone. A renderer enters the list once per registration, as later entries find
                // this group as owner.
                m_CachedRenderers.push_back(renderer);
            }
            else if (owner != this)
            {
                // The group that registered first keeps the renderer. It is not added to this
                // group's list, so this group's cleanup cannot break the other's claim.
                DebugStringToFile(Format("Renderer '%s' is registered with more than one LODGroup ('%s' and '%s').",
                                         renderer->GetName(), GetName(), owner->GetName())
                                      .c_str(),
                                  0, "", __LINE__, kLogModeScriptWarning, renderer->GetInstanceID());
            }
            else if (SceneNode* node = SceneNodeOf(*renderer))
            {
                // A renderer shared by levels 0 and 2 collects 1 | 4 = 5 and is drawn in both.
                node->lodMask |= bit;
            }
        }
    }
}

void LODGroup::ClearCachedRenderers()
{
    for (Renderer* renderer : m_CachedRenderers)
    {
        // Undoes what RegisterCachedRenderers set. The list is the only record used, so each
        // pointer in it must still be alive; RemoveFromCachedRenderers takes out one that should
        // no longer be visited.
        renderer->SetLODGroup(nullptr);
        if (SceneNode* node = SceneNodeOf(*renderer))
        {
            node->lodGroupManagerIndex = 0;
            node->lodGroupIndex = 0;
            node->lodMask = 0;
        }
    }
    m_CachedRenderers.clear();
}

void LODGroup::RemoveFromCachedRenderers(Renderer* renderer)
{
    for (size_t i = 0; i < m_CachedRenderers.size(); ++i)
    {
        if (m_CachedRenderers[i] != renderer)
            continue;
        // The last pointer fills the gap, as the order has no meaning: removing A from A, B, C
        // leaves C, B. The renderer's own link and node are not changed here, and an unknown
        // renderer is ignored.
        m_CachedRenderers[i] = m_CachedRenderers.back();
        m_CachedRenderers.pop_back();
        return;
    }
}

void LODGroup::NotifyLODGroupManagerIndexChange(int index)
{
    // The group and the nodes each hold a copy of the index and must change together, or culling
    // would read another group's state. Level masks stay valid, since the levels are the same.
    m_LODGroupManagerIndex = index;
    for (Renderer* renderer : m_CachedRenderers)
    {
        if (SceneNode* node = SceneNodeOf(*renderer))
        {
            node->lodGroupManagerIndex = 0;
            node->lodGroupIndex = static_cast<uint32_t>(index);
        }
    }
}

void LODGroup::GetLODGroupIndexAndMask(const Renderer* renderer, uint32_t& index, uint32_t& mask) const
{
    // References are compared, not resolved.
    const int instanceID = renderer != nullptr ? renderer->GetInstanceID() : 0;
    // The mask is rebuilt from the level lists and does not need a scene node: a renderer in
    // levels 0 and 1 gives 3, one in no level gives 0.
    mask = 0;
    const int count = std::min(GetLODCount(), kMaximumLODLevels);
    for (int level = 0; level < count; ++level)
        for (const LODRenderer& entry : m_LODs[level].renderers)
            if (entry.renderer.GetInstanceID() == instanceID)
                mask |= 1u << level;
    index = static_cast<uint32_t>(m_LODGroupManagerIndex);
}

void LODGroup::OnTransformChanged(int changeMask)
{
    // Index 0 has no entry to move, and an unregistered group reads its transform afresh in
    // Create.
    if (m_LODGroupManagerIndex <= 0 || GetLODGroupManagerPtr() == nullptr)
        return;
    LODGroupManager& manager = GetLODGroupManager();
    // A new scale changes the world size, which is part of the entry's parameters. Other changes
    // can only move the reference point, so that alone is sent.
    if (changeMask & kScaleChanged)
        manager.UpdateLODGroupParameters(m_LODGroupManagerIndex, Describe(), this, GetWorldReferencePoint(),
                                         GetWorldSpaceScale() * m_Size);
    else
        manager.SetWorldReferencePoint(m_LODGroupManagerIndex, GetWorldReferencePoint());
}

void LODGroup::UpgradeFrom50Asset(const std::vector<LODStruct50>& old)
{
    // With no old levels the current levels and fade mode are kept.
    if (old.empty())
        return;
    m_LODs.resize(old.size());
    for (size_t i = 0; i < old.size(); ++i)
    {
        m_LODs[i].screenRelativeHeight = old[i].screenRelativeHeight;
        m_LODs[i].fadeTransitionWidth = old[i].fadeTransitionWidth;
        // Copies the parts that are still per level. The fade mode now belongs to the group, so
        // the first level decides it for all; a value other than 1 or 2 leaves m_FadeMode alone.
        m_LODs[i].renderers = old[i].renderers;
    }
    // The old per-level modes numbered the two fades the other way round.
    if (old[0].fadeMode == 1)
        m_FadeMode = kLODFadeModeSpeedTree;
    else if (old[0].fadeMode == 2)
        m_FadeMode = kLODFadeModeCrossFade;
}

// ---- Stored form ----

template<class TransferFunction>
void LODGroup::LODRenderer::Transfer(TransferFunction& transfer)
{
    TRANSFER(renderer);
}

template<class TransferFunction>
void LODGroup::LOD::Transfer(TransferFunction& transfer)
{
    TRANSFER(screenRelativeHeight);
    TRANSFER(fadeTransitionWidth);
    TRANSFER(renderers);
}

// The version 1 form of a level. It differs from LOD by the per-level fadeMode, which has to stay
// at its place among the stored fields.
template<class TransferFunction>
void LODGroup::LODStruct50::Transfer(TransferFunction& transfer)
{
    TRANSFER(screenRelativeHeight);
    TRANSFER(fadeMode);
    TRANSFER(fadeTransitionWidth);
    TRANSFER(renderers);
}

template<class TransferFunction>
void LODGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    TRANSFER(m_LocalReferencePoint);
    TRANSFER(m_Size);
    TRANSFER(m_FadeMode);
    TRANSFER(m_AnimateCrossFading);
    transfer.Align();
    // Old data keeps its levels under the same name but with the older element layout, so it is
    // read into a temporary array. This comes after m_FadeMode has been transferred, so the
    // upgrade has the last word on it.
    if (TransferFunction::IsReading() && transfer.IsOldVersion(1))
    {
        std::vector<LODStruct50> old;
        transfer.Transfer(old, "m_LODs");
        UpgradeFrom50Asset(old);
    }
    else
    {
        TRANSFER(m_LODs);
    }
    TRANSFER(m_Enabled);
    transfer.Align();
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(LODGroup)

// ---- LOD utilities ----

void GetLODGroupAABB(MinMaxAABB& out, LODGroup& group)
{
    // Starts from an empty box; if no renderer contributes, it stays invalid, which
    // CalculateLODGroupBoundingBox tests for.
    out.Init();
    // The box is gathered in the group's local space, so the object's own scale is not in it;
    // registration multiplies that in through GetWorldSpaceScale.
    const Matrix4x4f worldToGroup = group.GetGameObject().GetComponentTransform().GetWorldToLocalMatrix();
    for (const LODGroup::LOD& level : group.GetLODs())
    {
        for (const LODGroup::LODRenderer& entry : level.renderers)
        {
            Renderer* renderer = entry.renderer;
            // Empty slots and renderers without a game object have no transform to place their box
            // with.
            if (renderer == nullptr || renderer->GetGameObjectPtr() == nullptr)
                continue;
            AABB local;
            renderer->GetLocalAABB(local);
            // Applied right to left: from renderer space to world space, then into the group's
            // space.
            const Matrix4x4f rendererToGroup = worldToGroup * renderer->GetTransform().GetLocalToWorldMatrix();
            AABB inGroup;
            TransformAABBSlow(local, rendererToGroup, inGroup);
            // The transformed box is axis-aligned in group space, so its two extreme corners cover
            // all of it.
            out.Encapsulate(inGroup.GetMin());
            out.Encapsulate(inGroup.GetMax());
        }
    }
}

void CalculateLODGroupBoundingBox(LODGroup& group)
{
    MinMaxAABB box;
    GetLODGroupAABB(box, group);
    // Without bounds the group gets the same reference point and size as a newly constructed one.
    if (!box.IsValid())
    {
        group.SetLocalReferencePoint(Vector3f(0.0f, 0.0f, 0.0f));
        group.SetSize(1.0f);
        return;
    }
    const Vector3f size = box.GetMax() - box.GetMin();
    group.SetLocalReferencePoint(box.GetCenter());
    // The longest side becomes the size: 2 x 5 x 3 gives 5. Each of the two setters registers an
    // active group again, so renderers are released and claimed twice.
    group.SetSize(std::max(size.x, std::max(size.y, size.z)));
}

void ForceLODLevel(LODGroup& group, int level)
{
    // Reached both for a level past the end and for a group that is not registered. Negative
    // levels pass this test on purpose of the mask below, unless the group is unregistered.
    if (level >= group.GetLODCount() || group.GetLODGroupManagerIndex() == -1)
    {
        WarningString("SetLODs: Attempting to force a LOD outside the number available LODs");
        return;
    }
    // A disabled group has no entry to force.
    if (group.GetLODGroupManagerIndex() == 0)
        return;
    // Level 2 gives mask 4; a negative level gives mask 0, which names no level.
    GetLODGroupManager().SetForceLODMask(group.GetLODGroupManagerIndex(), level < 0 ? 0u : 1u << level);
}
