/*
 * Drives the device client and its worker through unusual input and order, and checks what arrives
 * at a recording device. The client tests install a factory whose device writes its calls to a
 * journal, issue calls on the client, and call FinishRendering before they read journal lines the
 * worker may still be adding. Many of them loop over the threaded and the non-threaded flags,
 * since both modes must give the same journal. The worker tests write a command stream by hand and
 * let a worker read it, mostly on the test's own thread, so that its state can be checked between
 * commands. The last test reads back the bytes a client wrote.
 */
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxRenderTargetSetup.h"
#include "Runtime/GfxDevice/RenderSurfaceBase.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxCommandRecords.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceThreadedClientManager.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedDeviceObjects.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <pthread.h>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace ThreadedDeviceEdgeCaseTests
{
using Journal = std::vector<std::string>;

// Its hook captures this object's address and its device writes to the journal here, so it has to
// be declared before the client and outlive it.
struct Factory
{
    Journal journal;
    // Points at the device made last. It is owned by whoever asked the factory for it and dangles
    // once that owner is gone.
    RecordingGfxDevice* made = nullptr;
    // Makes the hook return null, which stands for a platform where no real device can be created.
    bool fail = false;
    Factory()
    {
        SetRealGfxDeviceFactoryForTests(
            [this](GfxDeviceRenderer, bool) -> GfxDevice*
            {
                if (fail)
                    return nullptr;
                made = new RecordingGfxDevice(&journal);
                return made;
            });
    }
    // Creating a client changes the global threading mode, so it is put back together with the
    // hook.
    ~Factory()
    {
        SetRealGfxDeviceFactoryForTests(nullptr);
        SetGfxThreadingMode(kGfxThreadingModeDirect);
    }
    bool Has(const std::string& line) const { return std::find(journal.begin(), journal.end(), line) != journal.end(); }
    // Compares only the start of a line, so "PresentFrame" also counts lines that go on with
    // arguments. A line shorter than the prefix does not match.
    size_t CountPrefix(const std::string& prefix) const
    {
        return static_cast<size_t>(std::count_if(journal.begin(), journal.end(),
                                                 [&](const std::string& line)
                                                 { return line.compare(0, prefix.size(), prefix) == 0; }));
    }
};

// The cast gives the tests access to GetWorker, IsSerializing and the fence calls, which they use
// on the client type. A null result passes through unchanged, so callers assert on it.
std::unique_ptr<GfxDeviceClient> MakeThreadedClient()
{
    return std::unique_ptr<GfxDeviceClient>(
        static_cast<GfxDeviceClient*>(CreateClientGfxDevice(kGfxRendererNull, kGfxCreateThreaded)));
}

TEST(ThreadedDeviceClient, TheNoClientFlagReturnsTheRealDeviceAndPrintsNothing)
{
    Factory factory;
    CapturedLog log;
    std::unique_ptr<GfxDevice> device(CreateClientGfxDevice(kGfxRendererNull, kGfxCreateNoClient));
    // The very object the factory made comes back, with nothing wrapped around it.
    EXPECT_EQ(device.get(), factory.made);
    EXPECT_EQ(log.Text(), "");
    EXPECT_EQ(GetGfxThreadingMode(), kGfxThreadingModeDirect);
}

TEST(ThreadedDeviceClient, AClientSaysWhetherItIsThreadedAndFailsWithoutARealDevice)
{
    Factory factory;
    {
        CapturedLog log;
        std::unique_ptr<GfxDevice> client(CreateClientGfxDevice(kGfxRendererNull, 0));
        ASSERT_NE(client, nullptr);
        EXPECT_TRUE(log.Contains("GfxDevice: creating device client; threaded=0"));
        EXPECT_EQ(GetGfxThreadingMode(), kGfxThreadingModeNonThreaded);
        // The 0 is the argument for a call that does not come from a render thread: without a
        // worker the device is told of its creation on this thread.
        EXPECT_TRUE(factory.Has("OnDeviceCreated 0"));
    }
    factory.fail = true;
    CapturedLog log;
    EXPECT_EQ(CreateClientGfxDevice(kGfxRendererNull, kGfxCreateThreaded), nullptr);
    // The message is printed before the real device is known to exist, so it appears for a failed
    // creation too, while the mode ends up direct.
    EXPECT_TRUE(log.Contains("GfxDevice: creating device client; threaded=1"));
    EXPECT_EQ(GetGfxThreadingMode(), kGfxThreadingModeDirect);
}

TEST(ThreadedDeviceClient, TargetsOfDifferentSizesAreReportedAndStillSetAndEmptyEntriesAreTheBackBuffer)
{
    for (uint32_t flags : {static_cast<uint32_t>(kGfxCreateThreaded), 0u})
    {
        Factory factory;
        std::unique_ptr<GfxDevice> client(CreateClientGfxDevice(kGfxRendererNull, flags));
        ASSERT_NE(client, nullptr);
        // The colour surface is 32x32 and the depth surface 16x32, so a difference in width alone
        // has to be enough for the message.
        RenderSurfaceBase* color =
            client->CreateRenderColorSurface(TextureID(81), 32, 32, 1, 1, kTexDim2D, kRTFormatARGB32, 0);
        RenderSurfaceBase* depth =
            client->CreateRenderDepthSurface(TextureID(82), 16, 32, 1, kTexDim2D, kDepthFormat24, 0);
        CapturedLog log;
        GfxRenderTargetSetup setup;
        setup.colorCount = 1;
        setup.color[0] = color;
        setup.depth = depth;
        client->SetRenderTargets(setup);
        // The mismatch is a report and not a refusal: the journal below still shows this pair
        // being set.
        EXPECT_EQ(log.Count("Dimensions of color surface does not match dimensions of depth surface"), 1u) << flags;
        // The window's colour has its own size: no message.
        setup.color[0] = client->GetBackBufferColorSurface();
        client->SetRenderTargets(setup);
        // No depth at all: the real device gets its back buffer's.
        setup.color[0] = color;
        setup.depth = nullptr;
        client->SetRenderTargets(setup);
        // Still one after three calls, so neither the window's colour nor a missing depth surface
        // added a message.
        EXPECT_EQ(log.Count("Dimensions of color surface does not match"), 1u) << flags;
        client->FinishRendering();
        // The three lines follow the three setups: s1 and s2 are the surfaces in the order they
        // were created, b is the window's colour and bd its depth.
        EXPECT_TRUE(factory.Has("SetRenderTargets 1 s1 d s2 mip 0 face -1 flags 0 load 0/0 dload 0/0")) << flags;
        EXPECT_TRUE(factory.Has("SetRenderTargets 1 b d s2 mip 0 face -1 flags 0 load 0/0 dload 0/0")) << flags;
        EXPECT_TRUE(factory.Has("SetRenderTargets 1 s1 d bd mip 0 face -1 flags 0 load 0/0 dload 0/0")) << flags;
        // Both surfaces are destroyed after having been bound, the colour one while it still is.
        // The client has to forget it at once, without waiting for the real device.
        client->DestroyRenderSurface(depth);
        client->DestroyRenderSurface(color);
        EXPECT_EQ(client->GetActiveRenderColorSurface(0), nullptr) << "a destroyed target leaves the shadows";
        client->FinishRendering();
        // The count is only meaningful after the finish above, because the destruction travels
        // through the stream like other commands.
        EXPECT_EQ(factory.made->LiveSurfaceCount(), 0) << flags;
    }
}

// Reads the state the client keeps in its own surface object, so no finish is needed first. The
// tests below see 0 for unused, 1 for cleared, 2 for drawn to, and 3 for a used surface that was
// then switched away from. The cast holds only for surfaces that came from a client.
int32_t Usage(const RenderSurfaceBase* surface)
{
    return static_cast<const ClientDeviceRenderSurface*>(surface)->usageState;
}

TEST(ThreadedDeviceClient, SurfaceUsageFollowsClearsDrawsAndSwitchesOnlyWhileTracked)
{
    for (uint32_t flags : {static_cast<uint32_t>(kGfxCreateThreaded), 0u})
    {
        Factory factory;
        std::unique_ptr<GfxDevice> client(CreateClientGfxDevice(kGfxRendererNull, flags));
        ASSERT_NE(client, nullptr);
        EXPECT_EQ(client->GetActiveRenderTargetSetup().cubeFace, -1) << "no face before any setup";
        RenderSurfaceBase* color =
            client->CreateRenderColorSurface(TextureID(91), 16, 16, 1, 1, kTexDim2D, kRTFormatARGB32, 0);
        RenderSurfaceBase* depth =
            client->CreateRenderDepthSurface(TextureID(92), 16, 16, 1, kTexDim2D, kDepthFormat24, 0);
        RenderSurfaceBase* otherDepth =
            client->CreateRenderDepthSurface(TextureID(93), 16, 16, 1, kTexDim2D, kDepthFormat24, 0);
        GfxRenderTargetSetup setup;
        setup.colorCount = 1;
        setup.color[0] = color;
        setup.depth = depth;
        setup.cubeFace = 3;
        client->SetRenderTargets(setup);
        EXPECT_EQ(client->GetActiveRenderTargetSetup().cubeFace, 3) << "the setup's face is kept";
        const ColorRGBAf black(0, 0, 0, 1);
        client->Clear(kGfxClearAll, black, 1.0f, 0);
        client->BeforeDrawCall();
        // The clear and the draw before this would have given 1 and then 2 with tracking on;
        // turning it on later does not make up for them.
        EXPECT_EQ(Usage(color), 0) << "untracked";

        client->SetRenderTargetUsageTracking(true);
        client->Clear(kGfxClearColor, black, 1.0f, 0);
        EXPECT_EQ(Usage(color), 1) << flags;
        EXPECT_EQ(Usage(depth), 0) << "a colour clear leaves the depth surface";
        // Stencil shares the surface with depth, so clearing it alone moves the depth surface from
        // 0 to 1.
        client->Clear(kGfxClearStencil, black, 1.0f, 0);
        EXPECT_EQ(Usage(depth), 1);
        client->ImmediateBegin(kPrimitiveLines, nullptr);
        client->ImmediateVertex(0, 0, 0);
        client->ImmediateVertex(1, 1, 0);
        client->ImmediateEnd();
        EXPECT_EQ(Usage(color), 2) << "an immediate draw is a draw";
        EXPECT_EQ(Usage(depth), 2);
        // The colour stays in its slot, the depth surface changes.
        setup.depth = otherDepth;
        // Only a surface that leaves its slot counts as switched away from: the depth surface goes
        // from 2 to 3, while the colour stays at 2 because it is bound before and after.
        client->SetRenderTargets(setup);
        EXPECT_EQ(Usage(color), 2);
        EXPECT_EQ(Usage(depth), 3);
        EXPECT_EQ(Usage(otherDepth), 0);
        client->BeforeDrawCall();
        // The draw just before had put both bound surfaces at 2, so the zeros show that the call
        // resets colour and depth alike.
        client->IgnoreNextUnresolveOnCurrentRenderTarget();
        EXPECT_EQ(Usage(color), 0);
        EXPECT_EQ(Usage(otherDepth), 0);
        client->Clear(kGfxClearColor, black, 1.0f, 0);
        // The clear raised the colour to 1 and the discard takes it back to 0, since its contents
        // no longer matter.
        client->DiscardContents(color);
        EXPECT_EQ(Usage(color), 0);

        // The window's surfaces start over with each present and each statistics frame.
        GfxRenderTargetSetup window;
        window.colorCount = 1;
        window.color[0] = client->GetBackBufferColorSurface();
        window.depth = client->GetBackBufferDepthSurface();
        // Leaving a surface at 0 does not turn it into 3; that state needs a use before the
        // switch.
        client->SetRenderTargets(window);
        EXPECT_EQ(Usage(color), 0) << "an unused surface left stays unused";
        client->BeforeDrawCall();
        EXPECT_EQ(Usage(window.color[0]), 2);
        client->PresentFrame();
        EXPECT_EQ(Usage(window.color[0]), 0);
        EXPECT_EQ(Usage(window.depth), 0);
        client->Clear(kGfxClearAll, black, 1.0f, 0);
        // The clear before this had marked the window's surfaces as used, so the 0 comes from the
        // start of the statistics frame.
        client->BeginFrameStats();
        EXPECT_EQ(Usage(window.color[0]), 0);
        client->EndFrameStats();
        client->BeginFrame(); // takes the present's signal
        client->EndFrame();
        for (RenderSurfaceBase* surface : {color, depth, otherDepth})
            client->DestroyRenderSurface(surface);
        client->FinishRendering();
    }
}

// The job writes nothing, because the test is about how fences and buffer writes are closed and
// not about vertex data.
void NoJob(GeometryJobData*) {}

TEST(ThreadedDeviceClient, AGeometryFenceReachesTheRealDeviceOnceAndNotAfterTheFrameEnded)
{
    for (uint32_t flags : {static_cast<uint32_t>(kGfxCreateThreaded), 0u})
    {
        Factory factory;
        std::unique_ptr<GfxDevice> client(CreateClientGfxDevice(kGfxRendererNull, flags));
        ASSERT_NE(client, nullptr);
        GfxBuffer* vertices = client->CreateVertexBuffer();
        // Null data with a size gives the buffer its 16 bytes without contents, so the 8 bytes the
        // job asks for fit.
        client->UpdateBuffer(vertices, kGfxBufferModeDynamic, kGfxBufferLabelDefault, 16, nullptr, 0);
        GeometryJobData data;
        GeometryJobInstruction job;
        job.data = &data;
        job.vertexBuffer = vertices;
        job.vertexSize = 8;
        job.fence = client->CreateGeometryJobFence();
        client->ScheduleGeometryJobsInternal(&NoJob, &job, 1);
        // Of these three calls the first alone reaches the real device: the second repeats a fence
        // already put, and 0 is no fence.
        client->PutGeometryJobFence(job.fence);
        client->PutGeometryJobFence(job.fence);
        client->PutGeometryJobFence(0);
        job.fence = client->CreateGeometryJobFence();
        client->ScheduleGeometryJobsInternal(&NoJob, &job, 1);
        // Ending the frame retires the fence that is still open, so the later put of the same
        // fence has nothing left to send.
        client->EndGeometryJobFrame();
        client->PutGeometryJobFence(job.fence);
        client->FinishRendering();
        EXPECT_EQ(factory.CountPrefix("PutGeometryJobFence"), 1u) << flags;
        // One write was opened by each of the two schedules. The second is closed as well,
        // although the put for its fence never reached the device.
        EXPECT_EQ(factory.CountPrefix("EndBufferWrite vertex 8"), 2u) << "each write closed once";
        client->DeleteBuffer(vertices);
    }
}

TEST(ThreadedDeviceClient, MeshDataHandedOverWithASharedUpdateIsReleasedAfterTheUpdateRan)
{
    for (uint32_t flags : {static_cast<uint32_t>(kGfxCreateThreaded), 0u})
    {
        Factory factory;
        std::unique_ptr<GfxDevice> client(CreateClientGfxDevice(kGfxRendererNull, flags));
        ASSERT_NE(client, nullptr);
        SharedMeshData* data = SharedMeshData::Create();
        // The count goes to 2: one reference is handed over with the release below, and the other
        // keeps the object alive so that its count can be read afterwards.
        data->AddRef();
        // Static storage keeps the bytes readable however late the worker gets to the update.
        static const uint8_t kBytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        GfxBuffer* buffer = client->CreateVertexBuffer();
        client->UpdateBuffer(buffer, kGfxBufferModeImmutable, kGfxBufferLabelDefault, sizeof(kBytes), kBytes, 1);
        client->ReleaseSharedMeshData(data);
        client->FinishRendering();
        EXPECT_EQ(data->GetRefCount(), 1) << flags;
        ASSERT_EQ(factory.made->sharedMeshDataReleases, 1) << flags;
        const auto update =
            std::find_if(factory.journal.begin(), factory.journal.end(),
                         [](const std::string& line) { return line.rfind("UpdateBuffer vertex", 0) == 0; });
        const auto release = std::find(factory.journal.begin(), factory.journal.end(), "ReleaseSharedMeshData");
        // Compares positions in the journal. Had the update been missing, its iterator would be
        // the end and the check would fail too.
        EXPECT_LT(update, release) << flags;
        client->DeleteBuffer(buffer);
        data->Release();
    }
}

// Work handed to ExecuteAsync holds its own reference; the caller's is dropped only after the
// commands it wrote before, which may still use the object.
struct AsyncHeader : ThreadSharedObject
{
};

TEST(ThreadedDeviceClient, AnAsyncCommandHeaderIsReleasedAfterTheCommandsWrittenBeforeIt)
{
    for (uint32_t flags : {static_cast<uint32_t>(kGfxCreateThreaded), 0u})
    {
        Factory factory;
        std::unique_ptr<GfxDevice> client(CreateClientGfxDevice(kGfxRendererNull, flags));
        ASSERT_NE(client, nullptr);
        // The header is allocated under a memory label, and the final Release has to name the same
        // one.
        AsyncHeader* header = ORVANE_NEW(AsyncHeader, kMemTempJobAlloc)();
        header->AddRef();
        // Serves as a visible command written before the release, so that the journal can show the
        // order of the two.
        client->SetStereoTarget(1);
        client->ReleaseAsyncCommandHeader(header);
        client->FinishRendering();
        EXPECT_EQ(header->GetRefCount(), 1) << flags;
        const auto marker = std::find_if(factory.journal.begin(), factory.journal.end(),
                                         [](const std::string& line) { return line.rfind("SetStereoTarget", 0) == 0; });
        const auto release = std::find(factory.journal.begin(), factory.journal.end(), "ReleaseAsyncCommandHeader");
        // Without this check a missing release would pass the comparison below, since the marker
        // also comes before the end iterator.
        ASSERT_NE(release, factory.journal.end()) << flags;
        EXPECT_LT(marker, release) << flags;
        header->Release(kMemTempJobAlloc);
    }
}

TEST(ThreadedDeviceClient, NativeTexturesReachTheRealDeviceInOrderAndSharedDataIsReleasedThere)
{
    for (uint32_t flags : {static_cast<uint32_t>(kGfxCreateThreaded), 0u})
    {
        Factory factory;
        std::unique_ptr<GfxDevice> client(CreateClientGfxDevice(kGfxRendererNull, flags));
        ASSERT_NE(client, nullptr);
        client->RegisterNativeTexture(TextureID(91), 0x5150, kTexDimCUBE);
        // Asked with no finish in between: the answer must already reflect the registration, and
        // after the unregistering it must be 0.
        EXPECT_EQ(client->GetNativeTexturePointer(TextureID(91)), 0x5150) << flags;
        client->UnregisterNativeTexture(TextureID(91));
        EXPECT_EQ(client->GetNativeTexturePointer(TextureID(91)), 0) << flags;
        ASSERT_EQ(factory.made->nativeTextures.size(), 1u);
        EXPECT_EQ(factory.made->nativeTextures[0].dimension, kTexDimCUBE);
        EXPECT_EQ(factory.made->unregisteredNativeTextures.size(), 1u);

        auto* data = new SharedTextureData(4, 4, kTexFormatRGBA32, 64, 1, 1, false, true);
        data->AddRef();
        client->ReleaseSharedTextureData(data);
        client->FinishRendering();
        // Created with one reference and given a second, the data is left with the test's own
        // after the client's release has run.
        EXPECT_EQ(data->GetRefCount(), 1) << flags;
        data->Release();
    }
}

// Remembers the name of the thread the device was told it was created on.
class NamingDevice : public RecordingGfxDevice
{
public:
    using RecordingGfxDevice::RecordingGfxDevice;
    // Runs on whichever thread the client chooses and notes that thread's name beside the flag it
    // was passed, so the test can match the two. It replaces the recording, so no journal line is
    // written for it.
    void OnDeviceCreated(bool callingFromRenderThread) override
    {
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof(name));
        created.emplace_back(name, callingFromRenderThread);
    }
    // One entry per call, in call order: the thread's name, then the flag.
    std::vector<std::pair<std::string, bool>> created;
};

