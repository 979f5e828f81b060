#pragma once
// Batch rendering: the copy kernels of dynamic batching (indices rebased, vertices transformed
// on the CPU into one interleaved stream) and the rule that groups a run of draws of one pass
// into static-batch draws of many ranges, dynamic batches, or single draws.
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cstdint>

class Mesh;
class SharedMeshData;
struct SpriteVertex;
struct SpriteRunItem;
struct VertexBufferData;
class BaseRenderer;
struct RenderNodeQueue;

// The limits of one dynamically batched mesh and of one batch.
enum
{
    kDynamicBatchingMaxVertices = 300,
    kDynamicBatchingMaxVertexChannelProduct = 900,
    kDynamicBatchMaxVertexCount = 65535,
    kDynamicBatchMaxIndexCount = 32000,
};

// Transform-flag bits of TransformVertices: a channel the shader reads and the mesh lacks gets
// a default (normal (0, 0, 1), colour white, first uv (0, 0), tangent (1, 0, 0, 1)); bit 4
// renormalises transformed normals (scaled transforms).
enum BatchTransformFlags : uint32_t
{
    kBatchDefaultNormal = 1u << 0,
    kBatchDefaultColor = 1u << 1,
    kBatchDefaultTexCoord0 = 1u << 2,
    kBatchDefaultTangent = 1u << 3,
    kBatchNormalizeNormals = 1u << 4,
};

bool CanUseDynamicBatching(const Mesh& mesh, uint32_t channelMask, uint32_t vertexCount);
bool CanUseDynamicBatching(const SharedMeshData& mesh, uint32_t channelMask, uint32_t vertexCount);

// Copies count indices from src + byteOffset with vertexOffset - firstVertex added (16-bit
// wrap-around). A strip that is not the batch's first (vertexOffset != 0) is stitched to the
// previous one by two repeated indices; an odd strip repeats its last index, keeping the
// winding of the next. The number of indices written.
uint32_t TransformIndices(uint16_t* dst, const void* src, uint32_t byteOffset, uint32_t count, uint32_t firstVertex,
                          uint32_t vertexOffset, bool isStrip);

// The interleaved batch vertex of the channels of mask (with the defaults the flags add): the
// channels in channel order, position and normal as three floats, tangent as four, the others
// in the source's format. Its byte size.
uint32_t BatchVertexStride(const VertexBufferData& source, uint32_t channelMask, uint32_t transformFlags);

// The channel records of that batch vertex in stream 0 (for the device's declaration).
uint32_t BuildBatchVertexChannels(const VertexBufferData& source, uint32_t channelMask, uint32_t transformFlags,
                                  struct VertexChannelsInfo& out);

// Writes vertexCount vertices from firstVertex: positions (and normals, tangents) transformed by
// the matrix, the other channels copied. Returns vertexCount.
uint32_t TransformVertices(uint8_t* dst, const Matrix4x4f& matrix, const VertexBufferData& source, uint32_t firstVertex,
                           uint32_t vertexCount, uint32_t channelMask, uint32_t transformFlags);

// Transforms sprite vertices into position, colour, uv (24 bytes), with a normal (36) or a
// normal and tangent (52) when the mask asks for them; indices get vertexOffset added. Both
// destinations advance past what was written.
void TransformSprite(uint8_t*& vertexDst, uint16_t*& indexDst, uint32_t channelMask, const Matrix4x4f& matrix,
                     const SpriteVertex* vertices, uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                     uint32_t color, uint32_t vertexOffset);
// The sprites of a run of one mesh, each with its own matrix and colour, written as
// TransformSprite one after another writes them, from vertexOffset on.
void TransformSprites(uint8_t*& vertexDst, uint16_t*& indexDst, uint32_t channelMask, const SpriteRunItem* items,
                      uint32_t count, const SpriteVertex* vertices, uint32_t vertexCount, const uint16_t* indices,
                      uint32_t indexCount, uint32_t vertexOffset);

// One instance of a run of draws with the same pass. The renderer form takes the mesh from
// the renderer, the node-queue form from the node; transform type bit 2 (4) keeps an instance
// out of dynamic batches.
struct BatchInstanceData
{
    Matrix4x4f matrix;
    BaseRenderer* renderer = nullptr;
    int32_t nodeIndex = 0;
    int32_t subMeshIndex = 0;
    int32_t transformType = 0;
};

struct RenderMultipleMeshData
{
    const BatchInstanceData* instances = nullptr;
    uint32_t instanceCount = 0;
    bool dynamicBatchingAllowed = true;
};

// The ranges of one static-batch draw kept on the stack; longer lists take a temporary block.
enum
{
    kStaticBatchStackRangeBytes = 1984,
};

// Draws a run: instances sharing a combined static-batch mesh as one draw of many ranges, two
// or more small meshes as one dynamic batch, the rest one by one. The first instance's
// property sheet is handed to the device (shared or copied).
void RenderMultipleMeshes(const RenderNodeQueue& queue, const RenderMultipleMeshData& data,
                          const ChannelAssigns& channels, bool sharedProperties);
void RenderMultipleMeshes(const RenderMultipleMeshData& data, const ChannelAssigns& channels, bool sharedProperties);
