// The device's own decisions over the scripted driver: which GL calls state changes, texture
// parameters, deletions and draws issue, and which level a renderer kind gets.
#include "PlatformDependent/iPhonePlayer/LibEntryPoint.h"
#include "Runtime/GfxDevice/GfxRenderTargetSetup.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/BlitFramebufferGLES.h"
#include "Runtime/GfxDevice/opengles/BuffersGLES.h"
#include "Runtime/GfxDevice/opengles/ContextGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/FramebufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/MemoryBarriersGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/FakeDriverGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/FakeGfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/LogRecorderGLES.h"
#include "Runtime/GfxDevice/opengles/TranslateGLES.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Mesh/GenericDynamicVBO.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/Testing/RecordingModules.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Misc/Plugins.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The level is the result of two inputs, and the renderer kind limits what the version can pick.
// The table pins down both the accepted versions and the ones with no level of their own.
TEST(GfxDeviceGLESLevels, RendererAndSelectedVersionGiveTheLevel)
{
    struct Case
    {
        GfxDeviceRenderer renderer;
        int version;
        GfxDeviceLevelGL level;
    };
    // The ES 2 renderer stays at ES 2 even when version 3 is selected, while the ES 3 renderer
    // follows the version down to ES 2. Versions 0, 5 and 7 all end at ES 3.1 with the extension
    // pack, so an unset or unknown number takes the highest ES level here. The desktop row gives
    // Core 4.5 for a version of 3, and the null renderer has no level at all.
    const Case cases[] = {
        {kGfxRendererOpenGLES20, 3, kGfxLevelES2},     {kGfxRendererOpenGLES3x, 2, kGfxLevelES2},
        {kGfxRendererOpenGLES3x, 3, kGfxLevelES3},     {kGfxRendererOpenGLES3x, 5, kGfxLevelES31AEP},
        {kGfxRendererOpenGLES3x, 7, kGfxLevelES31AEP}, {kGfxRendererOpenGLES3x, 0, kGfxLevelES31AEP},
        {kGfxRendererOpenGLCore, 3, kGfxLevelCore45},  {kGfxRendererNull, 3, kGfxLevelUninitialized},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetGLESLevelForRenderer(c.renderer, c.version), c.level) << c.renderer << " " << c.version;
}

// Start has to bring up the main display exactly once and must not present by itself. After that
// each PresentFrame reaches the host once, so a double or a swallowed present shows up in the
// running count.
TEST_F(GfxDeviceFakeGLES, TheDeviceTakesItsContextFromTheDisplayHostAndPresentsEachFrameThere)
{
    Start();
    EXPECT_EQ(host.mainScreenInits, 1) << "the main display set up its rendering first";
    EXPECT_EQ(host.presents, 0);
    device->PresentFrame();
    EXPECT_EQ(host.presents, 1);
    device->PresentFrame();
    EXPECT_EQ(host.presents, 2);
}

TEST_F(GfxDeviceFakeGLES, WithoutADisplayHostTheDeviceDoesNotStartAndSaysWhy)
{
    // The host is removed before the device is built, because Init is where the device asks for
    // its context. Init must then return false, log both the cause and the consequence, and leave
    // the driver's call list empty.
    SetDisplayHost(nullptr);
    CapturedLog log;
    device = std::make_unique<GfxDeviceGLES>(kGfxRendererOpenGLES3x);
    EXPECT_FALSE(device->Init(kGfxLevelES31AEP));
    EXPECT_TRUE(log.Contains("No display host registered")) << log.Text();
    EXPECT_TRUE(log.Contains("OpenGL ES device: no context to render with")) << log.Text();
    EXPECT_TRUE(driver.calls.empty()) << "nothing reached GL";
}

// Blend states are shared by value: creating one from an equal description returns the same
// pointer. That lets SetBlendState recognise a repeated state and send nothing, so whoever adds a
// field to the description must also make it part of the comparison.
TEST_F(GfxDeviceFakeGLES, EqualBlendDescriptionsShareOneStateAndASecondSetCallsNothing)
{
    Start();
    GfxBlendState blend;
    blend.srcBlend = kBlendSrcAlpha;
    blend.dstBlend = kBlendOneMinusSrcAlpha;
    const DeviceBlendState* a = device->CreateBlendState(blend);
    EXPECT_EQ(device->CreateBlendState(blend), a);
    device->SetBlendState(a);
    // 770 and 771 are the source alpha and one-minus-source-alpha factors set above for colour.
    // The trailing 1 and 0 are the alpha factors one and zero, which come from the description's
    // defaults.
    EXPECT_TRUE(driver.Called("glBlendFuncSeparate(770,771,1,0)"));
    EXPECT_EQ(driver.Count("glEnable"), 1);
    driver.ClearCalls();
    device->SetBlendState(a);
    EXPECT_TRUE(driver.calls.empty());
}

// The callback is a plain function without user data, so what it hears is kept at file scope. The
// vector outlives a test, which is why the test empties it before registering.
std::vector<int> s_DeviceEvents;
void RecordDeviceEvent(int event)
{
    s_DeviceEvents.push_back(event);
}

// The callback is registered before Start so that the initialise event is not missed, and it is
// removed at the end because the global callback list outlives this test.
TEST_F(GfxDeviceFakeGLES, PlugInsHearOfTheDeviceAfterItsInitialisationAndBeforeItGoes)
{
    s_DeviceEvents.clear();
    GlobalCallbacks::Get().gfxDeviceEvent.Register(&RecordDeviceEvent);
    Start();
    EXPECT_EQ(s_DeviceEvents, std::vector<int>{kGfxDeviceEventInitialize});
    EXPECT_EQ(s_OrvaneGraphicsRenderer, static_cast<int>(kGfxRendererOpenGLES3x));
    // The global device pointer is cleared before the object it refers to is destroyed. Destroying
    // the device is what sends the shutdown event, so the second check comes after the reset.
    SetRealGfxDevice(nullptr);
    device.reset();
    EXPECT_EQ(s_DeviceEvents, (std::vector<int>{kGfxDeviceEventInitialize, kGfxDeviceEventShutdown}));
    GlobalCallbacks::Get().gfxDeviceEvent.Unregister(&RecordDeviceEvent);
}

TEST_F(GfxDeviceFakeGLES, WithAnUnreliableZeroColourMaskTheNoColourStateBlendsToTheUnchangedTarget)
{
    Start();
    g_GraphicsCapsGLES->buggyZeroColorMask = true;
    // The shared states are built from the capabilities inside InitCommonState, so changing the
    // flag has no effect on noColorWriteBlendState until this runs again. The same call is
    // repeated below after the flag is turned off.
    gles::InitCommonState(device->GetState());
    driver.ClearCalls();
    device->SetBlendState(device->GetState().noColorWriteBlendState);
    EXPECT_FALSE(driver.Called("glColorMask(0,0,0,0)")) << "every channel stays written";
    // Source factor zero and destination factor one, for colour and alpha alike, give 0 * source +
    // 1 * target. The target keeps its value although the colour mask still lets the write
    // through.
    EXPECT_TRUE(driver.Called("glBlendFuncSeparate(0,1,0,1)"));
    g_GraphicsCapsGLES->buggyZeroColorMask = false;
    gles::InitCommonState(device->GetState());
    driver.ClearCalls();
    device->SetBlendState(device->GetState().noColorWriteBlendState);
    EXPECT_TRUE(driver.Called("glColorMask(0,0,0,0)"));
}

// The wait is armed once per frame, not once per texture. Uploads 72 and 73 share one glFinish,
// EndFrame arms it again, and uploading 72 a second time brings the running total to 2. The calls
// are not cleared in between, so the counts are cumulative.
TEST_F(GfxDeviceFakeGLES, WithTheUploadWorkaroundAFramesFirstTextureUploadWaitsForTheGPU)
{
    Start();
    // A 2 by 2 image at 4 bytes per texel needs 16 bytes, and the size passed to the upload has to
    // match that.
    const std::vector<uint8_t> texels(16, 0);
    auto upload = [&](uint32_t id)
    {
        device->UploadTexture2D(TextureID(id), kTexDim2D, texels.data(), static_cast<int>(texels.size()), 2, 2,
                                kTexFormatRGBA32, 1, 0, kTexColorSpaceLinear);
    };
    upload(71); // without the workaround: no wait
    EXPECT_EQ(driver.Count("glFinish"), 0);
    g_GraphicsCapsGLES->useTextureUploadFinish = true;
    upload(72);
    upload(73);
    EXPECT_EQ(driver.Count("glFinish"), 1) << "once a frame";
    device->EndFrame();
    upload(72);
    EXPECT_EQ(driver.Count("glFinish"), 2);
    g_GraphicsCapsGLES->useTextureUploadFinish = false;
    for (uint32_t id : {71u, 72u, 73u})
        device->DeleteTexture(TextureID(id));
}

// A write mask of 0x0F has to arrive as 15 in one single call. The count is checked as well as the
// value, since sending the mask once per face or once per changed field would still satisfy the
// value check.
TEST_F(GfxDeviceFakeGLES, AStencilChangeSendsTheWriteMaskOnce)
{
    Start();
    GfxStencilState stencil;
    stencil.stencilEnable = 1;
    stencil.writeMask = 0x0F;
    device->SetStencilState(device->CreateStencilState(stencil), 2);
    EXPECT_EQ(driver.Count("glStencilMask"), 1);
    EXPECT_TRUE(driver.Called("glStencilMask(15)"));
}

// Dummy surfaces stand in for attachments that do not exist, so whatever the requested states say,
// the device must override them while such a pair is active.
TEST_F(GfxDeviceFakeGLES, DummyTargetsWriteNoColourAndTestNoDepth)
{
    Start();
    RenderSurfaceDesc desc;
    desc.width = desc.height = 16;
    RenderSurfaceBase* color = device->CreateDummySurface(nullptr, true, desc);
    RenderSurfaceBase* depth = device->CreateDummySurface(nullptr, false, desc);
    // The targets are set before the states because the override depends on which surfaces are
    // active. The calls made by the switch itself are then cleared, so the checks below see just
    // what the state changes send.
    device->SetRenderTargets(color, depth);
    driver.ClearCalls();
    GfxBlendState opaque;
    // A default blend description would normally write all channels. With a dummy colour target
    // the mask goes out as all zeros instead.
    device->SetBlendState(device->CreateBlendState(opaque));
    EXPECT_TRUE(driver.Called("glColorMask(0,0,0,0)"));
    GfxDepthState lessEqual;
    device->SetDepthState(device->CreateDepthState(lessEqual));
    // For a dummy depth target the depth state is not translated at all: neither the write mask
    // nor the function is sent, and the depth test stays off. With the test disabled GL does not
    // write depth either.
    EXPECT_EQ(driver.Count("glDepthMask"), 0);
    EXPECT_EQ(driver.Count("glDepthFunc"), 0);
    EXPECT_FALSE(device->GetApi().IsEnabled(gl::kDepthTest));
    device->DeallocRenderSurface(color);
    device->DeallocRenderSurface(depth);
}

