/*
 * Opens a real window for each GL level, clears it to green, reads a pixel back and presents it.
 * Every round builds its own api, context and device state and puts the process-wide caps, tables
 * and device pointer back afterwards, so that one level does not influence the next. Where no
 * window can be opened the test skips, unless the environment demands one.
 */
#include "Platform/GLES/GlesContext.h"
#include "Platform/GLES/GlesWindow.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/GfxContextGLES.h"
#include "Runtime/GfxDevice/opengles/TranslateGLES.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/GraphicsCaps.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace
{
// Under the window pass (a private X server) a window must open; elsewhere its absence skips.
bool WindowRequired()
{
    // Only the first character counts; an unset or empty variable means a window is optional.
    const char* required = std::getenv("ORVANE_REQUIRE_WINDOW");
    return required && *required == '1';
}

TEST(GLESWindow, EachLevelClearsAndPresentsTheWindowsOwnFramebuffer)
{
    struct Case
    {
        GfxDeviceLevelGL level;
        // ES 3.1 AEP is requested with the same number as ES 3.0; the level check after Init tells
        // whether the expected one was reached.
        int api;
    } cases[] = {
        {kGfxLevelES2, 2}, {kGfxLevelES3, 3}, {kGfxLevelES31AEP, 3}, {kGfxLevelCore45, GlesContext::kDesktopCore45}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level);
        std::unique_ptr<GlesWindow> window = GlesWindow::Create(c.api, 96, 64, "Orvane GLES test");
        if (!window)
        {
            if (WindowRequired())
                FAIL() << "no window for API " << c.api;
            // Leaves the whole test, not just this round, so the levels after it are not tried
            // either.
            GTEST_SKIP() << "no window: no X server or video driver";
        }
        // GL calls need a current context, so this comes before anything that talks to the driver.
        ASSERT_TRUE(window->MakeCurrent());
        ResetGraphicsCapsForTests();
        TranslateGLES::ResetProcessTablesForTests();
        {
            // These objects live in an inner block so that they are destroyed while the window's
            // context is still current.
            ApiGLES api;
            GfxContextGLES context;
            DeviceStateGLES state;
            state.api = &api;
            g_DeviceStateGLES = &state;
            // A copy, so that the comparison after Init shows whether Init settled on another
            // level.
            GfxDeviceLevelGL level = c.level;
            api.Init(context, level);
            EXPECT_EQ(level, c.level);
            context.MakeCurrent(api, window.get());
            EXPECT_EQ(context.GetDefaultFBO(), 0u) << "a window draws to its own framebuffer";

            api.glViewport(0, 0, window->GetWidth(), window->GetHeight());
            ColorRGBAf color;
            color.r = 0.0f;
            color.g = 1.0f;
            color.b = 0.0f;
            color.a = 1.0f;
            api.Clear(GL_COLOR_BUFFER_BIT, color, 1.0f, 0);
            uint8_t rgba[4] = {};
            // Read before Present, because the contents of the back buffer are not defined after a
            // swap.
            api.glReadPixels(window->GetWidth() / 2, window->GetHeight() / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
            EXPECT_EQ(rgba[0], 0);
            EXPECT_EQ(rgba[1], 255);
            EXPECT_EQ(rgba[2], 0);
            window->Present();
            EXPECT_EQ(api.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
            // The state is a local of this block, so the global must let go of it before the block
            // ends.
            g_DeviceStateGLES = nullptr;
        }
        GlesWindow::ReleaseCurrent();
        g_GraphicsCapsGLES = nullptr;
        ResetGraphicsCapsForTests();
        TranslateGLES::ResetProcessTablesForTests();
    }
}
} // namespace
