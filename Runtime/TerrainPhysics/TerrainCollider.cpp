/*
 * Builds the physics shape of a terrain from its heightmap and, in play mode, static shapes for
 * its trees. Create is the centre: it clears the old state, makes the ground shape, links into the
 * heightmap's list and then calls CreateTrees, which copies flags, offsets and filter data from
 * the ground shape and so needs it first. Terrain change messages either rebuild the trees alone
 * or clean everything up. All actors share the terrain's position, and each tree's place is in its
 * shape's local pose, so a move only sets one pose on every actor.
 */
#include "Runtime/TerrainPhysics/TerrainCollider.h"

#include "Platform/Physics3D/PxPhysics.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/PhysicsConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/AllowNameConversions.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <vector>

ORVANE_IMPLEMENT_OBJECT(TerrainCollider, false)

namespace TerrainColliderDetail
{
namespace
{
// One usable collider of a tree prefab, placed relative to the prefab's root.
struct TreePrototypeCollider
{
    ClassIDType classID;
    Collider* collider;
    Matrix4x4f relative;
    int layer;
};

void TerrainColliderTerrainChanged(void* receiver, int, MessageData& data)
{
    auto& collider = *static_cast<TerrainCollider*>(receiver);
    const int flags = data.GetInt();
    // Compared as a whole value, not as a bit: the destroy flag combined with another flag does
    // not clean up here but goes on to the tree test below.
    if (flags == TerrainData::kChangedWillBeDestroyed)
        collider.Cleanup();
    // A height change reaches the ground's shape through the height field, but the trees it
    // re-grounds (and trees added, removed or given new prototypes) only through this message.
    else if ((flags & (TerrainData::kChangedTreeInstances | TerrainData::kChangedFlushEverything)) != 0)
        collider.RebuildTreeColliders();
}

// Active by its own flag and every parent's: prefabs are not in the scene, so their game
// objects' scene activity says nothing.
bool SelfActiveUpTheHierarchy(Orvane::GameObject& go)
{
    for (Transform* t = &go.GetComponentTransform(); t != nullptr; t = t->GetParent())
        if (t->GetGameObjectPtr() == nullptr || !t->GetGameObject().IsSelfActive())
            return false;
    return true;
}

// Leaves the rotation at identity. Both creation and moves of the tree actors go through here, so
// a turned terrain object keeps its trees aligned with the world axes.
physx::PxTransform PositionOnly(const Vector3f& p)
{
    return physx::PxTransform(physx::PxVec3(p.x, p.y, p.z));
}
} // namespace
} // namespace TerrainColliderDetail

TerrainCollider::TerrainCollider(MemLabelIdentifier label, ObjectCreationMode mode)
    : Collider(label, mode), m_HeightmapNode(this), m_TreeActors(kMemPhysics)
{
}

TerrainCollider::~TerrainCollider()
{
    CleanupTreeColliders();
    m_HeightmapNode.RemoveFromList();
}

void TerrainCollider::InitializeClass()
{
    // Lets data stored under the first name load into the field that Transfer calls
    // m_EnableTreeColliders. The second string must stay equal to the name used there.
    RegisterAllowNameConversion("TerrainCollider", "m_CreateTreeColliders", "m_EnableTreeColliders");
    Orvane::GameObject::RegisterMessageHandler(
        kClassID, kTerrainChanged, &TerrainColliderDetail::TerrainColliderTerrainChanged, MessageIdentifier::kInt);
}

void TerrainCollider::MainThreadCleanup()
{
    m_HeightmapNode.RemoveFromList();
    CleanupTreeColliders();
    Super::MainThreadCleanup();
}

// Warns whatever the argument is, false included, and changes nothing.
void TerrainCollider::SetIsTrigger(bool)
{
    DebugStringToFile("TerrainColliders can no longer act as triggers since Orvane 5.0", 0, "", __LINE__,
                      kLogModeScriptWarning, GetInstanceID());
}

void TerrainCollider::SetTerrainData(PPtr<TerrainData> data)
{
    // The same asset keeps its shape and trees. To force a rebuild for it, call Create.
    if (data == m_TerrainData)
        return;
    m_TerrainData = data;
    Create(nullptr);
}

TerrainData* TerrainCollider::GetTerrainData() const
{
    return m_TerrainData;
}

