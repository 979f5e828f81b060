#pragma once
// The closed meshes light and reflection volumes are drawn with, made in code: an icosahedron
// and a finer icosphere whose faces all lie outside the unit sphere (so a light's whole range
// is covered), a pyramid with its apex at the origin and its base at depth 1 spanning -1 to 1,
// and a unit cube centred on the origin.
class Mesh;

// The built-in resource names the meshes go by.
extern const char* const kBuiltinVolumeMeshNames[4];

// Fills mesh with the named volume ("icosahedron.fbx", "icosphere.fbx", "pyramid.fbx",
// "Cube.fbx"); false for any other name.
bool BuildBuiltinVolumeMesh(const char* name, Mesh& mesh);
