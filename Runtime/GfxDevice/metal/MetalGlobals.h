#pragma once
// What every part of the Metal device shares: the framework's device, queue, the frame's
// command buffer and open encoder, the two frame numbers, the descriptor classes looked up
// from the framework bundle, and the shell entries the device calls.
#include <atomic>
#include <memory>

namespace mtl
{
class Class;
class CommandBuffer;
class CommandQueue;
class Device;
class RenderCommandEncoder;
} // namespace mtl
struct RenderSurfaceBase;

namespace metal
{
extern mtl::Device* g_Device;
extern mtl::CommandQueue* g_CommandQueue;
extern std::shared_ptr<mtl::CommandBuffer> g_CurrentCommandBuffer;
extern mtl::RenderCommandEncoder* g_CurrentEncoder;
// Incremented at each frame start (main thread); the completion handler of a frame's command
// buffer stores that frame's number in the safe frame (queue thread).
extern std::atomic<int> g_FrameCounter;
extern std::atomic<int> g_SafeFrame;
// Logs program sources and pipeline programs as they are made.
extern bool g_MetalDumpShaders;

// The descriptor classes, in the order they are looked up.
enum MetalClass : int
{
    kClassDepthStencilDescriptor = 0,
    kClassStencilDescriptor,
    kClassRenderPipelineDescriptor,
    kClassRenderPipelineColorAttachmentDescriptor,
    kClassRenderPassDescriptor,
    kClassRenderPassAttachmentDescriptor,
    kClassRenderPassColorAttachmentDescriptor,
    kClassRenderPassDepthAttachmentDescriptor,
    kClassRenderPassStencilAttachmentDescriptor,
    kClassSamplerDescriptor,
    kClassVertexDescriptor,
    kClassVertexAttributeDescriptor,
    kClassVertexBufferLayoutDescriptor,
    kClassTextureDescriptor,
    kMetalClassCount
};
extern const char* const kMetalClassNames[kMetalClassCount];
// Null where the bundle lacks the class.
const mtl::Class* GetMetalClass(MetalClass which);

// One error line (and one message line) through the engine log.
void LogError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Frame numbers, buffer, encoder and device back to their start.
void ResetGlobalsForTests();
} // namespace metal

// Looks the descriptor classes up in the shell's bundle; false when there is no bundle.
bool InitMetalSupport();
// The frame's command buffer for the shell's present step; null outside a frame.
mtl::CommandBuffer* OrvaneCurrentMTLCommandBuffer();