TEST(ThreadedDeviceClient, TheWorkerThreadIsNamedAndFirstRunsTheDeviceCreation)
{
    NamingDevice* made = nullptr;
    // Factory makes plain recording devices, so this test installs its own hook for the naming
    // kind and undoes it itself at the end.
    SetRealGfxDeviceFactoryForTests(
        [&made](GfxDeviceRenderer, bool)
        {
            made = new NamingDevice();
            return made;
        });
    {
        auto client = MakeThreadedClient();
        ASSERT_NE(client, nullptr);
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(client->GetWorker()->HasThread());
        // The worker's thread first (the platform keeps 15 characters of its name), then the
        // client's on this thread.
        ASSERT_EQ(made->created.size(), 2u);
        EXPECT_EQ(made->created[0], std::make_pair(std::string("OrvaneGfxDevice"), true));
        EXPECT_FALSE(made->created[1].second);
    }
    SetRealGfxDeviceFactoryForTests(nullptr);
    SetGfxThreadingMode(kGfxThreadingModeDirect);
}

TEST(ThreadedDeviceClient, TwoPresentsCarryOneSignalAndTheNextFrameWaitsOnce)
{
    Factory factory;
    auto client = MakeThreadedClient();
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->GetPresentMode(), GfxDevice::kPresentAfterDraw);
    // Nothing has been presented yet, so this first frame must not wait for a signal.
    client->BeginFrame();
    client->EndFrame();
    client->PresentFrame();
    client->PresentFrame();
    client->BeginFrame(); // takes the one signal
    // The wait in BeginFrame is satisfied by the one signal; the finish makes sure that both
    // presents have run before the worker's state is read.
    client->FinishRendering();
    EXPECT_EQ(client->GetWorker()->GetLastPresentedFrame(), 2);
    // A second signal would still be pending here.
    EXPECT_FALSE(client->GetWorker()->PollEvent(GfxDeviceWorker::kEventPresented));
    EXPECT_EQ(factory.CountPrefix("PresentFrame"), 2u);
}

