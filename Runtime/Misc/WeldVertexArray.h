#pragma once
// Vertex welding: vertices exactly equal in position (and, with skinning data, in weights and
// bones) are merged, the vertex array is compacted in input order and the index buffer is
// rewritten to the merged vertices.
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct BoneInfluence
{
    float weight[4];
    int boneIndex[4];
};

// True when at least one vertex was merged. False, with the arrays unchanged and the remap the
// identity, when every vertex was kept. Refused (false, arrays unchanged, logged) for more than
// 65,536 vertices or an index not below the vertex count.
bool WeldVertexArray(dynamic_array<Vector3f>& vertices, dynamic_array<BoneInfluence>& influences,
                     dynamic_array<uint16_t>& indices, dynamic_array<uint16_t>& remap);
bool WeldVertexArray(dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices,
                     dynamic_array<uint16_t>& remap);
