#pragma once
// Vertex welding: vertices exactly equal in position (and, with skinning data, in weights and
// bones) are merged, the vertex array is compacted in input order and the index buffer is
// rewritten to the merged vertices.
// The skinning data is the mesh's own influence record: a second type of the same name would
// break the one-definition rule wherever both are seen.
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

// True when at least one vertex was merged. False, with the arrays unchanged and the remap the
// identity, when every vertex was kept. Refused (false, arrays unchanged, logged) for more than
// 65,536 vertices or an index not below the vertex count.
bool WeldVertexArray(dynamic_array<Vector3f>& vertices, dynamic_array<BoneInfluence>& influences,
                     dynamic_array<uint16_t>& indices, dynamic_array<uint16_t>& remap);
bool WeldVertexArray(dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices,
                     dynamic_array<uint16_t>& remap);
