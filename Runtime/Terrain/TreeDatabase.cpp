/*
 * Keeps the terrain's tree instances and turns each source prefab into a prepared prototype that
 * holds its bounds, scale and, for mesh trees, its own material copies. Instances refer to
 * prototypes by index, so the prepared list must run parallel to the source list, and
 * ValidateTrees drops instances whose index falls outside it. Most edits follow one path: change
 * the list, validate it, then notify the terrain data's users, so that listeners see a list
 * already cleaned up. Positions are stored as fractions of the terrain size, with y derived from
 * the heightmap.
 */
#include "Runtime/Terrain/TreeDatabase.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Geometry/AABBUtility.h"
#include "Runtime/Graphics/Billboard/BillboardAsset.h"
#include "Runtime/Graphics/Billboard/BillboardRenderer.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace
{
// Copies made for the tree renderer are neither saved nor shown.
constexpr int kTreeMaterialHideFlags = 61;

void TreeWarning(const std::string& message, const Object* context)
{
    DebugStringToFile(message.c_str(), 0, "", __LINE__, kLogModeScriptWarning,
                      context != nullptr ? context->GetInstanceID() : 0);
}

// Takes a list of materials the prototype owns. The list ends empty, so Cleanup can run again from
// Set, MainThreadCleanup or the destructor with nothing left to destroy.
void DestroyOwned(std::vector<Orvane::Material*>& materials)
{
    for (Orvane::Material*& material : materials)
    {
        if (material != nullptr)
            DestroySingleObject(material);
        material = nullptr;
    }
    materials.clear();
}

float FiniteOrZero(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}
} // namespace

// ---- Prepared prototype ----

TreeDatabase::Prototype::~Prototype()
{
    Cleanup();
}

void TreeDatabase::Prototype::Cleanup()
{
    DestroyOwned(materials);
    DestroyOwned(imposterMaterials);
    inverseAlphaCutoff.clear();
    originalMaterialColors.clear();
}

// A renderer without materials fails just as one with an empty slot does. Set relies on this
// before it copies materials or accepts an LOD member.
bool TreeDatabase::Prototype::CheckMaterialsNotNull(const Renderer& renderer, const char* name) const
{
    const int count = renderer.GetMaterialCount();
    if (count == 0)
    {
        TreeWarning(Format("The tree %s couldn't be instanced because it has no material.", name), prefab);
        return false;
    }
    for (int i = 0; i < count; ++i)
    {
        if (renderer.GetMaterial(i).IsNull())
        {
            TreeWarning(Format("The tree %s couldn't be instanced because one of the materials is missing.", name),
                        prefab);
            return false;
        }
    }
    return true;
}

