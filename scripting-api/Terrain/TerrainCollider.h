#pragma once
// TerrainCollider: the script face of the terrain's physics collider; its asset is the one
// whose heights it collides with.
#include "scripting-api/ComponentRef.h"
#include "scripting-api/Terrain/TerrainData.h"

class TerrainCollider;

namespace OrvaneEngine
{
class TerrainColliderRef : public ComponentRef
{
public:
    using ComponentRef::ComponentRef;
    ::TerrainCollider& Native() const;

    ObjectRef<TerrainData> get_terrainData() const;
    void set_terrainData(const ObjectRef<TerrainData>& value) const;

    static void Register();
};
} // namespace OrvaneEngine
