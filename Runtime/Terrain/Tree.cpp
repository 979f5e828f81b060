/*
 * Feeds wind into a tree's renderer just before it is drawn. With a wind asset, the trees of one
 * LOD group share a single simulation: one owner advances it once per frame time, and the others
 * copy from the owner's property sheet. Without an asset, the summed force of the wind zones is
 * written as one vector in the tree's local space. The outcome also decides whether a mesh
 * renderer may be batched, and destroying the component undoes these settings.
 */
#include "Runtime/Terrain/Tree.h"

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Billboard/BillboardRenderer.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Terrain/SpeedTreeWindAsset.h"
#include "Runtime/Terrain/SpeedTreeWindManager.h"
#include "Runtime/Terrain/WindManager.h"

ORVANE_IMPLEMENT_OBJECT(Tree, false)

namespace
{
// Adapts the message system's untyped receiver. The cast holds because the handler is registered
// under Tree's own class ID.
void TreeWillRenderObject(void* receiver, int, MessageData&)
{
    static_cast<Tree*>(receiver)->OnWillRenderObject();
}

// Without a time manager each call returns 0, so the once-per-time check sees an unchanging frame.
float TreeFrameTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? static_cast<float>(time->GetCurTime()) : 0.0f;
}

// Accepts null, and callers rely on a true result before they cast to MeshRenderer.
bool IsMeshRenderer(const Renderer* renderer)
{
    return renderer != nullptr && renderer->GetRendererType() == Renderer::kRendererMesh;
}

bool IsBillboardRenderer(const Renderer* renderer)
{
    return renderer != nullptr && renderer->GetRendererType() == Renderer::kRendererBillboard;
}

// The tree on a renderer's object when it shares the wind asset.
Tree* TreeWithAsset(Renderer* renderer, const SpeedTreeWindAsset& asset)
{
    if (renderer == nullptr || renderer->GetGameObjectPtr() == nullptr)
        return nullptr;
    Tree* tree = renderer->GetGameObject().QueryComponent<Tree>();
    return tree != nullptr && tree->GetSpeedTreeWindAsset().GetInstanceID() == asset.GetInstanceID() ? tree : nullptr;
}

// The visitor returns true to go on. False ends the whole walk and not just the current LOD.
// Entries may be null, so visitors have to cope with that.
template<class Visit>
void ForEachLODRenderer(const LODGroup& group, Visit&& visit)
{
    for (const LODGroup::LOD& lod : group.GetLODs())
        for (const LODGroup::LODRenderer& entry : lod.renderers)
            if (!visit(static_cast<Renderer*>(entry.renderer)))
                return;
}

const Prismel::KeptPropertyName kWindQualityName("_WindQuality");
const Prismel::KeptPropertyName kLegacyWindName("_Wind");

// Only material 0 counts. A missing property means no wind, just like a value of 0.
bool MaterialHasWind(Renderer& renderer)
{
    if (renderer.GetMaterialCount() < 1)
        return false;
    Orvane::Material* material = renderer.GetMaterial(0);
    return material != nullptr && material->HasProperty(kWindQualityName.Get()) &&
           material->GetFloat(kWindQualityName.Get()) != 0.0f;
}

// A missing sheet or one without floats yields 0, which the caller's comparison with 1 treats as
// false.
float FirstFloat(const ShaderPropertySheet* sheet)
{
    if (sheet == nullptr || sheet->GetTypeEnd(ShaderPropertySheet::kFloat) <= 0)
        return 0.0f;
    return sheet->GetFloatValue(sheet->GetPropertyOffset(sheet->GetTypeBegin(ShaderPropertySheet::kFloat)));
}
} // namespace

Tree::Tree(MemLabelIdentifier label, ObjectCreationMode mode) : Orvane::Component(label, mode) {}

Tree::~Tree() = default;

void Tree::InitializeClass()
{
    Orvane::GameObject::RegisterMessageHandler(kClassID, kOnWillRenderObject, &TreeWillRenderObject,
                                               MessageIdentifier::kNoParameter);
}

bool Tree::HasSpeedTreeWind() const
{
    return static_cast<SpeedTreeWindAsset*>(m_SpeedTreeWindAsset) != nullptr;
}

void Tree::OnWillRenderObject()
{
    Renderer* renderer = GetGameObject().QueryComponent<Renderer>();
    if (renderer == nullptr)
        return;
    // Stays false on the zone path, so a mesh renderer without a wind asset is allowed to batch
    // again.
    bool result = false;
    if (const SpeedTreeWindAsset* asset = m_SpeedTreeWindAsset)
        result = ComputeSpeedTreeWindProperties(*asset);
    else
    {
        AABB bounds;
        renderer->GetWorldAABB(bounds);
        Vector4f wind = WindManager::GetInstance().ComputeWindForce(bounds);
        renderer->ClearCustomProperties();
        // Only the direction is turned into local space; w passes through unchanged. For a tree
        // turned a quarter about y, world wind (1, 0, 0) becomes (0, 0, 1).
        if (wind != Vector4f(0.0f, 0.0f, 0.0f, 0.0f))
        {
            const Vector3f local =
                GetGameObject().GetComponentTransform().InverseTransformDirection(Vector3f(wind.x, wind.y, wind.z));
            wind = Vector4f(local.x, local.y, local.z, wind.w);
        }
        ShaderPropertySheet& sheet = renderer->GetCustomPropertiesRememberToUpdateHash();
        sheet.SetVector(kLegacyWindName.Get(), wind);
        // The sheet was changed through direct access, so its hash has to be brought up to date by
        // hand.
        sheet.ComputeHash();
    }
    if (IsMeshRenderer(renderer))
        static_cast<MeshRenderer*>(renderer)->SetDisallowBatching(result);
}

