// Render surfaces and the framebuffer manager on the recording GL driver: what storage a
// surface gets, how framebuffers are labelled, and how the manager takes up a context again.
#include "Runtime/GfxDevice/GfxRenderTargetSetup.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/FramebufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/FakeDriverGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/FakeGfxDeviceGLES.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// GL_FRAMEBUFFER, 36160 in the recorded calls. The driver keeps labels by object type and name, so
// this is the type half of the key that finds a framebuffer's label.
constexpr unsigned kGLFramebuffer = 0x8D40;
// GL_STENCIL_INDEX8, the storage format of a stencil buffer that stands apart from depth.
constexpr unsigned kGLStencilIndex8 = 0x8D48;

// Keeps the surfaces made through Color and Depth so that TearDown can give them back to the
// device. A test that runs several cases calls Start, TearDown and surfaces.clear() itself in each
// round. Without the clear, the TearDown that gtest runs after the body would destroy the same
// surfaces again.
class SurfacesFakeGLES : public GfxDeviceFakeGLES
{
protected:
    // Leaves the list filled, so whoever calls this by hand must clear it before the next round.
    void TearDown() override
    {
        for (RenderSurfaceBase* surface : surfaces)
            device->DestroyRenderSurface(surface);
    }
    RenderSurfaceBase* Keep(RenderSurfaceBase* surface)
    {
        surfaces.push_back(surface);
        return surface;
    }
    // A single-sampled colour surface, destroyed by TearDown.
    RenderSurfaceBase* Color(uint32_t id, int width = 16, int height = 16, int depth = 1,
                             TextureDimension dimension = kTexDim2D, uint32_t flags = 0)
    {
        return Keep(device->CreateRenderColorSurface(TextureID(id), width, height, 1, depth, dimension, kRTFormatARGB32,
                                                     flags));
    }
    // A 16 x 16 depth surface, destroyed by TearDown. With id 0 the storage is a renderbuffer,
    // which the stencil test relies on; the shadow map test passes a real id and gets a texture
    // with its parameters.
    RenderSurfaceBase* Depth(uint32_t id, int samples = 1, uint32_t flags = 0)
    {
        return Keep(device->CreateRenderDepthSurface(TextureID(id), 16, 16, samples, kTexDim2D, kDepthFormat24, flags));
    }
    std::vector<RenderSurfaceBase*> surfaces;
};

// rfind with position 0 can match at the start of the call and nowhere else, so this is a prefix
// test and not a search.
bool StartsWithAny(const std::vector<std::string>& calls, const std::string& prefix)
{
    for (const std::string& call : calls)
        if (call.rfind(prefix, 0) == 0)
            return true;
    return false;
}
} // namespace

// Compares the two ways of storing stencil. With packed formats one renderbuffer holds depth and
// stencil; without them the surface makes a second renderbuffer and must also attach and delete
// it.
TEST_F(SurfacesFakeGLES, ADepthStencilRenderbufferGetsItsOwnStencilBufferOnlyWhereNothingIsPacked)
{
    struct Case
    {
        bool packed;
        int renderbuffers;
    };
    for (const Case c : {Case{true, 1}, Case{false, 2}})
    {
        Start();
        // Has to be set after Start and before the surface is made, since the creation below is
        // where the choice shows.
        g_GraphicsCapsGLES->hasPackedDepthStencil = c.packed;
        ASSERT_TRUE(GetGraphicsCaps().hasNativeDepthCubemap);
        driver.ClearCalls();
        RenderSurfaceBase* depth = Depth(0);
        EXPECT_EQ(driver.Count("glGenRenderbuffers"), c.renderbuffers) << c.packed;
        const uint32_t stencil = static_cast<RenderSurfaceGLES*>(depth)->stencilBuffer;
        // A stencil buffer name of its own exists exactly when packing is missing; with packing
        // the field stays 0.
        EXPECT_EQ(stencil != 0, !c.packed);
        // 36161 is GL_RENDERBUFFER. The stencil storage must have the 16 x 16 size of the depth
        // buffer, as both go into one framebuffer.
        EXPECT_EQ(driver.CountExact("glRenderbufferStorage(36161," + std::to_string(kGLStencilIndex8) + ",16,16)"),
                  c.packed ? 0 : 1);
        if (!c.packed)
        {
            // The framebuffer takes its stencil from that buffer, not from the depth one.
            device->GetFramebufferName(nullptr, 0, depth, 0, -1);
            // 36128 is GL_STENCIL_ATTACHMENT. The name comes from the surface's stencilBuffer, so
            // attaching the depth renderbuffer here would fail the check.
            EXPECT_TRUE(driver.Called("glFramebufferRenderbuffer(36160,36128,36161," + std::to_string(stencil) + ")"));
            driver.ClearCalls();
            // Destroyed by hand so that the deletions can be counted, then taken off the list so
            // that TearDown does not destroy it a second time.
            device->DestroyRenderSurface(depth);
            surfaces.pop_back();
            EXPECT_TRUE(driver.Called("glDeleteRenderbuffers(1,p)"));
            // One call for depth and one for stencil, one name each.
            EXPECT_EQ(driver.Count("glDeleteRenderbuffers"), 2);
        }
        TearDown();
        surfaces.clear();
    }
}

