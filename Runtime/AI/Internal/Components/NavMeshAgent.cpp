#include "Runtime/AI/Internal/Components/NavMeshAgent.h"

#include "Runtime/AI/Internal/NavMeshManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Graphics/Transform.h"

ORVANE_IMPLEMENT_OBJECT(NavMeshAgent, false)

void RegisterClass_NavMeshAgent()
{
    RegisterInitializeClassCallback(NavMeshAgent::kClassID, &NavMeshAgent::RegisterClass, nullptr, nullptr, nullptr);
}

void NavMeshAgent::AddToManager()
{
    GetNavMeshManager().RegisterAgent(*this, m_ManagerHandle);
}

void NavMeshAgent::RemoveFromManager()
{
    GetNavMeshManager().UnregisterAgent(m_ManagerHandle);
}

int NavMeshAgent::UpdateTransformGetMessageMask(float, Transform** transform)
{
    ++m_WriteBackCount;
    *transform = GetGameObject().QueryComponentTransform();
    return 0;
}