TEST(ThreadedDeviceClient, CPUFencesWaitForExecutedFencesAndRefuseFutureOnes)
{
    Factory factory;
    auto client = MakeThreadedClient();
    ASSERT_NE(client, nullptr);
    CapturedLog log;
    // This fence has not been inserted, so waiting for it could never end. The client has to
    // report it and return.
    client->WaitOnCPUFence(client->GetNextCPUFence());
    EXPECT_EQ(log.Count("CPU fence is invalid or very old!"), 1u);
    const uint32_t fence = client->InsertCPUFence();
    EXPECT_EQ(fence, 1u);
    EXPECT_EQ(client->GetNextCPUFence(), 2u);
    client->WaitOnCPUFence(fence);               // returns once the worker ran it
    client->WaitOnCPUFence(fence);               // already done
    // 1 - 0x80000001 wraps to 0x80000000. Seen from fence 1 that lies more than half the 32-bit
    // range back, where an old fence can no longer be told from a future one, so it is reported.
    client->WaitOnCPUFence(fence - 0x80000001u); // so old that the difference wrapped
    EXPECT_EQ(log.Count("CPU fence is invalid or very old!"), 2u);
}

TEST(ThreadedDeviceClient, NestedOwnershipSendsOneAcquireAndOneRelease)
{
    Factory factory;
    auto client = MakeThreadedClient();
    ASSERT_NE(client, nullptr);
    // The counters may have moved during start-up, so the test compares differences and not
    // totals.
    const int acquires = factory.made->ownershipAcquires;
    const int releases = factory.made->ownershipReleases;
    client->AcquireThreadOwnership();
    // The nested call must only raise a depth: the client stays out of serializing until the
    // second release brings it back down.
    client->AcquireThreadOwnership();
    EXPECT_FALSE(client->IsSerializing());
    EXPECT_TRUE(IsRealGfxDeviceThreadOwner());
    client->ReleaseThreadOwnership();
    EXPECT_FALSE(client->IsSerializing());
    client->ReleaseThreadOwnership();
    EXPECT_TRUE(client->IsSerializing());
    // This thread takes the device once and the worker gives it up once, and back.
    EXPECT_EQ(factory.made->ownershipAcquires - acquires, 2);
    EXPECT_EQ(factory.made->ownershipReleases - releases, 2);
    EXPECT_FALSE(IsRealGfxDeviceThreadOwner());
}

