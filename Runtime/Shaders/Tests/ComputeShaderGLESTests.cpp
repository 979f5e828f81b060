// A compute shader asset on Mesa: the variant of the device's level chosen, its kernel made,
// its storage buffer bound by name, its constant set by name, and the buffer read back.
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/GfxDevice/opengles/Tests/RealGfxDeviceGLES.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Each invocation writes level * 1000 + base + its index into the buffer "Result".
std::string LevelKernel(int level)
{
    // For level 2 the statement becomes values[i] = 2000u + base + i, so one value read back tells
    // which variant ran and whether base and the index arrived. A group covers 8 elements, which
    // the dispatch count must match.
    return "#version 310 es\n"
           "layout(local_size_x = 8) in;\n"
           "layout(std430, binding = 0) buffer Result { uint values[]; };\n"
           "uniform uint base;\n"
           "void main() {\n"
           "  uint i = gl_GlobalInvocationID.x;\n"
           "  values[i] = " +
           std::to_string(level * 1000) +
           "u + base + i;\n"
           "}\n";
}

class ComputeShaderGLESTest : public ObjectModelTesting::ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        // While the table is down a name gets index -1, so it has to exist before the test names
        // its kernel and parameters.
        if (!Prismel::CommonPropertyNames::IsInitialized())
            Prismel::CommonPropertyNames::StaticInitialize();
        if (!gpu.Start(kGfxLevelES31))
            GTEST_SKIP() << "no OpenGL ES 3.1 context";
        if (!GetGraphicsCaps().hasComputeShaders)
            GTEST_SKIP() << "no compute at OpenGL ES 3.1";
    }
    void TearDown() override
    {
        // Null when SetUp skipped, since the tear-down runs then too. The shader is cleaned up
        // while the device is still running, so this has to stay ahead of gpu.Stop().
        if (m_Shader != nullptr)
        {
            m_Shader->MainThreadCleanup();
            DestroySingleObject(m_Shader);
        }
        gpu.Stop();
        ObjectModelTest::TearDown();
    }

    RealGfxDeviceGLES gpu;
    ComputeShader* m_Shader = nullptr;
};
} // namespace

TEST_F(ComputeShaderGLESTest, OnAnESDeviceAtLevelThreeTheLevelTwoKernelWritesTheBufferReadBackExactly)
{
    ASSERT_EQ(GetGraphicsCaps().gles.level, kGfxLevelES31);
    // Kept in the fixture, not in a local, so that TearDown destroys it even when an ASSERT leaves
    // the test early.
    m_Shader =
        static_cast<ComputeShader*>(Object::Produce(ComputeShader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    for (int level : {1, 2, 4})
    {
        ComputeShaderVariant variant;
        variant.targetRenderer = kGfxRendererOpenGLES3x;
        variant.targetLevel = level;
        ComputeShaderKernel kernel;
        kernel.name = Prismel::FastPropertyName("Fill");
        const std::string code = LevelKernel(level);
        kernel.code.assign(code.begin(), code.end());
        variant.kernels.push_back(kernel);
        m_Shader->GetVariants().push_back(variant);
    }
    // Starts before the load, so the check for an empty log at the end covers messages from
    // loading as well as from the dispatch.
    CapturedLog log;
    m_Shader->AwakeFromLoad(kDefaultAwakeFromLoad);
    const int kernel = m_Shader->FindKernel(Prismel::FastPropertyName("Fill"));
    ASSERT_EQ(kernel, 0);

    constexpr uint32_t kCount = 64;
    ComputeBuffer buffer(kCount, 4, 0);
    ASSERT_NE(buffer.GetBufferHandle().m_ID, 0u);
    const uint32_t base = 7;
    m_Shader->SetValueParam(Prismel::FastPropertyName("base"), 4, &base);
    m_Shader->SetBufferParam(kernel, Prismel::FastPropertyName("Result"), buffer.GetBufferHandle());
    // 64 / 8 = 8 groups of 8 invocations write 64 elements, the whole buffer and nothing past it.
    m_Shader->DispatchComputeShader(kernel, kCount / 8, 1, 1);
    uint32_t values[kCount] = {};
    buffer.GetData(values, sizeof(values));
    // Expected are 2007 for the first element up to 2070 for the last. The level 1 variant would
    // give 1007 at the start, the level 4 one 4007.
    for (uint32_t i = 0; i < kCount; ++i)
        ASSERT_EQ(values[i], 2000u + base + i) << i;
    EXPECT_EQ(log.Text(), "");
    EXPECT_EQ(gpu.DrainGLErrors(), 0u);
}