void TreeDatabase::Prototype::Set(const PPtr<Orvane::GameObject>& source, float bend, bool ignorePrefabScale)
{
    Cleanup();
    // Marked unusable up front, so each early return below leaves the prototype rejected; kind
    // changes only after the checks of its branch have passed.
    kind = kNotUsable;
    prefab = source;
    Orvane::GameObject* go = source;
    if (go == nullptr)
        return;
    const std::string nameString = go->GetName();
    const char* name = nameString.c_str();
    MeshFilter* filter = go->QueryComponent<MeshFilter>();
    Renderer* renderer = go->QueryComponent<Renderer>();
    LODGroup* group = go->QueryComponent<LODGroup>();

    // The LOD group is looked at first, so a prefab that has both a group and a mesh filter
    // becomes an LOD-group tree.
    if (group != nullptr)
    {
        BillboardRenderer* billboard = nullptr;
        const int lodCount = group->GetLODCount();
        // The first pass only checks: each member must be a mesh renderer with its materials
        // present, or a billboard in the last level. One bad member rejects the whole prefab. With
        // three levels, a billboard is accepted at level 2 and refused at 0 or 1.
        for (int level = 0; level < lodCount; ++level)
        {
            for (const LODGroup::LODRenderer& entry : group->GetLOD(level).renderers)
            {
                Renderer* member = entry.renderer;
                if (dynamic_object_cast<MeshRenderer>(member) != nullptr)
                {
                    if (!CheckMaterialsNotNull(*member, name))
                        return;
                    continue;
                }
                if (dynamic_object_cast<BillboardRenderer>(member) == nullptr)
                {
                    TreeWarning(Format("The tree %s couldn't be instanced because one of its LODs contains renderer of "
                                       "type other than MeshRenderer and BillboardRenderer.",
                                       name),
                                prefab);
                    return;
                }
                if (level != lodCount - 1)
                {
                    TreeWarning(
                        Format("The tree %s couldn't be instanced because billboard can only appear as the last LOD.",
                               name),
                        prefab);
                    return;
                }
                billboard = static_cast<BillboardRenderer*>(member);
            }
        }

        // Members can sit anywhere below the prefab, so each local box goes to world space and
        // then into the group's space, where they can be merged into one.
        const Matrix4x4f worldToGroup = group->GetGameObject().GetComponentTransform().GetWorldToLocalMatrix();
        MinMaxAABB box;
        for (int level = 0; level < lodCount; ++level)
        {
            for (const LODGroup::LODRenderer& entry : group->GetLOD(level).renderers)
            {
                Renderer* member = entry.renderer;
                if (member == nullptr || member->GetGameObjectPtr() == nullptr)
                    continue;
                member->UpdateTransformInfoIfDirty();
                AABB local;
                bool found = false;
                if (dynamic_object_cast<MeshRenderer>(member) != nullptr)
                {
                    if (Mesh* mesh = static_cast<MeshRenderer*>(member)->GetSharedMesh())
                    {
                        MeshRenderer::CalculateLocalAABB(local, *member, *mesh);
                        found = true;
                    }
                }
                else if (BillboardAsset* asset = static_cast<BillboardRenderer*>(member)->GetBillboard())
                {
                    local = asset->GetBounds();
                    found = true;
                }
                // A member with no mesh or asset, or with non-finite bounds, is left out instead
                // of spoiling the merged box. The prefab is refused only when no member gives a
                // box.
                if (!found || !IsFinite(local.GetCenter()) || !IsFinite(local.GetExtent()))
                    continue;
                const Matrix4x4f toGroup = worldToGroup * member->GetGameObject().GetComponentTransform().GetLocalToWorldMatrix();
                AABB moved;
                TransformAABB(local, toGroup, moved);
                box.Encapsulate(MinMaxAABB(moved));
            }
        }
        if (!box.IsValid())
        {
            TreeWarning(Format("The tree %s couldn't be instanced because bounds could not be determined.", name),
                        prefab);
            return;
        }
        kind = kLODGroupTree;
        bounds = AABB(box);
        lodGroup = group;
        billboardRenderer = billboard;
    }
    else if (filter != nullptr && !filter->GetSharedMesh().IsNull() && renderer != nullptr)
    {
        Mesh* treeMesh = filter->GetSharedMesh();
        if (treeMesh == nullptr)
        {
            TreeWarning(Format("The tree %s couldn't be instanced because the prefab contains no valid mesh renderer.",
                               name),
                        prefab);
            return;
        }
        if (!CheckMaterialsNotNull(*renderer, name))
            return;
        kind = kMeshTree;
        mesh = treeMesh;
        const size_t count = size_t(renderer->GetMaterialCount());
        inverseAlphaCutoff.assign(count, 1.0f);
        // The lists get their full length before the loop, because SetMaterial ignores slots
        // outside them. The null entries tell it there is no earlier copy to destroy.
        materials.assign(count, nullptr);
        originalMaterialColors.assign(count, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
        imposterMaterials.assign(count, nullptr);
        for (size_t i = 0; i < count; ++i)
        {
            // A false result only warns. The tree stays usable, with an imposter that keeps the
            // source material's shader.
            if (!SetMaterial(int(i), renderer->GetMaterial(int(i))))
                TreeWarning(Format("The tree %s must use the Nature/Soft Occlusion shader. Otherwise "
                                   "billboarding/lighting will not work correctly.",
                                   name),
                            prefab);
        }
        bounds = treeMesh->GetLocalAABB();
        const Vector3f c = bounds.GetCenter(), e = bounds.GetExtent();
        // Height is the full extent of the mesh, visible height only the part above its pivot. A
        // mesh from y = -1 to 9 has a height of 10 and a visible height of 9.
        treeHeight = e.y * 2.0f;
        treeVisibleHeight = c.y + e.y;
        // The widest reach from the pivot, not the box's half width, decides the width, so an
        // off-centre crown still counts. With x from -2 to 3 and z from -1 to 1 the reach is 3 and
        // the width 3 * 1.9 = 5.7. These sizes are in mesh units; the prefab scale further down
        // goes into the bounds alone.
        const float widest = std::max(std::max(std::fabs(c.x - e.x), std::fabs(c.x + e.x)),
                                      std::max(std::fabs(c.z - e.z), std::fabs(c.z + e.z)));
        treeWidth = widest * 1.9f;
        treeAspectRatio = treeHeight != 0.0f ? treeWidth / treeHeight : 0.0f;
        bendFactor = bend;
    }
    else
    {
        TreeWarning(
            Format("The tree %s couldn't be instanced because the prefab contains no valid mesh renderer.", name),
            prefab);
        return;
    }

    // Both kinds of tree arrive here. The prefab scale is folded into the bounds, so users of the
    // bounds, such as the tree partition, apply just the instance's own scale.
    scale = ignorePrefabScale ? Vector3f(1.0f, 1.0f, 1.0f) : go->GetComponentTransform().GetWorldScaleLossy();
    bounds.SetCenterAndExtent(Scale(bounds.GetCenter(), scale), Scale(bounds.GetExtent(), scale));
}

// Fills one slot with two copies of the source material, one for the mesh and one for the
// billboard. False means the shader names no billboard shader; a null material or a slot out of
// range counts as nothing to do and gives true.
bool TreeDatabase::Prototype::SetMaterial(int slot, Orvane::Material* material)
{
    if (slot < 0 || size_t(slot) >= materials.size() || material == nullptr)
        return true;
    const Prismel::FastPropertyName colorName("_Color"), cutoffName("_Cutoff");
    const ColorRGBAf color =
        material->HasProperty(colorName) ? material->GetColor(colorName) : ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    float inverseCutoff = 1.0f;
    // Stored as a factor that brings the cutoff to 0.5: a cutoff of 0.25 gives 2, and 0.25 * 2 =
    // 0.5. Materials without the property keep 1.
    if (material->HasProperty(cutoffName))
        inverseCutoff = 0.5f / material->GetFloat(cutoffName);
    originalMaterialColors[size_t(slot)] = color;
    inverseAlphaCutoff[size_t(slot)] = inverseCutoff;

    Orvane::Material*& copy = materials[size_t(slot)];
    // The slot may hold a copy from an earlier call; the prototype owns it, so it has to go before
    // the pointer is overwritten.
    if (copy != nullptr)
        DestroySingleObject(copy);
    copy = Orvane::Material::CreateMaterial(*material, kTreeMaterialHideFlags);
    Orvane::Material*& imposter = imposterMaterials[size_t(slot)];
    if (imposter != nullptr)
        DestroySingleObject(imposter);
    imposter = Orvane::Material::CreateMaterial(*material, kTreeMaterialHideFlags);

    Shader* shader = material->GetShader();
    Shader* billboardShader = shader != nullptr ? shader->GetDependency("BillboardShader") : nullptr;
    if (billboardShader == nullptr)
        return false;
    // From here on only the imposter changes; the mesh copy keeps the shader it was created with.
    // The identity matrix means the billboard starts without any bend.
    imposter->SetShader(billboardShader);
    imposter->SetColor(colorName, color);
    imposter->SetFloat(Prismel::FastPropertyName("_HalfOverCutoff"), inverseCutoff);
    Matrix4x4f identity;
    identity.SetIdentity();
    imposter->SetMatrix(Prismel::FastPropertyName("_TerrainEngineBendTree"), identity);
    return true;
}

void TreeDatabase::Prototype::GetTreeInstanceMatrix(Matrix4x4f& out, const Vector3f& worldPosition,
                                                    const TreeInstance& instance) const
{
    const Vector3f s(scale.x * instance.widthScale, scale.y * instance.heightScale, scale.z * instance.widthScale);
    Quaternionf rotation;
    if (kind == kLODGroupTree)
    {
        // A turn about the y axis, in radians, written as a quaternion of the half angle: a
        // rotation of pi gives (0, 1, 0, 0). Mesh trees skip this and keep the default rotation.
        const float half = instance.rotation * 0.5f;
        rotation = Quaternionf(0.0f, std::sin(half), 0.0f, std::cos(half));
    }
    out.SetTRS(worldPosition, rotation, s);
}

// ---- Database ----

TreeDatabase::~TreeDatabase()
{
    MainThreadCleanup();
}

// Destroys the material copies but keeps the prototype entries, so the list's length and indices
// don't change. The destructors that run later find empty material lists.
void TreeDatabase::MainThreadCleanup()
{
    for (std::unique_ptr<Prototype>& prototype : m_Prototypes)
        prototype->Cleanup();
}

void TreeDatabase::RefreshPrototypes()
{
    m_Prototypes.clear();
    m_Prototypes.reserve(m_TreePrototypes.size());
    // One entry per source prototype, made before any is prepared. A missing prefab logs an error
    // and leaves its entry in place, so the indices stored in instances still match.
    for (size_t i = 0; i < m_TreePrototypes.size(); ++i)
        m_Prototypes.push_back(std::make_unique<Prototype>());
    for (size_t i = 0; i < m_TreePrototypes.size(); ++i)
    {
        const TreePrototype& source = m_TreePrototypes[i];
        if (static_cast<Orvane::GameObject*>(source.prefab) != nullptr)
            m_Prototypes[i]->Set(source.prefab, source.bendFactor, m_IgnorePrefabScale);
        else
            ErrorStringObject("A tree couldn't be loaded because the prefab is missing.", m_SourceData.GetInstanceID());
    }
    // The old prototype objects are gone by now, so users must drop whatever they built on them,
    // not just reread the instances.
    m_SourceData.NotifyUsers(TerrainData::kChangedFlushEverything);
}

void TreeDatabase::SetTreePrototypes(const dynamic_array<TreePrototype>& prototypes)
{
    // The caller may pass the database's own list to have it prepared again; assigning a list from
    // its own range is avoided.
    if (&prototypes != &m_TreePrototypes)
        m_TreePrototypes.assign(prototypes.begin(), prototypes.end());
    // Instances are checked against the new list first, because RefreshPrototypes notifies users,
    // who should not meet an index beyond it.
    ValidateTrees();
    RefreshPrototypes();
}

void TreeDatabase::RemoveTreePrototype(int)
{
    ErrorString("only implemented in editor");
}

// Repairs what can be repaired and removes the rest. Non-finite positions and scales become 0,
// positions are then clamped to 0..1, and trees with an index outside the prototype list are
// dropped. Removal shifts the later instances down, so indices held elsewhere may no longer fit
// after a call.
void TreeDatabase::ValidateTrees()
{
    const int prototypeCount = int(m_TreePrototypes.size());
    std::set<int> removed;
    bool nonFinite = false;
    size_t kept = 0;
    for (size_t i = 0; i < m_Instances.size(); ++i)
    {
        TreeInstance tree = m_Instances[i];
        // A NaN would pass any clamp and later reach the renderer's cell arithmetic.
        float* values[] = {&tree.position.x, &tree.position.y, &tree.position.z, &tree.widthScale, &tree.heightScale};
        // Runs before the clamp, so an infinite position ends at 0 and not at 1.
        for (float* value : values)
        {
            if (!std::isfinite(*value))
            {
                nonFinite = true;
                *value = FiniteOrZero(*value);
            }
        }
        tree.position.x = std::clamp(tree.position.x, 0.0f, 1.0f);
        tree.position.y = std::clamp(tree.position.y, 0.0f, 1.0f);
        tree.position.z = std::clamp(tree.position.z, 0.0f, 1.0f);
        // With 3 prototypes, indices 0 to 2 stay and 3 or -1 goes. The set makes each bad index
        // show up once in the log, however many trees used it.
        if (tree.index < 0 || tree.index >= prototypeCount)
        {
            removed.insert(tree.index);
            continue;
        }
        // Compacts in place and keeps the order. The write position never passes the read
        // position, so no tree is overwritten before it has been read.
        m_Instances[kept++] = tree;
    }
    m_Instances.resize_uninitialized(kept);
    if (nonFinite)
        ErrorStringObject(
            Format("Trees with non-finite positions or scales in '%s' were set to 0.", m_SourceData.GetName()).c_str(),
            m_SourceData.GetInstanceID());
    for (int index : removed)
        ErrorStringObject(Format("Tree removed: invalid prototype %d", index).c_str(), m_SourceData.GetInstanceID());
}

bool TreeDatabase::AddTree(const TreeInstance& tree)
{
    if (tree.index < 0 || tree.index >= int(m_TreePrototypes.size()))
    {
        ErrorStringObject(Format("Cannot add tree instance: invalid prototype index %d", tree.index).c_str(),
                          m_SourceData.GetInstanceID());
        return false;
    }
    m_Instances.push_back(tree);
    TreeInstance& added = m_Instances.back();
    const Heightmap& heightmap = m_SourceData.GetHeightmap();
    const float height = heightmap.GetSize().y;
    // The given y is replaced by the ground height as a fraction of the terrain height: ground at
    // 150 on a terrain 600 high gives 0.25. A terrain of zero height gives 0, which avoids the
    // division.
    added.position.y = height != 0.0f ? heightmap.GetInterpolatedHeight(added.position.x, added.position.z) / height
                                      : 0.0f;
    ValidateTrees();
    m_SourceData.NotifyUsers(TerrainData::kChangedTreeInstances);
    return true;
}

// Position and radius are in the same fractions as the instances, and the y of the 2D position
// stands for z. On a terrain 1000 wide and long, a radius of 0.05 reaches 50 units. A prototype
// index of -1 matches any tree, and a tree exactly on the rim is removed too.
int TreeDatabase::RemoveTrees(const Vector2f& position, float radius, int prototypeIndex)
{
    const float radiusSquared = radius * radius;
    size_t kept = 0;
    const size_t before = m_Instances.size();
    for (size_t i = 0; i < before; ++i)
    {
        const TreeInstance& tree = m_Instances[i];
        const float dx = tree.position.x - position.x, dz = tree.position.z - position.y;
        const bool inside = dx * dx + dz * dz <= radiusSquared;
        if (inside && (prototypeIndex == -1 || prototypeIndex == tree.index))
            continue;
        m_Instances[kept++] = m_Instances[i];
    }
    const int removed = int(before - kept);
    // With nothing removed the list is as it was, so neither validation nor a notification is
    // needed.
    if (removed == 0)
        return 0;
    m_Instances.resize_uninitialized(kept);
    ValidateTrees();
    m_SourceData.NotifyUsers(TerrainData::kChangedTreeInstances);
    return removed;
}

// Replaces one tree in place, so the count and the other indices hold and users are told just this
// index. An index out of range is ignored without a message.
void TreeDatabase::SetTree(int index, const TreeInstance& tree)
{
    if (index < 0 || size_t(index) >= m_Instances.size())
        return;
    m_Instances[size_t(index)] = tree;
    m_SourceData.NotifyUsersOnTreeUpdated(index);
}

void TreeDatabase::UpdateTreeInstances()
{
    ValidateTrees();
    m_SourceData.NotifyUsers(TerrainData::kChangedTreeInstances);
}

// Needed when the heightmap has changed, since y is a stored copy of the ground height and doesn't
// follow it. Trees keep their x and z.
void TreeDatabase::RecalculateTreePositions()
{
    const Heightmap& heightmap = m_SourceData.GetHeightmap();
    const float height = heightmap.GetSize().y;
    for (TreeInstance& tree : m_Instances)
        tree.position.y =
            height != 0.0f ? heightmap.GetInterpolatedHeight(tree.position.x, tree.position.z) / height : 0.0f;
    ValidateTrees();
    m_SourceData.NotifyUsers(TerrainData::kChangedTreeInstances);
}

bool TreeDatabase::NeedUpgradeScaledPrototypes() const
{
    // Only a database that ignores prefab scales can have a prefab whose scale goes unused.
    if (!m_IgnorePrefabScale)
        return false;
    for (const TreePrototype& prototype : m_TreePrototypes)
    {
        const Orvane::GameObject* go = prototype.prefab;
        if (go == nullptr || go->QueryComponentTransform() == nullptr)
            continue;
        const Vector3f d = go->GetComponentTransform().GetWorldScaleLossy() - Vector3f(1.0f, 1.0f, 1.0f);
        // Compares squared lengths, which saves the root. A scale of (1, 1, 1.001) is off by
        // 0.001, so 1e-6 against a limit of 1e-10 counts as scaled, while rounding noise in a
        // scale of 1 stays below it.
        if (Dot(d, d) > 1e-5f * 1e-5f)
            return true;
    }
    return false;
}
