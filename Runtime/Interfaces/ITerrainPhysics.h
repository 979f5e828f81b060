#pragma once
// What the terrain module asks of the terrain physics module, when one is installed.
namespace Orvane
{
class GameObject;
}
class TerrainData;
class Collider;
struct Vector3f;

class ITerrainPhysics
{
public:
    virtual ~ITerrainPhysics() = default;
    // Adds a terrain collider for the asset to the game object.
    virtual void AttachTerrainCollider(Orvane::GameObject& gameObject, TerrainData& terrainData) = 0;
    // For texture coordinates under a ray hit on a terrain collider (class 154): the terrain
    // transform's position and the collider's cached 1 / size per axis. False (the default) when
    // the collider is no terrain collider the module knows.
    virtual bool GetTerrainColliderTexcoordFrame(const Collider&, Vector3f&, Vector3f&) { return false; }
};
