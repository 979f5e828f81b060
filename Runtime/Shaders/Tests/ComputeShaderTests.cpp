// Compute shaders over a recording compute device: the variant chosen per renderer and level,
// parameter values in their constant buffers, textures and buffers by name, dispatch and its
// errors, the limits refused at load, compute buffers, and the stored form.
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/GfxDevice/Testing/GraphicsCapsPresets.h"
#include "Runtime/GfxDevice/Testing/RecordingComputeDevice.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ObjectTransferTesting;
using Prismel::FastPropertyName;

namespace
{
// The code is stored without the terminating zero, so whoever reads it back must build the string
// from begin and end.
ComputeShaderKernel Kernel(const char* name, const char* code)
{
    ComputeShaderKernel kernel;
    kernel.name = FastPropertyName(name);
    kernel.code.assign(code, code + std::strlen(code));
    return kernel;
}

// One kernel, "Main", is what makes a variant built here differ from the empty one the shader
// appends. The code text serves as a tag by which a test recognises the variant.
ComputeShaderVariant Variant(int renderer, int level, const char* code = "k")
{
    ComputeShaderVariant variant;
    variant.targetRenderer = renderer;
    variant.targetLevel = level;
    variant.kernels.push_back(Kernel("Main", code));
    return variant;
}

ComputeShaderResource Resource(const char* name, int bindPoint)
{
    ComputeShaderResource resource;
    resource.name = FastPropertyName(name);
    resource.bindPoint = bindPoint;
    return resource;
}

// Runs a shader on m_Device, whose compute calls m_Compute records as text, so the tests compare
// calls and their order instead of results computed by a GPU. The starting point is a Metal
// renderer with compute present; tests that need another renderer, level or capability change it
// before the step they check.
class ComputeShaderTest : public ObjectModelTesting::ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        // Names are compared by index: the table must exist before any is made.
        if (!Prismel::CommonPropertyNames::IsInitialized())
            Prismel::CommonPropertyNames::StaticInitialize();
        m_Caps = std::make_unique<ScopedGraphicsCapsPreset>(GraphicsCapsPreset::kThisHost);
        // Set after the preset is in place, so that the preset cannot overwrite it.
        GetGraphicsCaps().hasComputeShaders = true;
        m_Device.compute = &m_Compute;
        m_Device.SetRendererForTests(kGfxRendererMetal);
        SetGfxDevice(&m_Device);
        m_Shader = Produce<ComputeShader>();
    }
    void TearDown() override
    {
        // The shader lets go of its resources while the recording device is still the current one;
        // after the next line there is none.
        m_Shader->MainThreadCleanup();
        SetGfxDevice(nullptr);
        m_Caps.reset();
        ObjectModelTest::TearDown();
    }
    // The variant the shader picks on a device of that renderer and GL level.
    int ChosenLevel(int renderer, int level, const std::vector<int>& levels)
    {
        m_Device.SetRendererForTests(static_cast<GfxDeviceRenderer>(renderer));
        GetGraphicsCaps().gles.level = static_cast<GfxDeviceLevelGL>(level);
        // Drops the variants of the previous case, including an empty one that the lookup may have
        // appended.
        m_Shader->GetVariants().clear();
        // Each variant's code is its own index as text: levels {2, 2, 4} get the codes "0", "1"
        // and "2". This tells two variants of the same level apart.
        for (size_t i = 0; i < levels.size(); ++i)
            m_Shader->GetVariants().push_back(Variant(kGfxRendererOpenGLES3x, levels[i], std::to_string(i).c_str()));
        ComputeShaderVariant* chosen = m_Shader->GetCompatibleVariant(kGfxRendererCurrentDevice, 0);
        if (chosen->kernels.empty())
            return -1; // the appended empty variant
        return std::stoi(std::string(chosen->kernels[0].code.begin(), chosen->kernels[0].code.end()));
    }
    // A Metal variant with one kernel and constant buffers of the given sizes, each holding
    // one parameter "p<i>" at offset 0 and "v<i>" at offset 16, brought to life.
    void Load(const std::vector<int>& sizes, const std::vector<int>& usedByKernel)
    {
        // The shader keeps the values of all buffers in one block, in buffer order. Sizes {32, 16}
        // put p0 at byte 0, v0 at 16 and p1 at 32; v1 would begin at 48, where the block ends.
        ComputeShaderVariant variant = Variant(kGfxRendererMetal, 0);
        for (size_t i = 0; i < sizes.size(); ++i)
        {
            ComputeShaderCB cb;
            cb.name = FastPropertyName(("cb" + std::to_string(i)).c_str());
            cb.byteSize = sizes[i];
            ComputeShaderParam p, v;
            p.name = FastPropertyName(("p" + std::to_string(i)).c_str());
            v.name = FastPropertyName(("v" + std::to_string(i)).c_str());
            v.offset = 16;
            cb.params = {p, v};
            variant.constantBuffers.push_back(cb);
        }
        // The kernel refers to its buffers by name. The bind point is the index plus 3, so cb0 is
        // bound at 3 and a mix-up of index and bind point cannot go unnoticed by being equal.
        for (int used : usedByKernel)
            variant.kernels[0].cbs.push_back(Resource(("cb" + std::to_string(used)).c_str(), used + 3));
        m_Shader->GetVariants() = {variant};
        m_Shader->AwakeFromLoad(kDefaultAwakeFromLoad);
    }

    // Declared before m_Device, which keeps a pointer to it, and therefore destroyed after it.
    RecordingComputeDevice m_Compute;
    ComputeRecordingDevice m_Device;
    std::unique_ptr<ScopedGraphicsCapsPreset> m_Caps;
    ComputeShader* m_Shader = nullptr;
};
} // namespace

