/*
 * Carries a terrain's settings to whatever draws it: the splat materials and a list of renderer
 * sets, one per camera. AddToManager builds the materials and enters the game object as a user of
 * the asset, and RemoveFromManager undoes both. While entered, the terrain hears of asset changes
 * through OnTerrainChanged, which gathers flags in m_DirtyFlags until FlushDirty turns them into
 * reloads. GetRenderer stamps an entry with the current frame at each use, and
 * GarbageCollectRenderers goes by that stamp. Flush deletes all entries, after which GetRenderer
 * builds new ones from the current settings.
 */
#include "Runtime/Terrain/Terrain.h"

#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/SplatMaterials.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Terrain/TreeDatabase.h"
#include "Runtime/Terrain/TreeRenderer.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdio>

ORVANE_IMPLEMENT_OBJECT(Terrain, false)
ORVANE_IMPLEMENT_OBJECT_SERIALIZE(Terrain)

namespace
{
// The age test is strict: an entry last used at frame 400 is still there at frame 500 and goes at
// frame 501.
constexpr int kRendererMaxAge = 100;
constexpr int kProxyHideFlags = 61;
} // namespace

void RegisterClass_Terrain()
{
    RegisterInitializeClassCallback(Terrain::kClassID, &Terrain::RegisterClass, nullptr, nullptr, nullptr);
}

Terrain::Terrain(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode)
{
    // The plain settings have no initialisers in the class, so without this call they would be
    // indeterminate.
    SetDefaultValues();
}

Terrain::~Terrain()
{
    // m_Renderers holds raw owning pointers, and destroying the array would not delete the
    // entries.
    Flush();
}

// Covers the settings only. Runtime state such as the renderer list, the dirty flags and the
// neighbours is not touched here, so a reset does not clear it through this method.
void Terrain::SetDefaultValues()
{
    m_TerrainData = PPtr<TerrainData>();
    m_TreeDistance = 5000.0f;
    m_TreeBillboardDistance = 50.0f;
    m_TreeCrossFadeLength = 5.0f;
    m_TreeMaximumFullLODCount = 50;
    m_DetailObjectDistance = 80.0f;
    m_DetailObjectDensity = 1.0f;
    m_HeightmapPixelError = 5.0f;
    m_SplatMapDistance = 1000.0f;
    m_HeightmapMaximumLOD = 0;
    m_CastShadows = true;
    m_DrawHeightmap = true;
    m_DrawTreesAndFoliage = true;
    m_ReflectionProbeUsage = 1;
    m_MaterialType = kMaterialBuiltInStandard;
    m_LegacySpecular = ColorRGBA32(127, 127, 127, 255);
    m_LegacyShininess = 0.078125f;
    m_MaterialTemplate = PPtr<Orvane::Material>();
    // 0xFFFF is the cleared state, the same value SetLightmapIndex stores for -1.
    m_LightmapIndex = 0xFFFF;
    m_LightmapIndexDynamic = 0xFFFF;
    // Scale in x and y, offset in z and w, so this value leaves coordinates unchanged.
    m_LightmapTilingOffset = Vector4f(1, 1, 0, 0);
    m_LightmapTilingOffsetDynamic = Vector4f(1, 1, 0, 0);
    m_BakeLightProbesForTrees = true;
    m_DynamicUVST = Vector4f(1, 1, 0, 0);
    m_ChunkDynamicUVST = Vector4f(1, 1, 0, 0);
}

void Terrain::Reset()
{
    Super::Reset();
    SetDefaultValues();
}

void Terrain::SmartReset()
{
    Super::SmartReset();
    SetDefaultValues();
}

// ---- Stored form ----