void TerrainCollider::Create(const Rigidbody* ignoreRigidbody)
{
    // Comes before the checks, so each early return below leaves no shape, no tree actors and no
    // link to a heightmap, whatever was there before.
    Cleanup();
    TerrainData* data = m_TerrainData;
    ITerrainManager* terrains = GetITerrainManager();
    if (data == nullptr || terrains == nullptr || !IsActiveAndEnabled())
        return;
    Heightmap& heightmap = data->GetHeightmap();
    physx::PxHeightField* field = terrains->Heightmap_GetPxHeightField(heightmap);
    if (field == nullptr)
        return;
    Vector3f size;
    if (!terrains->Heightmap_GetSize(heightmap, size))
        return;
    // Kept for texture coordinates: on a terrain 64 wide, a hit 16 from its position gets 16 * (1
    // / 64) = 0.25.
    m_InvSize = Vector3f(1.0f / size.x, 1.0f / size.y, 1.0f / size.z);
    const Vector3f& scale = heightmap.GetScale();
    // Samples are whole numbers, so the height scale is the world height of one sample step: a
    // sample of kFullHeight stands scale.y high. Rows run along x and columns along z.
    FinalizeCreate(physx::PxHeightFieldGeometry(*field, scale.y / float(Heightmap::kFullHeight), scale.x, scale.z),
                   ignoreRigidbody);
    if (m_Shape == nullptr)
        return;
    // Linked only once a shape exists, since being in the list means that the heightmap has a
    // shape to keep up to date.
    heightmap.GetColliders().push_front(m_HeightmapNode);
    if (m_EnableTreeColliders && IsWorldPlaying())
        CreateTrees();
}

