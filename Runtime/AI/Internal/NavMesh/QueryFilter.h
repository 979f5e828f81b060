#pragma once
// What a search may cross and what it costs: a cost per unit of distance for each of the 32 area
// indices, and the flags of which a polygon must have at least one.
#include "Runtime/AI/Internal/NavMesh/NavMesh.h"

#include <cstdint>

class dtQueryFilter
{
public:
    enum
    {
        kAreaCount = 32,
    };

    dtQueryFilter()
    {
        for (float& cost : m_AreaCosts)
            cost = 1.0f;
    }

    bool passFilter(uint32_t flags) const { return (flags & m_IncludeMask) != 0; }
    float getAreaCost(int area) const { return m_AreaCosts[area & (kAreaCount - 1)]; }
    void setAreaCost(int area, float cost) { m_AreaCosts[area & (kAreaCount - 1)] = cost; }
    uint32_t getIncludeMask() const { return m_IncludeMask; }
    void setIncludeMask(uint32_t mask) { m_IncludeMask = mask; }

private:
    float m_AreaCosts[kAreaCount];
    uint32_t m_IncludeMask = 0xFFFFFFFFu;
};

// Cost per unit of distance of a polygon or connection: a connection's own modifier when set,
// else the area's cost.
inline float GetCostModifier(const dtNavMesh& mesh, const dtQueryFilter& filter, uint64_t ref)
{
    if (dtRefType(ref) == kNavRefTypeOffMesh)
    {
        const dtOffMeshConnection* c = mesh.getOffMeshConnection(ref);
        if (c != nullptr && c->costModifier != -1.0f)
            return c->costModifier;
    }
    return filter.getAreaCost(mesh.getPolyArea(ref));
}
