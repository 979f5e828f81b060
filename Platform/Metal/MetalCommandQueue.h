#pragma once
// The stand-in's command queue: command buffers hold render and blit encoders that record
// every call. At commit the queue's own thread carries out, in order, what needs no rasteriser
// (load actions, store actions, multisample resolve, texture copies, mipmap generation) and
// then runs the buffer's completion handlers. Draws are recorded only.
#include "Platform/Metal/MetalObjects.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace mtl
{
// One recorded encoder call: its name, the objects and numbers it was given.
struct EncoderCall
{
    std::string name;
    std::vector<const void*> objects;
    std::vector<double> values;
};

class CommandEncoder
{
public:
    virtual ~CommandEncoder() = default;
    const std::vector<EncoderCall>& Calls() const { return m_Calls; }
    // How many recorded calls carry the name.
    int Count(const std::string& name) const;
    // The last recorded call of the name; null when none.
    const EncoderCall* Last(const std::string& name) const;
    void EndEncoding() { Record("endEncoding"); }
    bool Ended() const { return Count("endEncoding") != 0; }

protected:
    void Record(std::string name, std::vector<const void*> objects = {}, std::vector<double> values = {});
    std::vector<EncoderCall> m_Calls;
};

struct Viewport
{
    double originX = 0, originY = 0, width = 0, height = 0, znear = 0, zfar = 1;
};
struct ScissorRect
{
    int x = 0, y = 0, width = 0, height = 0;
};

class RenderCommandEncoder : public CommandEncoder
{
public:
    explicit RenderCommandEncoder(const RenderPassDescriptor& pass) : m_Pass(pass) {}
    const RenderPassDescriptor& Pass() const { return m_Pass; }

    void SetRenderPipelineState(const std::shared_ptr<RenderPipelineState>& state);
    void SetDepthStencilState(const std::shared_ptr<DepthStencilState>& state);
    void SetStencilReferenceValue(uint32_t value) { Record("setStencilReferenceValue", {}, {double(value)}); }
    void SetCullMode(CullMode mode) { Record("setCullMode", {}, {double(mode)}); }
    void SetFrontFacingWinding(Winding winding) { Record("setFrontFacingWinding", {}, {double(winding)}); }
    void SetDepthBias(float bias, float slope, float clamp) { Record("setDepthBias", {}, {bias, slope, clamp}); }
    void SetTriangleFillMode(TriangleFillMode mode) { Record("setTriangleFillMode", {}, {double(mode)}); }
    void SetViewport(const Viewport& v);
    void SetScissorRect(const ScissorRect& r);
    void SetVertexBuffer(const std::shared_ptr<Buffer>& buffer, size_t offset, int index);
    void SetFragmentBuffer(const std::shared_ptr<Buffer>& buffer, size_t offset, int index);
    void SetVertexTexture(const std::shared_ptr<Texture>& texture, int index);
    void SetFragmentTexture(const std::shared_ptr<Texture>& texture, int index);
    void SetVertexSamplerState(const std::shared_ptr<SamplerState>& sampler, int index);
    void SetFragmentSamplerState(const std::shared_ptr<SamplerState>& sampler, int index);
    void DrawPrimitives(PrimitiveType type, int vertexStart, int vertexCount);
    void DrawIndexedPrimitives(PrimitiveType type, int indexCount, IndexType indexType,
                               const std::shared_ptr<Buffer>& indexBuffer, size_t indexBufferOffset);

private:
    RenderPassDescriptor m_Pass;
    // Keeps what the calls reference alive until the buffer is gone, as the GPU would.
    std::vector<std::shared_ptr<const void>> m_Retained;
};

class BlitCommandEncoder : public CommandEncoder
{
public:
    struct Copy
    {
        std::shared_ptr<Texture> source;
        int sourceSlice = 0, sourceLevel = 0;
        Origin sourceOrigin;
        Size sourceSize;
        std::shared_ptr<Texture> destination;
        int destinationSlice = 0, destinationLevel = 0;
        Origin destinationOrigin;
    };
    void CopyFromTexture(const Copy& copy);
    void GenerateMipmaps(const std::shared_ptr<Texture>& texture);

    const std::vector<Copy>& Copies() const { return m_Copies; }
    const std::vector<std::shared_ptr<Texture>>& Mipmaps() const { return m_Mipmaps; }
    // What to carry out in order: a copy (index into Copies) or a mipmap generation.
    struct Step
    {
        bool copy;
        size_t index;
    };
    const std::vector<Step>& Steps() const { return m_Steps; }

private:
    std::vector<Copy> m_Copies;
    std::vector<std::shared_ptr<Texture>> m_Mipmaps;
    std::vector<Step> m_Steps;
};

class CommandQueue;

class CommandBuffer : public std::enable_shared_from_this<CommandBuffer>
{
public:
    enum class Status
    {
        NotEnqueued,
        Committed,
        Completed,
    };
    explicit CommandBuffer(CommandQueue& queue) : m_Queue(queue) {}

    // Null once committed.
    RenderCommandEncoder* NewRenderCommandEncoder(const RenderPassDescriptor& pass);
    BlitCommandEncoder* NewBlitCommandEncoder();
    // Run on the queue's thread after the work, in the order added.
    void AddCompletedHandler(std::function<void(CommandBuffer&)> handler);
    void Commit();
    // Until the work is carried out (held completion handlers need not have run).
    void WaitUntilCompleted();
    Status GetStatus() const { return m_Status.load(std::memory_order_acquire); }
    // The encoders in order, for tests: read after the buffer completed.
    const std::vector<std::unique_ptr<CommandEncoder>>& Encoders() const { return m_Encoders; }
    std::string label;

private:
    friend class CommandQueue;
    void Execute();
    CommandQueue& m_Queue;
    std::vector<std::unique_ptr<CommandEncoder>> m_Encoders;
    std::vector<std::function<void(CommandBuffer&)>> m_Handlers;
    std::atomic<Status> m_Status{Status::NotEnqueued};
    std::mutex m_Mutex;
    std::condition_variable m_Done;
};

class CommandQueue
{
public:
    CommandQueue();
    // Finishes what was committed (running held handlers too), then stops the thread.
    ~CommandQueue();
    CommandQueue(const CommandQueue&) = delete;
    CommandQueue& operator=(const CommandQueue&) = delete;

    std::shared_ptr<CommandBuffer> NewCommandBuffer();

    // ---- Hooks for tests ----
    // While held, completion handlers wait (the work is still carried out); releasing runs
    // the held ones on the queue thread, in commit order.
    void HoldCompletions(bool hold);
    // Blocks until everything committed so far was carried out and its handlers (unless held)
    // ran.
    void WaitIdle();
    // The buffers committed last (at most kKeptCommitted), in order.
    static constexpr size_t kKeptCommitted = 256;
    std::vector<std::shared_ptr<CommandBuffer>> Committed() const;

private:
    friend class CommandBuffer;
    void Enqueue(std::shared_ptr<CommandBuffer> buffer);
    void Run();

    mutable std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::condition_variable m_Idle;
    std::deque<std::shared_ptr<CommandBuffer>> m_Pending;
    std::vector<std::shared_ptr<CommandBuffer>> m_Held;
    std::vector<std::shared_ptr<CommandBuffer>> m_Committed;
    bool m_Hold = false;
    bool m_ReleaseHeld = false;
    bool m_Busy = false;
    bool m_Stop = false;
    std::thread m_Thread;
};

// Carries out a finished render pass's load and store actions and resolves (no drawing).
void PerformRenderPass(const RenderPassDescriptor& pass);
// Box-filters every level from the one above it.
void GenerateMipmapsNow(Texture& texture);
// The clear value of one texel of a format (BytesPerPixel bytes).
std::vector<uint8_t> EncodeClearColor(PixelFormat format, const ClearColor& color);
} // namespace mtl
