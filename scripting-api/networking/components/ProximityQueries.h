#pragma once
// The proximity checker's one road into the physics worlds: the game objects of the colliders
// that overlap a sphere (3D) or a circle (2D), in the order the world reports them, over the
// default raycast layers. The scripts' physics classes will answer these queries once they exist;
// until then the engine's native queries do. Empty when the world has no manager.
#include <vector>

namespace Orvane
{
class GameObject;
}

namespace OrvaneEngine::Networking
{
std::vector<Orvane::GameObject*> OverlapSphereObjects(float x, float y, float z, float radius);
std::vector<Orvane::GameObject*> OverlapCircleObjects(float x, float y, float radius);
} // namespace OrvaneEngine::Networking
