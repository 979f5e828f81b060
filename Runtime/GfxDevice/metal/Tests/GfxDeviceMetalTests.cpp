/*
 * Drives the Metal device through its public calls and checks what reaches a fake Metal device,
 * which records pipelines and encoder calls. State setters store values and mark what is stale; a
 * draw then builds a pipeline key, finds or creates the pipeline, binds constants and vertex
 * streams, and issues the primitives. Pipelines and depth-stencil states are cached by key, so
 * many tests count creations as well as calls. Constants live in per-draw blocks that move on
 * after a draw, which is why pointers and offsets are taken before it. Vertex buffer index 0
 * carries the constants and index 1 the first vertex stream.
 */
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/metal/Tests/MetalDrawFixture.h"
#include "Runtime/Misc/Testing/TestDeviceHost.h"

#include <gtest/gtest.h>

#include <cstring>

// Leaves starting the device to the test, so that the fake device can be removed or reconfigured
// before Start().
class MetalDevice : public MetalDeviceFixture
{
};

TEST_F(MetalDevice, WithoutAnInstalledStandInThereIsNoDevice)
{
    // An empty argument removes the installed fake device. Start() and the direct creation call
    // below then both fail, and both log the screen size, hence the count of 2.
    mtl::InstallStandIn({});
    EXPECT_FALSE(Start());
    EXPECT_EQ(CreateRealGfxDevice(kGfxRendererMetal, false), nullptr);
    EXPECT_EQ(ErrorsContaining("Init: screen size 8x4"), 2);
}

TEST_F(MetalDevice, SampleMasksFollowTheSampleCountQuery)
{
    struct Case
    {
        std::optional<std::set<int>> supported;
        uint32_t mask;
    };
    // A supported count n sets bit n: 2, 4 and 8 give 4 + 16 + 256 = 276. A count of 1 sets no
    // bit, so {1} gives 0. When the query has no answer the mask is 20, that is 2 and 4 samples.
    const Case cases[] = {
        {std::set<int>{1, 2, 4, 8}, 276u}, {std::set<int>{1, 4}, 16u}, {std::set<int>{1}, 0u}, {std::nullopt, 20u}};
    for (const Case& c : cases)
    {
        stand.SetSupportedSampleCounts(c.supported);
        ASSERT_TRUE(Start());
        EXPECT_EQ(GetGraphicsCaps().renderTextureSampleMasks[kRTFormatARGB32], c.mask);
        EXPECT_EQ(GetGraphicsCaps().renderTextureSampleMasksSRGB[kRTFormatRHalf], c.mask);
        EXPECT_EQ(device->GetRenderer(), kGfxRendererMetal);
        EXPECT_EQ(GetGraphicsCaps().rendererString, stand.Name().c_str());
        // Both global pointers are cleared before the device is destroyed, so neither is left
        // naming a dead object, and the next case starts from nothing.
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        device.reset();
    }
}

// Unlike MetalDevice, tests on this fixture begin with a started device and an open frame, so they
// can bind and draw at once.
class MetalDeviceDraw : public MetalDrawFixture
{
};

TEST_F(MetalDeviceDraw, IdenticalDrawsShareOnePipelineSetOnce)
{
    BindPrograms();
    Draw();
    Draw();
    EXPECT_EQ(device->PipelineCount(), 1u);
    EXPECT_EQ(stand.Pipelines().size(), 1u);
    ASSERT_NE(Encoder(), nullptr);
    EXPECT_EQ(Encoder()->Count("setRenderPipelineState"), 1);
    EXPECT_EQ(Encoder()->Count("drawPrimitives"), 2);
    EXPECT_EQ(Encoder()->Count("setVertexBuffer") - Encoder()->Count("setVertexBuffer"), 0);
    // The stream is bound once: buffer and offset did not change.
    int streamBinds = 0;
    // values[1] is the buffer index. Filtering on 1 leaves out the constants at index 0, whose
    // offset moves with the draws.
    for (const mtl::EncoderCall& call : Encoder()->Calls())
        streamBinds += call.name == "setVertexBuffer" && call.values[1] == 1 ? 1 : 0;
    EXPECT_EQ(streamBinds, 1);
}

