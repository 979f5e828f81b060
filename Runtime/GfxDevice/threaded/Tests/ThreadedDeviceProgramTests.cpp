/*
 * Pushes one small vertex program through a client device twice, once with kGfxCreateThreaded and
 * once with flags 0, and compares what reached the recording device behind it. A test factory
 * supplies that device, which notes the calling thread and the program bytes. Each run gathers its
 * findings in a ProgramRun, and the test then checks that thread use differs while the property
 * values match.
 */
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Shaders/ShaderImpl/SubProgram.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace ThreadedDeviceProgramTests
{
class TestGpuProgram : public GpuProgram
{
public:
    void ApplyGpuProgram() override {}
};

// Makes a program for any text and remembers the thread that made it.
class ProgramDevice : public RecordingGfxDevice
{
public:
    GpuProgram* CreateGpuProgram(int, const std::vector<uint8_t>& data, CreateGpuProgramOutput&) override
    {
        createdOn = std::this_thread::get_id();
        source.assign(data.begin(), data.end());
        return new TestGpuProgram();
    }
    std::thread::id createdOn;
    std::vector<uint8_t> source;
};

struct ProgramRun
{
    std::vector<uint8_t> values;
    bool programOnOtherThread = false;
    bool vertexActive = false;
    // Starts as the opposite of the expected result, so a run that returns early fails the check
    // instead of passing by default.
    bool fragmentActive = true;
};

ProgramRun RunThroughClient(uint32_t flags)
{
    ProgramDevice* made = nullptr;
    SetRealGfxDeviceFactoryForTests(
        [&made](GfxDeviceRenderer, bool)
        {
            made = new ProgramDevice();
            return made;
        });
    ProgramRun run;
    {
        std::unique_ptr<GfxDevice> client(CreateClientGfxDevice(kGfxRendererNull, flags));
        EXPECT_NE(client, nullptr);
        if (!client)
            return run;
        SetGfxDevice(client.get());
        const char kText[] = "program text";
        auto sub = std::make_unique<Prismel::SubProgram>(
            kShaderGpuProgramGLES3, std::vector<uint8_t>(kText, kText + std::strlen(kText)), nullptr);
        sub->EnsureCompiled();
        EXPECT_NE(sub->GetGpuProgram(), nullptr);
        // The braces fill only the first two slots; the rest, including the fragment slot, become
        // null.
        Prismel::SubProgram* programs[kShaderTypeCount] = {nullptr, sub.get()};
        ShaderPropertySheet local;
        client->SetShadersMainThread(programs, &local, nullptr);
        run.vertexActive = client->IsShaderActive(kShaderVertex);
        run.fragmentActive = client->IsShaderActive(kShaderFragment);
        // The fields of made are read from this thread below, so the submitted work has to be
        // finished first.
        client->FinishRendering();
        // strlen leaves out the terminator, so both sides hold 12 bytes.
        EXPECT_EQ(made->source, std::vector<uint8_t>(kText, kText + std::strlen(kText)));
        run.programOnOtherThread = made->createdOn != std::this_thread::get_id();
        EXPECT_EQ(made->Shaders().size(), 1u);
        // EXPECT_EQ does not stop the function, so indexing needs its own guard.
        if (!made->Shaders().empty())
        {
            EXPECT_EQ(made->Shaders()[0].programs[kShaderVertex], sub->GetGpuProgram());
            EXPECT_EQ(made->Shaders()[0].programs[kShaderFragment], nullptr);
            run.values = made->Shaders()[0].values[kShaderVertex];
        }
        // Released while the client is still alive and current; the global pointer is then cleared
        // before unique_ptr destroys the client.
        sub.reset();
        client->FinishRendering();
        SetGfxDevice(nullptr);
    }
    SetRealGfxDeviceFactoryForTests(nullptr);
    SetGfxThreadingMode(kGfxThreadingModeDirect);
    return run;
}

TEST(ThreadedDeviceClient, ProgramsAreMadeByTheWorkerAndTheirValuesTravelPrepared)
{
    const ProgramRun threaded = RunThroughClient(kGfxCreateThreaded);
    const ProgramRun direct = RunThroughClient(0);
    EXPECT_TRUE(threaded.programOnOtherThread);
    EXPECT_FALSE(direct.programOnOtherThread);
    // Without this, two empty vectors would satisfy the equality check below.
    EXPECT_FALSE(threaded.values.empty());
    EXPECT_EQ(threaded.values, direct.values);
    EXPECT_TRUE(threaded.vertexActive);
    EXPECT_FALSE(threaded.fragmentActive);
}
} // namespace ThreadedDeviceProgramTests