// The global bias is added to the bias of the state that is being set, and the sum lives in a
// state of its own. The requested state is shared, so it must not be changed in place.
TEST_F(GfxDeviceFakeGLES, GlobalDepthBiasAddsToTheRasterState)
{
    Start();
    GfxRasterState raster;
    raster.depthBias = 3;
    raster.slopeScaledDepthBias = 0.5f;
    const DeviceRasterState* requested = device->CreateRasterState(raster);
    device->SetRasterState(requested);
    EXPECT_EQ(device->GetState().rasterState, requested);
    EXPECT_TRUE(driver.Called("glPolygonOffset(0.5,3)"));
    driver.ClearCalls();
    // The first argument is the slope part and the second the constant part: 0.5 + 1 gives 1.5 and
    // 3 + 2 gives 5. The state is set again afterwards, and the sum must be sent even though the
    // requested pointer is the same as before.
    device->SetGlobalDepthBias(1.0f, 2.0f);
    device->SetRasterState(requested);
    EXPECT_TRUE(driver.Called("glPolygonOffset(1.5,5)"));
    // The current state is now the derived one with a bias of 5. Code that compares the current
    // state with the pointer it asked for will find them different while a global bias is in
    // force.
    EXPECT_EQ(device->GetState().rasterState->sourceState.depthBias, 5);
}

// Two independent flags flip the winding, and what counts is whether they differ. True with false
// gives 2305, counter-clockwise; true with true gives 2304, clockwise; false with true gives 2305
// again. Each setter must therefore work out the result from both flags and not just from its own.
TEST_F(GfxDeviceFakeGLES, FrontFacesAreClockwiseWhileTheBackfaceModesAgree)
{
    Start();
    device->SetBackfaceMode(true);
    EXPECT_TRUE(driver.Called("glFrontFace(2305)")); // counter-clockwise
    driver.ClearCalls();
    device->SetUserBackfaceMode(true);
    EXPECT_TRUE(driver.Called("glFrontFace(2304)"));
    driver.ClearCalls();
    device->SetBackfaceMode(false);
    EXPECT_TRUE(driver.Called("glFrontFace(2305)"));
}

// A minification filter that reads mips makes a texture without a full mip chain incomplete in GL,
// and sampling it does not return its texels. The requested trilinear filter is thus lowered to
// 9729, linear, and becomes 9987, linear between mips, once the texture is said to have mips.
TEST_F(GfxDeviceFakeGLES, TrilinearFilteringWithoutMipsIsBilinear)
{
    Start();
    const TextureID id(71);
    device->SetTextureParams(id, kTexDim2D, kTexFilterTrilinear, kTexWrapClamp, 1, 0.0f, false, kTexColorSpaceLinear,
                             kShadowSamplingNone);
    EXPECT_TRUE(driver.Called("glTexParameteri(3553,10241,9729)")); // GL_LINEAR minification
    EXPECT_EQ(driver.CountExact("glTexParameteri(3553,10241,9987)"), 0);
    driver.ClearCalls();
    device->SetTextureParams(id, kTexDim2D, kTexFilterTrilinear, kTexWrapClamp, 1, 0.0f, true, kTexColorSpaceLinear,
                             kShadowSamplingNone);
    EXPECT_TRUE(driver.Called("glTexParameteri(3553,10241,9987)"));
    device->DeleteTexture(id);
}

// GL may hand out a deleted name again for a new texture. If a unit's cached name survived the
// deletion, the next bind of that number would be taken for a repeat and dropped, leaving the unit
// without a texture.
TEST_F(GfxDeviceFakeGLES, DeletingATextureClearsTheUnitsThatHoldIt)
{
    Start();
    device->DeleteTexture(TextureID(900)); // never registered
    // This also needs the call list to be empty when Start returns, since nothing is cleared
    // between the two.
    EXPECT_TRUE(driver.calls.empty());

    const TextureID id(72);
    device->RegisterNativeTexture(id, 55, kTexDim2D);
    GfxTextureParam param;
    param.textureIndex = 3;
    param.texture = id;
    device->SetTextures(kShaderFragment, 1, &param);
    // The unit must really hold name 55 here, or the check after the deletion would pass without
    // proving anything. Unit 3 comes from the parameter's texture index.
    ASSERT_EQ(device->GetState().textureUnits[3].texture, 55u);
    device->DeleteTexture(id);
    EXPECT_TRUE(driver.Called("glDeleteTextures(1,p)"));
    EXPECT_NE(device->GetState().textureUnits[3].texture, 55u);
    EXPECT_EQ(TextureIdMap::QueryNativeTexture(id), 0u);
    // Binding the name again reaches GL: the unit forgot it.
    device->RegisterNativeTexture(id, 55, kTexDim2D);
    driver.ClearCalls();
    device->SetTextures(kShaderFragment, 1, &param);
    EXPECT_TRUE(driver.Called("glBindTexture(3553,55)"));
    device->UnregisterNativeTexture(id);
}

// Without base-vertex draws the offset of a range has to go into the attribute pointers, which
// means setting the streams up again whenever the base vertex changes between ranges.
TEST_F(GfxDeviceFakeGLES, RangesOfTwoBaseVerticesWithoutBaseVertexDrawsRebindTheStreams)
{
    // The version string is set before Start because the capabilities are worked out there. ES 3.0
    // has no base-vertex draw of its own, which the assertion below confirms for this driver.
    driver.version = "OpenGL ES 3.0 Fake";
    Start(kGfxLevelES3);
    ASSERT_FALSE(GetGraphicsCaps().gles.hasDrawBaseVertex);
    // There are 16 vertices of 12 bytes, three floats each, matching the stride used below. The
    // two ranges use vertices 0 to 3 and 4 to 11.
    const std::vector<unsigned char> vertices(12 * 16, 0);
    const std::vector<uint16_t> list(16, 0);
    mesh.reset(device->CreateVertexBuffer());
    device->UpdateBuffer(mesh.get(), kGfxBufferModeImmutable, kGfxBufferLabelDefault, vertices.size(), vertices.data(),
                         0);
    indices.reset(device->CreateIndexBuffer());
    device->UpdateBuffer(indices.get(), kGfxBufferModeImmutable, kGfxBufferLabelDefault, list.size() * 2, list.data(),
                         0);
    VertexChannelsInfo layout;
    layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, 0);
    VertexStreamSource stream;
    stream.buffer = mesh.get();
    stream.stride = 12;
    DrawBuffersRange ranges[2];
    ranges[0].topology = kPrimitiveTriangles;
    ranges[0].indexCount = 6;
    ranges[0].vertexCount = 4;
    ranges[1].topology = kPrimitiveTriangleStrip;
    ranges[1].indexCount = 10;
    // The second range starts at vertex 4, which is 4 * 12 = 48 bytes into the stream. The first
    // range keeps base vertex 0, so the two cannot share one pointer setup.
    ranges[1].baseVertex = 4;
    ranges[1].vertexCount = 8;
    UseAnyProgram();
    // The program is made current beforehand and its calls are cleared, so the counts below belong
    // to DrawBuffers alone. The statistics are reset for the same reason.
    driver.ClearCalls();
    device->ResetFrameStats();
    device->DrawBuffers(indices.get(), &stream, 1, ranges, 2, device->GetVertexDeclaration(layout), channels);
    // One pointer call per range, as the single channel is set up twice, and one plain indexed
    // draw per range.
    EXPECT_EQ(driver.Count("glVertexAttribPointer"), 2);
    EXPECT_EQ(driver.Count("glDrawElements"), 2);
    EXPECT_EQ(driver.Count("glDrawElementsBaseVertex"), 0);
    const GfxDeviceStatsGLES& stats = device->GetFrameStats();
    EXPECT_EQ(stats.drawCalls, 2);
    // Both ranges came in through one DrawBuffers call, so they are one batch although GL sees two
    // draws.
    EXPECT_EQ(stats.batches, 1);
    // Six indices as a list make 6 / 3 = 2 triangles, and ten as a strip make 10 - 2 = 8. The
    // vertex total is the sum of the ranges' vertex counts, 4 + 8 = 12.
    EXPECT_EQ(stats.primitives, 2u + 8u); // 6 indices as triangles, 10 as a strip
    EXPECT_EQ(stats.vertices, 12u);
}

// The range itself is a valid triangle, so the missing vertex declaration is the reason nothing is
// drawn. The statistics must stay at zero too: a draw that is refused is not counted.
TEST_F(GfxDeviceFakeGLES, DrawsWithoutADeclarationDoNothing)
{
    Start();
    DrawBuffersRange range;
    range.topology = kPrimitiveTriangles;
    range.vertexCount = 3;
    device->DrawBuffers(nullptr, nullptr, 0, &range, 1, nullptr, ChannelAssigns());
    EXPECT_EQ(driver.Count("glDrawArrays"), 0);
    EXPECT_EQ(device->GetFrameStats().drawCalls, 0);
}

// Core ES has no GL_MULTISAMPLE switch, so on an ES level turning antialiasing off must send
// nothing. Both drivers report multisampling, which shows that the decision depends on the level
// and not on that capability.
TEST_F(GfxDeviceFakeGLES, TheMultisampleSwitchExistsOnDesktopLevelsOnly)
{
    struct Case
    {
        const char* version;
        GfxDeviceLevelGL level;
        bool switched;
    };
    const Case cases[] = {{"OpenGL ES 3.2 Fake", kGfxLevelES31AEP, false}, {"4.5 Fake", kGfxLevelCore45, true}};
    for (const Case& c : cases)
    {
        // Each case needs a device built from nothing. The old one goes first, and then the
        // capabilities and the translation tables are reset, because both belong to the process
        // and would otherwise carry the ES case's answers into the desktop case.
        SetRealGfxDevice(nullptr);
        device.reset();
        ResetGraphicsCapsForTests();
        TranslateGLES::ResetProcessTablesForTests();
        driver.version = c.version;
        Start(c.level);
        ASSERT_TRUE(GetGraphicsCaps().hasMultiSample) << c.version;
        device->SetAntiAliasFlag(false);
        EXPECT_EQ(driver.Count("glDisable"), c.switched ? 1 : 0) << c.version;
    }
}

