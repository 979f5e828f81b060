#include "scripting-api/PhysicsQueries.h"

namespace OrvaneEngine
{
namespace
{
PhysicsQueries* s_Installed = nullptr;
}

void PhysicsQueries::RaycastAll(const Ray&, float, int, std::vector<RaycastHit>& hits)
{
    hits.clear();
}

bool PhysicsQueries::Raycast(const Ray&, RaycastHit& hit, float, int)
{
    hit = RaycastHit();
    return false;
}

void PhysicsQueries::GetRayIntersectionAll(const Ray&, float, int, std::vector<RaycastHit2D>& hits)
{
    hits.clear();
}

RaycastHit2D PhysicsQueries::Raycast2D(const Vector2&, const Vector2&, float, int)
{
    return RaycastHit2D();
}

PhysicsQueries& GetPhysicsQueries()
{
    static PhysicsQueries s_NoPhysics;
    return s_Installed != nullptr ? *s_Installed : s_NoPhysics;
}

void SetPhysicsQueries(PhysicsQueries* queries)
{
    s_Installed = queries;
}
} // namespace OrvaneEngine