template<class TransferFunction>
void Terrain::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    TRANSFER(m_TerrainData);
    TRANSFER(m_TreeDistance);
    TRANSFER(m_TreeBillboardDistance);
    TRANSFER(m_TreeCrossFadeLength);
    TRANSFER(m_TreeMaximumFullLODCount);
    TRANSFER(m_DetailObjectDistance);
    TRANSFER(m_DetailObjectDensity);
    TRANSFER(m_HeightmapPixelError);
    TRANSFER(m_SplatMapDistance);
    TRANSFER(m_HeightmapMaximumLOD);
    TRANSFER(m_CastShadows);
    TRANSFER(m_DrawHeightmap);
    TRANSFER(m_DrawTreesAndFoliage);
    // Three bools were just written, so the stream has to be aligned before the wider fields go
    // on. The call is part of the stored layout and has to stay at this spot for reading and
    // writing alike.
    transfer.Align();
    TRANSFER(m_ReflectionProbeUsage);
    TRANSFER(m_MaterialType);
    TRANSFER(m_LegacySpecular);
    TRANSFER(m_LegacyShininess);
    // Read into a temporary and applied through SetMaterialTemplate, so the splat materials follow.
    PPtr<Orvane::Material> materialTemplate = m_MaterialTemplate;
    transfer.Transfer(materialTemplate, "m_MaterialTemplate");
    // Transfer functions without DidReadLastProperty count the template as read. Those that have
    // it can report that the data held no such property, and then the current template stays.
    bool templateRead = true;
    if constexpr (requires { transfer.DidReadLastProperty(); })
        templateRead = transfer.DidReadLastProperty();
    transfer.Transfer(m_LightmapIndex, "m_LightmapIndex", 0x800001);
    transfer.Transfer(m_LightmapIndexDynamic, "m_LightmapIndexDynamic", 0x800001);
    transfer.Transfer(m_LightmapTilingOffset, "m_LightmapTilingOffset", 0x800001);
    transfer.Transfer(m_LightmapTilingOffsetDynamic, "m_LightmapTilingOffsetDynamic", 0x800001);
    TRANSFER(m_BakeLightProbesForTrees);
    transfer.Align();
    transfer.Transfer(m_DynamicUVST, "m_DynamicUVST", 0x800001);
    transfer.Transfer(m_ChunkDynamicUVST, "m_ChunkDynamicUVST", 0x800001);
    if constexpr (TransferFunction::IsReading())
    {
        // Has to precede the version step below, which looks at m_MaterialTemplate to choose the
        // type.
        if (templateRead)
            SetMaterialTemplate(materialTemplate);
        // Data up to version 2 gets its type from the template: a reference with a nonzero ID
        // gives kMaterialCustom, an ID of 0 gives kMaterialBuiltInLegacyDiffuse. The type read
        // above is overwritten in both cases.
        if (transfer.IsVersionSmallerOrEqual(2))
            m_MaterialType = m_MaterialTemplate.GetInstanceID() != 0 ? kMaterialCustom : kMaterialBuiltInLegacyDiffuse;
    }
}

// ---- Registration with the manager ----

const char* const* Terrain::ShaderNames() const
{
    // kMaterialCustom has no case of its own and shares the diffuse names, as does any value
    // outside the enum, since SetMaterialType stores what it is given.
    switch (m_MaterialType)
    {
    case kMaterialBuiltInStandard:
        return SplatMaterials::kStandardShaderNames;
    case kMaterialBuiltInLegacySpecular:
        return SplatMaterials::kSpecularShaderNames;
    default:
        return SplatMaterials::kDiffuseShaderNames;
    }
}

// The stored template is kept whatever the type is but handed on only for kMaterialCustom.
// Switching to a built-in type and back therefore brings the same template into use again.
PPtr<Orvane::Material> Terrain::TemplateForType() const
{
    return m_MaterialType == kMaterialCustom ? m_MaterialTemplate : PPtr<Orvane::Material>();
}

void Terrain::AddToManager()
{
    if (ITerrainManager* manager = GetITerrainManager())
        manager->AddTerrain(this);
    // Set even when there is no manager, because SetTerrainData goes by this flag to move the user
    // entry, and that entry is made below in either case.
    m_Registered = true;
    // The setters skip the splat materials while there are none. Changes made in that time are
    // picked up here, since the constructor gets the current values.
    m_SplatMaterials = std::make_unique<SplatMaterials>(m_TerrainData, TemplateForType(), ShaderNames(),
                                                        m_LegacySpecular, m_LegacyShininess);
    if (TerrainData* data = m_TerrainData)
        data->AddUser(GetGameObjectPtr());
}

void Terrain::RemoveFromManager()
{
    if (ITerrainManager* manager = GetITerrainManager())
        manager->RemoveTerrain(this);
    m_Registered = false;
    // A destroyed asset resolves to null here, and its user list went with it, so there is nothing
    // to leave.
    if (TerrainData* data = m_TerrainData)
        data->RemoveUser(GetGameObjectPtr());
    m_SplatMaterials.reset();
    Flush();
}