// A label has to go to the GL name behind the engine's handle, and the object type differs: the
// texture is labelled as 5890, a texture, with name 31, and the external surface as 36161, a
// renderbuffer, with name 17. Handle 93 was never registered and must not produce a call.
TEST_F(GfxDeviceFakeGLES, DebugNamesLabelTheGLObjectBehindTheHandle)
{
    // Extensions are listed before Start, since the capability asserted below is decided during
    // start-up.
    driver.extensions = {"GL_EXT_debug_label"};
    Start();
    ASSERT_TRUE(GetGraphicsCaps().gles.hasDebugLabel);
    device->RegisterNativeTexture(TextureID(92), 31, kTexDim2D);
    driver.ClearCalls();
    device->SetTextureName(TextureID(92), "sky");
    device->SetTextureName(TextureID(93), "nothing"); // no record: nothing to label
    RenderSurfaceDesc desc;
    desc.width = desc.height = 4;
    RenderSurfaceBase* surface = device->CreateExternalSurface(nullptr, true, 0, 17, 0x8058, desc);
    device->SetRenderSurfaceName(surface, "target");
    EXPECT_EQ(driver.CallsOf({"glLabelObjectEXT"}),
              (std::vector<std::string>{"glLabelObjectEXT(5890,31,-1,p)", "glLabelObjectEXT(36161,17,-1,p)"}));
    device->DeallocRenderSurface(surface);
    device->UnregisterNativeTexture(TextureID(92));
}

// The instance count goes to GL but not into the primitive statistic: six vertices as triangles
// count as 2, not as 2 * 2 = 4 for the two instances.
TEST_F(GfxDeviceFakeGLES, DrawsWithoutGeometryCountTheirPrimitives)
{
    Start();
    device->DrawNullGeometry(kPrimitiveTriangles, 6, 2);
    EXPECT_TRUE(driver.Called("glDrawArraysInstanced(4,0,6,2)"));
    EXPECT_EQ(device->GetFrameStats().primitives, 2u);
}

// ---- Framebuffers ----

class FramebufferFakeGLES : public GfxDeviceFakeGLES
{
protected:
    // The device is still used here, so a test in this fixture must leave it alive. A test that
    // destroys a surface itself has to take it out of the list first, or it would be destroyed a
    // second time.
    void TearDown() override
    {
        for (RenderSurfaceBase* surface : surfaces)
            device->DestroyRenderSurface(surface);
    }
    // Each surface is 16 by 16, a size the expected viewports and blit rectangles below depend on.
    // Identifier 0 together with 4 samples is how the resolve tests ask for a multisampled
    // renderbuffer without a texture. Within a test the other identifiers should differ, because
    // the texture table is keyed by them.
    RenderSurfaceBase* Color(uint32_t id, uint32_t flags = 0, int samples = 1)
    {
        surfaces.push_back(
            device->CreateRenderColorSurface(TextureID(id), 16, 16, samples, 1, kTexDim2D, kRTFormatARGB32, flags));
        return surfaces.back();
    }
    // An empty texture identifier gives a depth surface backed by a renderbuffer. The detach calls
    // expected when such a framebuffer is torn down are therefore the renderbuffer ones.
    RenderSurfaceBase* Depth()
    {
        surfaces.push_back(device->CreateRenderDepthSurface(TextureID(), 16, 16, 1, kTexDim2D, kDepthFormat24, 0));
        return surfaces.back();
    }
    // Kept in creation order; some tests remove an entry by its position, so adding a surface
    // before the others in such a test shifts the index.
    std::vector<RenderSurfaceBase*> surfaces;
};

// Framebuffers are cached by the surfaces, mip level and face they hold. Leaving the setup and
// coming back finds the first one, and asking for the name of the same setup returns the bound
// framebuffer without making another.
TEST_F(FramebufferFakeGLES, EqualSetupsShareOneFramebuffer)
{
    Start();
    RenderSurfaceBase* color = Color(81);
    RenderSurfaceBase* depth = Depth();
    driver.ClearCalls();
    device->SetRenderTargets(color, depth);
    device->SetRenderTargets(nullptr, nullptr);
    device->SetRenderTargets(color, depth);
    EXPECT_EQ(driver.Count("glGenFramebuffers"), 1);
    EXPECT_EQ(device->GetApi().GetFramebufferBinding(gl::kDrawFramebuffer),
              device->GetFramebufferName(&color, 1, depth, 0, -1));
    EXPECT_EQ(driver.Count("glGenFramebuffers"), 1);
}

// The device remembers the rectangles GL last received, separately from those that are requested,
// and a send happens when the two differ.
TEST_F(FramebufferFakeGLES, AnEqualViewportOrScissorIsNotSentAgainUntilGLMayHaveChanged)
{
    Start();
    RenderSurfaceBase* color = Color(80);
    device->SetRenderTargets(color, nullptr);
    device->SetScissorRect(RectInt(1, 2, 3, 4));
    driver.ClearCalls();
    // The two switches ask for the scissor to cover the whole target, but nothing uses the target
    // in between, so that rectangle never reaches GL. Asking for 1,2,3,4 again then matches what
    // GL still has, hence no glScissor. The viewport did change with the switch away and is sent
    // once on the return.
    device->SetRenderTargets(nullptr, nullptr);
    device->SetRenderTargets(color, nullptr);
    device->SetViewport(RectInt(0, 0, 16, 16));
    device->SetScissorRect(RectInt(1, 2, 3, 4));
    EXPECT_EQ(driver.CountExact("glViewport(0,0,16,16)"), 1); // only after the switch away
    EXPECT_EQ(driver.Count("glScissor"), 0);
    device->ForgetFramebufferBindings(); // someone else issued GL calls
    driver.ClearCalls();
    device->SetViewport(RectInt(0, 0, 16, 16));
    device->SetScissorRect(RectInt(1, 2, 3, 4));
    EXPECT_EQ(driver.Count("glViewport"), 1);
    EXPECT_EQ(driver.Count("glScissor"), 1);
}

// A dummy colour on its own attaches nothing, so the framebuffer is the same as for depth alone.
// Unless the two keys compare equal, the cache would hold two framebuffers with identical
// contents.
TEST_F(FramebufferFakeGLES, ALonePlaceholderColourKeysAsNoColour)
{
    Start();
    RenderSurfaceBase* dummy = Color(82, kSurfaceDummy);
    RenderSurfaceBase* depth = Depth();
    EXPECT_TRUE(GfxDeviceGLES::MakeSetupKey(&dummy, 1, depth, 0, -1) ==
                GfxDeviceGLES::MakeSetupKey(nullptr, 0, depth, 0, -1));
    driver.ClearCalls();
    device->GetFramebufferName(&dummy, 1, depth, 0, -1);
    device->GetFramebufferName(nullptr, 0, depth, 0, -1);
    EXPECT_EQ(driver.Count("glGenFramebuffers"), 1);
    EXPECT_EQ(driver.Count("glFramebufferTexture2D"), 0);
    EXPECT_TRUE(driver.Called("glDrawBuffers(1,p)")); // GL_NONE: no colour is written
}

// With discardByClearing, a target whose old contents do not matter is cleared before its first
// use, so a tile-based GPU need not load them. A requested clear that already covers everything
// makes this extra clear unnecessary.
TEST_F(FramebufferFakeGLES, AWholeTargetClearReplacesTheDiscardClearAndASmallerOneDoesNot)
{
    Start();
    RenderSurfaceBase* color = Color(83);
    RenderSurfaceBase* depth = Depth();
    ASSERT_TRUE(GetGraphicsCaps().gles.discardByClearing);
    struct Case
    {
        RectInt viewport;
        int clears;
    };
    // The target is 16 by 16. A full viewport lets the one requested clear do both jobs. An 8 by 8
    // viewport leaves pixels outside it untouched, so the discard clear has to come first and
    // there are 2 in total.
    const Case cases[] = {{RectInt(0, 0, 16, 16), 1}, {RectInt(4, 4, 8, 8), 2}};
    for (const Case& c : cases)
    {
        // The load actions are set anew in each round, because the first clear of a round uses
        // them up.
        color->loadAction = depth->loadAction = kLoadActionDontCare;
        device->SetRenderTargets(color, depth);
        device->SetViewport(c.viewport);
        driver.ClearCalls();
        device->Clear(kGfxClearAll, ColorRGBAf(1, 1, 1, 1), 1.0f, 0);
        EXPECT_EQ(driver.Count("glClear"), c.clears) << c.viewport.width;
        // Consumed: the next clear is the only one.
        driver.ClearCalls();
        device->Clear(kGfxClearAll, ColorRGBAf(1, 1, 1, 1), 1.0f, 0);
        EXPECT_EQ(driver.Count("glClear"), 1);
    }
}

// The mask of the requested clear is reduced to what the depth surface has. Colour is 16384, depth
// 256 and stencil 1024: the sum with stencil is 17664, without it 16640. The 24-bit format is made
// with stencil here, the 16-bit one without.
TEST_F(FramebufferFakeGLES, AClearTouchesStencilOnlyWhereTheDepthSurfaceHasSome)
{
    Start();
    RenderSurfaceBase* color = Color(100);
    struct Case
    {
        DepthBufferFormat format;
        const char* clear;
    };
    const Case cases[] = {
        {kDepthFormat24, "glClear(17664)"}, // colour, depth and stencil
        {kDepthFormat16, "glClear(16640)"}, // colour and depth
    };
    for (const Case& c : cases)
    {
        surfaces.push_back(device->CreateRenderDepthSurface(TextureID(), 16, 16, 1, kTexDim2D, c.format, 0));
        // A new depth surface makes a new setup, so each round starts with a pending discard
        // clear. It is spent by the colour clear that follows, which leaves exactly one glClear in
        // the list being compared.
        device->SetRenderTargets(color, surfaces.back());
        device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0); // the discard clear goes first
        driver.ClearCalls();
        device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        EXPECT_EQ(driver.CallsOf({"glClear"}), std::vector<std::string>{c.clear}) << c.format;
    }
}