TEST_F(ComputeShaderTest, TheVariantIsTheClosestLowerLevelOfTheDevicesGroup)
{
    struct Case
    {
        int renderer, deviceLevel;
        std::vector<int> levels;
        int expected; // index of the chosen variant, -1 for a new empty one
    };
    // In the first case 4 is above the device's 3 and 2 is closer than 1, so index 1 wins. Of two
    // variants with level 2 the earlier one is taken. For device level 10, 11 is too high and 9
    // beats 6, again index 1.
    const Case cases[] = {
        {kGfxRendererOpenGLES3x, 3, {1, 2, 4}, 1},   {kGfxRendererOpenGLES3x, 3, {2, 2, 4}, 0},
        {kGfxRendererOpenGLES3x, 3, {4, 3, 1}, 1}, // the same level at once
        {kGfxRendererOpenGLES3x, 3, {6, 8}, -1},   // desktop levels never serve an ES device
        {kGfxRendererOpenGLES3x, 10, {2, 3}, -1},  // nor ES levels a desktop one
        {kGfxRendererOpenGLES3x, 10, {6, 9, 11}, 1}, {kGfxRendererOpenGLES3x, 1, {2, 3}, -1}, // nothing strictly below
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChosenLevel(c.renderer, c.deviceLevel, c.levels), c.expected)
            << "device level " << c.deviceLevel << ", first variant level " << c.levels[0];
}

TEST_F(ComputeShaderTest, WithoutAVariantForTheRendererAnEmptyOneIsAppendedAndDispatchReportsTheIndex)
{
    m_Shader->GetVariants() = {Variant(kGfxRendererOpenGLCore, 6), Variant(kGfxRendererOpenGLES3x, 2)};
    m_Shader->AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_EQ(m_Shader->GetVariants().size(), 3u);
    EXPECT_EQ(m_Shader->GetVariants()[2].targetRenderer, kGfxRendererMetal);
    // The appended variant has no kernels, so the lookup finds nothing, and below even index 0 is
    // out of range for the dispatch.
    EXPECT_EQ(m_Shader->FindKernel(FastPropertyName("Main")), -1);
    EXPECT_EQ(m_Shader->GetVariants().size(), 3u); // found again, not appended twice
    CapturedLog log;
    m_Shader->DispatchComputeShader(0, 1, 1, 1);
    EXPECT_TRUE(log.Contains("Kernel index (0) out of range")) << log.Text();
}

