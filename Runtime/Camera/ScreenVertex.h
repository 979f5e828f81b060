#pragma once
// The vertex the halo strips and the legacy GUI quads share: position, colour and one texture
// coordinate in one 24-byte stream (channel mask 13), written straight into dynamic-buffer
// chunks.
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

struct ChannelAssigns;

struct ScreenVertex
{
    Vector3f position;
    ColorRGBA32 color;
    float u, v;
};
static_assert(sizeof(ScreenVertex) == 24, "the chunk stride the draws give");

constexpr uint32_t kScreenVertexChannelMask = 13;

// Draws a released chunk of screen vertices with a pass's channel bindings; nothing when the
// format has no declaration for them. params null: the whole chunk.
void DrawScreenVertexChunk(const DynamicVBOChunkHandle& chunk, const ChannelAssigns& channels,
                           const DynamicVBO::DrawParams* params);
