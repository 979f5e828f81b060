#pragma once
// The terrain physics module: the terrain collider class, and the one operation the terrain
// module asks of it, a collider on a new terrain game object.
#include "Runtime/Interfaces/ITerrainPhysics.h"

class TerrainPhysicsModule : public ITerrainPhysics
{
public:
    void AttachTerrainCollider(Orvane::GameObject& gameObject, TerrainData& terrainData) override;
    bool GetTerrainColliderTexcoordFrame(const Collider& collider, Vector3f& position, Vector3f& reciprocal) override;
};

void SetupTerrainPhysicsModule();
void CleanupTerrainPhysicsModule();
void RegisterModule_TerrainPhysics();
