/*
 * Holds the state shared by the Metal device code and fills the class table from the display
 * host's bundle. InitMetalSupport has to run before GetMetalClass can return anything but null.
 * The device, queue and encoder are plain pointers that are not owned here, while the current
 * command buffer is held by a shared reference.
 */
#include "Runtime/GfxDevice/metal/MetalGlobals.h"

#include "Platform/Metal/MetalBundle.h"
#include "Platform/Metal/MetalCommandQueue.h"
#include "Runtime/Graphics/DisplayHost.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdarg>

namespace metal
{
mtl::Device* g_Device = nullptr;
mtl::CommandQueue* g_CommandQueue = nullptr;
std::shared_ptr<mtl::CommandBuffer> g_CurrentCommandBuffer;
mtl::RenderCommandEncoder* g_CurrentEncoder = nullptr;
std::atomic<int> g_FrameCounter{0};
std::atomic<int> g_SafeFrame{0};
bool g_MetalDumpShaders = false;

// Position is the link to MetalClass: InitMetalSupport stores the class for name i in slot i, so
// entry 9 must stay the sampler descriptor to match kClassSamplerDescriptor. A new entry goes at
// the same place in both lists.
const char* const kMetalClassNames[kMetalClassCount] = {
    "MTLDepthStencilDescriptor",
    "MTLStencilDescriptor",
    "MTLRenderPipelineDescriptor",
    "MTLRenderPipelineColorAttachmentDescriptor",
    "MTLRenderPassDescriptor",
    "MTLRenderPassAttachmentDescriptor",
    "MTLRenderPassColorAttachmentDescriptor",
    "MTLRenderPassDepthAttachmentDescriptor",
    "MTLRenderPassStencilAttachmentDescriptor",
    "MTLSamplerDescriptor",
    "MTLVertexDescriptor",
    "MTLVertexAttributeDescriptor",
    "MTLVertexBufferLayoutDescriptor",
    "MTLTextureDescriptor",
};

namespace
{
const mtl::Class* s_Classes[kMetalClassCount] = {};
} // namespace

void LogError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = VFormat(format, args);
    va_end(args);
    ErrorString(text.c_str());
}

void LogMessage(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = VFormat(format, args);
    va_end(args);
    LogString(text.c_str());
}

const mtl::Class* GetMetalClass(MetalClass which)
{
    // The range check also covers integers cast to the enum, including kMetalClassCount itself.
    return which >= 0 && which < kMetalClassCount ? s_Classes[which] : nullptr;
}

void ResetGlobalsForTests()
{
    // Clearing the plain pointers destroys nothing; only the command buffer's reference is
    // released. g_MetalDumpShaders keeps its value.
    g_Device = nullptr;
    g_CommandQueue = nullptr;
    g_CurrentCommandBuffer.reset();
    g_CurrentEncoder = nullptr;
    g_FrameCounter.store(0);
    g_SafeFrame.store(0);
    for (const mtl::Class*& c : s_Classes)
        c = nullptr;
}
} // namespace metal

bool InitMetalSupport()
{
    const auto* bundle = static_cast<const mtl::Bundle*>(GetDisplayHost().GetMetalBundle());
    // Each slot is rewritten, so a later call without a bundle clears classes found earlier. A
    // true result means a bundle was there, not that each class was found in it.
    for (int i = 0; i < metal::kMetalClassCount; ++i)
        metal::s_Classes[i] = bundle != nullptr ? bundle->ClassNamed(metal::kMetalClassNames[i]) : nullptr;
    return bundle != nullptr;
}

mtl::CommandBuffer* OrvaneCurrentMTLCommandBuffer()
{
    // The pointer is borrowed and stays valid only while something still holds the command buffer.
    return metal::g_CurrentCommandBuffer.get();
}