// The coverage buffer belongs to the colour: if it kept its old contents after a colour clear, the
// final resolve would work from stale coverage. The extra bit is 32768, and with the colour bit's
// 16384 that makes 49152.
TEST_F(FramebufferFakeGLES, WithCoverageSamplingAColourClearClearsTheCoverageBufferToo)
{
    driver.extensions = {"GL_NV_coverage_sample"};
    Start();
    ASSERT_TRUE(GetGraphicsCaps().gles.hasNVCoverageSample);
    device->SetRenderTargets(Color(101), nullptr);
    device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0); // the discard clear goes first
    driver.ClearCalls();
    device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    // GL_COLOR_BUFFER_BIT | GL_COVERAGE_BUFFER_BIT_NV
    EXPECT_EQ(driver.CallsOf({"glClear"}), std::vector<std::string>{"glClear(49152)"});
}

// The unsupported level is replaced rather than refused. The setup is applied twice and the
// warning still appears once, so it does not repeat with each switch.
TEST_F(FramebufferFakeGLES, MipLevelTwoWithoutMipRenderingWarnsAndUsesLevelZero)
{
    Start();
    g_GraphicsCapsGLES->hasRenderToMipLevel = false;
    RenderSurfaceBase* color = Color(84, kSurfaceHasMips);
    LogRecorderGLES log;
    driver.ClearCalls();
    device->SetRenderTargets(&color, 1, nullptr, 2, -1);
    device->SetRenderTargets(nullptr, nullptr);
    device->SetRenderTargets(&color, 1, nullptr, 2, -1);
    EXPECT_EQ(log.Count("Rendering to mipmap levels other than zero is not supported on this device"), 1);
    const uint32_t texture = static_cast<RenderSurfaceGLES*>(color)->texture;
    // The last argument is the attached level, 0 instead of the requested 2. The viewport checked
    // next still follows the requested level: 16 halved twice is 4.
    EXPECT_TRUE(driver.Called("glFramebufferTexture2D(36160,36064,3553," + std::to_string(texture) + ",0)"));
    EXPECT_EQ(device->GetViewport().width, 4); // the level's size
}

// Deleting a texture in GL detaches it from the bound framebuffer but not from the others, which
// would keep a reference to it. The device therefore visits each cached framebuffer that holds the
// surface, and this has to bind them one after the other.
TEST_F(FramebufferFakeGLES, DestroyingASurfaceDetachesAndDeletesOnlyItsFramebuffersAndKeepsTheBinding)
{
    Start();
    RenderSurfaceBase* kept = Color(86);
    RenderSurfaceBase* destroyed = Color(87);
    RenderSurfaceBase* depth = Depth();
    // Three framebuffers exist after these switches: the destroyed surface alone, the destroyed
    // surface with depth, and the kept surface with depth. The first two must go, and the third is
    // active and must survive.
    device->SetRenderTargets(destroyed, nullptr);
    device->SetRenderTargets(destroyed, depth);
    device->SetRenderTargets(kept, depth);
    const uint32_t bound = device->GetApi().GetFramebufferBinding(gl::kDrawFramebuffer);
    driver.ClearCalls();
    // The surface is the second one created, at index 1. It leaves the list before it is destroyed
    // so that the teardown does not touch it again.
    surfaces.erase(surfaces.begin() + 1);
    device->DestroyRenderSurface(destroyed);
    // Both framebuffers holding the surface: colour detached, depth and stencil detached
    // where it had depth, then deleted.
    EXPECT_EQ(driver.Count("glDeleteFramebuffers"), 2);
    EXPECT_EQ(driver.CountExact("glFramebufferTexture2D(36160,36064,3553,0,0)"), 2);
    EXPECT_EQ(driver.CountExact("glFramebufferRenderbuffer(36160,36096,36161,0)"), 1);
    EXPECT_EQ(driver.CountExact("glFramebufferRenderbuffer(36160,36128,36161,0)"), 1);
    // Detaching moved the binding around, so it has to be back on the active framebuffer at the
    // end, in the call layer's record as well.
    EXPECT_EQ(device->GetApi().GetFramebufferBinding(gl::kDrawFramebuffer), bound);
    EXPECT_EQ(device->GetActiveRenderColorSurface(), kept);
}

// What is active for the device and what is bound in GL can differ. The warning about destroying
// the active target must follow the device's setup, whereas the binding has to be repaired,
// because GL falls back to framebuffer 0 when the bound one is deleted.
TEST_F(FramebufferFakeGLES, DestroyingTheBoundButInactiveSurfaceLeavesTheActiveFramebufferBound)
{
    Start();
    RenderSurfaceBase* kept = Color(88);
    RenderSurfaceBase* destroyed = Color(89);
    device->SetRenderTargets(kept, nullptr);
    const uint32_t active = device->GetApi().GetFramebufferBinding(gl::kDrawFramebuffer);
    // A framebuffer of another surface bound behind the device's back (a grab, a plug-in).
    const uint32_t other = device->GetFramebufferName(&destroyed, 1, nullptr, 0, -1);
    ASSERT_NE(other, active);
    // The bind goes through the call layer, so its record knows the other framebuffer is bound,
    // while the device's active setup still names the kept surface.
    device->GetApi().BindFramebuffer(gl::kDrawFramebuffer, other);
    LogRecorderGLES log;
    surfaces.erase(surfaces.begin() + 1);
    device->DestroyRenderSurface(destroyed);
    EXPECT_EQ(log.Count("Destroying active render texture"), 0);
    EXPECT_EQ(device->GetActiveRenderColorSurface(), kept);
    EXPECT_EQ(device->GetApi().GetFramebufferBinding(gl::kDrawFramebuffer), active);
}

// Applying an equal setup a second time is not a switch and leaves the count at 1. The force flag
// goes past that comparison, which matters when the caller needs the load actions applied to
// targets that are already active.
TEST_F(FramebufferFakeGLES, ASetupSwitchesOnlyWhenItDiffersOrIsForcedAndCountsEachSwitch)
{
    Start();
    RenderSurfaceBase* color = Color(88);
    GfxRenderTargetSetup setup;
    gles::FillRenderTargetSetup(&setup, color, nullptr);
    EXPECT_EQ(setup.colorCount, 1);
    EXPECT_EQ(setup.cubeFace, -1);
    device->ResetFrameStats();
    device->SetRenderTargets(setup);
    device->SetRenderTargets(setup);
    EXPECT_EQ(device->GetFrameStats().renderTargetChanges, 1);
    setup.flags = GfxRenderTargetSetup::kFlagForceActivate;
    setup.colorLoadAction[0] = kLoadActionDontCare;
    device->SetRenderTargets(setup);
    EXPECT_EQ(device->GetFrameStats().renderTargetChanges, 2);
    // The action travels from the setup to the surface itself, where a later clear looks for it.
    EXPECT_EQ(color->loadAction, kLoadActionDontCare);
    GfxRenderTargetSetup none;
    gles::FillRenderTargetSetup(&none, nullptr, nullptr);
    // A null colour gives a setup without colours, not one colour slot that holds null.
    EXPECT_EQ(none.colorCount, 0);
}

// A scissor rectangle from the previous target would cut the new one, so a switch replaces it with
// the full size. The rectangle is just noted at that point and goes to GL when a clear or a draw
// first uses the target.
TEST_F(FramebufferFakeGLES, ATargetSwitchGivesTheScissorTheWholeTargetWithoutEnablingIt)
{
    Start();
    RenderSurfaceBase* color = Color(89);
    device->SetScissorRect(RectInt(1, 1, 2, 2));
    driver.ClearCalls();
    device->SetRenderTargets(color, nullptr);
    EXPECT_EQ(driver.Count("glScissor"), 0) << "sent when the target is first used";
    device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    EXPECT_TRUE(driver.Called("glScissor(0,0,16,16)"));
    // With the scissor off, the same kind of switch must neither send a rectangle nor turn the
    // test on. 3089 is the scissor test's enable value.
    device->DisableScissor();
    device->SetRenderTargets(nullptr, nullptr);
    device->SetRenderTargets(color, nullptr);
    driver.ClearCalls();
    device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    EXPECT_EQ(driver.Count("glScissor"), 0) << "a disabled scissor is not sent";
    EXPECT_EQ(driver.CountExact("glEnable(3089)"), 0);
}

// For an eye texture the stereo device is asked first, and its answer decides who allocates. If
// both allocated, the second storage would replace or clash with the first.
TEST_F(FramebufferFakeGLES, AStereoDeviceThatMakesAnEyeTexturesStorageLeavesTheDeviceNoneToMake)
{
    Start();
    RecordingVRDevice vr;
    SetIVRDevice(&vr);
    for (const bool deviceMakesIt : {true, false})
    {
        vr.createsEyeTextures = deviceMakesIt;
        vr.ClearCalls();
        driver.ClearCalls();
        Color(deviceMakesIt ? 90 : 91, kSurfaceVREyeTexture);
        EXPECT_EQ(vr.Calls(), std::vector<std::string>{"vr CreateEyeTexture"});
        // Storage can come from either GL call, depending on what the driver offers, so both are
        // added and only zero or non-zero matters.
        const int storage = driver.Count("glTexImage2D") + driver.Count("glTexStorage2D");
        EXPECT_EQ(storage > 0, !deviceMakesIt) << "device makes it " << deviceMakesIt;
    }
    vr.ClearCalls();
    Color(92); // not an eye texture: the stereo device is not asked
    EXPECT_TRUE(vr.Calls().empty());
    // The recording device is a local object. It has to be unregistered before it goes out of
    // scope, since the teardown still destroys surfaces after that.
    SetIVRDevice(nullptr);
}

// The call layer skips binds it believes are already in place. Bindings made by the shell have to
// pass through it as well, or its record would be wrong and a bind the device needs could be
// dropped.
TEST_F(FramebufferFakeGLES, TheShellsFramebufferBindingsGoThroughTheCallLayer)
{
    Start();
    ApiGLES& api = device->GetApi();
    // GL_FRAMEBUFFER sets both the draw and the read binding, while the two specific targets each
    // change one. The steps below move them apart to 7 and 9 and check that neither disturbs the
    // other.
    OrvaneBindFramebuffer(GL_FRAMEBUFFER, 7);
    EXPECT_EQ(api.GetFramebufferBinding(gl::kDrawFramebuffer), 7u);
    EXPECT_EQ(api.GetFramebufferBinding(gl::kReadFramebuffer), 7u);
    OrvaneBindFramebuffer(GL_READ_FRAMEBUFFER, 9);
    EXPECT_EQ(api.GetFramebufferBinding(gl::kDrawFramebuffer), 7u);
    EXPECT_EQ(api.GetFramebufferBinding(gl::kReadFramebuffer), 9u);
    driver.ClearCalls();
    OrvaneBindFramebuffer(GL_DRAW_FRAMEBUFFER, 7); // already bound: nothing reaches GL
    EXPECT_EQ(driver.Count("glBindFramebuffer"), 0);
    OrvaneBindFramebuffer(GL_DRAW_FRAMEBUFFER, 11);
    EXPECT_TRUE(driver.Called("glBindFramebuffer(36009,11)"));
}