// The raw mesh pointer may outlive the mesh. It is therefore only compared with what the stored ID
// resolves to, and is used only when the two match.
void Terrain::MainThreadCleanup()
{
    // Unless the engine already destroyed it in a whole-world tear-down.
    if (m_ProxyMesh != nullptr && Object::IDToPointer(m_ProxyMeshID) == m_ProxyMesh)
        DestroySingleObject(m_ProxyMesh);
    // With both fields cleared, a second call finds nothing to destroy.
    m_ProxyMesh = nullptr;
    m_ProxyMeshID = 0;
    Super::MainThreadCleanup();
}

// ---- Settings ----

TerrainData* Terrain::GetTerrainData() const
{
    return m_TerrainData;
}

void Terrain::SetTerrainData(TerrainData* data)
{
    if (PPtr<TerrainData>(data) == m_TerrainData)
        return;
    // A terrain that is not registered has no user entry to move; AddToManager makes one for
    // whichever asset is set by then. The old asset must be read before m_TerrainData is
    // overwritten below.
    if (m_Registered)
    {
        if (TerrainData* old = m_TerrainData)
            old->RemoveUser(GetGameObjectPtr());
        if (data != nullptr)
            data->AddUser(GetGameObjectPtr());
        if (m_SplatMaterials)
            m_SplatMaterials->SetTerrainData(data);
    }
    m_TerrainData = data;
    // The renderers were built from the old asset's data and trees, so none of them can be carried
    // over.
    Flush();
}

void Terrain::SetMaterialTemplate(PPtr<Orvane::Material> material)
{
    if (material == m_MaterialTemplate)
        return;
    m_MaterialTemplate = material;
    // Under a built-in type TemplateForType returns an empty reference, so the new template is
    // remembered but takes effect only once the type is kMaterialCustom.
    if (m_SplatMaterials)
        m_SplatMaterials->SetTemplateMaterial(TemplateForType(), ShaderNames());
}

void Terrain::SetMaterialType(int type)
{
    if (type == m_MaterialType)
        return;
    m_MaterialType = type;
    // The type decides both the template and the shader names, so both are sent again.
    if (m_SplatMaterials)
        m_SplatMaterials->SetTemplateMaterial(TemplateForType(), ShaderNames());
}

void Terrain::SetLegacySpecular(ColorRGBA32 color)
{
    if (color.r == m_LegacySpecular.r && color.g == m_LegacySpecular.g && color.b == m_LegacySpecular.b &&
        color.a == m_LegacySpecular.a)
        return;
    m_LegacySpecular = color;
    // The splat materials take colour and shininess in one call, so this setter and
    // SetLegacyShininess each send the other's current value along.
    if (m_SplatMaterials)
        m_SplatMaterials->SetSpecular(m_LegacySpecular, m_LegacyShininess);
}

void Terrain::SetLegacyShininess(float shininess)
{
    if (shininess == m_LegacyShininess)
        return;
    m_LegacyShininess = shininess;
    if (m_SplatMaterials)
        m_SplatMaterials->SetSpecular(m_LegacySpecular, m_LegacyShininess);
}

void Terrain::SetDetailObjectDensity(float density)
{
    // NaN counts as 0.
    const float clamped = density > 1.0f ? 1.0f : (density > 0.0f ? density : 0.0f);
    // The clamped value is compared, so passing 1.5 while the density is 1 reloads nothing.
    // Without the clamp a NaN would differ from itself and force a reload on every call.
    if (clamped == m_DetailObjectDensity)
        return;
    m_DetailObjectDensity = clamped;
    for (Renderer* entry : m_Renderers)
        entry->details->ReloadAllDetails();
}

// ---- Lightmaps ----

void Terrain::SetLightmapIndex(int index, int type)
{
    uint16_t value = 0xFFFF;
    if (index >= 0 && index <= 0xFFFF)
        value = static_cast<uint16_t>(index);
    else if (index != -1)
    {
        char text[64];
        std::snprintf(text, sizeof(text), "Lightmap index must be less than %d", 65535);
        ErrorStringObject(text, GetInstanceID());
    }
    // Only the half chosen by type is replaced. With static index 3 and no realtime index the pair
    // is 0xFFFF0003, and setting index 5 for type 1 makes it 0x00050003.
    uint32_t packed = GetLightmapIndices();
    if (type == 1)
        packed = (packed & 0xFFFFu) | (uint32_t(value) << 16);
    else
        packed = (packed & 0xFFFF0000u) | value;
    SetLightmapIndices(packed);
}