// Works in two passes: it first gathers the usable colliders of each prototype, then makes shapes
// for each tree from them. Callers must have released the old tree actors, because the clear below
// only drops the pointers. The actors are filled outside the scene and added at the end, so a
// failure on the way leaves none of them in it.
void TerrainCollider::CreateTrees()
{
    using TerrainColliderDetail::TreePrototypeCollider;
    TerrainData* data = m_TerrainData;
    ITerrainManager* terrains = GetITerrainManager();
    physx::PxPhysics* sdk = GetDynamicsSDK();
    physx::PxScene* scene = GetDynamicsScene();
    if (data == nullptr || terrains == nullptr || sdk == nullptr || scene == nullptr || m_Shape == nullptr)
        return;
    Vector3f size;
    if (!terrains->Heightmap_GetSize(data->GetHeightmap(), size))
        return;
    const TreeDatabase& trees = data->GetTreeDatabase();
    const dynamic_array<TreePrototype>& prototypes = trees.GetTreePrototypes();

    // One entry per prototype, also for those without a prefab, so that a tree's index can be used
    // here directly. Gathering once also means that an unsupported collider is warned about once,
    // not once per tree.
    std::vector<std::vector<TreePrototypeCollider>> perPrototype(prototypes.size());
    bool any = false;
    for (size_t p = 0; p < prototypes.size(); ++p)
    {
        Orvane::GameObject* prefab = prototypes[p].prefab;
        if (prefab == nullptr)
            continue;
        dynamic_array<Orvane::Component*> colliders(kMemTempAlloc);
        GetComponentsInChildren(*prefab, true, Collider::kClassID, colliders);
        for (Orvane::Component* component : colliders)
        {
            auto* collider = static_cast<Collider*>(component);
            if (!collider->GetEnabled() || !TerrainColliderDetail::SelfActiveUpTheHierarchy(collider->GetGameObject()))
                continue;
            const ClassIDType id = collider->GetClassID();
            if (id != BoxCollider::kClassID && id != SphereCollider::kClassID && id != CapsuleCollider::kClassID)
            {
                DebugStringToFile(
                    Format("TerrainCollider: %s is not supported on terrain at the moment.", collider->GetClassName())
                        .c_str(),
                    0, "", __LINE__, kLogModeScriptWarning, prefab->GetInstanceID());
                continue;
            }
            TreePrototypeCollider record{id, collider, Matrix4x4f::identity,
                                         static_cast<int>(collider->GetGameObject().GetLayer())};
            // Taken against the prefab's root, so where the prefab itself stands does not matter.
            if (!collider->GetRelativePositionAndRotation(prefab->GetComponentTransform(), record.relative))
                continue;
            perPrototype[p].push_back(record);
            any = true;
        }
    }
    if (!any)
        return;

    const dynamic_array<TreeInstance>& instances = trees.GetInstances();
    // Without trees g and cells are both 0, but then the loop over the trees does not run either,
    // so its clamp never sees an upper bound of -1.
    const int g = TreeGridSize(instances.size());
    const size_t cells = size_t(g) * size_t(g);
    m_TreeActors.clear();
    m_TreeActors.resize_initialized(cells, nullptr);
    const physx::PxTransform pose =
        TerrainColliderDetail::PositionOnly(GetGameObject().GetComponentTransform().GetPosition());
    // Falls back to the first material the kit holds. With none at all, the grid stays full of
    // null entries, which is why users of m_TreeActors test each one.
    physx::PxMaterial* material = GetPxMaterial();
    if (material == nullptr && sdk->getNbMaterials() > 0)
        sdk->getMaterials(&material, 1);
    if (material == nullptr)
        return;
    const physx::PxFilterData simulation = m_Shape->getSimulationFilterData();
    const physx::PxFilterData query = m_Shape->getQueryFilterData();

    for (const TreeInstance& tree : instances)
    {
        if (tree.index < 0 || size_t(tree.index) >= perPrototype.size() || perPrototype[size_t(tree.index)].empty())
            continue;
        // Positions were validated finite when the asset loaded; a value past [0, 1] lands in an
        // edge cell.
        auto truncate = [](float v)
        { return std::isfinite(v) ? static_cast<long long>(std::clamp(v, -1e9f, 1e9f)) : 0LL; };
        // With g = 2, a tree at x 0.6, z 0.2 gives 0 * 2 + 1 = cell 1, and one at x 1, z 1 gives 2
        // * 2 + 2 = 6, clamped to 3. The cell only picks the actor that holds the shapes, not
        // where they stand. The clamp inside truncate comes before the cast because converting a
        // float too large for the integer type is undefined.
        const long long index =
            std::clamp(truncate(tree.position.z * float(g)) * g + truncate(tree.position.x * float(g)), 0LL,
                       static_cast<long long>(cells) - 1);
        physx::PxRigidActor*& actor = m_TreeActors[size_t(index)];
        // Made on the first tree of a cell, so empty cells cost no actor.
        if (actor == nullptr)
        {
            actor = sdk->createRigidStatic(pose);
            if (actor == nullptr)
            {
                ErrorStringObject("Could not create tree colliders. Maybe there are more trees than PhysX can handle?",
                                  GetInstanceID());
                // The reference called actor points into the array emptied here, so nothing may
                // use it afterwards and the method returns at once.
                CleanupTreeColliders();
                return;
            }
            actor->userData = nullptr;
        }
        const Vector3f scale(tree.widthScale, tree.heightScale, tree.widthScale);
        for (const TreePrototypeCollider& record : perPrototype[size_t(tree.index)])
        {
            physx::PxGeometry geometry;
            if (record.classID == SphereCollider::kClassID)
                geometry =
                    physx::PxSphereGeometry(static_cast<SphereCollider*>(record.collider)->GetScaledRadius(scale));
            else if (record.classID == CapsuleCollider::kClassID)
            {
                const auto [radius, height] = static_cast<CapsuleCollider*>(record.collider)->GetGlobalExtents(scale);
                geometry = physx::PxCapsuleGeometry(radius, height * 0.5f);
            }
            else
            {
                const Vector3f e = static_cast<BoxCollider*>(record.collider)->GetGlobalExtents(scale);
                geometry = physx::PxBoxGeometry(e.x, e.y, e.z);
            }
            // Scales and places are only checked finite when the asset loads: a huge scale
            // overflows the extents, and the kit must get no shape of infinite size or place.
            Quaternionf q;
            MatrixToQuaternion(record.relative, q);
            const Vector3f m = record.relative.GetPosition();
            // Tree positions are fractions of the terrain's size, while the collider's offset is
            // in world units and grows with the tree. On a 64 x 20 x 64 terrain, a tree at (1, 0,
            // 1) with width 2, height 0.5 and an offset of (0, 2, 0) lands at (64, 1, 64),
            // relative to the actor.
            const physx::PxVec3 at(tree.position.x * size.x + tree.widthScale * m.x,
                                   tree.position.y * size.y + tree.heightScale * m.y,
                                   tree.position.z * size.z + tree.widthScale * m.z);
            const physx::PxVec3& e = geometry.halfExtents;
            if (!std::isfinite(geometry.radius) || !std::isfinite(geometry.halfHeight) || !std::isfinite(e.x) ||
                !std::isfinite(e.y) || !std::isfinite(e.z) || !std::isfinite(at.x) || !std::isfinite(at.y) ||
                !std::isfinite(at.z))
                continue;
            physx::PxShape* shape =
                actor->createShape(geometry, *material,
                                   physx::PxShapeFlag::eSIMULATION_SHAPE | physx::PxShapeFlag::eSCENE_QUERY_SHAPE |
                                       physx::PxShapeFlag::eVISUALIZATION);
            if (shape == nullptr)
            {
                ErrorString("Could not create tree colliders. Maybe there are more Trees than PhysX can handle?");
                CleanupTreeColliders();
                return;
            }
            shape->setLocalPose(physx::PxTransform(at, physx::PxQuat(q.x, q.y, q.z, q.w)));
            shape->setFlags(m_Shape->getFlags());
            shape->setContactOffset(m_Shape->getContactOffset());
            shape->setRestOffset(m_Shape->getRestOffset());
            // Makes a hit on a tree report the terrain collider, as a hit on the ground does.
            shape->userData = m_Shape->userData;
            physx::PxFilterData treeSimulation = simulation, treeQuery = query;
            // The low byte of word0 holds the layer: for layer 9, 0x1204 becomes 0x1209. The other
            // bits and words stay those of the ground.
            treeSimulation.word0 = (treeSimulation.word0 & ~0xFFu) | (physx::PxU32(record.layer) & 0xFFu);
            treeQuery.word0 = (treeQuery.word0 & ~0xFFu) | (physx::PxU32(record.layer) & 0xFFu);
            shape->setSimulationFilterData(treeSimulation);
            shape->setQueryFilterData(treeQuery);
        }
    }
    // The actors join the scene whole: in it, every shape added or placed rebuilds its actor's
    // simulated copy, which for a cell of many trees is quadratic in their number.
    for (physx::PxRigidActor* actor : m_TreeActors)
        if (actor != nullptr)
            scene->addActor(*actor);
}

