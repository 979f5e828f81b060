/*
 * Compiles a small shader program, builds a quad and a pipeline for a destination surface, then
 * draws a texture over that surface in a render pass of its own. InitializeBlitFramebuffer must
 * run first with a destination, since BlitFramebuffer takes the surface, pipeline and buffers from
 * the shared quad struct. The source texture is found through TextureIdMap, whose handles are read
 * here as TexturesMetal records.
 */
#include "Runtime/GfxDevice/metal/BlitFramebufferMetal.h"

#include "Platform/Metal/MetalBundle.h"
#include "Platform/Metal/MetalCommandQueue.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/metal/FramebufferMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalGlobals.h"
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"
#include "Runtime/GfxDevice/metal/TexturesMetal.h"

#include <cstring>

namespace metal
{
// Each vertex packs its position in xy and its texture coordinate in zw. The names vprog and
// fshader are looked up by string below, and the slots numbered 0 must match the descriptors and
// bindings.
const char* const kBlitFramebufferSource =
    "struct AppData\n"
    "{\n"
    "    float4 in_pos [[attribute(0)]];\n"
    "};\n"
    "struct VProgOutput\n"
    "{\n"
    "    float4 out_pos [[position]];\n"
    "    float2 texcoord;\n"
    "};\n"
    "struct FShaderOutput\n"
    "{\n"
    "    half4 frag_data [[color(0)]];\n"
    "};\n"
    "vertex VProgOutput vprog(AppData input [[stage_in]])\n"
    "{\n"
    "    VProgOutput out = { float4(input.in_pos.x, input.in_pos.y, 0.0, 1.0), input.in_pos.zw };\n"
    "    return out;\n"
    "}\n"
    "constexpr sampler blit_tex_sampler(address::clamp_to_edge, filter::linear);\n"
    "fragment FShaderOutput fshader(VProgOutput input [[stage_in]], texture2d<half> tex [[texture(0)]])\n"
    "{\n"
    "    FShaderOutput out = { tex.sample(blit_tex_sampler, input.texcoord) };\n"
    "    return out;\n"
    "}\n";

namespace
{
// Corners run top left, bottom left, bottom right, top right, each as x, y, u, v. The top left
// corner (-1, 1) reads texture point (0, 0), so v grows downwards as Metal expects.
const float kBlitQuadVertices[16] = {-1, 1, 0, 0, -1, -1, 0, 1, 1, -1, 1, 1, 1, 1, 1, 0};
const uint16_t kBlitQuadIndices[6] = {0, 1, 2, 2, 3, 0};
} // namespace

bool InitializeBlitFramebuffer(BlitFramebufferDrawQuad& quad, mtl::Device& device, RenderSurfaceMetal* destination)
{
    // The vertex function marks the quad as built. If compiling fails it stays null, and the next
    // call tries again, making the buffers anew too.
    if (!quad.vertexFunction)
    {
        if (std::shared_ptr<mtl::Library> library =
                CreateMTLLibraryFromSource(kBlitFramebufferSource, std::strlen(kBlitFramebufferSource)))
        {
            quad.vertexFunction = library->NewFunctionWithName("vprog");
            quad.fragmentFunction = library->NewFunctionWithName("fshader");
        }
        quad.vertexBuffer = device.NewBuffer(kBlitQuadVertices, sizeof(kBlitQuadVertices));
        quad.indexBuffer = device.NewBuffer(kBlitQuadIndices, sizeof(kBlitQuadIndices));
        std::unique_ptr<mtl::VertexDescriptor> vertex =
            mtl::NewObject<mtl::VertexDescriptor>(GetMetalClass(kClassVertexDescriptor));
        if (vertex)
        {
            vertex->attributes[0].format = mtl::VertexFormat::Float4;
            vertex->attributes[0].offset = 0;
            vertex->attributes[0].bufferIndex = 0;
            vertex->layouts[0].stride = 16;
            vertex->layouts[0].stepFunction = mtl::VertexStepFunction::PerVertex;
            vertex->layouts[0].stepRate = 1;
            quad.vertexDescriptor = std::move(vertex);
        }
    }
    if (destination == nullptr || !destination->texture)
        return quad.vertexFunction != nullptr;
    // Must be worked out before quad.destination is replaced, because it reads the old surface's
    // format; that surface must still exist here.
    const bool sameFormat = quad.destination != nullptr && quad.destination->texture && quad.pipelineState &&
                            quad.destination->texture->GetPixelFormat() == destination->texture->GetPixelFormat();
    quad.destination = destination;
    if (sameFormat)
        return quad.vertexFunction != nullptr;
    // Dropping the old pipeline first means a failure below leaves none, and the blit skips its
    // draw instead of using one for the wrong format.
    quad.pipelineState.reset();
    std::unique_ptr<mtl::RenderPipelineDescriptor> d =
        mtl::NewObject<mtl::RenderPipelineDescriptor>(GetMetalClass(kClassRenderPipelineDescriptor));
    if (!d)
        return quad.vertexFunction != nullptr;
    // The blit's pass attaches a single colour texture, so the pipeline declares no depth or
    // stencil.
    d->depthAttachmentPixelFormat = mtl::PixelFormat::Invalid;
    d->stencilAttachmentPixelFormat = mtl::PixelFormat::Invalid;
    d->sampleCount = 1;
    d->colorAttachments[0].pixelFormat = destination->texture->GetPixelFormat();
    d->colorAttachments[0].blendingEnabled = false;
    d->vertexFunction = quad.vertexFunction;
    d->fragmentFunction = quad.fragmentFunction;
    if (quad.vertexDescriptor)
        d->vertexDescriptor = *quad.vertexDescriptor;
    d->label = "Final Blit";
    std::optional<mtl::Error> error;
    quad.pipelineState = device.NewRenderPipelineState(*d, error);
    // A failed pipeline is only logged; the return value does not show it.
    if (error)
        LogError("Metal: Error creating pipeline state: %s\n%s\n", error->localizedDescription.c_str(),
                 error->localizedFailureReason.c_str());
    return quad.vertexFunction != nullptr;
}

void BlitFramebuffer(BlitFramebufferDrawQuad& quad, mtl::Device&, TextureID source)
{
    // Metal allows one open encoder per command buffer, so the current one must end before this
    // pass begins.
    EndCurrentEncoder();
    if (quad.destination == nullptr || !quad.destination->texture || !g_CurrentCommandBuffer)
        return;
    std::unique_ptr<mtl::RenderPassDescriptor> pass =
        mtl::NewObject<mtl::RenderPassDescriptor>(GetMetalClass(kClassRenderPassDescriptor));
    if (!pass)
        return;
    pass->colorAttachments[0].texture = quad.destination->texture;
    // The quad covers the whole target, so its old pixels need not be loaded.
    pass->colorAttachments[0].loadAction = mtl::LoadAction::DontCare;
    pass->colorAttachments[0].storeAction = mtl::StoreAction::Store;
    mtl::RenderCommandEncoder* encoder = g_CurrentCommandBuffer->NewRenderCommandEncoder(*pass);
    if (encoder == nullptr)
        return;
    const auto* record = reinterpret_cast<const TexturesMetal::Record*>(TextureIdMap::QueryNativeTexture(source));
    if (quad.pipelineState)
        encoder->SetRenderPipelineState(quad.pipelineState);
    encoder->SetCullMode(mtl::CullMode::None);
    encoder->SetVertexBuffer(quad.vertexBuffer, 0, 0);
    if (record != nullptr && record->texture && quad.pipelineState)
    {
        encoder->SetFragmentTexture(record->texture, 0);
        encoder->DrawIndexedPrimitives(mtl::PrimitiveType::Triangle, 6, mtl::IndexType::UInt16, quad.indexBuffer, 0);
    }
    // Reached with or without a draw: an encoder must be ended before its command buffer can be
    // committed.
    encoder->EndEncoding();
}
} // namespace metal