bool Tree::ComputeSpeedTreeWindProperties(const SpeedTreeWindAsset& asset)
{
    Renderer* renderer = GetGameObject().QueryComponent<Renderer>();
    if (renderer == nullptr)
        return false;
    if (!MaterialHasWind(*renderer))
    {
        // Resets the stamp so that it no longer matches the frame time. Once the material has wind
        // again, the next call ticks instead of relying on the properties cleared here.
        m_LastWindTime = -1.0f;
        renderer->ClearCustomProperties();
        return false;
    }

    // The owner ticks for the whole group: the first plain mesh renderer sharing the asset.
    LODGroup* group = renderer->GetLODGroup();
    // The tree is its own owner when it has no group or when no mesh renderer in the group shares
    // the asset, as with a lone billboard.
    Tree* owner = this;
    Renderer* ownerRenderer = renderer;
    if (group != nullptr)
        ForEachLODRenderer(*group,
                           [&](Renderer* candidate)
                           {
                               Tree* tree = IsMeshRenderer(candidate) ? TreeWithAsset(candidate, asset) : nullptr;
                               if (tree == nullptr)
                                   return true;
                               owner = tree;
                               ownerRenderer = candidate;
                               return false;
                           });

    const float now = TreeFrameTime();
    SpeedTreeWindManager& manager = SpeedTreeWindManager::GetInstance();
    // Exact float comparison is intended, since calls in one frame read the same time. With three
    // LODs at time 12.5, the first call ticks and stamps the owner with 12.5, and the other two
    // skip to the copying below.
    if (owner->m_LastWindTime != now)
    {
        // Joins the bounds of all renderers sharing the asset, billboards included, so the wind
        // does not depend on which LOD asks first. If nothing was added, the sum stays invalid and
        // this renderer's own bounds are used.
        MinMaxAABB sum;
        if (group != nullptr)
            ForEachLODRenderer(*group,
                               [&](Renderer* candidate)
                               {
                                   if (TreeWithAsset(candidate, asset) != nullptr)
                                   {
                                       AABB box;
                                       candidate->GetWorldAABB(box);
                                       sum.Encapsulate(MinMaxAABB(box));
                                   }
                                   return true;
                               });
        AABB bounds;
        if (sum.IsValid())
            bounds = AABB(sum);
        else
            renderer->GetWorldAABB(bounds);
        SpeedTreeWind* wind = manager.TickWind(owner->m_WindTimes, owner->m_LocalWind, bounds, asset);
        // True only if no mesh renderer took over ownership and this tree sits on a billboard.
        // Prepare and Fill must get the same flag, and Prepare has to run first.
        const bool globalOnly = owner == this && IsBillboardRenderer(renderer);
        ShaderPropertySheet& sheet = ownerRenderer->GetCustomPropertiesRememberToUpdateHash();
        SpeedTreeWindManager::PrepareWindProperties(sheet, globalOnly);
        SpeedTreeWindManager::FillWindProperties(sheet, globalOnly, wind, owner->m_WindTimes);
        // The stamp goes on the owner, not on this tree, because every member of the group checks
        // it there.
        owner->m_LastWindTime = now;
    }

    const ShaderPropertySheet* ownerSheet = ownerRenderer->GetCustomProperties();
    // Mesh renderers take the whole sheet, billboards only the global part plus the owner's first
    // time value. An owning billboard had its sheet filled above and needs just the time.
    if (owner != this && ownerSheet != nullptr)
    {
        if (IsMeshRenderer(renderer))
            renderer->CopyCustomPropertiesFrom(*ownerSheet);
        else if (IsBillboardRenderer(renderer))
        {
            ShaderPropertySheet& mine = renderer->GetCustomPropertiesRememberToUpdateHash();
            SpeedTreeWindManager::FillGlobalWindOnlyPropertiesFrom(mine, *ownerSheet);
            mine.ComputeHash();
            static_cast<BillboardRenderer*>(renderer)->SetFourth(owner->m_WindTimes.m_Times[0]);
        }
    }
    else if (owner == this && IsBillboardRenderer(renderer))
        static_cast<BillboardRenderer*>(renderer)->SetFourth(m_WindTimes.m_Times[0]);

    // The first float in the owner's sheet decides the result, so the order of floats in that
    // sheet matters.
    return FirstFloat(ownerRenderer->GetCustomProperties()) == 1.0f;
}

void Tree::WillDestroyComponent()
{
    Renderer* renderer = GetGameObject().QueryComponent<Renderer>();
    if (IsMeshRenderer(renderer))
    {
        renderer->ClearCustomProperties();
        static_cast<MeshRenderer*>(renderer)->SetDisallowBatching(false);
    }
    // The local wind belongs to this tree and is released through the manager. Clearing the
    // pointer keeps it from being handed over a second time.
    SpeedTreeWindManager::GetInstance().DeleteLocalWind(m_LocalWind);
    m_LocalWind = nullptr;
}

template<class TransferFunction>
void Tree::Transfer(TransferFunction& transfer)
{
    // Base fields come first, and this order defines the stored layout. Wind times, local wind and
    // the time stamp are runtime state and are not stored.
    Super::Transfer(transfer);
    TRANSFER(m_SpeedTreeWindAsset);
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(Tree)

void RegisterClass_Tree()
{
    RegisterInitializeClassCallback(Tree::kClassID, &Tree::RegisterClass, &Tree::InitializeClass, &Tree::CleanupClass,
                                    nullptr);
}