TEST(ThreadedDeviceClient, BufferWritesOfNothingOrPastTheBufferReachNoDevice)
{
    Factory factory;
    auto client = MakeThreadedClient();
    ASSERT_NE(client, nullptr);
    GfxBuffer* buffer = client->CreateVertexBuffer();
    client->UpdateBuffer(buffer, kGfxBufferModeDynamic, kGfxBufferLabelDefault, 64, nullptr, 0);
    // An offset and size of 0 ask for the whole 64 bytes. Ending with 0 bytes written then leaves
    // nothing to send.
    ASSERT_NE(client->BeginBufferWrite(buffer, 0, 0), nullptr); // the whole buffer
    client->EndBufferWrite(buffer, 0);
    CapturedLog log;
    // 60 + 16 = 76 runs past the 64 bytes. The call reports it but still returns memory for 16
    // bytes, so a caller that does not check can write without harm to the buffer.
    auto* range = static_cast<uint8_t*>(client->BeginBufferWrite(buffer, 60, 16));
    ASSERT_NE(range, nullptr);
    std::memset(range, 1, 16);
    client->EndBufferWrite(buffer, 16);
    client->FinishRendering();
    EXPECT_EQ(log.Count("Illegal offset/size in BeginBufferWrite()"), 1u);
    EXPECT_EQ(factory.CountPrefix("BeginBufferWrite"), 0u);
    EXPECT_EQ(factory.CountPrefix("EndBufferWrite"), 0u);
    client->DeleteBuffer(buffer);
}

