// The threaded device client's writer cost per draw (world matrix, four properties, a draw)
// against the same calls on the device directly, end to end to FinishRendering; and the
// command stream moving 256 MiB between two threads against memcpy of the same bytes.
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace
{
// Draws nothing, as the null device, but takes prepared values so a worker can run it.
class NullThreadableDevice : public GfxThreadableDevice
{
public:
    // The overrides below do next to nothing, so what remains in the timings is the cost of the
    // base class and, in the threaded runs, of the client and its stream.
    NullThreadableDevice() : GfxThreadableDevice(kGfxRendererNull) {}
    void SetSRGBWrite(bool) override {}
    bool GetSRGBWrite() override { return false; }
    PresentMode GetPresentMode() override { return kPresentAfterDraw; }
    void BeginFrame() override { m_InsideFrame = true; }
    void EndFrame() override { m_InsideFrame = false; }
    using GfxDevice::PresentFrame;
    void PresentFrame() override {}
    bool IsValidState() override { return true; }
    void FinishRendering() override {}
    bool CaptureScreenshot(int, int, int, int, uint8_t*) override { return false; }
    void SetShadersThreadable(GpuProgram* const[kShaderTypeCount], const GpuProgramParameters* const[kShaderTypeCount],
                              const uint8_t* const[kShaderTypeCount]) override
    {
    }
};

// Draws per iteration. Item rates are scaled by it, so one item is a whole Draw call with its
// matrix, properties and draw.
constexpr int kDraws = 10000;

// Holds what a draw needs, for the direct and the threaded runs alike. The buffers belong to the
// device that made them and there is no destructor, so Release must be called with that same
// device while it is alive.
struct Scene
{
    GfxBuffer* vertices = nullptr;
    GfxBuffer* indices = nullptr;
    ShaderPropertySheet properties;
    DrawBuffersRange range;
    explicit Scene(GfxDevice& device)
    {
        vertices = device.CreateVertexBuffer();
        indices = device.CreateIndexBuffer();
        // 48 bytes are 4 vertices at the 12-byte stride used in Draw, and 12 bytes are 6 indices
        // of 2 bytes. No contents are supplied, because nothing reads them.
        device.UpdateBuffer(vertices, kGfxBufferModeDynamic, kGfxBufferLabelDefault, 48, nullptr, 0);
        device.UpdateBuffer(indices, kGfxBufferModeDynamic, kGfxBufferLabelDefault, 12, nullptr, 0);
        const char* names[4] = {"_BenchA", "_BenchB", "_BenchC", "_BenchD"};
        for (int i = 0; i < 4; ++i)
            properties.SetFloat(Prismel::FastPropertyName(names[i]), static_cast<float>(i));
        range.topology = kPrimitiveTriangles;
        range.indexCount = 6;
        range.vertexCount = 4;
    }
    void Draw(GfxDevice& device, int i)
    {
        Matrix4x4f world;
        // The draw index goes into the x translation, so consecutive draws never carry the same
        // matrix and none can be dropped as unchanged.
        world.Get(0, 3) = static_cast<float>(i);
        device.SetWorldMatrix(world);
        device.SetShaderPropertiesCopied(properties);
        VertexStreamSource stream;
        stream.buffer = vertices;
        stream.stride = 12;
        device.DrawBuffers(indices, &stream, 1, &range, 1, nullptr, ChannelAssigns());
    }
    void Release(GfxDevice& device)
    {
        device.DeleteBuffer(vertices);
        device.DeleteBuffer(indices);
    }
};

void BM_DrawsDirect(benchmark::State& state)
{
    // Called through the base, as the engine calls its device (no devirtualised no-ops).
    std::unique_ptr<GfxDevice> owned(new NullThreadableDevice());
    GfxDevice* device = owned.get();
    // Makes the pointer opaque to the optimiser, which could otherwise deduce the concrete type
    // from the allocation just above and inline the empty overrides.
    benchmark::DoNotOptimize(device);
    Scene scene(*device);
    for (auto _ : state)
    {
        for (int i = 0; i < kDraws; ++i)
            scene.Draw(*device, i);
        device->FinishRendering();
    }
    scene.Release(*device);
    state.SetItemsProcessed(state.iterations() * kDraws);
}
BENCHMARK(BM_DrawsDirect)->Unit(benchmark::kMillisecond);

// Writer time: FinishRendering (the wait for the worker) is kept out of the measure.
void ThreadedDraws(benchmark::State& state, bool endToEnd)
{
    // Must be in place before the client is created, so that the device behind it is the null one.
    SetRealGfxDeviceFactoryForTests([](GfxDeviceRenderer, bool) { return new NullThreadableDevice(); });
    std::unique_ptr<GfxDevice> client(CreateClientGfxDevice(kGfxRendererNull, kGfxCreateThreaded));
    Scene scene(*client);
    for (auto _ : state)
    {
        for (int i = 0; i < kDraws; ++i)
            scene.Draw(*client, i);
        // Waiting in every iteration, timed or not, keeps a backlog from one iteration out of the
        // next one's writer time.
        if (!endToEnd)
            state.PauseTiming();
        client->FinishRendering();
        if (!endToEnd)
            state.ResumeTiming();
    }
    // The deletions pass through the client as well, so the second FinishRendering lets the worker
    // carry them out before the client is destroyed. The factory is put back only after that.
    scene.Release(*client);
    client->FinishRendering();
    client.reset();
    SetRealGfxDeviceFactoryForTests(nullptr);
    state.SetItemsProcessed(state.iterations() * kDraws);
}
void BM_DrawsThreadedWriter(benchmark::State& state)
{
    ThreadedDraws(state, false);
}
void BM_DrawsThreadedToFinishRendering(benchmark::State& state)
{
    ThreadedDraws(state, true);
}
// Wall time is used because CPU time counts the main thread alone and would miss time spent
// waiting for the worker.
BENCHMARK(BM_DrawsThreadedWriter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DrawsThreadedToFinishRendering)->Unit(benchmark::kMillisecond)->UseRealTime();

// 268,435,456 bytes, which is 4,194,304 items of 64 bytes.
constexpr uint64_t kStreamBytes = 256ull << 20;

void BM_StreamItems64(benchmark::State& state)
{
    for (auto _ : state)
    {
        // The buffer holds 8 MiB, so the data goes through it 32 times and the writer depends on
        // the reader to give space back. Building the stream and starting the thread are part of
        // the measured time.
        ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 0x800000);
        std::thread reader(
            [&stream]
            {
                uint8_t item[64];
                for (uint64_t done = 0; done < kStreamBytes; done += 64)
                {
                    // The item is copied out before any release, because released space may be
                    // overwritten by the writer.
                    std::memcpy(item, stream.ReserveRead(64), 64);
                    // True once per 64 KiB, or every 1024 items, which spreads the cost of
                    // synchronising. The first hit, at 0, covers one item; the next, at 65,536,
                    // covers the 1024 items since.
                    if ((done & 0xFFFF) == 0)
                        stream.ReadReleaseData();
                }
                stream.ReadReleaseData();
                benchmark::DoNotOptimize(item);
            });
        uint8_t item[64] = {1};
        for (uint64_t done = 0; done < kStreamBytes; done += 64)
        {
            std::memcpy(stream.ReserveWrite(64), item, 64);
            if ((done & 0xFFFF) == 0)
                stream.WriteSubmitData();
        }
        // The last submit in the loop comes 64 KiB before the end and leaves 1023 items
        // unpublished. Without this call the reader would wait for them forever and the join would
        // not return.
        stream.WriteSubmitData();
        // The reader holds a reference to the stream, so it must end before the stream goes out of
        // scope.
        reader.join();
    }
    state.SetBytesProcessed(state.iterations() * kStreamBytes);
}
BENCHMARK(BM_StreamItems64)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StreamPieces4K(benchmark::State& state)
{
    // 16 MiB is twice the stream's buffer, so no block fits at once and both sides have to run
    // together. An iteration moves 16 such blocks.
    constexpr uint32_t kBlock = 16u << 20;
    std::vector<uint8_t> source(kBlock, 7);
    for (auto _ : state)
    {
        ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 0x800000);
        std::thread reader(
            [&stream]
            {
                std::vector<uint8_t> target(kBlock);
                // The reader asks for the same sizes in the same order as the writer sends them.
                // Neither side submits or releases explicitly, unlike the 64-byte run.
                for (uint64_t done = 0; done < kStreamBytes; done += kBlock)
                    stream.ReadStreamingData(target.data(), kBlock);
                benchmark::DoNotOptimize(target.data());
            });
        for (uint64_t done = 0; done < kStreamBytes; done += kBlock)
            stream.WriteStreamingData(source.data(), kBlock);
        reader.join();
    }
    state.SetBytesProcessed(state.iterations() * kStreamBytes);
}
BENCHMARK(BM_StreamPieces4K)->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline: the same bytes copied once in 64-byte pieces on one thread.
void BM_MemcpySameBytes(benchmark::State& state)
{
    std::vector<uint8_t> from(0x800000, 3);
    std::vector<uint8_t> to(0x800000);
    for (auto _ : state)
    {
        for (uint64_t done = 0; done < kStreamBytes; done += 64)
        {
            // The mask wraps the offset within the 8 MiB buffers: 8,388,608 becomes 0 and
            // 8,388,672 becomes 64. It works because the size is a power of two, and offsets in
            // steps of 64 never let a copy run past the end.
            const size_t at = static_cast<size_t>(done & 0x7FFFFF);
            std::memcpy(to.data() + at, from.data() + at, 64);
        }
        benchmark::DoNotOptimize(to.data());
    }
    state.SetBytesProcessed(state.iterations() * kStreamBytes);
}
BENCHMARK(BM_MemcpySameBytes)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