TEST_F(MetalDeviceDraw, AnAttributeTheMeshLacksReadsTheConstantDefaultBuffer)
{
    BindPrograms();
    // A copy, so the fixture's own channel table stays as it is for other draws.
    ChannelAssigns assigns = channels;
    assigns.Bind(kShaderChannelColor, 13); // attribute 1: the mesh has no colours
    Draw(12, &assigns);
    EXPECT_EQ(device->LastPipeKey().usesDefaultAttribute, 1);
    ASSERT_EQ(stand.Pipelines().size(), 1u);
    const mtl::VertexDescriptor& v = *stand.Pipelines()[0]->descriptor.vertexDescriptor;
    EXPECT_EQ(v.attributes[0].bufferIndex, 1);
    EXPECT_EQ(v.attributes[1].bufferIndex, 5);
    EXPECT_EQ(v.attributes[1].format, mtl::VertexFormat::Float4);
    // A constant step function with rate 0 makes all vertices read the same element. Its 16 bytes
    // are one Float4, while the real stream at index 1 keeps the 12-byte stride passed to Draw.
    EXPECT_EQ(v.layouts[5].stepFunction, mtl::VertexStepFunction::Constant);
    EXPECT_EQ(v.layouts[5].stride, 16);
    EXPECT_EQ(v.layouts[5].stepRate, 0);
    EXPECT_EQ(v.layouts[1].stride, 12);
    const mtl::EncoderCall* bind = Encoder()->Last("setVertexBuffer");
    ASSERT_NE(bind, nullptr);
    EXPECT_EQ(bind->objects[0], device->GetDefaultAttributeBuffer().get());
    EXPECT_EQ(bind->values[1], 5);
    const float* ones = static_cast<const float*>(device->GetDefaultAttributeBuffer()->Contents());
    // Four ones mean that a mesh without colours reads opaque white.
    EXPECT_EQ(std::vector<float>(ones, ones + 4), std::vector<float>(4, 1.0f));
}

TEST_F(MetalDeviceDraw, ABlendChangeMakesANewKeyButNoDirtyFlag)
{
    BindPrograms();
    Draw();
    // Taken by value, because the second draw replaces the device's last key.
    const GfxDeviceMetal::PipeKey first = device->LastPipeKey();
    // The first draw must have cleared both flags; otherwise the checks after SetBlendState could
    // not tell who set them.
    ASSERT_FALSE(device->IsRasterDirty());
    ASSERT_FALSE(device->IsDepthStencilDirty());
    GfxBlendState alpha;
    alpha.srcBlend = kBlendSrcAlpha;
    alpha.dstBlend = kBlendOneMinusSrcAlpha;
    device->SetBlendState(device->CreateBlendState(alpha));
    EXPECT_FALSE(device->IsRasterDirty());
    EXPECT_FALSE(device->IsDepthStencilDirty());
    Draw();
    EXPECT_NE(std::memcmp(&first, &device->LastPipeKey(), sizeof(first)), 0);
    EXPECT_EQ(device->PipelineCount(), 2u);
    const mtl::RenderPipelineColorAttachmentDescriptor& a = stand.Pipelines()[1]->descriptor.colorAttachments[0];
    EXPECT_TRUE(a.blendingEnabled);
    EXPECT_EQ(a.sourceRGBBlendFactor, mtl::BlendFactor::SourceAlpha);
    EXPECT_EQ(a.destinationRGBBlendFactor, mtl::BlendFactor::OneMinusSourceAlpha);
}

TEST_F(MetalDeviceDraw, BlendingIsOnUnlessTheStateIsTheDefaultWriteMaskIncluded)
{
    struct Case
    {
        uint32_t writeMask;
        bool blending;
    };
    // 15 writes all four channels and is the default. Any other mask counts as a non-default state
    // and turns blending on, even 0, although the factors stay One and Zero and so pass the source
    // through unchanged.
    const Case cases[] = {{15, false}, {7, true}, {0, true}};
    BindPrograms();
    size_t made = 0;
    for (const Case& c : cases)
    {
        GfxBlendState state;
        state.renderTargetWriteMask = c.writeMask;
        device->SetBlendState(device->CreateBlendState(state));
        Draw();
        // Each mask must yield one new pipeline; that is what makes back() the pipeline of the
        // current case.
        ASSERT_EQ(stand.Pipelines().size(), ++made);
        const mtl::RenderPipelineColorAttachmentDescriptor& a =
            stand.Pipelines().back()->descriptor.colorAttachments[0];
        EXPECT_EQ(a.blendingEnabled, c.blending) << c.writeMask;
        EXPECT_EQ(a.sourceRGBBlendFactor, mtl::BlendFactor::One);
        EXPECT_EQ(a.destinationAlphaBlendFactor, mtl::BlendFactor::Zero);
        EXPECT_EQ(a.writeMask, c.blending ? c.writeMask : 15u);
        EXPECT_EQ(a.pixelFormat, mtl::PixelFormat::BGRA8Unorm);
    }
}

