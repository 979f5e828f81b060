/*
 * Looks up the vertex declaration that fits a pass's channel bindings and draws a dynamic-buffer
 * chunk with it.
 */
#include "Runtime/Camera/ScreenVertex.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"

void DrawScreenVertexChunk(const DynamicVBOChunkHandle& chunk, const ChannelAssigns& channels,
                           const DynamicVBO::DrawParams* params)
{
    MeshVertexFormat* format = GetMeshVertexFormatManager().GetDefault(kScreenVertexChannelMask);
    VertexDeclaration* declaration = format != nullptr ? format->GetVertexDeclaration(channels.sourceMask) : nullptr;
    if (declaration == nullptr)
        return;
    // The last argument is the number of draw ranges: 0 with null params, otherwise 1.
    GetGfxDevice().GetDynamicVBO().DrawChunk(chunk, channels, kScreenVertexChannelMask, declaration, params,
                                             params != nullptr ? 1 : 0);
}
