/*
 * Drives the GLES call layer on top of a fake driver and compares the text of the calls that reach
 * it. A test first sets the driver's extensions, integers or status values, then calls Start so
 * that capabilities are read from them, and then works through api. Since api keeps a shadow of
 * bindings and enabled states, the checks look at both sides: which calls were sent, and what api
 * or the device state remembers afterwards.
 */
#include "Runtime/GfxDevice/opengles/Tests/FakeDeviceGLES.h"

#include "Runtime/Math/Color.h"

#include <string>

namespace
{
using GLESCallLayer = FakeDeviceGLES;

// Builds a call in the form the driver records it: the name, then decimal arguments separated by
// commas without spaces, so Call("glBindBuffer", {5, 0}) gives glBindBuffer(5,0). A pointer is
// recorded as the letter p, which this helper cannot produce, so expectations with pointers are
// spelled out by hand.
std::string Call(const char* function, std::initializer_list<long long> args)
{
    std::string text = std::string(function) + "(";
    bool first = true;
    for (long long arg : args)
    {
        text += (first ? "" : ",") + std::to_string(arg);
        first = false;
    }
    return text + ")";
}

TEST_F(GLESCallLayer, TextureBindsReachGLUntilTheFirstInvalidateAndAreShadowedAfter)
{
    // Started this way no invalidate has run, so api cannot know what GL has bound and has to send
    // both identical binds.
    Start(kGfxLevelES3, {}, false);
    api->BindTexture(0, 5, kTexDim2D);
    api->BindTexture(0, 5, kTexDim2D);
    EXPECT_EQ(driver.CountExact(Call("glBindTexture", {GL_TEXTURE_2D, 5})), 2) << "no shadow is trusted yet";

    // Making a context current runs the invalidate, which puts GL into a known state and makes the
    // shadows valid from here on. Its own calls are cleared so that the counts below start at
    // zero.
    context->MakeCurrent(*api, kContextA);
    driver.ClearCalls();
    api->BindTexture(0, 5, kTexDim2D);
    api->BindTexture(0, 5, kTexDim2D);
    EXPECT_EQ(driver.CountExact(Call("glBindTexture", {GL_TEXTURE_2D, 5})), 1);
    EXPECT_EQ(driver.Count("glActiveTexture"), 0) << "Invalidate leaves unit 0 active";
    api->BindTexture(3, 5, kTexDim2D);
    EXPECT_TRUE(driver.Called(Call("glActiveTexture", {GL_TEXTURE0 + 3})));
    // The total of two is one bind on unit 0 and one on unit 3: the same texture name on another
    // unit is not redundant.
    EXPECT_EQ(driver.CountExact(Call("glBindTexture", {GL_TEXTURE_2D, 5})), 2) << "another unit is another slot";
    api->BindTexture(0, 6, kTexDimCUBE);
    EXPECT_TRUE(driver.Called(Call("glBindTexture", {GL_TEXTURE_CUBE_MAP, 6})));
    // The unit's target is remembered next to its texture name, and follows the change from 2D to
    // cube.
    EXPECT_EQ(api->textureTarget[0], kTexDimCUBE);
}

TEST_F(GLESCallLayer, DeletingTheBoundElementArrayBufferResetsItsBindingAndMarksTheTransformsDirty)
{
    Start(kGfxLevelES3);
    // Name 7 ends up in two binding points at once, so the delete has two shadows to reset.
    api->BindElementArrayBuffer(7);
    api->BindMemoryBuffer(7, gl::kArrayBuffer); // bound through the copy-write target here
    // Binding may have set dirty bits already; zeroing them ties the check below to DeleteBuffer
    // alone.
    state.transformDirty = 0;
    driver.ClearCalls();

    uint32_t buffer = 7;
    api->DeleteBuffer(buffer);
    EXPECT_EQ(buffer, gl::kInvalidName);
    EXPECT_EQ(state.transformDirty, static_cast<uint32_t>(DeviceStateGLES::kTransformAll));
    EXPECT_EQ(api->bufferBinding[gl::kElementArrayBuffer], 0u);
    EXPECT_EQ(api->bufferBinding[gl::kCopyWriteBuffer], 0u);
    // Both unbinds must come before the delete. A shadow still holding 7 would swallow the next
    // bind if GL handed the name out again for a new buffer.
    const std::vector<std::string> expected = {Call("glBindBuffer", {GL_ELEMENT_ARRAY_BUFFER, 0}),
                                               Call("glBindBuffer", {GL_COPY_WRITE_BUFFER, 0}), "glDeleteBuffers(1,p)"};
    EXPECT_EQ(driver.CallsOf({"glBindBuffer", "glDeleteBuffers"}), expected);

    // A buffer bound nowhere is deleted alone and leaves the transforms as they are.
    state.transformDirty = 0;
    driver.ClearCalls();
    uint32_t other = 9;
    api->DeleteBuffer(other);
    EXPECT_EQ(state.transformDirty, 0u);
    EXPECT_EQ(driver.Count("glBindBuffer"), 0);
    EXPECT_EQ(driver.Count("glDeleteBuffers"), 1);
}

TEST_F(GLESCallLayer, DeletingNameZeroOrTheInvalidNameDoesNothing)
{
    // Start leaves the call record empty, which the check for no calls at all relies on.
    Start(kGfxLevelES3);
    for (uint32_t name : {0u, gl::kInvalidName})
    {
        uint32_t buffer = name, texture = name, program = name, shader = name, framebuffer = name, renderbuffer = name,
                 sampler = name, vertexArray = name;
        api->DeleteBuffer(buffer);
        api->DeleteTexture(texture);
        api->DeleteProgram(program);
        api->DeleteShader(shader);
        api->DeleteFramebuffer(framebuffer, 0);
        api->DeleteRenderbuffer(renderbuffer);
        api->DeleteSampler(sampler);
        api->DeleteVertexArray(vertexArray);
        // The streamed message is evaluated only when the check fails, and then calls has at least
        // one entry, so front() is valid.
        EXPECT_TRUE(driver.calls.empty()) << name << ": " << driver.calls.front();
        for (uint32_t kept : {buffer, texture, program, shader, framebuffer, renderbuffer, sampler, vertexArray})
            EXPECT_EQ(kept, name);
    }
    // A real name is deleted and left invalid; a vertex array is left 0.
    uint32_t texture = 4, vertexArray = 5;
    api->DeleteTexture(texture);
    api->DeleteVertexArray(vertexArray);
    EXPECT_EQ(texture, gl::kInvalidName);
    EXPECT_EQ(vertexArray, 0u);
}

TEST_F(GLESCallLayer, AScaledBlitFromAMultisampledSourceGoesThroughTheResolveTarget)
{
    struct Case
    {
        // Shown by SCOPED_TRACE, so that a failure names its row.
        const char* name;
        int sampleBuffers;
        bool blitScaled;
        int dstWidth;
        std::vector<std::string> blits;
    };
    // The source area is 100x80. A destination 50 wide scales it, and GLES does not allow a
    // multisample resolve to scale by itself. The first row therefore resolves 100x80 to 100x80
    // with GL_NEAREST, then scales to 50x80 with GL_LINEAR. The other rows need one blit: the
    // extension scales while resolving, nothing is scaled, or there is nothing to resolve.
    const std::vector<Case> cases = {
        {"multisampled, scaled, no scaled resolve",
         1,
         false,
         50,
         {Call("glBlitFramebuffer", {0, 0, 100, 80, 0, 0, 100, 80, GL_COLOR_BUFFER_BIT, GL_NEAREST}),
          Call("glBlitFramebuffer", {0, 0, 100, 80, 0, 0, 50, 80, GL_COLOR_BUFFER_BIT, GL_LINEAR})}},
        {"multisampled, scaled, scaled resolve",
         1,
         true,
         50,
         {Call("glBlitFramebuffer", {0, 0, 100, 80, 0, 0, 50, 80, GL_COLOR_BUFFER_BIT, 0x90BA})}},
        {"multisampled, unscaled",
         1,
         false,
         100,
         {Call("glBlitFramebuffer", {0, 0, 100, 80, 0, 0, 100, 80, GL_COLOR_BUFFER_BIT, GL_NEAREST})}},
        {"single-sampled, scaled",
         0,
         false,
         50,
         {Call("glBlitFramebuffer", {0, 0, 100, 80, 0, 0, 50, 80, GL_COLOR_BUFFER_BIT, GL_LINEAR})}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        driver.sampleBuffers = c.sampleBuffers;
        // The driver outlives an iteration, so the extension of the second row has to be removed
        // again. The list must be complete before Start, which reads the capabilities from it.
        driver.extensions.clear();
        if (c.blitScaled)
            driver.extensions.push_back("GL_EXT_framebuffer_multisample_blit_scaled");
        Start(kGfxLevelES3);
        const uint32_t source = 11, destination = 12, resolve = 13;
        // Names 20 and 21 differ from the three passed to the blit, so a binding left behind by it
        // cannot pass for a restored one.
        api->BindFramebuffer(gl::kDrawFramebuffer, 20);
        api->BindFramebuffer(gl::kReadFramebuffer, 21);
        driver.ClearCalls();
        api->BlitFramebuffer(source, gl::kFramebufferReadColor0, destination, resolve, 0, 0, 100, 80, 0, 0, c.dstWidth,
                             80, gl::kFramebufferColorBit);
        EXPECT_EQ(driver.CallsOf({"glBlitFramebuffer"}), c.blits);
        const std::vector<std::string> binds = driver.CallsOf({"glBindFramebuffer"});
        // Two blits mark the row that goes through the resolve target, 13: it is bound for drawing
        // in the first step and for reading in the second.
        if (c.blits.size() == 2)
        {
            // The resolve lands in the resolve target and is read back from it.
            EXPECT_NE(std::find(binds.begin(), binds.end(), Call("glBindFramebuffer", {GL_DRAW_FRAMEBUFFER, 13})),
                      binds.end());
            EXPECT_NE(std::find(binds.begin(), binds.end(), Call("glBindFramebuffer", {GL_READ_FRAMEBUFFER, 13})),
                      binds.end());
        }
        // Both targets are back where they were.
        EXPECT_EQ(api->GetFramebufferBinding(gl::kDrawFramebuffer), 20u);
        EXPECT_EQ(api->GetFramebufferBinding(gl::kReadFramebuffer), 21u);
        // The draw target is the last one bound, so the read target has been restored before it.
        EXPECT_EQ(binds.back(), Call("glBindFramebuffer", {GL_DRAW_FRAMEBUFFER, 20}));
    }
}

TEST_F(GLESCallLayer, DrawElementsUsesTheBaseVertexEntryPointOnlyForANonZeroBaseVertex)
{
    driver.extensions = {"GL_OES_draw_elements_base_vertex"};
    Start(kGfxLevelES3);
    // With an element array buffer the pointer argument carries a byte offset, here 12. It is
    // recorded as p, so its value is not checked.
    const void* offset = reinterpret_cast<const void*>(uintptr_t(12));
    // The last two arguments are the base vertex and the instance count. With base vertex 0 the
    // plain entry points are used, although the driver supports the extension; a count of 1
    // selects the call without instancing.
    api->DrawElements(kPrimitiveTriangles, offset, 6, 0, 1);
    api->DrawElements(kPrimitiveTriangles, offset, 6, 0, 3);
    EXPECT_EQ(driver.Count("glDrawElementsBaseVertex") + driver.Count("glDrawElementsInstancedBaseVertex"), 0);
    EXPECT_TRUE(driver.Called("glDrawElements(4,6,5123,p)"));
    EXPECT_TRUE(driver.Called("glDrawElementsInstanced(4,6,5123,p,3)"));

    api->DrawElements(kPrimitiveTriangleStrip, offset, 6, 4, 1);
    api->DrawElements(kPrimitiveTriangleStrip, offset, 6, 4, 2);
    EXPECT_TRUE(driver.Called("glDrawElementsBaseVertex(5,6,5123,p,4)"));
    // The recorded order is instance count, then base vertex: 2 instances from base vertex 4 end
    // in 2,4.
    EXPECT_TRUE(driver.Called("glDrawElementsInstancedBaseVertex(5,6,5123,p,2,4)"));

    // Without base-vertex support a non-zero base vertex cannot reach the entry point either.
    driver.extensions.clear();
    // Capabilities are read by Start, so clearing the extension list has no effect until the
    // device is started again.
    Start(kGfxLevelES3);
    api->DrawElements(kPrimitiveTriangles, offset, 6, 4, 1);
    EXPECT_EQ(driver.Count("glDrawElementsBaseVertex"), 0);
    EXPECT_EQ(driver.Count("glDrawElements"), 1);
}

TEST_F(GLESCallLayer, CapabilitiesAndBindingsAreShadowedOnceValid)
{
    Start(kGfxLevelES3);
    api->Enable(gl::kBlend);
    api->Enable(gl::kBlend);
    api->Disable(gl::kDepthTest); // Invalidate left it disabled
    // One call remains of three: the repeated enable and the disable of something already disabled
    // are both dropped.
    EXPECT_EQ(driver.CallsOf({"glEnable", "glDisable"}), std::vector<std::string>{Call("glEnable", {GL_BLEND})});
    EXPECT_TRUE(api->IsEnabled(gl::kBlend));

    driver.ClearCalls();
    api->BindProgram(30, false);
    // The differing second argument does not cause another glUseProgram, because the program name
    // is the same.
    api->BindProgram(30, true);
    EXPECT_EQ(driver.Count("glUseProgram"), 1);
    api->BindSampler(2, 8);
    api->BindSampler(2, 8);
    EXPECT_EQ(driver.Count("glBindSampler"), 1);
    api->SetCullMode(kCullFront);
    api->SetCullMode(kCullFront);
    EXPECT_EQ(driver.Count("glCullFace"), 1);

    // Another context's make-current sends everything again.
    context->MakeCurrent(*api, kContextB);
    // Drops what the context switch itself sent, leaving the two calls below to be counted alone.
    driver.ClearCalls();
    api->Enable(gl::kBlend);
    api->BindProgram(30, false);
    EXPECT_EQ(driver.Count("glEnable"), 1);
    EXPECT_EQ(driver.Count("glUseProgram"), 1);
}

TEST_F(GLESCallLayer, AFailedLinkUnbindsTheCurrentProgramBeforeDeletingIt)
{
    Start(kGfxLevelES3);
    driver.linkStatus = 0;
    uint32_t program = api->CreateProgram();
    // The program has to be current for the failure path to have something to unbind.
    api->BindProgram(program, false);
    driver.ClearCalls();
    EXPECT_FALSE(api->CheckProgram(program));
    EXPECT_EQ(program, gl::kInvalidName);
    EXPECT_EQ(api->currentProgram, 0u);
    const std::vector<std::string> order = driver.CallsOf({"glUseProgram", "glDeleteProgram"});
    // Stops here on a wrong count, because the next line indexes the list.
    ASSERT_EQ(order.size(), 2u);
    // GL only flags a program for deletion while it is in use, so it is unbound first and the
    // delete takes effect at once.
    EXPECT_EQ(order[0], "glUseProgram(0)");
}
TEST_F(GLESCallLayer, SparseTexturesMustBePageMultiplesAndCommitTheirMipTail)
{
    driver.exported = {"glTexPageCommitmentEXT"};
    driver.extensions = {"GL_EXT_sparse_texture"};
    // Pages are 128x64. A width of 200 is no multiple of 128, so the first request is refused
    // before any storage is made; 256x128 is two pages by two.
    driver.integers[GL_VIRTUAL_PAGE_SIZE_X_EXT] = 128;
    driver.integers[GL_VIRTUAL_PAGE_SIZE_Y_EXT] = 64;
    driver.integers[GL_NUM_SPARSE_LEVELS_EXT] = 3;
    Start(kGfxLevelES31);
    // Texture 2 occupies the unit while texture 7 is being created, which makes the restoring bind
    // at the end visible.
    api->BindTexture(0, 2, kTexDim2D);
    EXPECT_FALSE(api->CreateSparseTexture(7, gl::kTexFormatRGBA8, 5, 200, 128));
    EXPECT_EQ(driver.Count("glTexStorage2D"), 0);

    driver.ClearCalls();
    EXPECT_TRUE(api->CreateSparseTexture(7, gl::kTexFormatRGBA8, 5, 256, 128));
    EXPECT_TRUE(driver.Called(Call("glTexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_SPARSE_EXT, 1})));
    EXPECT_TRUE(driver.Called(Call("glTexStorage2D", {GL_TEXTURE_2D, 5, GL_RGBA8, 256, 128})));
    // Levels 3 and 4 are the tail: committed from level 3 at 32x16.
    EXPECT_TRUE(driver.Called(Call("glTexPageCommitmentEXT", {GL_TEXTURE_2D, 3, 0, 0, 0, 32, 16, 1, 1})));
    EXPECT_EQ(api->textureBinding[0], 2u) << "the unit's texture is bound again";
    EXPECT_EQ(driver.calls.back(), Call("glBindTexture", {GL_TEXTURE_2D, 2}));
}
} // namespace