// ---- The stream read by a worker on this thread ----

struct RawStream
{
    // Grows as commands are written, so a test can record a whole stream before a worker exists to
    // read it.
    ThreadedStreamBuffer recording{ThreadedStreamBuffer::kModeGrowable, 0};
    ThreadedStreamBuffer view;
    // Hands over the address and size as they are now, so it has to come after the last write; a
    // command recorded later would not be in the view.
    void Finish() { view.CreateReadOnly(recording.GetBuffer(), recording.GetCurrentSize()); }
};

TEST(ThreadedDeviceWorker, AnUnassignedIdIsReportedWithTheLastOneAndTheNextCommandRuns)
{
    Factory factory;
    RawStream raw;
    GfxCmd::InvalidateState::Write(raw.recording);
    // Writes a bare id with no arguments. The worker cannot know the length of an unknown command,
    // so the next one has to follow directly for reading to continue in step.
    raw.recording.WriteValueType<int32_t>(10002);
    GfxCmd::SetViewport::Write(raw.recording, RectInt(1, 2, 3, 4));
    raw.recording.WriteValueType<int32_t>(10200);
    GfxCmd::Quit::Write(raw.recording);
    GfxCmd::SetViewport::Write(raw.recording, RectInt(9, 9, 9, 9));
    raw.Finish();
    GfxDeviceWorker worker(4, &raw.view);
    ASSERT_NE(worker.Startup(kGfxRendererNull, false, false), nullptr);
    CapturedLog log;
    worker.Run();
    EXPECT_TRUE(log.Contains("Gfx command not handled: 10002 (Last command: 10001)"));
    // The last command named is the viewport, 10023, which ran between the two unknown ids.
    EXPECT_TRUE(log.Contains("Gfx command not handled: 10200 (Last command: 10023)"));
    // Quit ends the loop before the last command is read.
    EXPECT_EQ(factory.journal, (Journal{"InvalidateState", "SetViewport 1 2 3 4"}));
    EXPECT_TRUE(worker.IsQuitting());
}

