#include "Runtime/AI/Internal/Components/NavMeshObstacle.h"

#include "Runtime/AI/Internal/NavMeshManager.h"
#include "Runtime/AI/Internal/Obstacles/HullAvoidance.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Graphics/Transform.h"

#include <cmath>

ORVANE_IMPLEMENT_OBJECT(NavMeshObstacle, false)

void RegisterClass_NavMeshObstacle()
{
    RegisterInitializeClassCallback(NavMeshObstacle::kClassID, &NavMeshObstacle::RegisterClass, nullptr, nullptr,
                                    nullptr);
}

void NavMeshObstacle::AddToManager()
{
    GetNavMeshManager().RegisterObstacle(*this, m_ManagerHandle);
}

void NavMeshObstacle::RemoveFromManager()
{
    GetNavMeshManager().UnregisterObstacle(m_ManagerHandle);
}

void NavMeshObstacle::GetWorldCenterAndAxes(Vector3f& center, Vector3f axes[3]) const
{
    const Transform* transform = GetGameObject().QueryComponentTransform();
    center = transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    axes[0] = Vector3f(1.0f, 0.0f, 0.0f);
    axes[1] = Vector3f(0.0f, 1.0f, 0.0f);
    axes[2] = Vector3f(0.0f, 0.0f, 1.0f);
}

Vector3f NavMeshObstacle::GetWorldExtents() const
{
    const Transform* transform = GetGameObject().QueryComponentTransform();
    const Vector3f scale = transform != nullptr ? transform->GetWorldScaleLossy() : Vector3f(1.0f, 1.0f, 1.0f);
    return Vector3f(std::fabs(scale.x) * m_Extents.x, std::fabs(scale.y) * m_Extents.y,
                    std::fabs(scale.z) * m_Extents.z);
}

void NavMeshObstacle::GetCarveData(NavMeshCarveData& data) const
{
    data.shape = GetShape();
    Vector3f axes[3];
    GetWorldCenterAndAxes(data.center, axes);
    data.extents = GetWorldExtents();
    data.xAxis = axes[0];
    data.yAxis = axes[1];
    data.zAxis = axes[2];
    float world[3];
    const float extents[3] = {data.extents.x, data.extents.y, data.extents.z};
    const float x[3] = {axes[0].x, axes[0].y, axes[0].z};
    const float y[3] = {axes[1].x, axes[1].y, axes[1].z};
    const float z[3] = {axes[2].x, axes[2].y, axes[2].z};
    if (data.shape == kObstacleShapeCapsule)
        CalcCapsuleWorldExtents(world, extents, x, y, z);
    else
        CalcBoxWorldExtents(world, extents, x, y, z);
    const Vector3f half(world[0], world[1], world[2]);
    data.bounds = MinMaxAABB(data.center - half, data.center + half);
}