void Terrain::SetLightmapIndices(uint32_t packed)
{
    // Both halves are compared at once, so an unchanged pair causes no work in the renderers.
    if (packed == GetLightmapIndices())
        return;
    m_LightmapIndex = static_cast<uint16_t>(packed & 0xFFFFu);
    m_LightmapIndexDynamic = static_cast<uint16_t>(packed >> 16);
    // Only the terrain and detail renderers take lightmap indices here; the tree renderers get
    // none.
    for (Renderer* entry : m_Renderers)
    {
        entry->terrain->SetLightmapIndex(m_LightmapIndex, 0);
        entry->terrain->SetLightmapIndex(m_LightmapIndexDynamic, 1);
        entry->details->SetLightmapIndex(m_LightmapIndex, 0);
        entry->details->SetLightmapIndex(m_LightmapIndexDynamic, 1);
    }
}

void Terrain::SetLightmapST(const Vector4f& scaleOffset, int type)
{
    Vector4f& stored = type == 1 ? m_LightmapTilingOffsetDynamic : m_LightmapTilingOffset;
    if (stored.x == scaleOffset.x && stored.y == scaleOffset.y && stored.z == scaleOffset.z &&
        stored.w == scaleOffset.w)
        return;
    stored = scaleOffset;
    // The renderers are not sent the value just stored but the combined one, which for type 1 also
    // includes m_DynamicUVST.
    UpdateTerrainRendererLightmapST(type);
}

Vector4f Terrain::GetLightmapSTConsideringDynamicUVRect(int type) const
{
    if (type != 1)
        return m_LightmapTilingOffset;
    // Applies m_DynamicUVST first and the lightmap's own scale and offset second, folded into one
    // transform. For st (0.5, 0.5, 0.25, 0) and uv (2, 2, 0.1, 0.2) the result is (1, 1, 0.3,
    // 0.1): the inner offset is scaled by st before the outer one is added.
    const Vector4f& st = m_LightmapTilingOffsetDynamic;
    const Vector4f& uv = m_DynamicUVST;
    return Vector4f(st.x * uv.x, st.y * uv.y, st.z + st.x * uv.z, st.w + st.y * uv.w);
}

void Terrain::UpdateTerrainRendererLightmapST(int type)
{
    const Vector4f st = GetLightmapSTConsideringDynamicUVRect(type);
    for (Renderer* entry : m_Renderers)
    {
        entry->terrain->SetLightmapST(st, type);
        entry->details->SetLightmapST(st, type);
    }
}

// ---- Per-camera renderers ----

Terrain::Renderer* Terrain::GetRenderer(Camera& camera, bool create)
{
    // Layer 8 gives the bit 0x100. The mask with 31 keeps the shift below the width of the type,
    // beyond which it would be undefined.
    const uint32_t layerBit = 1u << (GetGameObject().GetLayer() & 31);
    // Leaves before the stamp is renewed, so an existing entry of a camera that stops drawing this
    // layer ages out.
    if ((uint32_t(camera.GetCullingMask()) & layerBit) == 0)
        return nullptr;
    const int frame = GetTimeManager().GetRenderFrameCount();
    for (Renderer* entry : m_Renderers)
        if (entry->camera == &camera)
        {
            // Stamped even when create is false, so merely asking for an entry keeps it alive.
            entry->lastUsedFrame = frame;
            return entry;
        }
    TerrainData* data = m_TerrainData;
    if (!create || data == nullptr)
        return nullptr;
    auto* entry = new Renderer();
    entry->camera = &camera;
    entry->terrain = std::make_unique<TerrainRenderer>(data, GetPosition());
    // The lightmap setters reach only entries already in the list, so a new one must be given the
    // current indices and transforms here. A lightmap setting added to those setters needs a line
    // here too.
    entry->terrain->SetLightmapIndex(m_LightmapIndex, 0);
    entry->terrain->SetLightmapIndex(m_LightmapIndexDynamic, 1);
    entry->terrain->SetLightmapST(GetLightmapSTConsideringDynamicUVRect(0), 0);
    entry->terrain->SetLightmapST(GetLightmapSTConsideringDynamicUVRect(1), 1);
    entry->trees = std::make_unique<TreeRenderer>(data->GetTreeDatabase(), GetPosition());
    entry->details = std::make_unique<DetailRenderer>(data, GetPosition());
    entry->details->SetLightmapIndex(m_LightmapIndex, 0);
    entry->details->SetLightmapIndex(m_LightmapIndexDynamic, 1);
    entry->details->SetLightmapST(GetLightmapSTConsideringDynamicUVRect(0), 0);
    entry->details->SetLightmapST(GetLightmapSTConsideringDynamicUVRect(1), 1);
    entry->lastUsedFrame = frame;
    // Listed only once all three renderers exist, because the loops elsewhere use terrain and
    // details without a null test.
    m_Renderers.push_back(entry);
    return entry;
}