// The compare mode is set for a single-sampled shadow map whatever the capability says, and for a
// multisampled one when the capability allows it.
TEST_F(SurfacesFakeGLES, AMultisampledShadowMapComparesOnlyWhereTheGPUAllowsIt)
{
    struct Case
    {
        int samples;
        bool allowed;
        bool compares;
    };
    const Case cases[] = {{1, false, true}, {4, false, false}, {4, true, true}};
    for (const Case& c : cases)
    {
        Start();
        g_GraphicsCapsGLES->hasShadowCompareOnMultisampledDepth = c.allowed;
        driver.ClearCalls();
        // The sum gives the cases different ids: 300 + 1 + 0 = 301, 300 + 4 + 0 = 304 and 300 + 4
        // + 1 = 305.
        Depth(300 + c.samples + c.allowed, c.samples, kSurfaceShadowMap);
        // GL_TEXTURE_COMPARE_MODE = GL_COMPARE_REF_TO_TEXTURE
        EXPECT_EQ(driver.Called("glTexParameteri(3553,34892,34894)"), c.compares) << c.samples << " " << c.allowed;
        TearDown();
        surfaces.clear();
    }
}

// The level count must follow the largest of the three sides. Taken from width and height alone,
// the chain would stop at 4, 2, 1 while the depth still had slices to halve.
TEST_F(SurfacesFakeGLES, AVolumeSurfacesMipChainCountsItsDepth)
{
    Start();
    driver.ClearCalls();
    // 4 x 4 x 16: five levels (16, 8, 4, 2, 1 slices), not the three of a 4 x 4 square.
    Color(310, 4, 4, 16, kTexDim3D, kSurfaceHasMips);
    const std::vector<std::string> storage = driver.CallsOf({"glTexStorage3D"});
    // Stops the test here when nothing was recorded, because the next line reads storage[0].
    ASSERT_EQ(storage.size(), 1u);
    // 32879 is GL_TEXTURE_3D and 5 the level count. The comma after it closes the number, so 50
    // would not match; format and sizes are left open.
    EXPECT_TRUE(StartsWithAny(storage, "glTexStorage3D(32879,5,")) << storage[0];
}

// A framebuffer is labelled when its colour and depth surfaces carry the same name. Differing
// names, or none at all, leave it without a label.
TEST_F(SurfacesFakeGLES, ANewFramebufferTakesTheLabelItsAttachmentsShare)
{
    // Must be in place before Start, which is when the device finds its extensions; the assertion
    // on hasDebugLabel confirms that it was seen.
    driver.extensions = {"GL_EXT_debug_label"};
    struct Case
    {
        const char* color;
        const char* depth;
        const char* framebuffer; // null: no label
    };
    const Case cases[] = {{"shadow", "shadow", "shadow"}, {"shadow", "other", nullptr}, {nullptr, nullptr, nullptr}};
    // Two ids are used per case, 320 to 325 in all, so no case meets an id of an earlier one.
    uint32_t id = 320;
    for (const Case& c : cases)
    {
        Start();
        ASSERT_TRUE(GetGraphicsCaps().gles.hasDebugLabel);
        RenderSurfaceBase* color = Color(id++);
        RenderSurfaceBase* depth = Depth(id++);
        // The names are given before the framebuffer is asked for, because the label is checked as
        // part of making it.
        if (c.color)
            device->SetRenderSurfaceName(color, c.color);
        if (c.depth)
            device->SetRenderSurfaceName(depth, c.depth);
        const uint32_t framebuffer = device->GetFramebufferName(&color, 1, depth, 0, -1);
        // In the unlabelled cases the message reads found->second. That is sound because gtest
        // evaluates a streamed message only after the check has failed, when found does point at
        // an entry.
        const auto found = driver.labels.find({kGLFramebuffer, framebuffer});
        if (c.framebuffer)
        {
            ASSERT_NE(found, driver.labels.end());
            EXPECT_EQ(found->second, c.framebuffer);
        }
        else
            EXPECT_EQ(found, driver.labels.end()) << found->second;
        TearDown();
        surfaces.clear();
    }
}

