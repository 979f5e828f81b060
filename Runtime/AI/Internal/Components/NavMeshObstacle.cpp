#include "Runtime/AI/Internal/Components/NavMeshObstacle.h"

#include "Runtime/AI/Internal/NavMeshManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Graphics/Transform.h"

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