TEST_F(ComputeShaderTest, ValuesLandInTheirBufferOnlyWhenTheyFitAndDispatchSendsOnlyUsedBuffersClean)
{
    // Two buffers of 32 and 16 bytes make 48 bytes of data; the kernel uses only the first of
    // them.
    Load({32, 16}, {0});
    EXPECT_EQ(m_Shader->GetConstantBufferDataSize(), 48u);
    const float vector[4] = {1, 2, 3, 4};
    m_Shader->SetValueParam(FastPropertyName("v1"), 16, vector); // 16 + 16 > 16: dropped
    EXPECT_EQ(m_Shader->GetDirtyMask(), 0u);
    m_Shader->SetValueParam(FastPropertyName("v0"), 16, vector); // 16 + 16 = 32: fits
    // Bit i of the mask belongs to constant buffer i: 1 means buffer 0 has changed, 3 means both
    // have. The dropped value above must leave the mask at 0.
    EXPECT_EQ(m_Shader->GetDirtyMask(), 1u);
    EXPECT_EQ(std::memcmp(m_Shader->GetConstantBufferData() + 16, vector, 16), 0);
    m_Shader->SetValueParam(FastPropertyName("p1"), 4, vector);
    EXPECT_EQ(m_Shader->GetDirtyMask(), 3u);
    // Buffer 1 starts right behind the 32 bytes of buffer 0, and p1 sits at its offset 0.
    EXPECT_EQ(std::memcmp(m_Shader->GetConstantBufferData() + 32, vector, 4), 0);

    m_Compute.calls.clear();
    m_Shader->DispatchComputeShader(0, 4, 2, 1);
    // A dispatch makes three calls in this order: constant buffers, resources, then the dispatch
    // itself. The other tests rely on it when they read calls[1] for the resources.
    ASSERT_EQ(m_Compute.calls.size(), 3u);
    EXPECT_EQ(m_Compute.calls[0], "UpdateComputeConstantBuffers 2 dirty 3");
    EXPECT_EQ(m_Compute.calls[2], "Dispatch 4 2 1");
    EXPECT_EQ(m_Shader->GetDirtyMask(), 2u); // the kernel does not bind buffer 1: still dirty
}

TEST_F(ComputeShaderTest, ANameInNoConstantBufferGoesToEveryKernelsLooseValue)
{
    ComputeShaderParam loose;
    loose.name = FastPropertyName("scale");
    // Set before the load, so that the device already knows "scale" as a value outside the
    // constant buffers when the kernels are made.
    m_Compute.loose = {loose};
    ComputeShaderVariant variant = Variant(kGfxRendererMetal, 0);
    variant.kernels.push_back(Kernel("Second", "k2"));
    m_Shader->GetVariants() = {variant};
    m_Shader->AwakeFromLoad(kDefaultAwakeFromLoad);
    // The load records calls of its own, such as the making of programs; they are cleared so that
    // the comparison below sees only the two value calls.
    m_Compute.calls.clear();
    const float value = 2.0f;
    m_Shader->SetValueParam(FastPropertyName("scale"), 4, &value);
    m_Shader->SetValueParam(FastPropertyName("unknown"), 4, &value);
    // One SetValueParam for "scale" gives two calls because the variant has two kernels. The name
    // "unknown" matches nothing and leaves no call, and no error is expected from it.
    EXPECT_EQ(m_Compute.calls, (std::vector<std::string>{"SetComputeUniform scale 4", "SetComputeUniform scale 4"}));
}

TEST_F(ComputeShaderTest, ATextureNamedAsReadAndWriteFillsBothAndALaterBufferClearsTheTextureMark)
{
    ComputeShaderVariant variant = Variant(kGfxRendererMetal, 0);
    // "Image" names two texture slots and one output, so a single SetTextureParam has three places
    // to fill.
    variant.kernels[0].textures = {Resource("Image", 0), Resource("Image", 1)};
    variant.kernels[0].outBuffers = {Resource("Image", 2)};
    variant.kernels[0].inBuffers = {Resource("Data", 3)};
    m_Shader->GetVariants() = {variant};
    m_Shader->AwakeFromLoad(kDefaultAwakeFromLoad);

    m_Shader->SetTextureParam(0, FastPropertyName("Image"), TextureID(9), kTexDim2D);
    m_Shader->SetTextureParam(5, FastPropertyName("Image"), TextureID(8), kTexDim2D); // no such kernel
    m_Compute.calls.clear();
    m_Shader->DispatchComputeShader(0, 1, 1, 1);
    // Both texture slots hold 9, the input buffer is still 0, and the output has buffer 0 and
    // texture 9 with the mark T for a texture. The 8 meant for kernel 5 shows up nowhere.
    EXPECT_EQ(m_Compute.calls[1], "UpdateComputeResources t9 t9 b0 w0/9T");

    m_Shader->SetBufferParam(0, FastPropertyName("Image"), ComputeBufferID(5));
    m_Shader->SetBufferParam(0, FastPropertyName("Data"), ComputeBufferID(6));
    m_Compute.calls.clear();
    m_Shader->DispatchComputeShader(0, 1, 1, 1);
    // The output now has buffer 5 and the mark B. Its texture 9 stays stored: only the mark
    // decides which of the two counts, so setting a buffer has to change it.
    EXPECT_EQ(m_Compute.calls[1], "UpdateComputeResources t9 t9 b6 w5/9B");
}