TEST(ThreadedDeviceWorker, OnlyASignalledPresentWakesTheNextFrame)
{
    Factory factory;
    RawStream raw;
    // The first argument asks for the signal and the last is the frame number. The frame is noted
    // for both presents, the signal given only for the second.
    GfxCmd::PresentFrame::Write(raw.recording, GfxCmd::PresentArgs{0, 0, {0, 0}, 1});
    GfxCmd::PresentFrame::Write(raw.recording, GfxCmd::PresentArgs{1, 0, {0, 0}, 2});
    raw.Finish();
    GfxDeviceWorker worker(4, &raw.view);
    ASSERT_NE(worker.Startup(kGfxRendererNull, false, false), nullptr);
    // RunCommand takes a single command, which lets the test look at the event between the two
    // presents.
    worker.RunCommand(raw.view);
    EXPECT_FALSE(worker.PollEvent(GfxDeviceWorker::kEventPresented));
    EXPECT_EQ(worker.GetLastPresentedFrame(), 1);
    worker.RunCommand(raw.view);
    EXPECT_TRUE(worker.PollEvent(GfxDeviceWorker::kEventPresented));
    EXPECT_EQ(worker.GetLastPresentedFrame(), 2);
}

TEST(ThreadedDeviceWorker, AQueueSwitchReadsTheOtherQueueUntilItsClientIsReleased)
{
    Factory factory;
    RawStream second;
    GfxCmd::SetViewport::Write(second.recording, RectInt(5, 5, 5, 5));
    // The release ends the reading of this queue and sends the worker back to the main one. Its
    // null client means that there is no device to hand back.
    GfxCmd::ReleaseClientDevice::Write(second.recording, nullptr);
    second.Finish();
    RawStream main;
    // The stream carries the address of the view, so the second stream has to stay alive until Run
    // returns.
    GfxCmd::SwitchCommandQueue::Write(main.recording, &second.view);
    GfxCmd::InvalidateState::Write(main.recording);
    GfxCmd::Quit::Write(main.recording);
    main.Finish();
    GfxDeviceWorker worker(4, &main.view);
    ASSERT_NE(worker.Startup(kGfxRendererNull, false, false), nullptr);
    worker.Run();
    // The second queue's viewport comes first although the main queue holds a command of its own:
    // the switch takes effect before the next main command is read.
    EXPECT_EQ(factory.journal, (Journal{"SetViewport 5 5 5 5", "InvalidateState"}));
}