// With the flag set, sRGB conversion on write needs both the request and an sRGB target. The
// request is made once, and the switch to another target must work out the result again without a
// new SetSRGBWrite.
TEST_F(FramebufferFakeGLES, TargetDependentSRGBWritesSkipLinearTargets)
{
    Start();
    GraphicsCaps& caps = GetGraphicsCaps();
    // The capabilities are changed after Start through a reference to the live structure, so the
    // device sees the new values from the next call on.
    caps.hasSRGBReadWrite = true;
    caps.gles.hasFramebufferSRGBEnable = true;
    caps.gles.targetDependentSRGBWrite = true;
    RenderSurfaceBase* linear = Color(93);
    RenderSurfaceBase* srgb = Color(94, kSurfaceSRGB);
    device->SetRenderTargets(linear, nullptr);
    device->SetSRGBWrite(true);
    EXPECT_FALSE(device->GetApi().IsEnabled(gl::kFramebufferSRGB)) << "a linear target";
    device->SetRenderTargets(srgb, nullptr);
    EXPECT_TRUE(device->GetApi().IsEnabled(gl::kFramebufferSRGB));
    device->SetRenderTargets(linear, nullptr);
    EXPECT_FALSE(device->GetApi().IsEnabled(gl::kFramebufferSRGB));
    caps.gles.targetDependentSRGBWrite = false;
    device->SetRenderTargets(srgb, nullptr);
    device->SetRenderTargets(linear, nullptr);
    device->SetSRGBWrite(true);
    EXPECT_TRUE(device->GetApi().IsEnabled(gl::kFramebufferSRGB)) << "without the flag the request alone counts";
}

// Destroying the active target must not leave the device pointing at it. The order of effects is a
// warning, a switch to the back buffer, and then the release of the framebuffer, the texture and
// the identifier's entry in the texture table.
TEST_F(FramebufferFakeGLES, DestroyingTheActiveTargetFallsBackToTheBackBuffer)
{
    Start();
    RenderSurfaceBase* color = Color(85);
    device->SetRenderTargets(color, nullptr);
    const uint32_t framebuffer = device->GetApi().GetFramebufferBinding(gl::kDrawFramebuffer);
    LogRecorderGLES log;
    driver.ClearCalls();
    surfaces.clear();
    device->DestroyRenderSurface(color);
    EXPECT_EQ(log.Count("RenderTexture warning: Destroying active render texture. Switching to main context."), 1);
    EXPECT_TRUE(driver.Called("glDeleteFramebuffers(1,p)"));
    EXPECT_TRUE(driver.Called("glDeleteTextures(1,p)"));
    EXPECT_NE(device->GetApi().GetFramebufferBinding(gl::kDrawFramebuffer), framebuffer);
    EXPECT_EQ(device->GetActiveRenderColorSurface(), device->GetBackBufferColorSurface());
    EXPECT_EQ(TextureIdMap::QueryNativeTexture(TextureID(85)), 0u);
}

// A resolve reads from a multisampled renderbuffer and writes to a texture, and both have to be
// colour surfaces. Each wrong combination logs a message and stops before GL.
TEST_F(FramebufferFakeGLES, ResolvingNeedsAColourRenderbufferAndAColourTexture)
{
    Start();
    RenderSurfaceBase* texture = Color(86);
    RenderSurfaceBase* multisampled = Color(0, 0, 4);
    RenderSurfaceBase* depth = Depth();
    LogRecorderGLES log;
    device->ResolveColorSurface(depth, texture);
    EXPECT_EQ(log.Count("RenderTexture: Resolving non-color surfaces."), 1);
    // Here the two sides are swapped: the plain texture has no renderbuffer to read from and the
    // multisampled surface has no texture to write to, so the message is about missing buffers,
    // not about the kind of surface.
    device->ResolveColorSurface(texture, multisampled);
    EXPECT_EQ(log.Count("RenderTexture: Resolving NULL buffers."), 1);
    driver.ClearCalls();
    device->ResolveColorSurface(multisampled, texture);
    EXPECT_EQ(driver.Count("glBlitFramebuffer"), 1);
}

// An OpenGL ES 2 driver that multisamples renderbuffers but cannot blit framebuffers.
class ResolveES2FakeGLES : public FramebufferFakeGLES
{
protected:
    // The driver's description has to be complete before Start, because the entry points and
    // capabilities are looked up there. The ES 3 names are listed as missing and the APPLE one as
    // exported, which leaves a single way to resolve. A failed assertion in this helper returns
    // from the helper alone, and the calling test goes on.
    void StartES2()
    {
        driver.version = "OpenGL ES 2.0 Fake";
        driver.extensions = {"GL_APPLE_framebuffer_multisample", "GL_OES_rgb8_rgba8"};
        driver.missing = {"glBlitFramebuffer", "glRenderbufferStorageMultisample"};
        driver.exported = {"glRenderbufferStorageMultisampleAPPLE"};
        Start(kGfxLevelES2);
        ASSERT_EQ(device->GetGLDeviceLevel(), kGfxLevelES2);
        ASSERT_TRUE(GetGraphicsCaps().hasMultiSample);
        ASSERT_FALSE(GetGraphicsCaps().gles.hasBlitFramebuffer);
    }
};

// The APPLE resolve takes no arguments: it copies from the read binding to the draw binding. The
// order of calls is therefore the whole contract, and both framebuffers must be bound before it
// runs.
TEST_F(ResolveES2FakeGLES, AResolveBindsBothSidesResolvesAndPutsTheBindingsBack)
{
    StartES2();
    RenderSurfaceBase* texture = Color(92);
    RenderSurfaceBase* multisampled = Color(0, 0, 4);
    RenderSurfaceBase* other = Color(94);
    EXPECT_EQ(driver.Count("glRenderbufferStorageMultisampleAPPLE"), 1);
    // Both names are fetched before the call list is cleared, so making the framebuffers does not
    // show up among the resolve's calls.
    const uint32_t read = device->GetFramebufferName(&multisampled, 1, nullptr, 0, -1);
    const uint32_t draw = device->GetFramebufferName(&texture, 1, nullptr, 0, -1);
    device->SetRenderTargets(other, nullptr);
    device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0); // binds the active target
    const uint32_t active = device->GetApi().GetFramebufferBinding(gl::kDrawFramebuffer);
    // The read binding is unknown at this point, marked by the invalid name. That value must never
    // be passed to GL as a framebuffer, which decides what may be restored afterwards.
    ASSERT_EQ(device->GetApi().GetFramebufferBinding(gl::kReadFramebuffer), gl::kInvalidName);
    driver.ClearCalls();
    device->ResolveColorSurface(multisampled, texture);
    const std::string bind = "glBindFramebuffer(";
    const std::vector<std::string> expected = {
        bind + "36008," + std::to_string(read) + ")", // GL_READ_FRAMEBUFFER
        bind + "36009," + std::to_string(draw) + ")", // GL_DRAW_FRAMEBUFFER
        "glResolveMultisampleFramebufferAPPLE()",
        bind + "36009," + std::to_string(active) + ")",
    };
    EXPECT_EQ(driver.CallsOf({"glBindFramebuffer", "glResolveMultisampleFramebufferAPPLE", "glBlitFramebuffer"}),
              expected);
    // The read side was unknown before: it is left on the source rather than bound to no name.
    EXPECT_EQ(device->GetApi().GetFramebufferBinding(gl::kReadFramebuffer), read);
}

// Readbacks and grabs cannot read a multisampled renderbuffer directly, so each path has to
// resolve first. All three must use the APPLE call on this driver and return the draw binding to
// the source, because rendering goes on there.
TEST_F(ResolveES2FakeGLES, ReadbacksAndGrabsOfAMultisampledTargetResolveTheSameWay)
{
    StartES2();
    RenderSurfaceBase* multisampled = Color(0, 0, 4);
    RenderSurfaceBase* grab = Color(93);
    std::vector<uint8_t> pixels(16 * 16 * 4);
    ImageReference image(16, 16, 16 * 4, kTexFormatRGBA32, pixels.data());
    struct Case
    {
        const char* what;
        std::function<void()> run;
    };
    // The whole and the partial grab are separate cases because a rectangle smaller than the
    // target could take another path. Each must still resolve exactly once.
    const Case cases[] = {
        {"readback", [&] { device->ReadbackImage(image, 0, 0, 16, 16, 0, 0); }},
        {"whole grab", [&] { device->GrabIntoRenderTexture(grab, nullptr, 0, 0, 16, 16); }},
        {"partial grab", [&] { device->GrabIntoRenderTexture(grab, nullptr, 2, 2, 8, 8); }},
    };
    for (const Case& c : cases)
    {
        // The targets are set again for each case so that every run starts from the same binding,
        // whatever the previous one did.
        device->SetRenderTargets(multisampled, nullptr);
        const uint32_t source = device->GetApi().GetFramebufferBinding(gl::kDrawFramebuffer);
        driver.ClearCalls();
        c.run();
        EXPECT_EQ(driver.Count("glResolveMultisampleFramebufferAPPLE"), 1) << c.what;
        EXPECT_EQ(driver.Count("glBlitFramebuffer"), 0) << c.what;
        EXPECT_EQ(device->GetApi().GetFramebufferBinding(gl::kDrawFramebuffer), source) << c.what;
    }
}

// Discards requested on the active target are carried out around the resolve. The depth surface
// goes first with 2 attachments, depth and stencil, then the colour blit runs, and the single
// colour attachment is dropped last. Both requests are cleared so that leaving the target later
// does not invalidate again.
TEST_F(FramebufferFakeGLES, AResolveDropsTheActiveTargetsDiscardedDepthBeforeAndItsColourAfter)
{
    Start();
    RenderSurfaceBase* texture = Color(95);
    RenderSurfaceBase* multisampled = Color(0, 0, 4);
    RenderSurfaceBase* active = Color(96);
    RenderSurfaceBase* depth = Depth();
    device->SetRenderTargets(active, depth);
    device->DiscardContents(depth);
    device->DiscardContents(active);
    driver.ClearCalls();
    device->ResolveColorSurface(multisampled, texture);
    EXPECT_EQ(driver.CallsOf({"glInvalidateFramebuffer", "glBlitFramebuffer"}),
              (std::vector<std::string>{"glInvalidateFramebuffer(36160,2,p)",
                                        "glBlitFramebuffer(0,0,16,16,0,0,16,16,16384,9728)",
                                        "glInvalidateFramebuffer(36160,1,p)"}));
    EXPECT_FALSE(depth->discardRequested);
    EXPECT_FALSE(active->discardRequested);
}

