#pragma once
// WindManager: the list of active wind zones, in the order they became active, and the summed
// wind force of all of them at a box.
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/LinkedList.h"

class AABB;
class WindZone;

class WindManager
{
public:
    WindManager() = default;
    // Unlinks the zones still listed.
    ~WindManager() { m_Zones.clear(); }

    static WindManager& GetInstance();
    List<WindZone>& GetList() { return m_Zones; }
    // At the time since the current scene finished loading.
    Vector4f ComputeWindForce(const AABB& bounds);

private:
    List<WindZone> m_Zones;
};
