// The call layer's shadowed GL state against Mesa's real driver: what GL drops by itself must not
// be skipped as already set.
#include "Runtime/GfxDevice/opengles/Tests/RealDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/VertexDeclarationGLES.h"
#include "Runtime/Math/Color.h"

#include <gtest/gtest.h>

#include <array>

namespace StateCacheRealGLESTests
{
const char* const kPositionVertexSource = "#version 300 es\n"
                                          "layout(location = 0) in vec2 position;\n"
                                          "void main() { gl_Position = vec4(position, 0.0, 1.0); }\n";

const char* const kRedFragmentSource = "#version 300 es\n"
                                       "precision mediump float; out vec4 color;\n"
                                       "void main() { color = vec4(1.0, 0.0, 0.0, 1.0); }\n";

// A triangle over the left half of the target, or over its right half.
std::array<float, 6> HalfTriangle(bool right)
{
    if (right)
        return {0.0f, -1.0f, 3.0f, -1.0f, 0.0f, 3.0f};
    return {0.0f, -1.0f, -3.0f, -1.0f, 0.0f, 3.0f};
}

std::array<uint8_t, 4> ReadPixel(ApiGLES& api, const RealDeviceGLES& device, int x, int y)
{
    std::array<uint8_t, 4> rgba{};
    api.BindFramebuffer(gl::kReadFramebuffer, device.context->GetDefaultFBO());
    api.glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

TEST(GLESRealStateCache, AVertexBufferMadeUnderADeletedOnesNameIsStillPointedAtByTheAttribute)
{
    // OpenGL ES makes a buffer for any name bound: the new buffer takes the freed name the way a
    // driver that hands freed names out again would (Mesa does not, so it is named here).
    {
        RealDeviceGLES device;
        GfxDeviceLevelGL level = kGfxLevelES3;
        if (!device.Start(level))
            GTEST_SKIP() << "no EGL context for OpenGL ES 3";
        ApiGLES& api = *device.api;
        uint32_t vertex = api.CreateShader(gl::kVertexShaderStage, kPositionVertexSource);
        uint32_t fragment = api.CreateShader(gl::kFragmentShaderStage, kRedFragmentSource);
        ASSERT_TRUE(api.CheckShader(vertex) && api.CheckShader(fragment));
        uint32_t program = api.CreateGraphicsProgram(vertex, 0, 0, 0, fragment);
        api.LinkProgram(program);
        ASSERT_TRUE(api.CheckProgram(program));
        gles::UseGLSLProgram(device.state, program, false, 0);
        api.SetCullMode(kCullOff);
        api.glViewport(0, 0, RealDeviceGLES::kSize, RealDeviceGLES::kSize);
        const int left = RealDeviceGLES::kSize / 4, right = RealDeviceGLES::kSize * 3 / 4;
        const int middle = RealDeviceGLES::kSize / 2;

        // The left half through the first buffer, which then goes.
        const std::array<float, 6> first = HalfTriangle(false);
        uint32_t firstBuffer = api.CreateBuffer(gl::kArrayBuffer, sizeof(first), first.data(), GL_STATIC_DRAW);
        api.EnableVertexArrayAttrib(0, firstBuffer, gl::kVertexArrayAttribFloat, 2, kVertexFormatGLESFloat, 8, nullptr);
        api.Clear(GL_COLOR_BUFFER_BIT, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        api.DrawArrays(kPrimitiveTriangles, 0, 3, 1);
        ASSERT_EQ(ReadPixel(api, device, left, middle)[0], 255);
        const uint32_t firstName = firstBuffer;
        api.DeleteBuffer(firstBuffer);

        // The next buffer under the freed name; the same layout points at it.
        const std::array<float, 6> second = HalfTriangle(true);
        uint32_t secondBuffer = firstName;
        api.RecreateBuffer(secondBuffer, gl::kArrayBuffer, sizeof(second), second.data(), GL_STATIC_DRAW);
        api.EnableVertexArrayAttrib(0, secondBuffer, gl::kVertexArrayAttribFloat, 2, kVertexFormatGLESFloat, 8,
                                    nullptr);
        api.Clear(GL_COLOR_BUFFER_BIT, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        api.DrawArrays(kPrimitiveTriangles, 0, 3, 1);
        EXPECT_EQ(api.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        const std::array<uint8_t, 4> drawn = ReadPixel(api, device, right, middle);
        const std::array<uint8_t, 4> cleared = ReadPixel(api, device, left, middle);
        EXPECT_EQ(drawn[0], 255);
        EXPECT_EQ(drawn[1], 0);
        EXPECT_EQ(cleared[0], 0);

        api.DeleteBuffer(secondBuffer);
        api.DeleteProgram(program);
        api.DeleteShader(vertex);
        api.DeleteShader(fragment);
        device.Stop();
    }
}
} // namespace StateCacheRealGLESTests