TEST(ThreadedDeviceWorker, AReleasedClientIsHandedBackOnlyWhenTheWorkerRunsOnItsOwnThread)
{
    ASSERT_TRUE(Thread::CurrentThreadIsMainThread());
    GfxDeviceThreadedClientManager& manager = GfxDeviceThreadedClientManager::Get();
    // Made without a real device, since the worker and the manager are only given their addresses
    // here.
    GfxDeviceClient secondary(true, kGfxCreateNoRealDevice);
    GfxDeviceClient unknown(true, kGfxCreateNoRealDevice);
    for (const bool ownThread : {false, true})
    {
        Factory factory;
        // In the second pass the device is still reserved from the first, because a worker running
        // on this thread did not release it.
        manager.ReserveClientDevice(&secondary);
        RawStream main;
        GfxCmd::ReleaseClientDevice::Write(main.recording, &unknown); // never reserved: ignored
        GfxCmd::ReleaseClientDevice::Write(main.recording, &secondary);
        GfxCmd::Quit::Write(main.recording);
        main.Finish();
        GfxDeviceWorker worker(4, &main.view);
        ASSERT_NE(worker.Startup(kGfxRendererNull, false, false), nullptr);
        if (ownThread)
        {
            std::thread thread([&worker] { worker.Run(); });
            // The join comes before the manager is asked, so the release has been completed by
            // then.
            thread.join();
        }
        else
            worker.Run();
        const std::vector<GfxDeviceClient*> released = manager.TakeReleasedDevices();
        EXPECT_EQ(released, ownThread ? std::vector<GfxDeviceClient*>{&secondary} : std::vector<GfxDeviceClient*>{})
            << ownThread;
        EXPECT_EQ(manager.IsReserved(&secondary), !ownThread);
    }
    EXPECT_TRUE(manager.TakeReleasedDevices().empty()) << "handed over once";
}