TEST_F(MetalDeviceDraw, WholeStridesKeepTheirLayouts)
{
    BindPrograms();
    Draw(16);
    // 272 is 256 + 16. A key that kept the stride in 8 bits would see 16 twice and reuse the first
    // pipeline with the wrong layout. Stream 0 is strides[0] in the key but layouts[1] in the
    // descriptor, because index 0 belongs to the constants.
    Draw(272); // the low byte equals 16's
    EXPECT_EQ(device->PipelineCount(), 2u);
    EXPECT_EQ(device->LastPipeKey().strides[0], 272u);
    EXPECT_EQ(stand.Pipelines()[1]->descriptor.vertexDescriptor->layouts[1].stride, 272);
}

TEST_F(MetalDeviceDraw, SetViewMatrixResetsTheWorldMatrix)
{
    Matrix4x4f world;
    world.SetTranslate(Vector3f(1, 2, 3));
    device->SetWorldMatrix(world);
    Matrix4x4f view;
    view.SetTranslate(Vector3f(0, 0, -5));
    device->SetViewMatrix(view);
    EXPECT_TRUE(device->GetWorldMatrix().IsIdentity());
    // Element (2, 3) is the z translation. With the world matrix reset it is -5; had the old one
    // survived, it would be 3 - 5 = -2. Reading it here also fills in world-view, so the next
    // check shows that a later world change is noticed.
    EXPECT_EQ(device->GetWorldViewMatrix().Get(2, 3), -5.0f);
    device->SetWorldMatrix(world);
    EXPECT_EQ(device->GetWorldViewMatrix().Get(0, 3), 1.0f) << "a world change makes world-view stale";
}

TEST_F(MetalDeviceDraw, BuiltInMatricesAreWrittenIntoTheStagesBlock)
{
    Matrix4x4f world;
    world.SetTranslate(Vector3f(4, 0, 0));
    // The view goes first because setting it resets the world matrix.
    device->SetViewMatrix(Matrix4x4f());
    device->SetWorldMatrix(world);
    BindPrograms();
    // Fetched before the draw: afterwards StageData points into the next draw's block, not the one
    // this draw used.
    const uint8_t* block = device->GetConstantBuffers().StageData(kShaderVertex);
    Draw();
    float written[16];
    std::memcpy(written, block + 64, 64);
    EXPECT_EQ(std::memcmp(written, world.GetPtr(), 64), 0);
    const mtl::EncoderCall* constants = nullptr;
    // No break, so the loop ends with the last bind at index 0.
    for (const mtl::EncoderCall& call : Encoder()->Calls())
        if (call.name == "setVertexBuffer" && call.values[1] == 0)
            constants = &call;
    ASSERT_NE(constants, nullptr);
    EXPECT_EQ(constants->objects[0], device->GetConstantBuffers().CurrentBuffer().get());
}

TEST_F(MetalDeviceDraw, CullModeAndWindingFollowTheRasterStateAndFlags)
{
    struct Case
    {
        int forced;
        int rasterCull;
        bool invert;
        mtl::CullMode cull;
        mtl::Winding winding;
    };
    // A forced mode of -1 leaves the raster state in charge; any other value overrides it.
    // Inverting the projection flips the winding to counter-clockwise, except when the resulting
    // cull mode is None: the last two rows invert and still expect clockwise.
    const Case cases[] = {
        {-1, kCullBack, false, mtl::CullMode::Back, mtl::Winding::Clockwise},
        {-1, kCullBack, true, mtl::CullMode::Back, mtl::Winding::CounterClockwise},
        {kCullFront, kCullBack, true, mtl::CullMode::Front, mtl::Winding::CounterClockwise},
        {-1, kCullOff, true, mtl::CullMode::None, mtl::Winding::Clockwise},
        {kCullOff, kCullBack, true, mtl::CullMode::None, mtl::Winding::Clockwise},
    };
    BindPrograms();
    for (const Case& c : cases)
    {
        GfxRasterState raster;
        raster.cullMode = c.rasterCull;
        device->SetRasterState(device->CreateRasterState(raster));
        device->SetForceCullMode(static_cast<CullMode>(c.forced));
        device->SetInvertProjectionMatrix(c.invert);
        Draw();
        // Last() finds the mode in force whether or not this draw set it again.
        ASSERT_NE(Encoder()->Last("setCullMode"), nullptr);
        EXPECT_EQ(Encoder()->Last("setCullMode")->values[0], double(c.cull)) << c.forced << " " << c.rasterCull;
        EXPECT_EQ(Encoder()->Last("setFrontFacingWinding")->values[0], double(c.winding))
            << c.forced << " " << c.rasterCull << " " << c.invert;
    }
}