// 64 trees give 1 + 0.99999994, cut to 1; 65 give about 1.0078 + 0.99999994, cut to 2; none give
// 0.
int TerrainCollider::TreeGridSize(size_t treeCount)
{
    // The ceiling as the formula has always been computed: sqrt(n / 64) + (1 - 2^-24), truncated.
    // In double: in float, 1 + (1 - 2^-24) rounds to 2, and 64 trees would get a 2 x 2 grid.
    return static_cast<int>(std::sqrt(double(treeCount) * 0.015625) + double(0.99999994f));
}

void TerrainCollider::CleanupTreeColliders()
{
    for (physx::PxRigidActor* actor : m_TreeActors)
        if (actor != nullptr)
            actor->release();
    m_TreeActors.clear();
}

void TerrainCollider::RebuildTreeColliders()
{
    // The trees copy their settings from the ground shape, so without one there is nothing to
    // build.
    if (m_Shape == nullptr)
        return;
    CleanupTreeColliders();
    if (m_EnableTreeColliders && IsWorldPlaying())
        CreateTrees();
}

void TerrainCollider::Cleanup()
{
    Collider::Cleanup();
    CleanupTreeColliders();
    m_HeightmapNode.RemoveFromList();
}

void TerrainCollider::FetchPoseFromTransform()
{
    if (GetGameObjectPtr() == nullptr)
        return;
    const Vector3f position = GetGameObject().GetComponentTransform().GetPosition();
    // A position that is not finite is ignored and the actors keep their last pose.
    if (!IsFinite(position))
        return;
    const physx::PxTransform pose = TerrainColliderDetail::PositionOnly(position);
    if (m_Shape != nullptr && m_Shape->getActor() != nullptr)
        m_Shape->getActor()->setGlobalPose(pose, true);
    for (physx::PxRigidActor* actor : m_TreeActors)
        if (actor != nullptr)
            actor->setGlobalPose(pose, true);
}

void TerrainCollider::TransformChanged(int changeMask)
{
    // The mask is not looked at again below, so a turn or a change of scale sends the same
    // position once more, which moves nothing.
    Collider::TransformChanged(changeMask);
    if (m_Shape != nullptr)
        FetchPoseFromTransform();
}

template<class TransferFunction>
void TerrainCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Align();
    // Only the settings are stored. The tree actors and m_InvSize are worked out again by Create.
    transfer.Transfer(m_TerrainData, "m_TerrainData");
    transfer.Transfer(m_EnableTreeColliders, "m_EnableTreeColliders");
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(TerrainCollider)

void RegisterClass_TerrainCollider()
{
    RegisterInitializeClassCallback(TerrainCollider::kClassID, &TerrainCollider::RegisterClass,
                                    &TerrainCollider::InitializeClass, nullptr, &TerrainCollider::CleanupClass);
}