TEST(GfxCommandStream, AFiveCharacterNameIsSentWithLengthSixInEightBytes)
{
    // With no real device there is no worker to consume the stream, so this thread can read back
    // what the client wrote.
    GfxDeviceClient client(true, kGfxCreateNoRealDevice);
    client.SetTextureName(TextureID(3), "abcde");
    client.InvalidateState();
    // Makes the written commands available to the reader, so it has to come before the first read.
    client.SubmitCommands();
    ThreadedStreamBuffer& queue = *client.GetCommandQueue();
    int32_t id = 0;
    ASSERT_TRUE(queue.ReadValueType(id));
    EXPECT_EQ(id, kGfxCmd_SetTextureName);
    auto [texture, length] = GfxCmd::SetTextureName::Read(queue);
    EXPECT_EQ(texture, 3u);
    // Five characters and the terminating zero make 6. The bytes are padded to 8 to keep the
    // stream in whole words.
    EXPECT_EQ(length, 6u);
    const char* name = static_cast<const char*>(queue.ReserveRead(length));
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "abcde");
    // Reading the next id correctly shows that the 2 bytes of padding were skipped: had the reader
    // stopped after 6, this value would be out of step.
    ASSERT_TRUE(queue.ReadValueType(id));
    EXPECT_EQ(id, kGfxCmd_InvalidateState);
    queue.ReadReleaseData();
}
} // namespace ThreadedDeviceEdgeCaseTests