TEST_F(ComputeShaderTest, DispatchReportsMissingComputeAndKernelsTheDeviceCouldNotMake)
{
    // Must come before the load, because that is when the programs are made. The kernel still
    // exists in the variant, so index 0 is in range and the error is about an invalid kernel
    // instead.
    m_Compute.refusePrograms = true;
    m_Shader->GetVariants() = {Variant(kGfxRendererMetal, 0)};
    m_Shader->AwakeFromLoad(kDefaultAwakeFromLoad);
    {
        CapturedLog log;
        m_Shader->DispatchComputeShader(0, 1, 1, 1);
        EXPECT_TRUE(log.Contains("Kernel at index (0) is invalid")) << log.Text();
    }
    // Turned off only after the load, which shows that the dispatch looks at the capability at the
    // time of the call.
    GetGraphicsCaps().hasComputeShaders = false;
    CapturedLog log;
    m_Shader->DispatchComputeShader(0, 1, 1, 1);
    EXPECT_TRUE(log.Contains("Platform does not support compute shaders")) << log.Text();
}

TEST_F(ComputeShaderTest, VariantsPastTheTablesAreDroppedAtLoadWithOneErrorNamingTheShader)
{
    m_Shader->SetName("Blur");
    ComputeShaderVariant tooManyBuffers = Variant(kGfxRendererMetal, 0, "a");
    // One more than the 16 that the last variant shows to be accepted; the 17 textures below pass
    // the limit in the same way.
    tooManyBuffers.constantBuffers.resize(17);
    ComputeShaderVariant tooManyTextures = Variant(kGfxRendererMetal, 0, "b");
    tooManyTextures.kernels[0].textures.resize(17);
    ComputeShaderVariant negativeOffset = Variant(kGfxRendererMetal, 0, "c");
    negativeOffset.constantBuffers.resize(1);
    // A size of 16 is within the limit, which leaves the offset of -4 as the only reason to drop
    // this variant.
    negativeOffset.constantBuffers[0].byteSize = 16;
    negativeOffset.constantBuffers[0].params.resize(1);
    negativeOffset.constantBuffers[0].params[0].offset = -4;
    ComputeShaderVariant hugeBuffer = Variant(kGfxRendererMetal, 0, "e");
    hugeBuffer.constantBuffers.resize(2);
    // Exactly 65536 bytes is still accepted. The second buffer, one byte larger, is what gets the
    // variant dropped, so a check that stops at the first buffer would miss it.
    hugeBuffer.constantBuffers[0].byteSize = 64 * 1024;
    hugeBuffer.constantBuffers[1].byteSize = 64 * 1024 + 1;
    // Sits at each limit at once: 16 textures and 16 buffers of 65536 bytes. It is placed last, so
    // it survives only if dropping the four before it leaves the rest of the list intact.
    ComputeShaderVariant fits = Variant(kGfxRendererMetal, 0, "d");
    fits.kernels[0].textures.resize(16);
    fits.constantBuffers.resize(16);
    for (ComputeShaderCB& cb : fits.constantBuffers)
        cb.byteSize = 64 * 1024;
    m_Shader->GetVariants() = {tooManyBuffers, tooManyTextures, negativeOffset, hugeBuffer, fits};
    CapturedLog log;
    m_Shader->AwakeFromLoad(kDefaultAwakeFromLoad);
    // The four dropped variants share a single message that carries their number, rather than one
    // message each.
    EXPECT_EQ(log.Count("Compute shader 'Blur': 4 variant(s) dropped"), 1u) << log.Text();
    ASSERT_EQ(m_Shader->GetVariants().size(), 1u);
    EXPECT_EQ(m_Shader->GetKernelCount(), 1);
    // Nothing is recorded ahead of the program for "d", so the dropped variants were gone before
    // the device was asked to make a program.
    EXPECT_EQ(m_Compute.calls.front(), "CreateComputeProgram d");
}