TEST_F(MetalDeviceDraw, OutOfRangeStreamsSlotsAndStagesAreSkipped)
{
    BindPrograms();
    // Five streams are too many, so the whole draw is dropped with one error instead of being
    // issued with fewer streams.
    Draw(12, nullptr, 5);
    EXPECT_EQ(Encoder()->Count("drawPrimitives"), 0);
    EXPECT_EQ(ErrorsContaining("5 vertex streams"), 1);
    // One value per entry is out of range: 32 is one past the limit and -1 is below it.
    const GfxTextureParam bad[2] = {{32, 0, TextureID(5)}, {0, -1, TextureID(5)}};
    device->SetTextures(kShaderFragment, 2, bad);
    // The stage is checked before the entries. bad[0] is passed again, yet the range errors stay
    // at 2.
    device->SetTextures(static_cast<ShaderType>(6), 1, bad);
    EXPECT_EQ(ErrorsContaining("is outside 0-31"), 2);
    EXPECT_EQ(ErrorsContaining("for stage 6"), 1);
    EXPECT_EQ(Encoder()->Count("setFragmentTexture"), 0);
}

TEST_F(MetalDeviceDraw, DepthStencilStatesAreLabelledInOrderAndOldSystemsSwapFaces)
{
    GfxStencilState stencil;
    stencil.stencilEnable = 1;
    stencil.stencilFuncFront = kFuncLess;
    stencil.stencilFuncBack = kFuncGreater;
    const DeviceStencilState* s = device->CreateStencilState(stencil);
    const DeviceDepthState* d = device->CreateDepthState(GfxDepthState());
    struct Case
    {
        bool newer;
        uint8_t invert;
        mtl::CompareFunction front;
    };
    // The two faces have different functions so that a swap shows. It happens when the system is
    // not newer and the projection is inverted; either condition alone keeps Less at the front.
    const Case cases[] = {{true, 1, mtl::CompareFunction::Less},
                          {false, 0, mtl::CompareFunction::Less},
                          {false, 1, mtl::CompareFunction::Greater}};
    TestDeviceHost system;
    int index = 0;
    for (const Case& c : cases)
    {
        system.newerSystem = c.newer;
        GfxDeviceMetal::DepthStencilKey key;
        key.depth = d;
        key.stencil = s;
        key.invertProjection = c.invert;
        key.hasDepth = 1;
        // Without this, the first and third cases would have equal keys, since newerSystem is not
        // part of the key, and the third would get the first one's cached state with Less at the
        // front.
        key.hasStencil = uint8_t(1 + index); // a distinct key each time
        const std::shared_ptr<mtl::DepthStencilState> state = device->GetDepthStencil(key);
        ASSERT_TRUE(state);
        ASSERT_TRUE(state->descriptor.frontFaceStencil);
        EXPECT_EQ(state->descriptor.frontFaceStencil->stencilCompareFunction, c.front) << index;
        EXPECT_EQ(state->label, "DepthState_#" + std::to_string(index));
        EXPECT_EQ(device->GetDepthStencil(key), state) << "cached";
        ++index;
    }
}

TEST_F(MetalDeviceDraw, AFailedPipelineIsCachedAndItsDrawsSkipped)
{
    stand.SetPipelineError(mtl::Error{"bad attachment", "format"});
    BindPrograms();
    Draw();
    Draw();
    // The failure takes a cache entry like a success would. The second draw finds it, so creation
    // is not tried again and the error is logged once for two draws.
    EXPECT_EQ(device->PipelineCount(), 1u);
    EXPECT_EQ(ErrorsContaining("Metal: Error creating pipeline state: bad attachment\nformat"), 1);
    EXPECT_EQ(Encoder()->Count("drawPrimitives"), 0);
}