// Defined here because the header only forward-declares the renderer classes, and unique_ptr needs
// the complete types to delete them.
Terrain::Renderer::Renderer() = default;

// Trees go first, then terrain, then details. Reverse member order would give the same sequence;
// spelling it out keeps it fixed if the members are ever reordered.
Terrain::Renderer::~Renderer()
{
    trees.reset();
    terrain.reset();
    details.reset();
}

void Terrain::DestroyRenderer(size_t index)
{
    delete m_Renderers[index];
    m_Renderers.erase(m_Renderers.begin() + index);
}

void Terrain::GarbageCollectRenderers()
{
    const int frame = GetTimeManager().GetRenderFrameCount();
    // The index stays put after a removal, since another entry then sits in that slot. The
    // reference taken below is dead once DestroyRenderer returns.
    for (size_t i = 0; i < m_Renderers.size();)
    {
        const Renderer& entry = *m_Renderers[i];
        if (entry.camera == nullptr || entry.lastUsedFrame < frame - kRendererMaxAge)
            DestroyRenderer(i);
        else
            ++i;
    }
}

// Pointers obtained from GetRenderer are invalid after this. m_DirtyFlags is left as it is, so
// callers that want pending changes dropped clear it themselves.
void Terrain::Flush()
{
    for (Renderer* entry : m_Renderers)
        delete entry;
    m_Renderers.clear();
}

void Terrain::FlushDirty()
{
    // With the asset gone the list is emptied first, so the reload loops below have nothing to
    // visit.
    if (static_cast<TerrainData*>(m_TerrainData) == nullptr)
        Flush();
    // The bits are those of TerrainData::ChangedFlags. A delayed height change (4) alone refreshes
    // just the precomputed error; the rest follows in ApplyDelayedHeightmapModification.
    if (m_DirtyFlags & 4)
        for (Renderer* entry : m_Renderers)
            entry->terrain->ReloadPrecomputedError();
    // 3 joins the height bit (1) and the tree bit (2), so a height change reloads the trees as
    // well. Flags of 2 reload trees alone, while 1 reloads trees, details and terrain.
    if (m_DirtyFlags & 3)
        for (Renderer* entry : m_Renderers)
            entry->trees->ReloadTrees();
    if (m_DirtyFlags & 1)
    {
        for (Renderer* entry : m_Renderers)
            entry->details->ReloadAllDetails();
        for (Renderer* entry : m_Renderers)
            entry->terrain->ReloadAll();
    }
    // Runs on every call, whether or not a flag is set.
    if (m_SplatMaterials)
        m_SplatMaterials->UpdateMaterials();
    // Bits with no branch above, such as 16 and 256, may have been gathered too and are simply
    // dropped here.
    m_DirtyFlags = 0;
}

void Terrain::OnTerrainChanged(int flags)
{
    // Changed detail patches are dropped at once: the store clears their flags when this returns.
    if ((flags & 16) != 0)
        for (Renderer* entry : m_Renderers)
            entry->details->ReloadDirtyDetails();
    if ((flags & 8) != 0)
    {
        // Pending flags go as well: renderers made after this start from the asset's present state
        // and need no reload.
        Flush();
        m_DirtyFlags = 0;
        return;
    }
    // Flags add up over several calls, so 2 followed by 4 leaves 6, and FlushDirty handles both in
    // one pass.
    m_DirtyFlags |= flags;
}

void Terrain::OnTreeUpdated(int treeIndex)
{
    for (Renderer* entry : m_Renderers)
        if (entry->trees != nullptr)
            entry->trees->TreeUpdated(treeIndex);
}

