// Compute on the OpenGL ES device: kernels dispatched on Mesa writing storage buffers and
// counting with atomic counters that share one staging buffer; over the scripted driver, the
// barriers a dispatch leaves pending, failures, constant buffers and the stereo draw buffer.
#include "Runtime/GfxDevice/opengles/ComputeGLES.h"

#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/FakeGfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/LogRecorderGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/RealGfxDeviceGLES.h"
#include "Runtime/Shaders/ComputeShader.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace
{
// Each invocation writes i * i + 1 into its element and counts itself.
std::string CountingKernel(bool desktop)
{
    // GLSL wants the version directive ahead of everything else, so it is chosen before the shared
    // body is appended. With a local size of 8, a dispatch of n groups in x writes elements 0 to
    // 8n - 1 and adds 8n to the counter: two groups need a buffer of 16 elements.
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

// Each test gets a new device at the level given by its parameter, with the counting kernel
// already built. Buffers made through Buffer() are destroyed in TearDown, while other programs,
// textures and constant buffers are left to the test that made them.
class ComputeRealGLES : public ::testing::TestWithParam<GfxDeviceLevelGL>
{
protected:
    // A skip or a failed assertion here keeps the test body from running, but TearDown still runs.
    // The device pointer is therefore set only after Start succeeds, and TearDown reads null as
    // nothing to undo.
    void SetUp() override
    {
        if (!gpu.Start(GetParam()))
            GTEST_SKIP() << "no context of level " << GetParam();
        device = gpu.device.get();
        if (!GetGraphicsCaps().hasComputeShaders)
            GTEST_SKIP() << "no compute at level " << device->GetGLDeviceLevel();
        // The shading language has to match the level the device reports after starting, so that
        // level is asked rather than the test parameter.
        const std::string source = CountingKernel(IsGfxLevelCore(device->GetGLDeviceLevel()));
        kernel = device->CreateComputeProgram(reinterpret_cast<const unsigned char*>(source.data()), source.size());
        ASSERT_NE(kernel, nullptr);
    }
    void TearDown() override
    {
        // Null here means Start failed and no buffer or kernel was made.
        if (!device)
            return;
        for (ComputeBufferID id : ids)
            device->DestroyComputeBuffer(id);
        device->DestroyComputeProgram(kernel);
    }

    // Makes a buffer of count elements of four bytes, one uint each, and records its ID so that
    // TearDown destroys it even when an assertion ends the test early.
    ComputeBufferID Buffer(uint32_t count, uint32_t flags)
    {
        ids.push_back(device->CreateComputeBufferID());
        device->CreateComputeBuffer(ids.back(), count, 4, flags);
        return ids.back();
    }
    // The counter value, copied into a scratch buffer and read back.
    uint32_t CounterOf(ComputeBufferID buffer)
    {
        // Made on first use and kept for later calls. It comes from Buffer(), so TearDown destroys
        // it with the others.
        if (scratch.m_ID == 0)
            scratch = Buffer(1, 0);
        device->CopyComputeBufferCount(buffer, scratch, 0);
        // The expectation below doesn't stop the test, so a read that writes nothing returns this
        // odd value instead of a believable count such as 0.
        uint32_t value = 0xDEADBEEF;
        EXPECT_TRUE(device->GetComputeBufferData(scratch, &value, 4));
        return value;
    }

    RealGfxDeviceGLES gpu;
    // Borrowed from gpu, which owns the device. It stays null when no context of the level could
    // be started.
    GfxDeviceGLES* device = nullptr;
    ComputeProgramGLES* kernel = nullptr;
    // Every buffer made through Buffer(), the scratch buffer included, in the order of creation.
    std::vector<ComputeBufferID> ids;
    ComputeBufferID scratch;
};

TEST_P(ComputeRealGLES, ADispatchWritesTheStorageBufferAndCountsFromTheCounterValue)
{
    // Sixteen elements, because the dispatch below runs two groups of eight invocations.
    const ComputeBufferID values = Buffer(16, kComputeBufferCounter);
    // A start other than zero shows that the dispatch counts on from the stored value: 100 + 16
    // invocations = 116.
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
    // One group counts to 8. Had the reset been ignored, the result would be 116 + 8 = 124.
    device->DispatchComputeProgram(kernel, 1, 1, 1);
    EXPECT_EQ(CounterOf(values), 8u);
    // GL keeps an error until it is asked for, so one query at the end covers the calls made since
    // the last query.
    EXPECT_EQ(device->GetApi().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_P(ComputeRealGLES, TwoCountersTakingTheSameSlotInTurnKeepTheirOwnValues)
{
    // Both buffers take storage slot 0 and the counter at offset 0, so binding one pushes the
    // other out. The count of the one pushed out has to be saved before the shared place is
    // overwritten. If it were lost, first would start from 5 again and end at 13, not 21.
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

// Every kind of resource adds its own amount to the result, so a missing or wrong binding shows up
// in the sum. Adding 0.5 before each conversion rounds to the nearest integer, since uint() cuts
// off the fraction and a texel of 7 may come back as slightly less than 7. Params has no binding
// in the source, so the test takes its bind point from the reflected kernel.
std::string ResourceKernel(bool desktop)
{
    return std::string(desktop ? "#version 430\n" : "#version 310 es\n") +
           "layout(local_size_x = 4) in;\n"
           "uniform uint base;\n"
           "uniform vec4 scale[2];\n"
           "layout(std140) uniform Params { vec4 offset; };\n"
           "layout(std430, binding = 2) buffer Values { uint values[]; };\n"
           "layout(binding = 0, offset = 0) uniform atomic_uint Values_counter;\n"
           "uniform highp sampler2D lookup;\n"
           "void main() {\n"
           "  uint i = gl_GlobalInvocationID.x;\n"
           "  float looked = texelFetch(lookup, ivec2(0, 0), 0).r * 255.0;\n"
           "  values[i] = base + i + uint(scale[1].x + 0.5) + uint(looked + 0.5) + uint(offset.x + 0.5);\n"
           "  atomicCounterIncrement(Values_counter);\n"
           "}\n";
}

TEST_P(ComputeRealGLES, AKernelsResourcesAreReflectedBoundAndDispatched)
{
    // The names are shared by the whole process and this test runs once per level, so they are set
    // up only if an earlier test hasn't done so.
    if (!Prismel::CommonPropertyNames::IsInitialized())
        Prismel::CommonPropertyNames::StaticInitialize();
    const std::string source = ResourceKernel(IsGfxLevelCore(device->GetGLDeviceLevel()));
    ComputeProgramGLES* program =
        device->CreateComputeProgram(reinterpret_cast<const unsigned char*>(source.data()), source.size());
    ASSERT_NE(program, nullptr);
    ComputeShaderKernel kernel;
    std::vector<ComputeShaderCB> constantBuffers;
    std::vector<ComputeShaderParam> uniforms;
    // The last argument is false for this first pass, which fills the empty lists from the linked
    // program. The second pass further down gives true and hands in lists that already have
    // entries.
    device->ResolveComputeProgramResources(program, kernel, constantBuffers, uniforms, false);

    // Looks a uniform up by name, as the order of reflection isn't relied on. The pointer leads
    // into the uniforms vector and is good only until that vector changes, so base and scale must
    // not be used after the clear() below.
    auto uniform = [&](const char* name) -> const ComputeShaderParam*
    {
        for (const ComputeShaderParam& param : uniforms)
            if (param.name == Prismel::FastPropertyName(name))
                return &param;
        return nullptr;
    };
    const ComputeShaderParam* base = uniform("base");
    const ComputeShaderParam* scale = uniform("scale");
    ASSERT_NE(base, nullptr);
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(base->type, Prismel::kShaderParamUInt);
    // A plain uint is one element of one row and one column, so the product is 1 whichever way the
    // three are split.
    EXPECT_EQ(base->arraySize * base->rowCount * base->colCount, 1);
    EXPECT_EQ(scale->arraySize, 2);
    EXPECT_EQ(scale->colCount, 4);
    ASSERT_EQ(constantBuffers.size(), 1u);
    EXPECT_EQ(constantBuffers[0].name, Prismel::FastPropertyName("Params"));
    // One vec4 takes 16 bytes under std140.
    EXPECT_EQ(constantBuffers[0].byteSize, 16);
    ASSERT_EQ(constantBuffers[0].params.size(), 1u);
    EXPECT_EQ(constantBuffers[0].params[0].name, Prismel::FastPropertyName("offset"));
    // The layout of a block is in constantBuffers, while the kernel's own list says where the
    // block is bound.
    ASSERT_EQ(kernel.cbs.size(), 1u);
    ASSERT_EQ(kernel.inBuffers.size(), 1u);
    EXPECT_EQ(kernel.inBuffers[0].name, Prismel::FastPropertyName("Values"));
    EXPECT_EQ(kernel.inBuffers[0].bindPoint, 2);
    // The atomic counter is reported as part of the Values entry, with the binding and offset
    // written in the shader, and not as a buffer of its own.
    EXPECT_EQ(kernel.inBuffers[0].counter.bindpoint, 0);
    EXPECT_EQ(kernel.inBuffers[0].counter.offset, 0);
    ASSERT_EQ(kernel.textures.size(), 1u);
    ASSERT_EQ(kernel.builtinSamplers.size(), 1u);
    EXPECT_EQ(kernel.builtinSamplers[0].sampler, static_cast<int>(kSamplerNone));

    // Values, the constant buffer, the texture and the written buffer with its counter.
    const uint32_t baseValue = 10;
    device->SetComputeUniform(program, *base, 4, &baseValue);
    // The kernel reads scale[1].x, which is the fifth float. An upload that covered only the first
    // vec4 would leave the 3 out of the sum.
    const float scales[8] = {0, 0, 0, 0, 3, 0, 0, 0};
    device->SetComputeUniform(program, *scale, sizeof(scales), scales);
    const uint32_t size = 16;
    ComputeBufferID handle;
    device->CreateComputeConstantBuffers(1, &size, &handle);
    const float offset[4] = {100, 0, 0, 0};
    const uint32_t start = 0;
    const int bindPoint = kernel.cbs[0].bindPoint;
    // The mask 1 marks the single buffer as dirty, so its 16 bytes are uploaded, and it is bound
    // at the point the kernel reported.
    device->UpdateComputeConstantBuffers(1, &handle, 1, reinterpret_cast<const uint8_t*>(offset), &size, &start,
                                         &bindPoint);
    const TextureID lookup(701);
    // The red byte 7 is sampled as 7 / 255 and scaled back to 7 in the kernel. The linear colour
    // space matters, since an sRGB decode would change the value.
    const uint8_t texel[4] = {7, 0, 0, 255};
    ASSERT_TRUE(
        device->UploadTexture2D(lookup, kTexDim2D, texel, 4, 1, 1, kTexFormatRGBA32, 1, 0, kTexColorSpaceLinear));
    const ComputeBufferID values = Buffer(4, kComputeBufferCounter);
    const int textureBindPoint = kernel.textures[0].bindPoint;
    // The low 16 bits hold the bind point and the high 16 bits the sampler. Casting before the
    // shift keeps the shift on an unsigned value.
    const uint32_t sampler = static_cast<uint32_t>(kernel.builtinSamplers[0].bindPoint) |
                             (static_cast<uint32_t>(kernel.builtinSamplers[0].sampler) << 16);
    const uint32_t target = static_cast<uint32_t>(kernel.inBuffers[0].bindPoint);
    // Passes one texture with its packed sampler, an empty group of buffers, and one written
    // buffer together with its counter binding.
    device->UpdateComputeResources(1, &lookup, &textureBindPoint, &sampler, 0, nullptr, nullptr, nullptr, 1, &values,
                                   nullptr, &target, &kernel.inBuffers[0].counter);
    device->DispatchComputeProgram(program, 1, 1, 1);
    uint32_t out[4] = {};
    ASSERT_TRUE(device->GetComputeBufferData(values, out, sizeof(out)));
    // The parts are base 10, scale 3, texel 7 and offset 100, which make 120, plus the invocation
    // index: 120, 121, 122, 123.
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(out[i], 120 + i) << i;
    EXPECT_EQ(CounterOf(values), 4u);

    // Resolved again: bind points are kept, a texture the program lacks goes with its sampler.
    ComputeShaderResource gone;
    // The extra entry goes to the front of both lists, because a texture and its sampler are
    // paired by index. If only the texture were removed, the sampler at index 0 would be the wrong
    // one for lookup.
    gone.name = Prismel::FastPropertyName("gone");
    kernel.textures.insert(kernel.textures.begin(), gone);
    kernel.builtinSamplers.insert(kernel.builtinSamplers.begin(), ComputeShaderBuiltinSampler{1, 5});
    // Emptied before the second pass, while the kernel and the constant buffers keep their entries
    // to be matched by name.
    uniforms.clear();
    device->ResolveComputeProgramResources(program, kernel, constantBuffers, uniforms, true);
    ASSERT_EQ(kernel.textures.size(), 1u);
    EXPECT_EQ(kernel.textures[0].name, Prismel::FastPropertyName("lookup"));
    EXPECT_EQ(kernel.builtinSamplers[0].sampler, static_cast<int>(kSamplerNone));
    EXPECT_EQ(kernel.inBuffers.size(), 1u);
    EXPECT_EQ(constantBuffers.size(), 1u) << "found by name, not added again";
    EXPECT_EQ(kernel.cbs.size(), 1u);

    device->DestroyComputeConstantBuffers(1, &handle);
    device->DeleteTexture(lookup);
    device->DestroyComputeProgram(program);
    EXPECT_EQ(device->GetApi().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_P(ComputeRealGLES, ADrawWritesTheStorageBufferInItsRandomWriteSlot)
{
    const bool desktop = IsGfxLevelCore(device->GetGLDeviceLevel());
    // Both stages live in one source, and the VERTEX and FRAGMENT defines select which part is
    // compiled.
    const std::string source = std::string(desktop ? "#version 430\n" : "#version 310 es\n") +
                               "#ifdef VERTEX\nin vec4 _glesVertex;\n"
                               "void main() { gl_Position = vec4(_glesVertex.xyz, 1.0); }\n#endif\n"
                               "#ifdef FRAGMENT\nprecision highp float;\n"
                               "layout(std430, binding = 0) buffer Hits { uint hits[]; };\nout vec4 color;\n"
                               "void main() { atomicAdd(hits[0], 1u); color = vec4(1.0); }\n#endif\n";
    RealGfxDeviceGLES::Program& counting = gpu.Build(source);
    ASSERT_TRUE(counting.program->IsSupported());
    // The storage block has to be reflected among the shader's buffer parameters, here as the only
    // one.
    ASSERT_EQ(counting.params.GetBufferParams().size(), 1u);
    // Each fragment counts, so one rejected by depth or culling would make the total too small.
    gpu.DisableDepthAndCulling();

    const ComputeBufferID hits = Buffer(1, 0);
    device->SetRandomWriteTargetBuffer(0, hits);
    device->SetShaders(counting.program.get(), &counting.params, nullptr);
    gpu.DrawCorners(counting, {-1, -1, 0, 1, -1, 0, -1, 1, 0, 1, 1, 0}); // every pixel once
    // The slot is released before the buffer is read back, so the write target doesn't stay bound
    // beyond this draw.
    device->ClearRandomWriteTargets();
    uint32_t count = 0;
    ASSERT_TRUE(device->GetComputeBufferData(hits, &count, 4));
    // The four corners cover the whole target, so the total is its width times its height.
    EXPECT_EQ(count, static_cast<uint32_t>(RealGfxDeviceGLES::kSize * RealGfxDeviceGLES::kSize));
}

// Runs every test of the fixture on one ES level and one desktop level. The name is built from the
// level's integer value because test names may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Levels, ComputeRealGLES, ::testing::Values(kGfxLevelES31AEP, kGfxLevelCore45),
                         [](const ::testing::TestParamInfo<GfxDeviceLevelGL>& info)
                         { return "Level" + std::to_string(static_cast<int>(info.param)); });

// ---- Over the scripted driver ----

using ComputeFakeGLES = GfxDeviceFakeGLES;

// A pending bit stands for a shader or buffer write that a later use may have to wait for. A
// dispatch that doesn't need this bit must neither issue its barrier nor drop it, or a later
// buffer update would go ahead without waiting.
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
    // Forgets the calls made by setup, so the counts below belong to the dispatch alone.
    driver.ClearCalls();
    device->DispatchComputeProgram(kernel, 1, 1, 1);
    EXPECT_EQ(driver.Count("glMemoryBarrier"), 0);
    EXPECT_TRUE(driver.Called("glDispatchCompute(1,1,1)"));
    EXPECT_NE(device->GetState().pendingBarriers & bufferUpdate, 0u);
    EXPECT_EQ(device->GetState().barrierMask, 0x3C2Fu) << "the draw mask is back";
    device->DestroyComputeProgram(kernel);
    // The destroy call takes the pointer by reference and clears it, so the caller isn't left with
    // a dangling one.
    EXPECT_EQ(kernel, nullptr);
    device->DestroyComputeBuffer(id);
}

TEST_F(ComputeFakeGLES, AKernelThatDoesNotLinkGivesNoProgram)
{
    Start();
    // Set after Start, so only programs linked from here on report failure.
    driver.linkStatus = 0;
    // Has to exist before the failing call, as it records what is logged during its lifetime.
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
    // The handles start with nonzero IDs, so the zeros checked below prove that the call wrote
    // them and didn't just return early.
    ComputeBufferID handles[2] = {ComputeBufferID(7), ComputeBufferID(8)};
    device->CreateComputeConstantBuffers(2, sizes, handles);
    EXPECT_EQ(handles[0].m_ID, 0u);
    EXPECT_EQ(handles[1].m_ID, 0u);
    // An ID can still be asked for at this level, but reading the buffer behind it reports
    // failure.
    const ComputeBufferID id = device->CreateComputeBufferID();
    device->CreateComputeBuffer(id, 4, 4, 0);
    uint32_t out = 0;
    EXPECT_FALSE(device->GetComputeBufferData(id, &out, 4));
}

// The three buffers cover the cases: 0 is dirty and has a bind point, 1 is dirty without one, 2 is
// clean with one. Only buffer 0 is uploaded, while 0 and 2 are both bound.
TEST_F(ComputeFakeGLES, ConstantBuffersUploadOnlyWhatIsDirtyAndBindWhatHasABindPoint)
{
    Start();
    const uint32_t sizes[3] = {16, 16, 16};
    ComputeBufferID handles[3];
    device->CreateComputeConstantBuffers(3, sizes, handles);
    for (const ComputeBufferID& handle : handles)
        EXPECT_NE(handle.m_ID, 0u);
    // One block of 48 bytes holds the data of all three buffers, 16 bytes each, starting at the
    // offsets below.
    std::vector<uint8_t> data(48, 1);
    const uint32_t offsets[3] = {0, 16, 32};
    const int bindPoints[3] = {2, -1, 5};
    driver.ClearCalls();
    // Bit i of the mask marks buffer i as dirty, so 0x1 | 0x2 leaves buffer 2 clean.
    device->UpdateComputeConstantBuffers(3, handles, 0x1 | 0x2, data.data(), sizes, offsets, bindPoints);
    EXPECT_EQ(driver.Count("glBufferData") + driver.Count("glBufferSubData"), 1) << "buffer 1 has no bind point";
    const std::vector<std::string> binds = driver.CallsOf({"glBindBufferBase"});
    ASSERT_EQ(binds.size(), 2u);
    // rfind with position 0 can match only at the start, which makes this a prefix test. The
    // buffer name at the end of the call is left open.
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
    // Offsets are in bytes and a counter takes four. At 1020 it fills bytes 1020 to 1023, the last
    // place in a staging buffer of 1024 bytes; at 1024 it would lie wholly outside.
    device->SetComputeBuffer(id, 1, 0, 1024, false, false, true);
    EXPECT_EQ(driver.CallsOf({"glBindBufferBase"}).size(), 1u) << "the storage buffer only";
    device->SetComputeBuffer(id, 1, 0, 1020, false, false, true);
    // The calls weren't cleared between the two bindings, so a count of 1 also shows that the
    // rejected counter copied nothing.
    EXPECT_EQ(driver.Count("glCopyBufferSubData"), 1) << "its own counter into the last slot";
    device->DestroyComputeBuffer(id);
}

TEST_F(ComputeFakeGLES, AUniformGetsWhatItExpectsOrNothing)
{
    Start();
    const std::string source = "#version 310 es\nvoid main() {}\n";
    ComputeProgramGLES* program =
        device->CreateComputeProgram(reinterpret_cast<const unsigned char*>(source.data()), source.size());
    ASSERT_NE(program, nullptr);
    // The offset serves as the uniform location, the 3 in the expected call, and four columns make
    // the expected size four floats, or 16 bytes.
    ComputeShaderParam param;
    param.type = Prismel::kShaderParamFloat;
    param.offset = 3;
    param.colCount = 4;
    const float data[5] = {1, 2, 3, 4, 5};
    // bytes is the size handed in, logged the exact message or empty for none, and sets the number
    // of uniform calls expected.
    struct Case
    {
        size_t bytes;
        const char* logged;
        int sets;
    };
    // Too much data is cut to what fits and still set: 20 bytes are 5 floats, of which 4 are used.
    // Too little sets nothing, as 8 bytes are only 2 floats. An exact 16 bytes is set without a
    // message.
    const Case cases[] = {
        {20,
         "ComputeShader: Trying to set uniform with 5 elements whereas only 4 were expected. The excess data is "
         "being discarded.",
         1},
        {8, "ComputeShader: Trying to set uniform with 2 elements whereas 4 were expected. Could not set uniform.", 0},
        {16, "", 1},
    };
    for (const Case& c : cases)
    {
        LogRecorderGLES log;
        driver.ClearCalls();
        device->SetComputeUniform(program, param, c.bytes, data);
        if (*c.logged)
            EXPECT_EQ(log.Count(c.logged), 1) << c.bytes;
        else
            EXPECT_TRUE(log.lines().empty()) << c.bytes;
        // The same call is expected for 20 bytes as for 16: one vec4, so the fifth float never
        // reaches the driver.
        EXPECT_EQ(driver.CountExact("glProgramUniform4fv(" + std::to_string(program->program) + ",3,1,p)"), c.sets)
            << c.bytes;
    }
    device->DestroyComputeProgram(program);
}

TEST_F(ComputeFakeGLES, AnIndirectDrawWaitsForArgumentsAShaderWrote)
{
    Start();
    const ComputeBufferID arguments = device->CreateComputeBufferID();
    device->CreateComputeBuffer(arguments, 4, 4, kComputeBufferIndirectArguments);
    // The two -1 values stand for no counter. Binding the buffer for writing is enough to make its
    // next use wait; no dispatch is needed here.
    device->SetComputeBuffer(arguments, 0, -1, -1, false, false, true); // a kernel writes them
    driver.ClearCalls();
    device->DrawNullGeometryIndirect(kPrimitiveTriangles, arguments, 0);
    // The list keeps the order of the calls, so this also checks that the barrier comes before the
    // draw that reads the arguments.
    EXPECT_EQ(driver.CallsOf({"glMemoryBarrier", "glDrawArraysIndirect"}),
              (std::vector<std::string>{"glMemoryBarrier(64)", "glDrawArraysIndirect(4,0)"})); // command reads
    driver.ClearCalls();
    // The first draw's barrier settled the pending write, and a second one would only stall the
    // GPU.
    device->DrawNullGeometryIndirect(kPrimitiveTriangles, arguments, 0);
    EXPECT_EQ(driver.Count("glMemoryBarrier"), 0) << "nothing written since";
    device->DestroyComputeBuffer(arguments);
}

// One kind of window and level. expected is the call for the right eye, or empty where no draw
// buffer may be selected at all.
struct StereoCase
{
    GfxDeviceLevelGL level;
    int stereo; // GL_STEREO's answer
    const char* expected;
};

// The base is already a test fixture, so the parameter is added through WithParamInterface;
// TestWithParam would bring in a second test base.
class StereoFakeGLES : public GfxDeviceFakeGLES, public ::testing::WithParamInterface<StereoCase>
{
};

TEST_P(StereoFakeGLES, EachEyeDrawsIntoItsBackBufferOnAStereoWindowOnly)
{
    // Set before Start, so the answer is in place whenever the device asks for it.
    driver.integers[0x0C33] = GetParam().stereo;
    Start(GetParam().level);
    device->SetStereoTarget(1);
    const std::vector<std::string> right = driver.CallsOf({"glDrawBuffer", "glDrawBuffers"});
    device->SetStereoTarget(0);
    // Calls aren't cleared between the two targets, so this list holds the right eye's call first
    // and the left eye's second.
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

// 1027 is GL_BACK_RIGHT. The last case reports a stereo window on an ES level and still expects no
// call, so the window's answer alone isn't enough.
INSTANTIATE_TEST_SUITE_P(Windows, StereoFakeGLES,
                         ::testing::Values(StereoCase{kGfxLevelCore45, 1, "glDrawBuffer(1027)"},
                                           StereoCase{kGfxLevelCore45, 0, ""}, StereoCase{kGfxLevelES31AEP, 1, ""}));
} // namespace
