// The asynchronous texture uploads through the threaded client: both steps travel the command
// stream and run on the worker's real device, in order with the draws; the synchronous one
// returns only when the worker has run it. Without a worker the client calls the device.
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Graphics/AsyncFence.h"
#include "Runtime/Graphics/AsyncUploadManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace ThreadedAsyncUploadTests
{
namespace
{
// Records the upload steps it is asked for and the thread that asked.
class UploadDevice : public RecordingGfxDevice
{
public:
    void AsyncResourceUpload(int timeSliceMs, int bufferSizeMB) override
    {
        ranOn = std::this_thread::get_id();
        steps.push_back("async " + std::to_string(timeSliceMs) + " " + std::to_string(bufferSizeMB));
    }
    void SyncAsyncResourceUpload(const AsyncFence& fence, int bufferSizeMB) override
    {
        ranOn = std::this_thread::get_id();
        steps.push_back("sync " + std::to_string(fence.version) + " " + std::to_string(bufferSizeMB) +
                        (fence.instruction == kInstruction ? " same fence" : " other fence"));
    }
    static inline FileTextureUploadInstruction s_Instruction;
    static inline FileTextureUploadInstruction* const kInstruction = &s_Instruction;
    std::thread::id ranOn;
    std::vector<std::string> steps;
};

struct UploadRun
{
    std::vector<std::string> afterSync;
    std::vector<std::string> afterFinish;
    bool onOtherThread = false;
};

UploadRun RunThroughClient(uint32_t flags)
{
    UploadDevice* made = nullptr;
    SetRealGfxDeviceFactoryForTests(
        [&made](GfxDeviceRenderer, bool)
        {
            made = new UploadDevice();
            return made;
        });
    UploadRun run;
    {
        std::unique_ptr<GfxDevice> client(CreateClientGfxDevice(kGfxRendererNull, flags));
        EXPECT_NE(client, nullptr);
        if (!client)
            return run;
        SetGfxDevice(client.get());
        client->AsyncResourceUpload(2, 4);
        AsyncFence fence;
        fence.instruction = UploadDevice::kInstruction;
        fence.version = 7;
        client->SyncAsyncResourceUpload(fence, 8);
        // The synchronous step has run when it returns: no finish is needed to see it.
        run.afterSync = made->steps;
        client->AsyncResourceUpload(3, 16);
        client->FinishRendering();
        run.afterFinish = made->steps;
        run.onOtherThread = made->ranOn != std::this_thread::get_id();
        SetGfxDevice(nullptr);
    }
    SetRealGfxDeviceFactoryForTests(nullptr);
    SetGfxThreadingMode(kGfxThreadingModeDirect);
    return run;
}
} // namespace

TEST(ThreadedDeviceClient, AsynchronousUploadsRunOnTheWorkersDeviceInStreamOrder)
{
    const std::vector<std::string> first = {"async 2 4", "sync 7 8 same fence"};
    const std::vector<std::string> all = {"async 2 4", "sync 7 8 same fence", "async 3 16"};
    const UploadRun threaded = RunThroughClient(kGfxCreateThreaded);
    EXPECT_TRUE(threaded.onOtherThread);
    EXPECT_EQ(threaded.afterSync, first);
    EXPECT_EQ(threaded.afterFinish, all);
    const UploadRun direct = RunThroughClient(0);
    EXPECT_FALSE(direct.onOtherThread);
    EXPECT_EQ(direct.afterSync, first);
    EXPECT_EQ(direct.afterFinish, all);
}
} // namespace ThreadedAsyncUploadTests
