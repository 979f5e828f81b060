#pragma once
// The final blit: copies a texture into the drawable with a textured quad when the shell
// renders at a lower resolution than the screen. Its program is compiled at run time.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <memory>

namespace mtl
{
class Buffer;
class Device;
class Function;
class RenderPipelineState;
struct VertexDescriptor;
} // namespace mtl
struct RenderSurfaceMetal;

namespace metal
{
struct BlitFramebufferDrawQuad
{
    std::shared_ptr<mtl::Function> vertexFunction;
    std::shared_ptr<mtl::Function> fragmentFunction;
    std::shared_ptr<mtl::Buffer> vertexBuffer;
    std::shared_ptr<mtl::Buffer> indexBuffer;
    std::shared_ptr<mtl::RenderPipelineState> pipelineState;
    std::shared_ptr<mtl::VertexDescriptor> vertexDescriptor;
    RenderSurfaceMetal* destination = nullptr;
};

// The program text of the blit.
extern const char* const kBlitFramebufferSource;

// Builds the quad on first use and the pipeline for the destination's pixel format (kept when
// the format stays). Returns whether the vertex function exists.
bool InitializeBlitFramebuffer(BlitFramebufferDrawQuad& quad, mtl::Device& device, RenderSurfaceMetal* destination);
// Draws the texture of the id over the whole destination (nothing without a texture or pipeline).
void BlitFramebuffer(BlitFramebufferDrawQuad& quad, mtl::Device& device, TextureID source);
} // namespace metal
