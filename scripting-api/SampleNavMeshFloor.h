#pragma once
// The navigation samples' floor plan: the loaded mesh's triangulation as vertices facing up and
// triangles of both windings, so the floor is seen from above whichever way its polygons turn.
#include "scripting-api/Vector3.h"

#include <vector>

namespace Samples
{
// Appends the floor plan; false (nothing appended) when no navigation mesh is loaded.
bool AppendNavMeshFloorPlan(std::vector<OrvaneEngine::Vector3>& positions, std::vector<OrvaneEngine::Vector3>& normals,
                            std::vector<int>& triangles);
} // namespace Samples