// A discard is a request that is stored on an active surface and carried out when the target is
// left, while its framebuffer can still be reached. A surface that is not active gets no stored
// request, as otherwise contents drawn later could be thrown away.
TEST_F(FramebufferFakeGLES, DiscardedContentsAreInvalidatedWhenTheTargetIsLeft)
{
    Start();
    ASSERT_TRUE(GetGraphicsCaps().gles.hasInvalidateFramebuffer);
    RenderSurfaceBase* color = Color(87);
    RenderSurfaceBase* other = Color(88);
    RenderSurfaceBase* depth = Depth();
    device->SetRenderTargets(color, depth);
    device->DiscardContents(color);
    device->DiscardContents(other); // not active: nothing to invalidate
    EXPECT_FALSE(other->discardRequested);
    driver.ClearCalls();
    device->SetRenderTargets(other, nullptr);
    EXPECT_TRUE(driver.Called("glInvalidateFramebuffer(36160,1,p)"));
    EXPECT_FALSE(color->discardRequested);
    driver.ClearCalls();
    device->SetRenderTargets(color, depth);
    // The request was used up on leaving, so coming back must not invalidate the framebuffer
    // again.
    EXPECT_EQ(driver.Count("glInvalidateFramebuffer"), 0);
    // At the end of a frame on the window's back buffer its depth and stencil go.
    RenderSurfaceDesc desc;
    desc.width = desc.height = 16;
    RenderSurfaceBase* backColor = device->CreateExternalSurface(nullptr, true, 0, 8, 0x8058, desc);  // RGBA8
    RenderSurfaceBase* backDepth = device->CreateExternalSurface(nullptr, false, 0, 9, 0x88F0, desc); // D24S8
    // The two external surfaces are declared to be the window's before they are set as targets.
    // EndFrame then treats them as the back buffer and drops depth and stencil, 2 attachments,
    // without any discard having been requested.
    device->UpdateDefaultFramebuffer(backColor, backDepth, 0);
    device->SetRenderTargets(backColor, backDepth);
    driver.ClearCalls();
    device->EndFrame();
    EXPECT_TRUE(driver.Called("glInvalidateFramebuffer(36160,2,p)"));
    // External surfaces are not in the fixture's list, so the test has to free them itself.
    device->DeallocRenderSurface(backColor);
    device->DeallocRenderSurface(backDepth);
}

// Framebuffer objects are not shared between GL contexts. A delete issued while the wrong context
// is current would miss its target or hit an unrelated framebuffer with the same number, so the
// deletion waits until the owning context is current.
TEST_F(FramebufferFakeGLES, AnotherContextDropsItsFramebuffersOfADestroyedSurfaceWhenCurrent)
{
    Start();
    void* const first = reinterpret_cast<void*>(uintptr_t(0x1000));
    void* const second = reinterpret_cast<void*>(uintptr_t(0x2000));
    RenderSurfaceBase* color = Color(89);
    device->SetActiveContext(first);
    device->SetRenderTargets(color, nullptr);
    device->SetActiveContext(second);
    device->SetRenderTargets(color, nullptr); // each context makes its own
    device->SetActiveContext(first);
    driver.ClearCalls();
    surfaces.clear();
    device->DestroyRenderSurface(color);
    EXPECT_EQ(driver.Count("glDeleteFramebuffers"), 1); // this context's only
    driver.ClearCalls();
    device->SetActiveContext(second);
    // The second context's deletion happens during this activation. Going to the first context and
    // back afterwards deletes nothing more, which shows that the waiting list was emptied.
    EXPECT_EQ(driver.Count("glDeleteFramebuffers"), 1);
    driver.ClearCalls();
    device->SetActiveContext(first);
    device->SetActiveContext(second);
    EXPECT_EQ(driver.Count("glDeleteFramebuffers"), 0);
}

// The active setup is stored per context, so switching contexts changes what the device reports as
// active without any SetRenderTargets.
TEST_F(FramebufferFakeGLES, EachContextKeepsItsOwnActiveSetupAndLosesASurfaceDestroyedElsewhere)
{
    Start();
    void* const first = reinterpret_cast<void*>(uintptr_t(0x1000));
    void* const second = reinterpret_cast<void*>(uintptr_t(0x2000));
    RenderSurfaceBase* a = Color(92);
    RenderSurfaceBase* b = Color(93);
    device->SetActiveContext(first);
    device->SetRenderTargets(a, nullptr);
    device->SetActiveContext(second);
    // A context that never had a target starts on the back buffer.
    EXPECT_EQ(device->GetActiveRenderColorSurface(), device->GetDefaultColorSurface());
    device->SetRenderTargets(b, nullptr);
    device->SetActiveContext(first);
    EXPECT_EQ(device->GetActiveRenderColorSurface(), a);
    // Destroyed while the first context is current: the second's setup must not keep it.
    surfaces.erase(std::find(surfaces.begin(), surfaces.end(), b));
    LogRecorderGLES log;
    device->DestroyRenderSurface(b);
    // The surface is active in the second context alone. The warning is meant for the current
    // context, but the surface must still be taken out of the other context's stored setup, or
    // that setup would point at freed memory.
    EXPECT_EQ(log.Count("Destroying active render texture"), 0) << "not active in this context";
    EXPECT_EQ(device->GetActiveRenderColorSurface(), a);
    device->SetActiveContext(second);
    EXPECT_EQ(device->GetActiveRenderColorSurface(), device->GetDefaultColorSurface());
    EXPECT_EQ(device->GetApi().GetFramebufferBinding(gl::kDrawFramebuffer), device->GetFramebuffer().GetDefaultFBO());
}

// The manager is tested here without a device: the surfaces are plain objects on the stack, and
// the framebuffer numbers 7 and 8 are simply handed in.
TEST(FramebufferManagerGLES, ASetupIsPreparedOnceAfterEachActivationAndLeavesWhenASurfaceGoes)
{
    RenderSurfaceBase first, second, depth;
    // The size has to be set, since a surface with a zero width or height would be replaced by the
    // back buffer on activation.
    for (RenderSurfaceBase* surface : {&first, &second, &depth})
        surface->width = surface->height = 16;
    GfxRenderTargetSetup setup;
    setup.colorCount = 2;
    setup.color[0] = &first;
    setup.color[1] = &second;
    setup.depth = &depth;
    setup.colorLoadAction[1] = kLoadActionDontCare;
    GfxFramebufferGLES manager(0);
    EXPECT_FALSE(manager.IsActiveValid()) << "a fresh context has no setup of its own";
    manager.Activate(setup, 7);
    EXPECT_TRUE(manager.IsActiveValid());
    EXPECT_TRUE(manager.IsDirty());
    EXPECT_EQ(manager.GetActiveFramebuffer(), 7u);

    // The return value tells whether the surface was part of the setup. The unrelated surface
    // further down gives false.
    EXPECT_TRUE(manager.RemoveSurfaceFromSetups(&first));
    EXPECT_FALSE(manager.IsActiveValid());
    // The colours close ranks, with their actions.
    EXPECT_EQ(manager.GetActiveSetup().colorCount, 1);
    EXPECT_EQ(manager.GetActiveSetup().color[0], &second);
    EXPECT_EQ(manager.GetActiveSetup().color[1], nullptr);
    // The load action was set for slot 1 and has to move to slot 0 with its surface. If the
    // pointers moved alone, the second surface would take over the first one's action.
    EXPECT_EQ(manager.GetActiveSetup().colorLoadAction[0], kLoadActionDontCare);
    EXPECT_EQ(manager.GetActiveSetup().depth, &depth);
    EXPECT_TRUE(manager.RemoveSurfaceFromSetups(&depth));
    EXPECT_EQ(manager.GetActiveSetup().depth, nullptr);
    RenderSurfaceBase unrelated;
    EXPECT_FALSE(manager.RemoveSurfaceFromSetups(&unrelated));
    // Slots past the count never keep old pointers.
    GfxRenderTargetSetup shorter = setup;
    shorter.colorCount = 1;
    manager.Activate(shorter, 8);
    EXPECT_EQ(manager.GetActiveSetup().color[1], nullptr);
}

// One zero dimension is enough to stand for the back buffer, and colour and depth are replaced
// independently of each other. A null depth is not a surface without size and stays null.
TEST(FramebufferManagerGLES, ASurfaceWithoutSizeStandsForTheBackBufferAndTheRectanglesCoverColourZero)
{
    GfxFramebufferGLES manager(3);
    RenderSurfaceBase window, sized, noWidth, noHeight;
    window.width = 32;
    window.height = 16;
    sized.width = 8;
    sized.height = 4;
    noWidth.height = 10;
    noHeight.width = 10;
    manager.UpdateDefaultFramebuffer(&window, nullptr, 3);
    RenderSurfaceBase* backColor = manager.GetBackBufferColorSurface();
    RenderSurfaceBase* backDepth = manager.GetBackBufferDepthSurface();
    ASSERT_NE(backColor, &window) << "the back buffer is a description of its own";
    struct Case
    {
        RenderSurfaceBase* color;
        RenderSurfaceBase* depth;
        RenderSurfaceBase* activeColor;
        RenderSurfaceBase* activeDepth;
        int width, height;
    };
    // The third case shows which surface gives the rectangles. Depth is 8 by 4, but the colour was
    // replaced by the 32 by 16 back buffer, so viewport and scissor are 32 by 16.
    const Case cases[] = {
        {&noWidth, &noHeight, backColor, backDepth, 32, 16},
        {&sized, &noWidth, &sized, backDepth, 8, 4},
        {&noHeight, &sized, backColor, &sized, 32, 16},
        {&sized, nullptr, &sized, nullptr, 8, 4},
    };
    for (const Case& c : cases)
    {
        GfxRenderTargetSetup setup;
        gles::FillRenderTargetSetup(&setup, c.color, c.depth);
        manager.Activate(setup, 7);
        EXPECT_EQ(manager.GetActiveSetup().color[0], c.activeColor) << c.width;
        EXPECT_EQ(manager.GetActiveSetup().depth, c.activeDepth) << c.width;
        const int32_t whole[4] = {0, 0, c.width, c.height};
        EXPECT_TRUE(std::equal(whole, whole + 4, manager.GetRequestedViewport())) << c.width;
        EXPECT_TRUE(std::equal(whole, whole + 4, manager.GetRequestedScissor())) << c.width;
    }
}

