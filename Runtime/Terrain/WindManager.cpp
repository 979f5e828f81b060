/*
 * Sums the wind of the listed zones at a box, through one shared manager that is made on first use
 * if start-up has not made it. Zones link themselves into its list, and a query walks that list
 * once.
 */
#include "Runtime/Terrain/WindManager.h"

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Terrain/WindZone.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
RuntimeStatic<WindManager> s_WindManager(kMemTerrain, alignof(WindManager), "Terrain", "WindManager",
                                         RuntimeStatic<WindManager>::kInitializeAtRuntimeInit, 0);
} // namespace

WindManager& WindManager::GetInstance()
{
    // Tools and tests run without the engine's start-up: the manager is made when first asked for.
    if (!s_WindManager.IsInitialized())
        s_WindManager.Initialize();
    return *s_WindManager;
}

Vector4f WindManager::ComputeWindForce(const AABB& bounds)
{
    const TimeManager* time = GetTimeManagerPtr();
    // Read once, so that the zones in one sum all pulse at the same time.
    const float now = time != nullptr ? float(time->GetTimeSinceLevelLoad()) : 0.0f;
    Vector4f force(0.0f, 0.0f, 0.0f, 0.0f);
    for (ListNode<WindZone>* node = m_Zones.begin(); node != m_Zones.end(); node = node->GetNext())
        force += node->GetData()->ComputeWindForce(bounds, now);
    return force;
}
