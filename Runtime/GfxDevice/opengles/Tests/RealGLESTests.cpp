/*
 * Checks on real EGL contexts that a texture made in one context can be drawn with in another of
 * its share group, and that making a context current binds its registered framebuffer. The sharing
 * test creates the data context first, starts the device in its group, lets a loading thread
 * upload, then draws the texture and reads one pixel back. Shader sources come in a desktop and an
 * ES form, picked by the level the device ended up with. The framebuffer test needs just one ES 3
 * device.
 */
#include "Runtime/GfxDevice/opengles/Tests/LoadingThreadGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/RealDeviceGLES.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{
// No vertex buffer is read: index 0 gives (-1, -1), 1 gives (3, -1) and 2 gives (-1, 3), so the
// clipped triangle fills the viewport.
const char* VertexSource(bool desktop)
{
    // A triangle that covers the whole target, from the vertex index alone.
    return desktop ? "#version 330 core\n"
                     "void main() { vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - "
                     "1.0);\n"
                     "  gl_Position = vec4(p, 0.0, 1.0); }\n"
                   : "#version 300 es\n"
                     "void main() { vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - "
                     "1.0);\n"
                     "  gl_Position = vec4(p, 0.0, 1.0); }\n";
}

// The fixed coordinate lies where the four texels of a 2 x 2 texture meet; they share one colour,
// so whichever is picked gives the same result.
const char* FragmentSource(bool desktop)
{
    return desktop ? "#version 330 core\n"
                     "uniform sampler2D tex; out vec4 color;\n"
                     "void main() { color = texture(tex, vec2(0.5)); }\n"
                   : "#version 300 es\n"
                     "precision mediump float; uniform sampler2D tex; out vec4 color;\n"
                     "void main() { color = texture(tex, vec2(0.5)); }\n";
}

// Draws the texture over the default framebuffer and reads its centre.
bool SampleThroughAProgram(RealDeviceGLES& device, uint32_t texture, uint8_t rgba[4])
{
    ApiGLES& api = *device.api;
    const bool desktop = IsGfxLevelCore(GetGraphicsCaps().gles.level);
    uint32_t vertex = api.CreateShader(gl::kVertexShaderStage, VertexSource(desktop));
    uint32_t fragment = api.CreateShader(gl::kFragmentShaderStage, FragmentSource(desktop));
    if (!api.CheckShader(vertex) || !api.CheckShader(fragment))
        return false;
    uint32_t program = api.CreateGraphicsProgram(vertex, 0, 0, 0, fragment);
    api.LinkProgram(program);
    if (!api.CheckProgram(program))
        return false;
    gles::UseGLSLProgram(device.state, program, false, 0);
    // glUniform1i writes to the program in use, so this must follow UseGLSLProgram; the 0 is the
    // texture unit that SetTexture fills next.
    api.glUniform1i(api.glGetUniformLocation(program, "tex"), 0);
    gles::SetTexture(device.state, 0, kTexDim2D, texture, kSamplerNone);
    api.SetCullMode(kCullOff); // the engine's front faces wind clockwise; this triangle does not
    api.glViewport(0, 0, RealDeviceGLES::kSize, RealDeviceGLES::kSize);
    api.DrawArrays(kPrimitiveTriangles, 0, 3, 1);
    api.BindFramebuffer(gl::kReadFramebuffer, device.context->GetDefaultFBO());
    api.glReadPixels(RealDeviceGLES::kSize / 2, RealDeviceGLES::kSize / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    api.DeleteProgram(program);
    api.DeleteShader(vertex);
    api.DeleteShader(fragment);
    // GL keeps an error flag until it is queried, so this also catches errors raised by earlier
    // calls here.
    return api.glGetError() == GL_NO_ERROR;
}

TEST(GLESRealContexts, ATextureUploadedThroughTheDataContextByTheLoaderIsSampledInTheMainOne)
{
    for (GfxDeviceLevelGL requested : {kGfxLevelES3, kGfxLevelCore45})
    {
        SCOPED_TRACE(requested);
        std::unique_ptr<GlesContext> data = RealDeviceGLES::MakeContext(requested);
        // GTEST_SKIP returns from the whole test body, so the loop ends here too.
        if (!data)
            GTEST_SKIP() << "no EGL context for level " << requested;
        // Declared after the data context, so when a failed assertion returns early the device is
        // destroyed first, the same order as at the end of the loop.
        RealDeviceGLES device;
        GfxDeviceLevelGL level = requested;
        ASSERT_TRUE(device.Start(level, data.get()));
        ASSERT_TRUE(device.gl->SharesGroupWith(*data));

        // The loading thread: its own entry points, the data context current there.
        const uint8_t color[4] = {200, 40, 90, 255};
        // Start may have changed the level, so the loader gets the updated one. The call joins its
        // thread, so the upload has finished before the draw below.
        uint32_t texture = UploadTextureOnLoadingThread(data.get(), level, color);
        ASSERT_NE(texture, 0u);

        uint8_t rgba[4] = {};
        ASSERT_TRUE(SampleThroughAProgram(device, texture, rgba));
        EXPECT_EQ(rgba[0], 200);
        EXPECT_EQ(rgba[1], 40);
        EXPECT_EQ(rgba[2], 90);
        EXPECT_EQ(rgba[3], 255);
        device.api->DeleteTexture(texture);
        device.Stop();
        data.reset();
    }
}

TEST(GLESRealContexts, TheRegisteredFramebufferIsTheDefaultOneAfterEveryMakeCurrent)
{
    GfxDeviceLevelGL level = kGfxLevelES3;
    RealDeviceGLES device;
    if (!device.Start(level))
        GTEST_SKIP() << "no EGL context";
    const uint32_t registered = device.gl->GetDefaultFramebuffer();
    ASSERT_NE(registered, 0u);
    EXPECT_EQ(device.context->GetDefaultFBO(), registered);
    // Not a framebuffer name, so a query that writes nothing fails the comparison.
    GLint bound = -1;
    device.api->glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<uint32_t>(bound), registered);
    // Moves the draw binding off the registered framebuffer, which is known to be nonzero;
    // otherwise the next check would pass even if MakeCurrent bound nothing.
    device.api->BindFramebuffer(gl::kDrawFramebuffer, 0);
    device.context->MakeCurrent(*device.api, device.gl.get());
    device.api->glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<uint32_t>(bound), registered);
    EXPECT_TRUE(device.api->CheckFramebuffer(registered, true));
}
} // namespace
