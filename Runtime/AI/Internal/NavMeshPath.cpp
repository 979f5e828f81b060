#include "Runtime/AI/Internal/NavMeshPath.h"

void NavMeshPath::ReservePolygons(int n)
{
    if (n <= 0)
        return;
    const size_t rounded = (size_t(n) + 31u) & ~size_t(31u);
    // resize, not reserve: getPath writes through the pointer up to the capacity.
    if (m_Polygons.size() < rounded)
        m_Polygons.resize_uninitialized(rounded);
}
