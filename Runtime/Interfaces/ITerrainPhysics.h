#pragma once
// What the terrain module asks of the terrain physics module, when one is installed.
namespace Orvane
{
class GameObject;
}
class TerrainData;

class ITerrainPhysics
{
public:
    virtual ~ITerrainPhysics() = default;
    // Adds a terrain collider for the asset to the game object.
    virtual void AttachTerrainCollider(Orvane::GameObject& gameObject, TerrainData& terrainData) = 0;
};