// Where the device discards by clearing, a target with don't-care contents may be cleared just to
// drop them. An explicit colour clear of the whole target must not bring such a depth clear along.
TEST_F(SurfacesFakeGLES, AColourOnlyClearOfTheWholeTargetAlsoCancelsTheDepthDiscardClear)
{
    Start();
    ASSERT_TRUE(GetGraphicsCaps().gles.discardByClearing);
    RenderSurfaceBase* color = Color(330);
    RenderSurfaceBase* depth = Depth(0);
    // Set before SetRenderTargets, so that both surfaces are already unwanted when they become the
    // target.
    color->loadAction = depth->loadAction = kLoadActionDontCare;
    device->SetRenderTargets(color, depth);
    driver.ClearCalls();
    device->Clear(kGfxClearColor, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
    // 16384 is GL_COLOR_BUFFER_BIT. A depth clear joined to it would add 256 and give 16640, and a
    // separate one would be a second entry; the comparison of the whole list catches both.
    EXPECT_EQ(driver.CallsOf({"glClear"}), std::vector<std::string>{"glClear(16384)"}); // colour only, once
}

// Surfaces set as the back buffer must stand in for the default framebuffer: the manager reports
// their framebuffer as the default, and drawing to the back buffer binds it.
TEST_F(SurfacesFakeGLES, ABackBufferSetFromSurfacesRendersThroughTheirFramebuffer)
{
    Start();
    RenderSurfaceBase* color = Color(340);
    RenderSurfaceBase* depth = Depth(341);
    device->SetBackBufferColorDepthSurface(color, depth);
    // Asks with the same surfaces and arguments, so the answer is the framebuffer the back buffer
    // is expected to use.
    const uint32_t expected = device->GetFramebufferName(&color, 1, depth, 0, -1);
    EXPECT_EQ(device->GetFramebuffer().GetDefaultFBO(), expected);
    EXPECT_EQ(device->GetBackBufferColorSurface()->width, 16);
    device->SetRenderTargets(device->GetBackBufferColorSurface(), device->GetBackBufferDepthSurface());
    device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    // Read after a clear, so that a binding put off until the target is first used has been made
    // by now.
    EXPECT_EQ(device->GetApi().GetFramebufferBinding(gl::kDrawFramebuffer), expected);
}

// Wraps a GL name that was made elsewhere. Size and sample count come from the description, with
// the samples limited to what the GPU offers, and the name lands in renderbuffer.
TEST_F(SurfacesFakeGLES, ASurfaceWrappedForTheShellKeepsItsDescriptionAndAPlaceholderNone)
{
    Start();
    RenderSurfaceDesc desc;
    desc.width = 20;
    desc.height = 10;
    desc.samples = 64; // more than the GPU has
    ApiGLES& api = device->GetApi();
    RenderSurfaceGLES* surface =
        gles::CreateUpdateRenderSurface(api, nullptr, true, kTexDim2D, TextureID(), 9, gl::kTexFormatRGBA8, 0, desc);
    EXPECT_EQ(surface->renderbuffer, 9u);
    EXPECT_EQ(surface->samples, GetGraphicsCaps().gles.maxAASamples);
    EXPECT_EQ(surface->width, 20);
    EXPECT_FALSE(gles::IsDummySurface(surface));
    // The same surface becomes a placeholder: no storage is named any more.
    gles::CreateUpdateRenderSurface(api, surface, true, kTexDim2D, TextureID(), 9, gl::kTexFormatRGBA8, kSurfaceDummy,
                                    desc);
    EXPECT_TRUE(gles::IsDummySurface(surface));
    EXPECT_EQ(surface->renderbuffer, 0u);
    EXPECT_EQ(surface->height, 10);
    // This surface never went through Keep, so TearDown does not know it and the test has to free
    // it.
    device->DeallocRenderSurface(surface);
}

// Covers three inputs: a GL name without an id makes a new id, an existing id is returned even
// with name 0, and neither of them gives id 0.
TEST_F(SurfacesFakeGLES, AGLNameWithoutAnIdGetsANewIdWhoseRecordHoldsIt)
{
    Start();
    RenderSurfaceGLES surface;
    const TextureID id = gles::TextureIDFromSurface(&surface, 77);
    ASSERT_NE(id.m_ID, 0u);
    EXPECT_EQ(device->GetNativeTexturePointer(id), 77);
    // The test stores the id in the surface itself, to set up the second input.
    surface.textureID = id;
    EXPECT_EQ(gles::TextureIDFromSurface(&surface, 0).m_ID, id.m_ID) << "an id it has is kept";
    RenderSurfaceGLES none;
    EXPECT_EQ(gles::TextureIDFromSurface(&none, 0).m_ID, 0u);
    device->DeleteTexture(id);
}

// ---- The manager alone ----

TEST(FramebufferManagerGLES, ActivatingABuiltinSetupCanMarkItsContentsUnwanted)
{
    // No device and no GL here. 5 is the name of the default framebuffer, which the last case
    // expects to become active.
    GfxFramebufferGLES manager(5);
    RenderSurfaceBase color, depth;
    color.width = depth.width = color.height = depth.height = 8;
    GfxRenderTargetSetup setup;
    setup.colorCount = 1;
    setup.color[0] = &color;
    setup.depth = &depth;
    manager.Activate(setup, 7);
    struct Case
    {
        GfxFramebufferGLES::Builtin which;
        bool dontCare;
        uint32_t framebuffer;
        int loadAction;
    };
    const Case cases[] = {
        {GfxFramebufferGLES::kBuiltinActive, false, 7, kLoadActionLoad},
        {GfxFramebufferGLES::kBuiltinActive, true, 7, kLoadActionDontCare},
        {GfxFramebufferGLES::kBuiltinDefault, false, 5, kLoadActionLoad},
    };
    for (const Case& c : cases)
    {
        // The don't-care case writes to the surfaces, so the load actions are put back before each
        // case.
        color.loadAction = depth.loadAction = kLoadActionLoad;
        manager.GetBackBufferColorSurface()->loadAction = kLoadActionLoad;
        // The last case leaves the default framebuffer active, and kBuiltinActive means whatever
        // is active now. Activating the setup again gives all cases the same start.
        manager.Activate(setup, 7);
        manager.Activate(c.which, c.dontCare);
        EXPECT_EQ(manager.GetActiveFramebuffer(), c.framebuffer);
        RenderSurfaceBase* active = manager.GetActiveSetup().color[0];
        EXPECT_EQ(active,
                  c.which == GfxFramebufferGLES::kBuiltinDefault ? manager.GetBackBufferColorSurface() : &color);
        EXPECT_EQ(active->loadAction, c.loadAction);
        // The setup carries its own copy of the load action beside the one in the surface, and the
        // two must agree.
        EXPECT_EQ(manager.GetActiveSetup().colorLoadAction[0], c.loadAction);
        // The default framebuffer has a depth surface of its own, so this one says something for
        // the active setup alone.
        if (c.which == GfxFramebufferGLES::kBuiltinActive)
        {
            EXPECT_EQ(depth.loadAction, c.loadAction);
        }
        EXPECT_TRUE(manager.IsDirty());
    }
    EXPECT_EQ(manager.GetSamplesCount(), 0);
}

TEST_F(SurfacesFakeGLES, AContextTakenUpAgainReadsItsBindingDropsWhatOthersQueuedAndResendsItsRectangles)
{
    Start();
    RenderSurfaceBase* color = Color(350);
    // Puts a framebuffer with this surface into the cache, so that the queued invalidation has
    // something to remove.
    const uint32_t framebuffer = device->GetFramebufferName(&color, 1, nullptr, 0, -1);
    GfxFramebufferGLES& manager = device->GetFramebuffer();
    const int32_t rect[4] = {0, 0, 16, 16};
    manager.SetViewport(device->GetApi(), rect);
    // Another context destroyed the surface meanwhile; someone bound framebuffer 42.
    manager.AddRenderSurfaceToDeferredFBOInvalidateList(color, 350);
    driver.integers[0x8CA6] = 42; // GL_DRAW_FRAMEBUFFER_BINDING
    driver.ClearCalls();
    RenderSurfaceBase* backColor = nullptr;
    RenderSurfaceBase* backDepth = nullptr;
    // Three things must happen in here: the real binding is read from GL, the queued surface takes
    // its cached framebuffer with it, and the rectangles sent earlier are forgotten.
    manager.ActiveContextChanged(device->GetApi(), &backColor, &backDepth);
    EXPECT_EQ(backColor, manager.GetBackBufferColorSurface());
    EXPECT_EQ(backDepth, manager.GetBackBufferDepthSurface());
    EXPECT_EQ(manager.GetCurrentFramebuffer(), 42u);
    EXPECT_EQ(device->GetApi().GetFramebufferBinding(gl::kDrawFramebuffer), 42u);
    EXPECT_TRUE(manager.IsDirty());
    EXPECT_TRUE(driver.Called("glDeleteFramebuffers(1,p)"));
    // The key is built from the same arguments as the framebuffer above; an entry left under it
    // would hand out a deleted name.
    EXPECT_EQ(manager.GetCache().count(GfxDeviceGLES::MakeSetupKey(&color, 1, nullptr, 0, -1)), 0u) << framebuffer;
    EXPECT_TRUE(manager.GetDeferredFBOInvalidateList().empty());
    driver.ClearCalls();
    // The same rectangle as before. If the manager still held it as set, this call could be
    // skipped and GL would keep another rectangle.
    manager.SetViewport(device->GetApi(), rect);
    EXPECT_TRUE(driver.Called("glViewport(0,0,16,16)")) << "GL's rectangle is no longer known";
}
