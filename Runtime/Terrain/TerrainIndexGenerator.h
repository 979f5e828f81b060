#pragma once
// The sixteen index patterns of a terrain patch: a 17 x 17 vertex grid (vertex 17 i + j, i along
// x, j along z) whose edges are each drawn at full resolution (mask bit set) or stitched to a
// neighbour one level coarser (bit clear: the odd edge vertices are skipped). Bit 0 is the i = 0
// edge, bit 1 i = 16, bit 2 j = 16, bit 3 j = 0. Each pattern goes through a strip once; the
// strip's triangles are then put in an order that suits the vertex cache, which the strip's row
// order alone does not. Strips and lists are cached process-wide.
#include <cstdint>

namespace TerrainIndexGenerator
{
constexpr int kPatchSize = 17;
constexpr int kPatchVertexCount = kPatchSize * kPatchSize;
constexpr int kMaskCount = 16;
// Room the triangle list of any mask fits in.
constexpr int kIndexBufferCapacity = 1734;

// A new triangle list of the mask (the caller frees it with delete[]); count receives its length.
uint32_t* GetIndexBuffer(int mask, uint32_t& count);
// The cached strip of the mask's low four bits, built on first request; null with count 0 when
// the stripifier refused the pattern.
const uint16_t* GetOptimizedIndexStrip(int mask, uint32_t& count);
// The triangle list a renderer uploads for the mask's low four bits: the cached strip's
// triangles, windings kept, in vertex-cache order; built on first request, null with count 0
// when the strip is empty.
const uint16_t* GetPatchTriangleList(int mask, uint32_t& count);

// The cache's lifetime, run by the run-time start-up and clean-up.
void InitializeCachedStrip();
void DestroyCachedStrip();
} // namespace TerrainIndexGenerator
