/*
 * Gives scripts access to the engine's terrain component. Each instance member resolves the native
 * terrain through Native(), converts between script and engine types and forwards the call; the
 * simple drawing settings are generated by two macros that read and write the native fields
 * directly. Most float and vector setters refuse non-finite values with a warning and keep the old
 * value. Tree edits go on to the terrain's data object, and the static members ask the terrain
 * manager, which may be absent. Register defines the script class and binds all of this by name.
 */
#include "scripting-api/Terrain/Terrain.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/ReflectionProbes.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/FaceInternalCalls.h"
#include "scripting-api/Material.h"
#include "scripting-api/RendererFaceSupport.h"
#include "scripting-api/Terrain/TerrainCollider.h"
#include "scripting-api/Terrain/Tree.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace OrvaneEngine
{
namespace
{
// Infinity and NaN are refused with a warning that names the member; the caller then skips its
// write. The check covers finiteness only, so negative or huge values pass.
bool FiniteTerrainSetting(float value, const char* member)
{
    if (std::isfinite(value))
        return true;
    WarningString((std::string("Terrain.") + member + ": a value that is not finite was refused.").c_str());
    return false;
}

// One bad component refuses the whole vector. The && stops at the first one, so a vector with two
// NaN components logs a single warning.
bool FiniteTerrainSetting(const Vector4& v, const char* member)
{
    return FiniteTerrainSetting(v.x, member) && FiniteTerrainSetting(v.y, member) &&
           FiniteTerrainSetting(v.z, member) && FiniteTerrainSetting(v.w, member);
}

::TerrainData* TerrainAssetOf(const ObjectRef<TerrainData>& ref)
{
    // An empty or destroyed reference becomes null, which the setters pass on to the engine.
    return ref ? static_cast<::TerrainData*>(static_cast<::Object*>(ref.GetCachedPtr())) : nullptr;
}

::Terrain* NativeTerrainOf(const TerrainRef& ref)
{
    // Used for neighbours, where null is a normal value. The terrain a member is called on goes
    // through Native() instead.
    return ref ? static_cast<::Terrain*>(static_cast<::Object*>(ref.GetCachedPtr())) : nullptr;
}

// Wraps the engine's data object in the script-side reference type.
ObjectRef<TerrainData> TerrainAssetFace(::TerrainData* native)
{
    return ObjectRef<TerrainData>(TerrainData::From(native));
}

// Adding 0.5 rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128, and 1.0 gives 255.5, cut to
// 255. The clamp does not remove NaN, so the caller has to.
uint8_t SpecularByte(float channel)
{
    return static_cast<uint8_t>(std::clamp(channel, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Indices are kept in 16 bits, where 0xFFFF marks no lightmap and becomes -1 for scripts. 0xFFFE
// is still an ordinary index, 65534.
int TerrainLightmapIndex(uint32_t stored)
{
    return stored == 0xFFFFu ? -1 : static_cast<int>(stored);
}
} // namespace

::Terrain& TerrainRef::Native() const
{
    // Raises a script exception when there is no native object behind the reference, so members
    // that start with Native() never go on with a missing terrain.
    return static_cast<::Terrain&>(NativeObjectOrRaise(GetWrapper()));
}

ObjectRef<TerrainData> TerrainRef::get_terrainData() const
{
    return TerrainAssetFace(Native().GetTerrainData());
}

// An empty reference is allowed and takes the data off the terrain.
void TerrainRef::set_terrainData(const ObjectRef<TerrainData>& value) const
{
    Native().SetTerrainData(TerrainAssetOf(value));
}

// A drawing setting read and written in its field; floats only when finite.
#define ORVANE_TERRAIN_FLOAT(name, field)                                                                              \
    float TerrainRef::get_##name() const                                                                               \
    {                                                                                                                  \
        return Native().field;                                                                                         \
    }                                                                                                                  \
    void TerrainRef::set_##name(float value) const                                                                     \
    {                                                                                                                  \
        ::Terrain& native = Native();                                                                                  \
        if (FiniteTerrainSetting(value, #name))                                                                        \
            native.field = value;                                                                                      \
    }
// The same pair without the finite check, since int and bool have no such values. The number is
// stored as given, with no range test.
#define ORVANE_TERRAIN_FIELD(Type, name, field)                                                                        \
    Type TerrainRef::get_##name() const                                                                                \
    {                                                                                                                  \
        return Native().field;                                                                                         \
    }                                                                                                                  \
    void TerrainRef::set_##name(Type value) const                                                                      \
    {                                                                                                                  \
        Native().field = value;                                                                                        \
    }
// Each line makes one getter and one setter. The first argument is the script name and also the
// text of the warning, so NaN for treeDistance logs "Terrain.treeDistance: a value that is not
// finite was refused." The second is the native field, whose name can differ, as for
// basemapDistance.
ORVANE_TERRAIN_FLOAT(treeDistance, m_TreeDistance)
ORVANE_TERRAIN_FLOAT(treeBillboardDistance, m_TreeBillboardDistance)
ORVANE_TERRAIN_FLOAT(treeCrossFadeLength, m_TreeCrossFadeLength)
ORVANE_TERRAIN_FLOAT(detailObjectDistance, m_DetailObjectDistance)
ORVANE_TERRAIN_FLOAT(heightmapPixelError, m_HeightmapPixelError)
ORVANE_TERRAIN_FLOAT(basemapDistance, m_SplatMapDistance)
ORVANE_TERRAIN_FIELD(int, treeMaximumFullLODCount, m_TreeMaximumFullLODCount)
ORVANE_TERRAIN_FIELD(int, heightmapMaximumLOD, m_HeightmapMaximumLOD)
ORVANE_TERRAIN_FIELD(bool, castShadows, m_CastShadows)
ORVANE_TERRAIN_FIELD(int, reflectionProbeUsage, m_ReflectionProbeUsage)
ORVANE_TERRAIN_FIELD(bool, drawHeightmap, m_DrawHeightmap)
ORVANE_TERRAIN_FIELD(bool, drawTreesAndFoliage, m_DrawTreesAndFoliage)
#undef ORVANE_TERRAIN_FIELD
#undef ORVANE_TERRAIN_FLOAT

float TerrainRef::get_detailObjectDensity() const
{
    return Native().GetDetailObjectDensity();
}

void TerrainRef::set_detailObjectDensity(float value) const
{
    ::Terrain& native = Native();
    // The terrain is resolved before the value is tested, so a missing terrain raises even when
    // the value is bad too. This setting goes through the engine's setter and not straight into a
    // field, which is why the macros do not make it.
    if (FiniteTerrainSetting(value, "detailObjectDensity"))
        native.SetDetailObjectDensity(value);
}

bool TerrainRef::get_collectDetailPatches() const
{
    return Native().GetCollectDetailPatches();
}

void TerrainRef::set_collectDetailPatches(bool value) const
{
    Native().SetCollectDetailPatches(value);
}

// Both indices share one 32-bit number: the baked one in the low 16 bits, the realtime one in the
// high 16. From 0xFFFF0002 this reads 2, and get_realtimeLightmapIndex reads -1.
int TerrainRef::get_lightmapIndex() const
{
    return TerrainLightmapIndex(Native().GetLightmapIndices() & 0xFFFFu);
}

void TerrainRef::set_lightmapIndex(int value) const
{
    // The second argument picks the lightmap: 0 is the baked one, 1 the realtime one. The scale
    // and offset calls below use the same numbers.
    Native().SetLightmapIndex(value, 0);
}

// The shift of an unsigned number fills with zeros, so no mask is needed for the upper half.
int TerrainRef::get_realtimeLightmapIndex() const
{
    return TerrainLightmapIndex(Native().GetLightmapIndices() >> 16);
}

void TerrainRef::set_realtimeLightmapIndex(int value) const
{
    Native().SetLightmapIndex(value, 1);
}

Vector4 TerrainRef::get_lightmapScaleOffset() const
{
    return ScriptVectorOf(Native().GetLightmapST(0));
}

void TerrainRef::set_lightmapScaleOffset(const Vector4& value) const
{
    ::Terrain& native = Native();
    // A refused vector leaves the old scale and offset whole; they are never changed in part.
    if (FiniteTerrainSetting(value, "lightmapScaleOffset"))
        native.SetLightmapST(EngineVectorOf(value), 0);
}

Vector4 TerrainRef::get_realtimeLightmapScaleOffset() const
{
    return ScriptVectorOf(Native().GetLightmapST(1));
}

void TerrainRef::set_realtimeLightmapScaleOffset(const Vector4& value) const
{
    ::Terrain& native = Native();
    if (FiniteTerrainSetting(value, "realtimeLightmapScaleOffset"))
        native.SetLightmapST(EngineVectorOf(value), 1);
}

TerrainRef::MaterialType TerrainRef::get_materialType() const
{
    return static_cast<MaterialType>(Native().GetMaterialType());
}

// The enum's number is passed on without a range check; get_materialType casts it back in the same
// way.
void TerrainRef::set_materialType(MaterialType value) const
{
    Native().SetMaterialType(static_cast<int>(value));
}

Material* TerrainRef::get_materialTemplate() const
{
    Orvane::Material* material = Native().GetMaterialTemplate();
    return Material::Of(material);
}

// Null is allowed and gives an empty pointer, which clears the template.
void TerrainRef::set_materialTemplate(Material* value) const
{
    ::Terrain& native = Native();
    native.SetMaterialTemplate(PPtr<Orvane::Material>(value != nullptr ? value->Native() : nullptr));
}

// The colour is stored in bytes, so a value may come back slightly changed: 0.5 is stored as 128
// and read as 128 / 255, about 0.502.
Color TerrainRef::get_legacySpecular() const
{
    const ColorRGBA32 c = Native().GetLegacySpecular();
    return Color(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
}

void TerrainRef::set_legacySpecular(const Color& value) const
{
    // NaN channels clamp to 0 through the comparison, as the byte conversion cannot hold them.
    const auto byte = [](float c) { return std::isnan(c) ? uint8_t(0) : SpecularByte(c); };
    Native().SetLegacySpecular(ColorRGBA32(byte(value.r), byte(value.g), byte(value.b), byte(value.a)));
}

float TerrainRef::get_legacyShininess() const
{
    return Native().GetLegacyShininess();
}

void TerrainRef::set_legacyShininess(float value) const
{
    ::Terrain& native = Native();
    if (FiniteTerrainSetting(value, "legacyShininess"))
        native.SetLegacyShininess(value);
}

TerrainRenderFlags TerrainRef::get_editorRenderFlags() const
{
    return static_cast<TerrainRenderFlags>(Native().GetEditorRenderFlags());
}

// Flags travel as a plain int and are stored without a check on which bits are set.
void TerrainRef::set_editorRenderFlags(TerrainRenderFlags value) const
{
    Native().SetEditorRenderFlags(static_cast<int>(value));
}

float TerrainRef::SampleHeight(const Vector3& worldPosition) const
{
    const ::Terrain& native = Native();
    // All three components are tested, the height included, and the first bad one logs the
    // warning. The 0 returned then looks the same as a real height of 0, so only the log tells
    // them apart.
    if (!FiniteTerrainSetting(worldPosition.x, "SampleHeight") ||
        !FiniteTerrainSetting(worldPosition.y, "SampleHeight") ||
        !FiniteTerrainSetting(worldPosition.z, "SampleHeight"))
        return 0.0f;
    return native.SampleHeight(Vector3f(worldPosition.x, worldPosition.y, worldPosition.z));
}

Vector3 TerrainRef::GetPosition() const
{
    const Vector3f p = Native().GetPosition();
    return Vector3(p.x, p.y, p.z);
}

void TerrainRef::AddTreeInstance(const TreeInstance& instance) const
{
    ::Terrain& native = Native();
    ::TerrainData* data = native.GetTerrainData();
    // A terrain without data is reported and not raised: the error carries the terrain's instance
    // ID, and the call ends without a change. RemoveTrees does the same.
    if (data == nullptr)
    {
        ErrorStringObject("Terrain has no valid TerrainData!", native.GetInstanceID());
        return;
    }
    // The tree is added to the data object and not to this component, so another terrain using the
    // same data is affected too.
    TerrainData::From(data)->AddTree(instance);
}

void TerrainRef::RemoveTrees(const Vector2& position, float radius, int prototypeIndex) const
{
    ::Terrain& native = Native();
    ::TerrainData* data = native.GetTerrainData();
    if (data == nullptr)
    {
        ErrorStringObject("Terrain has no valid TerrainData!", native.GetInstanceID());
        return;
    }
    // Like AddTreeInstance, this edits the data object. Position, radius and prototype index go
    // through as given.
    TerrainData::From(data)->RemoveTrees(position, radius, prototypeIndex);
}

void TerrainRef::SetNeighbors(const TerrainRef& left, const TerrainRef& top, const TerrainRef& right,
                              const TerrainRef& bottom) const
{
    // The order is left, top, right, bottom. An empty or destroyed neighbour is passed as null, so
    // SetNeighbors with four empty references leaves no neighbour on any side.
    Native().SetNeighbors(NativeTerrainOf(left), NativeTerrainOf(top), NativeTerrainOf(right), NativeTerrainOf(bottom));
}

void TerrainRef::Flush() const
{
    Native().Flush();
}

void TerrainRef::ApplyDelayedHeightmapModification() const
{
    Native().ApplyDelayedHeightmapModification();
}

// Fills the caller's list with the probes the manager ranks for the terrain's world bounds.
void TerrainRef::GetClosestReflectionProbes(std::vector<ReflectionProbeBlendInfo>& result) const
{
    ::Terrain& native = Native();
    ReflectionProbes* manager = GetReflectionProbesPtr();
    // Usage off: the manager answers nothing and the list keeps what it held.
    if (manager == nullptr || native.m_ReflectionProbeUsage == 0)
        return;
    std::vector<::ReflectionProbeBlendInfo> ranked;
    manager->GetClosestProbes(native.GetWorldAABB(), nullptr, native.m_ReflectionProbeUsage, ranked);
    // The list takes exactly the new size, so old entries do not linger: 3 held and 1 found leaves
    // 1. If the manager ran but found nothing the list becomes empty, unlike the early return
    // above.
    result.resize(ranked.size());
    for (size_t i = 0; i < ranked.size(); ++i)
    {
        result[i].probe = FaceOf<ReflectionProbeRef>(ranked[i].probe);
        result[i].weight = ranked[i].weight;
    }
}

// Without a terrain manager the reference is made from null, so callers should test it before use.
TerrainRef TerrainRef::get_activeTerrain()
{
    ITerrainManager* manager = GetITerrainManager();
    return FaceOf<TerrainRef>(manager != nullptr ? manager->GetActiveTerrain() : nullptr);
}

std::vector<TerrainRef> TerrainRef::get_activeTerrains()
{
    std::vector<TerrainRef> out;
    // The list of terrains is read from the concrete TerrainManager, so the interface pointer is
    // cast first. If there is no manager, or it is of another type, the cast gives null and the
    // result is empty.
    if (const auto* manager = dynamic_cast<const TerrainManager*>(GetITerrainManager()))
        for (::Terrain* terrain : manager->GetActiveTerrains())
            out.push_back(FaceOf<TerrainRef>(terrain));
    return out;
}

GameObjectRef TerrainRef::CreateTerrainGameObject(const ObjectRef<TerrainData>& assignTerrain)
{
    ITerrainManager* manager = GetITerrainManager();
    // With no manager nothing is created and an empty reference comes back. An empty data
    // reference does not stop the call; the manager gets null for it.
    if (manager == nullptr)
        return GameObjectRef();
    return FaceOf<GameObjectRef>(manager->CreateTerrainGameObject(TerrainAssetOf(assignTerrain)));
}

// Defines the script class first, then binds the calls.
void TerrainRef::Register()
{
    // The parent is looked up at this point, so the Behaviour class has to be known before this
    // runs.
    ManagedClassBuilder builder = EngineClassBuilder("OrvaneEngine", "Terrain").Parent(EngineClass("Behaviour"));
    builder.Sealed();
    RegisterRendererFaceClass(builder);
    // The collider and tree classes are registered from here, so registering the terrain covers
    // them as well.
    TerrainColliderRef::Register();
    TreeRef::Register();
    // The names must match the script side letter by letter. Members that take or return a vector,
    // colour or tree struct are bound under INTERNAL_ names, so the bound name can differ from the
    // C++ one. Bind is for members called on a terrain, Static for those without one. A new member
    // needs its own line here to be reachable from scripts.
    FaceCalls("OrvaneEngine.Terrain")
        .Bind<&TerrainRef::get_terrainData>("get_terrainData")
        .Bind<&TerrainRef::set_terrainData>("set_terrainData")
        .Bind<&TerrainRef::get_treeDistance>("get_treeDistance")
        .Bind<&TerrainRef::set_treeDistance>("set_treeDistance")
        .Bind<&TerrainRef::get_treeBillboardDistance>("get_treeBillboardDistance")
        .Bind<&TerrainRef::set_treeBillboardDistance>("set_treeBillboardDistance")
        .Bind<&TerrainRef::get_treeCrossFadeLength>("get_treeCrossFadeLength")
        .Bind<&TerrainRef::set_treeCrossFadeLength>("set_treeCrossFadeLength")
        .Bind<&TerrainRef::get_treeMaximumFullLODCount>("get_treeMaximumFullLODCount")
        .Bind<&TerrainRef::set_treeMaximumFullLODCount>("set_treeMaximumFullLODCount")
        .Bind<&TerrainRef::get_detailObjectDistance>("get_detailObjectDistance")
        .Bind<&TerrainRef::set_detailObjectDistance>("set_detailObjectDistance")
        .Bind<&TerrainRef::get_detailObjectDensity>("get_detailObjectDensity")
        .Bind<&TerrainRef::set_detailObjectDensity>("set_detailObjectDensity")
        .Bind<&TerrainRef::get_collectDetailPatches>("get_collectDetailPatches")
        .Bind<&TerrainRef::set_collectDetailPatches>("set_collectDetailPatches")
        .Bind<&TerrainRef::get_heightmapPixelError>("get_heightmapPixelError")
        .Bind<&TerrainRef::set_heightmapPixelError>("set_heightmapPixelError")
        .Bind<&TerrainRef::get_heightmapMaximumLOD>("get_heightmapMaximumLOD")
        .Bind<&TerrainRef::set_heightmapMaximumLOD>("set_heightmapMaximumLOD")
        .Bind<&TerrainRef::get_basemapDistance>("get_basemapDistance")
        .Bind<&TerrainRef::set_basemapDistance>("set_basemapDistance")
        .Bind<&TerrainRef::get_lightmapIndex>("get_lightmapIndex")
        .Bind<&TerrainRef::set_lightmapIndex>("set_lightmapIndex")
        .Bind<&TerrainRef::get_realtimeLightmapIndex>("get_realtimeLightmapIndex")
        .Bind<&TerrainRef::set_realtimeLightmapIndex>("set_realtimeLightmapIndex")
        .Bind<&TerrainRef::get_lightmapScaleOffset>("INTERNAL_get_lightmapScaleOffset")
        .Bind<&TerrainRef::set_lightmapScaleOffset>("INTERNAL_set_lightmapScaleOffset")
        .Bind<&TerrainRef::get_realtimeLightmapScaleOffset>("INTERNAL_get_realtimeLightmapScaleOffset")
        .Bind<&TerrainRef::set_realtimeLightmapScaleOffset>("INTERNAL_set_realtimeLightmapScaleOffset")
        .Bind<&TerrainRef::get_castShadows>("get_castShadows")
        .Bind<&TerrainRef::set_castShadows>("set_castShadows")
        .Bind<&TerrainRef::get_reflectionProbeUsage>("get_reflectionProbeUsage")
        .Bind<&TerrainRef::set_reflectionProbeUsage>("set_reflectionProbeUsage")
        .Bind<&TerrainRef::get_materialType>("get_materialType")
        .Bind<&TerrainRef::set_materialType>("set_materialType")
        .Bind<&TerrainRef::get_materialTemplate>("get_materialTemplate")
        .Bind<&TerrainRef::set_materialTemplate>("set_materialTemplate")
        .Bind<&TerrainRef::get_legacySpecular>("INTERNAL_get_legacySpecular")
        .Bind<&TerrainRef::set_legacySpecular>("INTERNAL_set_legacySpecular")
        .Bind<&TerrainRef::get_legacyShininess>("get_legacyShininess")
        .Bind<&TerrainRef::set_legacyShininess>("set_legacyShininess")
        .Bind<&TerrainRef::get_drawHeightmap>("get_drawHeightmap")
        .Bind<&TerrainRef::set_drawHeightmap>("set_drawHeightmap")
        .Bind<&TerrainRef::get_drawTreesAndFoliage>("get_drawTreesAndFoliage")
        .Bind<&TerrainRef::set_drawTreesAndFoliage>("set_drawTreesAndFoliage")
        .Bind<&TerrainRef::get_editorRenderFlags>("get_editorRenderFlags")
        .Bind<&TerrainRef::set_editorRenderFlags>("set_editorRenderFlags")
        .Bind<&TerrainRef::SampleHeight>("INTERNAL_CALL_SampleHeight")
        .Bind<&TerrainRef::GetPosition>("INTERNAL_CALL_GetPosition")
        .Bind<&TerrainRef::AddTreeInstance>("INTERNAL_CALL_AddTreeInstance")
        .Bind<&TerrainRef::RemoveTrees>("INTERNAL_CALL_RemoveTrees")
        .Bind<&TerrainRef::Flush>("Flush")
        .Bind<&TerrainRef::ApplyDelayedHeightmapModification>("ApplyDelayedHeightmapModification")
        .Bind<&TerrainRef::GetClosestReflectionProbes>("GetClosestReflectionProbesInternal")
        .Bind<&TerrainRef::SetNeighbors>("SetNeighbors")
        .Static<&TerrainRef::get_activeTerrain>("get_activeTerrain")
        .Static<&TerrainRef::get_activeTerrains>("get_activeTerrains")
        .Static<&TerrainRef::CreateTerrainGameObject>("CreateTerrainGameObject");
}
} // namespace OrvaneEngine