TEST_F(ComputeShaderTest, ComputeBuffersSendWholeElementsWithinTheirSize)
{
    {
        ComputeBuffer buffer(3, 10, 0);
        m_Compute.calls.clear();
        // The buffer has 3 elements of 10 bytes. Of 25 bytes only two whole elements are sent, 20
        // bytes; the request for 40 below is cut to the buffer's 30. Null data makes no call at
        // all.
        buffer.SetData("0123456789012345678901234", 25);
        std::vector<char> out(40);
        buffer.GetData(out.data(), 40);
        buffer.SetData(nullptr, 25);
        EXPECT_EQ(m_Compute.calls, (std::vector<std::string>{"SetComputeBufferData 20", "GetComputeBufferData 30"}));
        // An element size of 0 must not end in a division by zero: the call is still made, with 0
        // bytes.
        ComputeBuffer flat(3, 0, 0);
        m_Compute.calls.clear();
        flat.SetData("abc", 3);
        EXPECT_EQ(m_Compute.calls, (std::vector<std::string>{"SetComputeBufferData 0"}));

        ComputeBuffer plain(1, 4, 1), append(1, 4, 2), counter(1, 4, 4), none(1, 4, 0);
        m_Compute.calls.clear();
        // The count is copied from the first buffer into the second. Only sources made with type 2
        // or 4 have one to copy, so types 0 and 1 record nothing, and neither does a null
        // destination. The recorded number is the offset passed in, here 4 and 8.
        ComputeBuffer::CopyCount(&none, &buffer, 0);
        ComputeBuffer::CopyCount(&plain, &buffer, 0);
        ComputeBuffer::CopyCount(&append, &buffer, 4);
        ComputeBuffer::CopyCount(&counter, &buffer, 8);
        ComputeBuffer::CopyCount(&counter, nullptr, 8);
        EXPECT_EQ(m_Compute.calls, (std::vector<std::string>{"CopyComputeBufferCount 4", "CopyComputeBufferCount 8"}));
        // Counts buffer, flat, plain, append, counter and none. The block around them ends their
        // lives, so the count after it has to be back at 0.
        EXPECT_EQ(ComputeBuffer::LiveCountForTests(), 6u);
    }
    EXPECT_EQ(ComputeBuffer::LiveCountForTests(), 0u);
}

TEST_F(ComputeShaderTest, VariantsRoundTripEveryWayWithTheirNamesAsText)
{
    ComputeShaderVariant variant = Variant(kGfxRendererOpenGLES3x, 3, "void main() {}");
    // The values from here on differ from one another and mostly from zero, so that a field lost
    // or swapped in the stored form shows up in the checks.
    ComputeShaderResource values = Resource("Values", 2);
    values.counter.bindpoint = 1;
    values.counter.offset = 8;
    variant.kernels[0].outBuffers = {values};
    variant.kernels[0].builtinSamplers = {ComputeShaderBuiltinSampler{3, 5}};
    ComputeShaderCB cb;
    cb.name = FastPropertyName("Params");
    cb.byteSize = 32;
    ComputeShaderParam param;
    param.name = FastPropertyName("offset");
    param.offset = 12;
    param.colCount = 4;
    cb.params = {param};
    variant.constantBuffers = {cb};
    variant.resourcesResolved = true;
    m_Shader->GetVariants() = {variant};
    // The second lambda runs on what was read back into a newly produced shader. Its ASSERT lines
    // leave the lambda before an empty list would be indexed.
    ExpectRoundTripsAllWays<ComputeShader>(
        *m_Shader, [] { return Produce<ComputeShader>(); },
        [](ComputeShader& read)
        {
            ASSERT_EQ(read.GetVariants().size(), 1u);
            const ComputeShaderVariant& v = read.GetVariants()[0];
            EXPECT_EQ(v.targetLevel, 3);
            EXPECT_TRUE(v.resourcesResolved);
            ASSERT_EQ(v.kernels.size(), 1u);
            // Names compare by index, so this holds only if the stored text was interned again and
            // led to the same entry of the table.
            EXPECT_EQ(v.kernels[0].name, FastPropertyName("Main"));
            EXPECT_EQ(std::string(v.kernels[0].code.begin(), v.kernels[0].code.end()), "void main() {}");
            ASSERT_EQ(v.kernels[0].outBuffers.size(), 1u);
            EXPECT_EQ(v.kernels[0].outBuffers[0].name, FastPropertyName("Values"));
            EXPECT_EQ(v.kernels[0].outBuffers[0].counter.offset, 8);
            EXPECT_EQ(v.kernels[0].builtinSamplers[0].sampler, 3);
            ASSERT_EQ(v.constantBuffers.size(), 1u);
            EXPECT_EQ(v.constantBuffers[0].params[0].name, FastPropertyName("offset"));
            EXPECT_EQ(v.constantBuffers[0].params[0].offset, 12);
        });
    TypeTree tree;
    GenerateObjectTree(*m_Shader, tree);
    // Looks at the lowest bit of the node's flags alone, so other flags on the "code" node may
    // change without failing the test.
    EXPECT_EQ(FindNode(tree.Root(), "code").GetNode().m_MetaFlag & 1u, 1u);
}