void Terrain::ApplyDelayedHeightmapModification()
{
    TerrainData* data = m_TerrainData;
    if (data == nullptr)
        return;
    dynamic_array<int> recomputed(kMemTempAlloc);
    // The list serves only to tell whether any patch was recomputed; if none was, trees and
    // renderers are left alone.
    data->GetHeightmap().RecomputeInvalidPatches(recomputed);
    if (recomputed.empty())
        return;
    // A delayed change left the trees standing on the old ground.
    data->GetTreeDatabase().RecalculateTreePositions();
    for (Renderer* entry : m_Renderers)
    {
        entry->terrain->ReloadPrecomputedError();
        entry->terrain->ReloadBounds();
        entry->details->ReloadAllDetails();
    }
}

// ---- Placement ----

void Terrain::SetNeighbors(Terrain* left, Terrain* top, Terrain* right, Terrain* bottom)
{
    // Works one way only: the neighbours are not told, so each terrain needs its own call.
    m_LeftNeighbor = left;
    m_TopNeighbor = top;
    m_RightNeighbor = right;
    m_BottomNeighbor = bottom;
}

float Terrain::SampleHeight(const Vector3f& worldPosition) const
{
    const TerrainData* data = m_TerrainData;
    if (data == nullptr)
    {
        ErrorStringObject("Terrain has no valid TerrainData!", GetInstanceID());
        return 0.0f;
    }
    // Only the position is taken off; rotation and scale play no part. For a terrain at x 100 that
    // is 1000 wide, a world x of 350 becomes 250 and is sampled at 0.25.
    const Vector3f local = worldPosition - GetPosition();
    const Vector3f size = data->GetHeightmap().GetSize();
    // The y of worldPosition is not used, and the terrain's own y is not added to the result.
    return data->GetHeightmap().GetInterpolatedHeight(local.x / size.x, local.z / size.z);
}

Vector3f Terrain::GetPosition() const
{
    return GetGameObject().GetComponentTransform().GetPosition();
}

AABB Terrain::GetWorldAABB() const
{
    const TerrainData* data = m_TerrainData;
    // Without an asset: a zero-size box at the terrain's position.
    if (data == nullptr)
        return AABB(GetPosition(), Vector3f(0, 0, 0));
    const AABB local = data->GetHeightmap().GetBounds();
    // The box is only moved, so its extent stays that of the height grid whatever the transform's
    // rotation or scale.
    return AABB(local.GetCenter() + GetPosition(), local.GetExtent());
}

Orvane::Material* Terrain::TryGetSplatBaseMaterial() const
{
    // Null whenever the terrain is not registered, so callers must test the result.
    return m_SplatMaterials ? m_SplatMaterials->GetSplatBaseMaterial() : nullptr;
}

Mesh* Terrain::GetEnlightenProxyMesh()
{
    // Built once and then shared by later calls until MainThreadCleanup destroys it.
    if (m_ProxyMesh != nullptr)
        return m_ProxyMesh;
    m_ProxyMesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (m_ProxyMesh == nullptr)
        return nullptr;
    // Kept beside the pointer so that MainThreadCleanup can tell whether the mesh still exists.
    m_ProxyMeshID = m_ProxyMesh->GetInstanceID();
    m_ProxyMesh->SetHideFlags(kProxyHideFlags);
    // A unit square in the xz plane, not scaled to the terrain's size. The two triangles share the
    // edge between corners 1 and 2 and are wound the same way.
    const Vector3f positions[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 1)};
    const Vector2f uvs[4] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1), Vector2f(1, 1)};
    const uint32_t indices[6] = {0, 1, 2, 2, 1, 3};
    m_ProxyMesh->SetVertices(positions, 4);
    // The terrain's 0..1 coordinates are its baked and realtime lightmap UVs too: the meta pass
    // lays the terrain out by them.
    m_ProxyMesh->SetUv(0, uvs, 4);
    m_ProxyMesh->SetUv(1, uvs, 4);
    m_ProxyMesh->SetUv(2, uvs, 4);
    m_ProxyMesh->SetIndices(indices, 6, 0, kPrimitiveTriangles);
    // Names exactly the channels filled above; another channel added to the mesh needs its bit
    // here.
    m_ProxyMesh->SetChannelsDirty((1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0) |
                                      (1u << kShaderChannelTexCoord1) | (1u << kShaderChannelTexCoord2),
                                  true);
    return m_ProxyMesh;
}
