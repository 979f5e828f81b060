#pragma once
// The collision data of a mesh: its positions welded (equal positions merged) and its sub-meshes
// as one 16-bit triangle list, checked on the way so cooking never sees an index past the
// vertices. The cloth and the cooking below take their geometry from here.
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <string>

class Mesh;

// False (nothing logged) for a mesh without vertices; false with an error naming the mesh for
// vertex data that is no longer on the CPU, a sub-mesh without indices, with an index past the
// vertices or outside the index buffer, or of a type other than triangles or a strip. A first
// non-finite vertex is warned about once and extraction goes on. remap receives the welding's
// vertex remapping.
bool ExtractDataFromMesh(Mesh& mesh, dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& triangles,
                         dynamic_array<uint16_t>& remap);

// Where the mesh comes from, for messages: its owner's hierarchy path, its asset path (always
// empty in a player) and its name, each separator only between non-empty pieces.
std::string GetMeshLocationDetail(Mesh& mesh);
// The same after the given hierarchy path (the set-up errors name the collider's place).
std::string MeshLocationDetail(const std::string& path, Mesh& mesh);

// The name of a sub-mesh's primitive type in messages.
const char* GetMeshTopologyName(int topology);
