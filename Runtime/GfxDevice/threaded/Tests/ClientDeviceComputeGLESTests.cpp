// A compute shader asset driven through the threaded client on Mesa: the kernel is made and
// resolved by the worker, its loose constant and storage buffer set through the client, and
// the buffer read back through the worker holds what the kernel wrote.
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/Tests/RealGfxDeviceGLES.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/Tests/ClientOverRealGLES.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
// Each invocation writes 3000 + base + its index.
const char kKernel[] = "#version 310 es\n"
                       "layout(local_size_x = 8) in;\n"
                       "layout(std430, binding = 0) buffer Result { uint values[]; };\n"
                       "uniform uint base;\n"
                       "void main() {\n"
                       "  uint i = gl_GlobalInvocationID.x;\n"
                       "  values[i] = 3000u + base + i;\n"
                       "}\n";

class ClientDeviceComputeGLES : public ObjectModelTesting::ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        if (!Prismel::CommonPropertyNames::IsInitialized())
            Prismel::CommonPropertyNames::StaticInitialize();
        if (!gpu.Start(kGfxLevelES31))
            GTEST_SKIP() << "no OpenGL ES 3.1 context";
        if (!GetGraphicsCaps().hasComputeShaders)
            GTEST_SKIP() << "no compute at OpenGL ES 3.1";
        handed = std::make_unique<ClientOverRealGLES>(gpu, kGfxRendererOpenGLES3x);
        client = handed->client.get();
        ASSERT_NE(client, nullptr);
        SetGfxDevice(client);
    }
    void TearDown() override
    {
        if (m_Shader != nullptr)
        {
            m_Shader->MainThreadCleanup();
            DestroySingleObject(m_Shader);
        }
        if (client)
            client->FinishRendering();
        handed.reset();
        gpu.Stop();
        ObjectModelTest::TearDown();
    }

    RealGfxDeviceGLES gpu;
    std::unique_ptr<ClientOverRealGLES> handed;
    GfxDevice* client = nullptr;
    ComputeShader* m_Shader = nullptr;
};
} // namespace

TEST_F(ClientDeviceComputeGLES, AKernelDispatchedThroughTheWorkerWritesTheBufferReadBackThroughIt)
{
    ASSERT_NE(client->GetComputeDevice(), nullptr);
    m_Shader =
        static_cast<ComputeShader*>(Object::Produce(ComputeShader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ComputeShaderVariant variant;
    variant.targetRenderer = kGfxRendererOpenGLES3x;
    variant.targetLevel = 2;
    ComputeShaderKernel kernel;
    kernel.name = Prismel::FastPropertyName("Fill");
    kernel.code.assign(kKernel, kKernel + sizeof(kKernel) - 1);
    variant.kernels.push_back(kernel);
    m_Shader->GetVariants().push_back(variant);
    CapturedLog log;
    m_Shader->AwakeFromLoad(kDefaultAwakeFromLoad);
    const int fill = m_Shader->FindKernel(Prismel::FastPropertyName("Fill"));
    ASSERT_EQ(fill, 0);

    constexpr uint32_t kCount = 64;
    ComputeBuffer buffer(kCount, 4, 0);
    ASSERT_NE(buffer.GetBufferHandle().m_ID, 0u);
    // Contents set first, so the kernel's writes have something to replace.
    uint32_t initial[kCount];
    for (uint32_t i = 0; i < kCount; ++i)
        initial[i] = 0xDEADu;
    buffer.SetData(initial, sizeof(initial));
    // The loose constant is found by the worker's resolve and set through the client.
    const uint32_t base = 11;
    m_Shader->SetValueParam(Prismel::FastPropertyName("base"), 4, &base);
    m_Shader->SetBufferParam(fill, Prismel::FastPropertyName("Result"), buffer.GetBufferHandle());
    m_Shader->DispatchComputeShader(fill, kCount / 8, 1, 1);
    uint32_t values[kCount] = {};
    buffer.GetData(values, sizeof(values));
    for (uint32_t i = 0; i < kCount; ++i)
        ASSERT_EQ(values[i], 3000u + base + i) << i;
    EXPECT_EQ(log.Text(), "");
}
