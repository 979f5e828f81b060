// Compute on the OpenGL ES device: kernels dispatched on Mesa writing storage buffers and
// counting with atomic counters that share one staging buffer; over the scripted driver, the
// barriers a dispatch leaves pending, failures, constant buffers and the stereo draw buffer.
#include "Runtime/GfxDevice/opengles/ComputeGLES.h"

#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/FakeGfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/LogRecorderGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/RealGfxDeviceGLES.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace
{
// Each invocation writes i * i + 1 into its element and counts itself.
std::string CountingKernel(bool desktop)
{
    return std::string(desktop ? "#version 430\n" : "#version 310 es\n") +
           "layout(local_size_x = 8) in;\n"
           "layout(std430, binding = 0) buffer Values { uint values[]; };\n"
           "layout(binding = 0, offset = 0) uniform atomic_uint counted;\n"
           "void main() {\n"
           "  uint i = gl_GlobalInvocationID.x;\n"
           "  values[i] = i * i + 1u;\n"
           "  atomicCounterIncrement(counted);\n"
           "}\n";
}

class ComputeRealGLES : public ::testing::TestWithParam<GfxDeviceLevelGL>
{
protected:
    void SetUp() override
    {
        if (!gpu.Start(GetParam()))
            GTEST_SKIP() << "no context of level " << GetParam();
        device = gpu.device.get();
        if (!GetGraphicsCaps().hasComputeShaders)
            GTEST_SKIP() << "no compute at level " << device->GetDeviceLevel();
        const std::string source = CountingKernel(IsGfxLevelCore(device->GetDeviceLevel()));
        kernel = device->CreateComputeProgram(reinterpret_cast<const unsigned char*>(source.data()), source.size());
        ASSERT_NE(kernel, nullptr);
    }
    void TearDown() override
    {
        if (!device)
            return;
        for (ComputeBufferID id : ids)
            device->DestroyComputeBuffer(id);
        device->DestroyComputeProgram(kernel);
    }

    ComputeBufferID Buffer(uint32_t count, uint32_t flags)
    {
        ids.push_back(device->CreateComputeBufferID());
        device->CreateComputeBuffer(ids.back(), count, 4, flags);
        return ids.back();
    }
    // The counter value, copied into a scratch buffer and read back.
    uint32_t CounterOf(ComputeBufferID buffer)
    {
        if (scratch.m_ID == 0)
            scratch = Buffer(1, 0);
        device->CopyComputeBufferCount(buffer, scratch, 0);
        uint32_t value = 0xDEADBEEF;
        EXPECT_TRUE(device->GetComputeBufferData(scratch, &value, 4));
        return value;
    }

    RealGfxDeviceGLES gpu;
    GfxDeviceGLES* device = nullptr;
    ComputeProgramGLES* kernel = nullptr;
    std::vector<ComputeBufferID> ids;
    ComputeBufferID scratch;
};

TEST_P(ComputeRealGLES, ADispatchWritesTheStorageBufferAndCountsFromTheCounterValue)
{
    const ComputeBufferID values = Buffer(16, kComputeBufferCounter);
    device->SetComputeBufferCounterValue(values, 100);
    device->SetComputeBuffer(values, 0, 0, 0, false, false, true);
    device->DispatchComputeProgram(kernel, 2, 1, 1);
    uint32_t out[16] = {};
    ASSERT_TRUE(device->GetComputeBufferData(values, out, sizeof(out)));
    for (uint32_t i = 0; i < 16; ++i)
        EXPECT_EQ(out[i], i * i + 1) << i;
    EXPECT_EQ(CounterOf(values), 116u);

    // Bound again with a reset, the count starts from zero.
    device->SetComputeBuffer(values, 0, 0, 0, true, false, true);
    device->DispatchComputeProgram(kernel, 1, 1, 1);
    EXPECT_EQ(CounterOf(values), 8u);
    EXPECT_EQ(device->GetApi().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_P(ComputeRealGLES, TwoCountersTakingTheSameSlotInTurnKeepTheirOwnValues)
{
    const ComputeBufferID first = Buffer(8, kComputeBufferAppend);
    const ComputeBufferID second = Buffer(8, kComputeBufferAppend);
    device->SetComputeBufferCounterValue(first, 5);
    device->SetComputeBufferCounterValue(second, 9);
    device->SetComputeBuffer(first, 0, 0, 0, false, false, true);
    device->DispatchComputeProgram(kernel, 1, 1, 1); // first: 5 + 8
    device->SetComputeBuffer(second, 0, 0, 0, false, false, true);
    device->DispatchComputeProgram(kernel, 1, 1, 1); // second: 9 + 8
    device->SetComputeBuffer(first, 0, 0, 0, false, false, true);
    device->DispatchComputeProgram(kernel, 1, 1, 1); // first again: 13 + 8
    EXPECT_EQ(CounterOf(first), 21u);
    EXPECT_EQ(CounterOf(second), 17u);
}

INSTANTIATE_TEST_SUITE_P(Levels, ComputeRealGLES, ::testing::Values(kGfxLevelES31AEP, kGfxLevelCore45),
                         [](const ::testing::TestParamInfo<GfxDeviceLevelGL>& info)
                         { return "Level" + std::to_string(static_cast<int>(info.param)); });

// ---- Over the scripted driver ----

using ComputeFakeGLES = GfxDeviceFakeGLES;

TEST_F(ComputeFakeGLES, ADispatchLeavesBufferUpdateBarriersPending)
{
    Start();
    ASSERT_TRUE(GetGraphicsCaps().hasComputeShaders);
    const ComputeBufferID id = device->CreateComputeBufferID();
    device->CreateComputeBuffer(id, 4, 4, 0);
    const uint32_t data[4] = {1, 2, 3, 4};
    device->SetComputeBufferData(id, data, sizeof(data));
    const uint32_t bufferUpdate = 0x200; // GL_BUFFER_UPDATE_BARRIER_BIT
    ASSERT_NE(device->GetState().pendingBarriers & bufferUpdate, 0u);
    const std::string source = "#version 310 es\nlayout(local_size_x = 1) in;\nvoid main() {}\n";
    ComputeProgramGLES* kernel =
        device->CreateComputeProgram(reinterpret_cast<const unsigned char*>(source.data()), source.size());
    ASSERT_NE(kernel, nullptr);
    driver.ClearCalls();
    device->DispatchComputeProgram(kernel, 1, 1, 1);
    EXPECT_EQ(driver.Count("glMemoryBarrier"), 0);
    EXPECT_TRUE(driver.Called("glDispatchCompute(1,1,1)"));
    EXPECT_NE(device->GetState().pendingBarriers & bufferUpdate, 0u);
    EXPECT_EQ(device->GetState().barrierMask, 0x3C2Fu) << "the draw mask is back";
    device->DestroyComputeProgram(kernel);
    EXPECT_EQ(kernel, nullptr);
    device->DestroyComputeBuffer(id);
}

TEST_F(ComputeFakeGLES, AKernelThatDoesNotLinkGivesNoProgram)
{
    Start();
    driver.linkStatus = 0;
    LogRecorderGLES log;
    const std::string source = "#version 310 es\nvoid main() {}\n";
    EXPECT_EQ(device->CreateComputeProgram(reinterpret_cast<const unsigned char*>(source.data()), source.size()),
              nullptr);
    EXPECT_EQ(log.Count("ERROR: Unable to link compute shader!"), 1);
}

TEST_F(ComputeFakeGLES, WithoutComputeNothingIsMade)
{
    Start(kGfxLevelES3);
    ASSERT_FALSE(GetGraphicsCaps().hasComputeShaders);
    const std::string source = "#version 310 es\nvoid main() {}\n";
    EXPECT_EQ(device->CreateComputeProgram(reinterpret_cast<const unsigned char*>(source.data()), source.size()),
              nullptr);
    const uint32_t sizes[2] = {16, 32};
    ComputeBufferID handles[2] = {ComputeBufferID(7), ComputeBufferID(8)};
    device->CreateComputeConstantBuffers(2, sizes, handles);
    EXPECT_EQ(handles[0].m_ID, 0u);
    EXPECT_EQ(handles[1].m_ID, 0u);
    const ComputeBufferID id = device->CreateComputeBufferID();
    device->CreateComputeBuffer(id, 4, 4, 0);
    uint32_t out = 0;
    EXPECT_FALSE(device->GetComputeBufferData(id, &out, 4));
}

TEST_F(ComputeFakeGLES, ConstantBuffersUploadOnlyWhatIsDirtyAndBindWhatHasABindPoint)
{
    Start();
    const uint32_t sizes[3] = {16, 16, 16};
    ComputeBufferID handles[3];
    device->CreateComputeConstantBuffers(3, sizes, handles);
    for (const ComputeBufferID& handle : handles)
        EXPECT_NE(handle.m_ID, 0u);
    std::vector<uint8_t> data(48, 1);
    const uint32_t offsets[3] = {0, 16, 32};
    const int bindPoints[3] = {2, -1, 5};
    driver.ClearCalls();
    device->UpdateComputeConstantBuffers(3, handles, 0x1 | 0x2, data.data(), sizes, offsets, bindPoints);
    EXPECT_EQ(driver.Count("glBufferData") + driver.Count("glBufferSubData"), 1) << "buffer 1 has no bind point";
    const std::vector<std::string> binds = driver.CallsOf({"glBindBufferBase"});
    ASSERT_EQ(binds.size(), 2u);
    EXPECT_EQ(binds[0].rfind("glBindBufferBase(35345,2,", 0), 0u); // GL_UNIFORM_BUFFER
    EXPECT_EQ(binds[1].rfind("glBindBufferBase(35345,5,", 0), 0u);
    device->DestroyComputeConstantBuffers(3, handles);
    EXPECT_EQ(handles[2].m_ID, 0u);
}

TEST_F(ComputeFakeGLES, ACounterPastTheStagingBufferIsNotBound)
{
    Start();
    const ComputeBufferID id = device->CreateComputeBufferID();
    device->CreateComputeBuffer(id, 4, 4, kComputeBufferAppend);
    driver.ClearCalls();
    device->SetComputeBuffer(id, 1, 0, 1024, false, false, true);
    EXPECT_EQ(driver.CallsOf({"glBindBufferBase"}).size(), 1u) << "the storage buffer only";
    device->SetComputeBuffer(id, 1, 0, 1020, false, false, true);
    EXPECT_EQ(driver.Count("glCopyBufferSubData"), 1) << "its own counter into the last slot";
    device->DestroyComputeBuffer(id);
}

struct StereoCase
{
    GfxDeviceLevelGL level;
    int stereo; // GL_STEREO's answer
    const char* expected;
};

class StereoFakeGLES : public GfxDeviceFakeGLES, public ::testing::WithParamInterface<StereoCase>
{
};

TEST_P(StereoFakeGLES, EachEyeDrawsIntoItsBackBufferOnAStereoWindowOnly)
{
    driver.integers[0x0C33] = GetParam().stereo;
    Start(GetParam().level);
    device->SetStereoTarget(1);
    const std::vector<std::string> right = driver.CallsOf({"glDrawBuffer", "glDrawBuffers"});
    device->SetStereoTarget(0);
    const std::vector<std::string> both = driver.CallsOf({"glDrawBuffer", "glDrawBuffers"});
    if (!*GetParam().expected)
    {
        EXPECT_TRUE(both.empty());
        return;
    }
    ASSERT_EQ(right.size(), 1u);
    EXPECT_EQ(right[0], GetParam().expected);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[1], "glDrawBuffer(1026)"); // GL_BACK_LEFT
}

INSTANTIATE_TEST_SUITE_P(Windows, StereoFakeGLES,
                         ::testing::Values(StereoCase{kGfxLevelCore45, 1, "glDrawBuffer(1027)"},
                                           StereoCase{kGfxLevelCore45, 0, ""}, StereoCase{kGfxLevelES31AEP, 1, ""}));
} // namespace