// The surface is made as a dummy, yet with no size it is replaced before the device looks at its
// kind. Binding, viewport and clear must all follow the back buffer: framebuffer 5, width 24, and
// a clear that is really sent.
TEST_F(FramebufferFakeGLES, ATargetWithoutSizeRendersIntoTheBackBuffer)
{
    Start();
    RenderSurfaceDesc desc;
    desc.width = desc.height = 24;
    RenderSurfaceBase* window = device->CreateExternalSurface(nullptr, true, 0, 8, 0x8058, desc);
    device->UpdateDefaultFramebuffer(window, nullptr, 5);
    RenderSurfaceBase* unsized = device->CreateDummySurface(nullptr, true, RenderSurfaceDesc{0, 0, 1, 1, 1});
    device->SetRenderTargets(unsized, nullptr);
    EXPECT_EQ(device->GetActiveRenderColorSurface(), device->GetBackBufferColorSurface());
    EXPECT_EQ(device->GetApi().GetFramebufferBinding(gl::kDrawFramebuffer), 5u);
    EXPECT_EQ(device->GetViewport().width, 24);
    driver.ClearCalls();
    device->Clear(kGfxClearColor, ColorRGBAf(0, 1, 0, 1), 1.0f, 0);
    EXPECT_EQ(driver.Count("glClear"), 1) << "the back buffer is no placeholder";
    device->DeallocRenderSurface(unsized);
    device->DeallocRenderSurface(window);
}

// The shell's surfaces are copied when they are reported. The device thus keeps a consistent back
// buffer even if the shell changes its own objects, and it learns about a new size through the
// next report.
TEST_F(FramebufferFakeGLES, EachContextsBackBufferIsACopyOfWhatTheShellLastDescribed)
{
    Start();
    void* const first = reinterpret_cast<void*>(uintptr_t(0x1000));
    void* const second = reinterpret_cast<void*>(uintptr_t(0x2000));
    device->SetActiveContext(first);
    const RenderSurfaceDesc desc{20, 10, 1, 1, 1};
    RenderSurfaceBase* shellColor = device->CreateExternalSurface(nullptr, true, 0, 8, 0x8058, desc);
    RenderSurfaceBase* shellDepth = device->CreateExternalSurface(nullptr, false, 0, 9, 0x88F0, desc);
    device->UpdateDefaultFramebuffer(shellColor, shellDepth, 5);
    RenderSurfaceBase* back = device->GetBackBufferColorSurface();
    // The copy has its own address but carries over size and renderbuffer name, and it is marked
    // as a back buffer.
    ASSERT_NE(back, shellColor);
    EXPECT_EQ(back->width, 20);
    EXPECT_TRUE(back->backBuffer);
    EXPECT_EQ(static_cast<RenderSurfaceGLES*>(back)->renderbuffer, 8u);
    // Resized in place without a report: the back buffer keeps what it was told.
    device->CreateExternalSurface(shellColor, true, 0, 8, 0x8058, RenderSurfaceDesc{40, 30, 1, 1, 1});
    // The shell's surface is now 40 by 30, whereas the copy still says 20. The viewport of a later
    // switch uses the copy as well.
    EXPECT_EQ(back->width, 20);
    ApiGLES& api = device->GetApi();
    device->SetRenderTargets(back, device->GetBackBufferDepthSurface());
    EXPECT_EQ(api.GetFramebufferBinding(gl::kDrawFramebuffer), 5u);
    EXPECT_EQ(device->GetViewport().width, 20);
    // Another context has a back buffer and a default framebuffer of its own.
    device->SetActiveContext(second);
    EXPECT_NE(device->GetBackBufferColorSurface(), back);
    EXPECT_NE(api.GetFramebufferBinding(gl::kDrawFramebuffer), 5u);
    // Returning to the first context must bring back the same copy and framebuffer 5, which the
    // second context did not take over.
    device->SetActiveContext(first);
    EXPECT_EQ(device->GetBackBufferColorSurface(), back);
    device->SetRenderTargets(back, device->GetBackBufferDepthSurface());
    EXPECT_EQ(api.GetFramebufferBinding(gl::kDrawFramebuffer), 5u) << "the first context's default is kept";
    // The shell frees its surfaces: the context's own default framebuffer comes back.
    device->DeallocRenderSurface(shellColor);
    EXPECT_EQ(device->GetFramebuffer().GetDefaultFBO(), ContextGLES::GetDefaultFramebuffer());
    // Freeing the shell's colour surface also empties the copy, so it no longer names a
    // renderbuffer size that has gone.
    EXPECT_EQ(back->width, 0);
    device->DeallocRenderSurface(shellDepth);
}

// Foreign GL calls may have changed both rectangles, so the remembered values are worthless
// afterwards. The next use sends each once and records it again, and the second round finds
// nothing to send.
TEST_F(FramebufferFakeGLES, AfterForeignGLCallsTheNextUseSendsTheViewportAndScissorOnce)
{
    Start();
    RenderSurfaceBase* color = Color(97);
    device->SetRenderTargets(color, nullptr);
    device->SetScissorRect(RectInt(1, 2, 3, 4));
    device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    device->ForgetFramebufferBindings(); // someone else issued GL calls
    for (const int expected : {1, 0})
    {
        driver.ClearCalls();
        device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        EXPECT_EQ(driver.CountExact("glViewport(0,0,16,16)"), expected);
        EXPECT_EQ(driver.CountExact("glScissor(1,2,3,4)"), expected);
        // The total rules out any other rectangle: if a different viewport or scissor were sent
        // first and then corrected, the two exact counts alone would not notice.
        EXPECT_EQ(driver.Count("glViewport") + driver.Count("glScissor"), 2 * expected);
    }
}

// The quad's program belongs to a context, so it is built on first request and kept. Both calls
// return the same object, and a single link shows that the second did not build it again.
TEST_F(FramebufferFakeGLES, AContextBuildsItsBlitQuadOnceKeepingAlphaAndALostContextBuildsItAgain)
{
    Start();
    GfxFramebufferGLES& framebuffers = device->GetFramebuffer();
    driver.ClearCalls();
    driver.shaderSources.clear();
    BlitFramebufferDrawQuad* quad = framebuffers.BlitQuad(*device);
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(framebuffers.BlitQuad(*device), quad);
    EXPECT_EQ(driver.Count("glLinkProgram"), 1);
    ASSERT_EQ(driver.shaderSources.size(), 2u);
    // Source 1 is the fragment shader. It has to write the sampled colour as a whole, since an
    // output with a fixed alpha would lose the alpha of the copied image.
    EXPECT_NE(driver.shaderSources[1].find("FRAG_COLOR = c;"), std::string::npos) << driver.shaderSources[1];
    framebuffers.ForgetCache(); // the context was lost: its names went with it
    EXPECT_EQ(quad->program, 0u);
    // After a lost context the old number may already belong to something else in the new one. The
    // name is therefore set to zero without a delete call, and the object itself stays available
    // for the next build.
    EXPECT_EQ(driver.Count("glDeleteProgram"), 0);
    ASSERT_NE(framebuffers.BlitQuad(*device), nullptr);
    EXPECT_EQ(driver.Count("glLinkProgram"), 2);
}

// ---- Memory barriers and random-write targets ----

TEST_F(FramebufferFakeGLES, ATextureWrittenByADrawIsFencedOnceBeforeItIsSampled)
{
    // Image writes from a shader are not ordered with later texture fetches unless a barrier is
    // issued. The device notes the write at the first draw and pays for the barrier when the
    // texture is next sampled.
    Start();
    ASSERT_TRUE(GetGraphicsCaps().hasComputeShaders);
    Color(91); // a render texture of format 0
    device->SetRandomWriteTargetTexture(0, TextureID(91));
    driver.ClearCalls();
    device->DrawNullGeometry(kPrimitivePoints, 1, 1); // writes the image
    EXPECT_EQ(driver.Count("glBindImageTexture"), 1);
    // The slot is emptied so that the draws in the loop just sample the texture. Left in place,
    // each of them would write the image again and need a fresh barrier.
    device->ClearRandomWriteTargets();
    GfxTextureParam param;
    param.texture = TextureID(91);
    int barriers[3] = {};
    for (int& count : barriers)
    {
        driver.ClearCalls();
        device->SetTextures(kShaderFragment, 1, &param);
        device->DrawNullGeometry(kPrimitivePoints, 1, 1);
        count = driver.CountExact("glMemoryBarrier(8)"); // texture fetches
    }
    // The first sampling draw issues the barrier, which covers the earlier write. With no new
    // write in between, the next two draws have nothing to wait for.
    EXPECT_EQ(barriers[0], 1);
    EXPECT_EQ(barriers[1], 0);
    EXPECT_EQ(barriers[2], 0);
}

// Pending barriers are filtered by a mask that says which kinds matter for the work about to
// start. Storage is 8192 and part of the dispatch mask, and buffer updates are 512 and not part of
// it, so one is sent and the other stays in pendingBarriers.
TEST_F(GfxDeviceFakeGLES, BarriersOutsideTheMaskStayPending)
{
    Start();
    DeviceStateGLES& state = device->GetState();
    gles::MarkMemoryBarrierPending(state, state.barrierCounter + 1, gl::kBarrierBufferUpdate);
    gles::MarkMemoryBarrierPending(state, state.barrierCounter + 1, gl::kBarrierShaderStorage);
    state.barrierMask = gles::kBarrierMaskDispatch;
    gles::DoMemoryBarriers(state);
    EXPECT_TRUE(driver.Called("glMemoryBarrier(8192)")); // storage only
    EXPECT_EQ(state.pendingBarriers, 0x200u);            // buffer updates wait
    // The dispatch mask is good for one round. DoMemoryBarriers puts the draw mask back, so a
    // caller that dispatches has to set its mask each time.
    EXPECT_EQ(state.barrierMask, static_cast<uint32_t>(gles::kBarrierMaskDraw));
    driver.ClearCalls();
    // The immediate form takes the counter value of the write and ignores the mask. A write newer
    // than the last barrier of that kind sends one and clears the pending bit. The old value 1
    // used below is already covered, so no call is made.
    gles::MemoryBarrierImmediate(state, state.barrierCounter, gl::kBarrierBufferUpdate);
    EXPECT_TRUE(driver.Called("glMemoryBarrier(512)"));
    EXPECT_EQ(state.pendingBarriers, 0u);
    driver.ClearCalls();
    gles::MemoryBarrierImmediate(state, 1, gl::kBarrierBufferUpdate); // older than that barrier
    EXPECT_EQ(driver.Count("glMemoryBarrier"), 0);
}

