/*
 * Lets scripts read and replace the terrain asset of a native terrain collider. Each accessor
 * first resolves the script reference to its native component, then converts the asset between its
 * native pointer and its script wrapper; a missing asset is null in both directions.
 */
#include "scripting-api/Terrain/TerrainCollider.h"

#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/TerrainPhysics/TerrainCollider.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/FaceInternalCalls.h"
#include "scripting-api/RendererFaceSupport.h"

namespace OrvaneEngine
{
::TerrainCollider& TerrainColliderRef::Native() const
{
    return static_cast<::TerrainCollider&>(NativeObjectOrRaise(GetWrapper()));
}

ObjectRef<TerrainData> TerrainColliderRef::get_terrainData() const
{
    return ObjectRef<TerrainData>(TerrainData::From(Native().GetTerrainData()));
}

void TerrainColliderRef::set_terrainData(const ObjectRef<TerrainData>& value) const
{
    ::TerrainCollider& native = Native();
    // An empty reference stores a null asset instead of raising, so a script can detach the asset
    // by assigning null.
    native.SetTerrainData(PPtr<::TerrainData>(
        value ? static_cast<::TerrainData*>(static_cast<::Object*>(value.GetCachedPtr())) : nullptr));
}

void TerrainColliderRef::Register()
{
    ManagedClassBuilder builder = EngineClassBuilder("OrvaneEngine", "TerrainCollider").Parent(EngineClass("Collider"));
    builder.Sealed();
    RegisterRendererFaceClass(builder);
    FaceCalls("OrvaneEngine.TerrainCollider")
        .Bind<&TerrainColliderRef::get_terrainData>("get_terrainData")
        .Bind<&TerrainColliderRef::set_terrainData>("set_terrainData");
}
} // namespace OrvaneEngine