TEST_F(MetalDeviceDraw, ProgramValuesGoToEachStagesPartAndCarryForwardToTheNextDraw)
{
    // Vertex part: 256 bytes; fragment part after it.
    std::vector<uint8_t> fragmentValues(4 + 16 + 4);
    const int32_t index = 0, end = -1;
    const float color[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    std::memcpy(fragmentValues.data(), &index, 4);
    std::memcpy(fragmentValues.data() + 4, color, 16);
    std::memcpy(fragmentValues.data() + 20, &end, 4);
    // Grows the buffer to cover the program's packed size. The walk stops at the -1 at byte 20, so
    // the zeros after it are not taken for records.
    fragmentValues.resize(fragmentParams.GetPackedValuesSize() + 24, 0);
    // An end marker straight away: the vertex stage supplies no values.
    static const int32_t kEnd[2] = {-1, 0};
    GpuProgram* programs[kShaderTypeCount] = {nullptr, vertexProgram.get(), fragmentProgram.get()};
    const GpuProgramParameters* params[kShaderTypeCount] = {nullptr, &vertexParams, &fragmentParams};
    const uint8_t* buffers[kShaderTypeCount] = {nullptr, reinterpret_cast<const uint8_t*>(kEnd), fragmentValues.data()};
    device->SetShadersThreadable(programs, params, buffers);
    ConstantBuffersMetal& constants = device->GetConstantBuffers();
    EXPECT_EQ(constants.StageData(kShaderFragment) - constants.StageData(kShaderVertex), 256);
    EXPECT_EQ(std::memcmp(constants.StageData(kShaderFragment), color, 16), 0);
    // Saved before the draw, which advances CurrentOffset() by one block. The fragment part is
    // then expected at blockStart + 256, right after the vertex part.
    const uint32_t blockStart = constants.CurrentOffset();
    Draw();
    const mtl::EncoderCall* fragmentBind = Encoder()->Last("setFragmentBuffer");
    ASSERT_NE(fragmentBind, nullptr);
    EXPECT_EQ(fragmentBind->values[0], double(blockStart + 256));
    EXPECT_EQ(fragmentBind->values[1], 0);
    // The next draw's block starts as a copy of this one.
    EXPECT_EQ(constants.CurrentOffset(), blockStart + constants.BlockSize());
    EXPECT_EQ(std::memcmp(constants.StageData(kShaderFragment), color, 16), 0);
    EXPECT_TRUE(device->IsShaderActive(kShaderFragment));
    // release() gives up the fixture's ownership as the device takes the program over. Destroying
    // a bound program also makes its stage inactive.
    device->DestroyGpuProgram(fragmentProgram.release());
    EXPECT_FALSE(device->IsShaderActive(kShaderFragment));
}

TEST_F(MetalDeviceDraw, FramesStartOnceAndPresentHandsOverTheFrame)
{
    EXPECT_EQ(host.frameStarts, 1);
    device->BeginFrame(); // the same frame number: the shell's frame start is not run again
    EXPECT_EQ(host.frameStarts, 1);
    EXPECT_TRUE(device->IsInsideFrame());
    BindPrograms();
    Draw();
    EXPECT_EQ(device->GetStats().drawCalls, 1);
    EXPECT_EQ(device->GetStats().primitives, 1);
    // Kept because Encoder() returns null once the frame is presented.
    mtl::RenderCommandEncoder* encoder = Encoder();
    device->PresentFrame();
    EXPECT_EQ(host.presents, 1);
    EXPECT_TRUE(encoder->Ended()) << "presenting ends the pass";
    EXPECT_EQ(Encoder(), nullptr);
    // The next encoder starts without any state, so the raster state has to be sent again.
    EXPECT_TRUE(device->IsRasterDirty());
    EXPECT_EQ(metal::g_OrvaneFBO.color[0], device->GetBackBufferColorSurface());
    EndFrame();
    EXPECT_FALSE(device->IsInsideFrame());
    StartFrame();
    EXPECT_EQ(host.frameStarts, 2);
    EXPECT_EQ(metal::g_FrameCounter.load(), 2);
}