// There are eight slots, 0 to 7. Index 8 is logged and dropped without marking any target active,
// which keeps it from writing past the arrays.
TEST_F(GfxDeviceFakeGLES, RandomWriteSlotsStopAtSeven)
{
    Start();
    LogRecorderGLES log;
    device->SetRandomWriteTargetBuffer(8, ComputeBufferID(5));
    EXPECT_EQ(log.Count("Random write target index out of bounds"), 1);
    EXPECT_FALSE(device->HasActiveRandomWriteTarget());
    device->SetRandomWriteTargetBuffer(7, ComputeBufferID(5));
    EXPECT_EQ(device->GetState().randomWriteMaxIndex, 7);
    device->SetRandomWriteTargetTexture(7, TextureID(6)); // the slot holds one or the other
    // A buffer identifier of 0 means the slot holds no buffer. Setting a texture has to empty it,
    // otherwise both would be bound to the same slot at the next draw.
    EXPECT_EQ(device->GetState().randomWriteBuffers[7].m_ID, 0u);
    device->ClearRandomWriteTargets();
    EXPECT_FALSE(device->HasActiveRandomWriteTarget());
    // A texture this device did not make as a render texture cannot be an image.
    device->SetImageTexture(TextureID(6), 0);
    EXPECT_EQ(log.Count("Bad render texture format for random writes"), 1);
}
} // namespace

// The dynamic buffer is made on the first request and then reused, as the second request shows by
// returning the same object.
TEST_F(GfxDeviceFakeGLES, TheDynamicVertexBufferIsDynamicWithoutMinimaUnlessRingBuffersAreChosen)
{
    Start();
    auto* vbo = dynamic_cast<GenericDynamicVBO*>(&device->GetDynamicVBO());
    ASSERT_NE(vbo, nullptr);
    EXPECT_EQ(&device->GetDynamicVBO(), vbo);
    EXPECT_EQ(vbo->GetBufferMode(), kGfxBufferModeDynamic);
    EXPECT_EQ(vbo->GetMinVertexBufferBytes(), 0u);
    EXPECT_EQ(vbo->GetMinIndexBufferBytes(), 0u);

    g_GraphicsCapsGLES->useCircularDynamicVBO = true;
    // The flag is read when the buffer is made. Changing it has no effect on the existing object,
    // so that one is deleted first and the next request builds a ring buffer. The ring version
    // gets minimum sizes of 1 MiB for vertices and 64 KiB for indices, while the plain one has
    // none.
    device->DeleteDynamicVBO();
    vbo = dynamic_cast<GenericDynamicVBO*>(&device->GetDynamicVBO());
    ASSERT_NE(vbo, nullptr);
    EXPECT_EQ(vbo->GetBufferMode(), kGfxBufferModeCircular);
    EXPECT_EQ(vbo->GetMinVertexBufferBytes(), 1024u * 1024u);
    EXPECT_EQ(vbo->GetMinIndexBufferBytes(), 64u * 1024u);
}

namespace
{
// The hooks are functions without captures, so the order in which they run is collected at file
// scope. Two tests share this list, and both empty it before the part they check.
std::vector<std::string> s_ReloadSteps;
void RecordCleanupStep()
{
    s_ReloadSteps.push_back("cleanup");
}
void RecordResetStep()
{
    s_ReloadSteps.push_back("reset");
}
void RecordInitializeStep()
{
    s_ReloadSteps.push_back("initialize");
}
} // namespace

TEST_F(GfxDeviceFakeGLES, AReloadForgetsPooledNamesRemakesTheDynamicBufferAndRunsTheCommonStepsInOrder)
{
    Start();
    GfxDevice::SetReloadAllTexturesFunction([] { s_ReloadSteps.push_back("textures"); });
    GfxDevice::SetReleaseAllRenderTexturesFunction([] { s_ReloadSteps.push_back("render textures"); });
    GfxDevice::CleanupGfxDeviceResourcesCallbacks().Register(&RecordCleanupStep);
    GfxDevice::ResetGfxDeviceDynamicResourcesCallbacks().Register(&RecordResetStep);
    GfxDevice::InitializeGfxDeviceResourcesCallbacks().Register(&RecordInitializeStep);
    // Cleared after the hooks are in place, so a step recorded earlier cannot slip into the order
    // that is compared.
    s_ReloadSteps.clear();
    BufferManagerGLES& pool = GetBufferManagerGLES();
    // Acquiring and releasing a buffer leaves one in the pool, either waiting or free. Without it
    // the check for an empty pool after the reload would prove nothing.
    pool.ReleaseBuffer(pool.AcquireBuffer(1000, DataBufferGLES::kUsageStaticVertex, false));
    ASSERT_GT(pool.GetPendingCount() + pool.GetFreeCount(), 0u);
    // The dynamic buffer has to exist beforehand, because the test expects the reload to remake
    // it.
    device->GetDynamicVBO();
    GfxBlendState blend;
    blend.srcBlend = kBlendSrcAlpha;
    blend.dstBlend = kBlendOneMinusSrcAlpha;
    const DeviceBlendState* state = device->CreateBlendState(blend);
    device->SetBlendState(state);
    driver.ClearCalls();

    LogRecorderGLES log;
    device->ReloadResources();
    // The hooks are taken out right after the reload and before the checks, since they are global
    // and would otherwise run in later tests too.
    GfxDevice::SetReloadAllTexturesFunction(nullptr);
    GfxDevice::SetReleaseAllRenderTexturesFunction(nullptr);
    GfxDevice::CleanupGfxDeviceResourcesCallbacks().Unregister(&RecordCleanupStep);
    GfxDevice::ResetGfxDeviceDynamicResourcesCallbacks().Unregister(&RecordResetStep);
    GfxDevice::InitializeGfxDeviceResourcesCallbacks().Unregister(&RecordInitializeStep);

    // The context that owned the names is gone: nothing is deleted through GL.
    EXPECT_EQ(pool.GetPendingCount() + pool.GetFreeCount(), 0u);
    EXPECT_EQ(driver.Count("glDeleteBuffers"), 0);
    EXPECT_TRUE(device->HasDynamicVBO());
    EXPECT_NE(dynamic_cast<GenericDynamicVBO*>(&device->GetDynamicVBO()), nullptr);
    // The modules let go of their resources while the dead names are forgotten, drop their
    // dynamic geometry with the dynamic buffer, and make their resources anew at the end.
    EXPECT_EQ(s_ReloadSteps,
              (std::vector<std::string>{"cleanup", "reset", "textures", "render textures", "initialize"}));
    EXPECT_EQ(log.Count("Cannot reload shaders on this platform"), 1);
    // The cached state is forgotten: the same blend state is sent again.
    driver.ClearCalls();
    device->SetBlendState(state);
    EXPECT_TRUE(driver.Called("glBlendFuncSeparate(770,771,1,0)"));
}

// After a reload the cached framebuffer and program names belong to a context that is gone.
// Setting the same target has to miss the cache and make a new framebuffer, and the quad has to
// link its program again.
TEST_F(FramebufferFakeGLES, AfterALostContextFramebuffersAndTheBlitQuadAreMadeAnewWithoutDeletingTheDeadNames)
{
    Start();
    RenderSurfaceBase* color = Color(98);
    device->SetRenderTargets(color, nullptr);
    BlitFramebufferDrawQuad* quad = device->GetFramebuffer().BlitQuad(*device);
    ASSERT_NE(quad, nullptr);
    ASSERT_NE(quad->program, 0u);
    const uint32_t before = device->GetApi().GetFramebufferBinding(gl::kDrawFramebuffer);
    device->ReloadResources();
    driver.ClearCalls();
    device->SetRenderTargets(color, nullptr);
    EXPECT_EQ(driver.Count("glGenFramebuffers"), 1);
    EXPECT_NE(device->GetApi().GetFramebufferBinding(gl::kDrawFramebuffer), before);
    ASSERT_NE(device->GetFramebuffer().BlitQuad(*device), nullptr);
    EXPECT_EQ(driver.Count("glLinkProgram"), 1);
    // Neither old name may be deleted, since in the new context the same number could already
    // stand for a live object.
    EXPECT_EQ(driver.Count("glDeleteFramebuffers") + driver.Count("glDeleteProgram"), 0);
}

// Each step of the common reload has its own flag and runs for no other. Reloading shaders is not
// supported, so its flag is visible just through the logged error.
TEST(GfxDeviceReload, CommonStepsRunOnlyForTheirFlags)
{
    struct Case
    {
        unsigned flags;
        std::vector<std::string> steps;
        int shaderErrors;
    };
    // The value 7 sets the three lowest bits and is expected to run all the steps. Textures still
    // come before render textures, so the order comes from the function and not from the flags.
    const Case cases[] = {
        {0, {}, 0},
        {GfxDevice::kReloadReleaseRenderTextures, {"render textures"}, 0},
        {GfxDevice::kReloadShaders, {}, 1},
        {GfxDevice::kReloadTextures, {"textures"}, 0},
        {7, {"textures", "render textures"}, 1},
    };
    GfxDevice::SetReloadAllTexturesFunction([] { s_ReloadSteps.push_back("textures"); });
    GfxDevice::SetReleaseAllRenderTexturesFunction([] { s_ReloadSteps.push_back("render textures"); });
    for (const Case& c : cases)
    {
        s_ReloadSteps.clear();
        LogRecorderGLES log;
        GfxDevice::CommonReloadResources(c.flags);
        EXPECT_EQ(s_ReloadSteps, c.steps) << c.flags;
        EXPECT_EQ(log.Count("Cannot reload shaders on this platform"), c.shaderErrors) << c.flags;
    }
    // The hooks are removed before the last call, which also keeps them from reaching later tests.
    GfxDevice::SetReloadAllTexturesFunction(nullptr);
    GfxDevice::SetReleaseAllRenderTexturesFunction(nullptr);
    // Without hooks there is nothing to reload, and nothing fails.
    GfxDevice::CommonReloadResources(GfxDevice::kReloadTextures | GfxDevice::kReloadReleaseRenderTextures);
}
