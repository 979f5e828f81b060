#pragma once
// The two static vertex buffers the skybox draws: a six-face cube (two triangles per face,
// 2D texture coordinates) and a unit sphere of 5040 vertices whose texture coordinate is its
// own direction, densest at the horizon. Both are built on first use and kept in device
// memory until released. Main thread only: the lazy creation takes no lock.
#include "Runtime/Math/Vector3.h"

#include <cstdint>
#include <vector>

class GfxBuffer;
class MeshVertexFormat;

struct SixFaceSkyboxVertex
{
    Vector3f position;
    uint32_t color;
    float uv[2];
};
static_assert(sizeof(SixFaceSkyboxVertex) == 24, "the cube's stride");

struct CubemapSkyboxVertex
{
    Vector3f position;
    uint32_t color;
    Vector3f uvw;
};
static_assert(sizeof(CubemapSkyboxVertex) == 28, "the sphere's stride");

namespace SkyboxGenerator
{
// 36 vertices; face f (+z, -z, +x, -x, +y, -y) is vertices 6f..6f+5.
GfxBuffer* GetSixFaceSkyboxVB();
MeshVertexFormat* GetSixFaceSkyboxVertexFormat();
const SixFaceSkyboxVertex* GetSixFaceSkyboxVertices();
// Get the buffer before the count: the count is 0 until the buffer is built.
GfxBuffer* GetCubemapSkyboxVB();
MeshVertexFormat* GetCubemapSkyboxVertexFormat();
int GetCubemapSkyboxVertexCount();
// Deletes both buffers when a device exists; the next use builds them again.
void ReleaseSkyboxVertexBuffers();

// The sphere as the buffer holds it: the octahedron, three subdivisions, two horizon passes.
void BuildCubemapSkyboxVertices(std::vector<CubemapSkyboxVertex>& out);
// One horizon pass: triangles whose largest |y| is above the threshold are kept, the others
// split into three.
void RefineSkyboxHorizon(const std::vector<CubemapSkyboxVertex>& in, float threshold,
                         std::vector<CubemapSkyboxVertex>& out);
} // namespace SkyboxGenerator
