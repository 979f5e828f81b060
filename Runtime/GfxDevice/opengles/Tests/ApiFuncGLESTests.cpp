/*
 * Checks which entry points ApiGLES stores in its function slots, and which extensions it reports,
 * for a given driver, level and command line. Each fixture test scripts the fake driver's
 * extension list and its exported and missing names, calls Load, then compares the address in a
 * slot with the address the driver resolves for a name. Load may run several times on the same api
 * object, so a test can change the script between loads and see the slots chosen again. The last
 * test needs no fixture and looks names up in the running program itself.
 */
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/FakeDriverGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/Argv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The loader over the scripted driver at one level, with the command line given.
class GLESLoader : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The caps are global, so they are reset before the pointer to their GLES part is
        // published, and again in TearDown so that no level or flag reaches the next test.
        ResetGraphicsCapsForTests();
        g_GraphicsCapsGLES = &GetGraphicsCaps().gles;
    }
    void TearDown() override
    {
        // The argument array belongs to the fixture, so the command line is emptied before that
        // array is destroyed.
        SetupArgv(0, nullptr);
        g_GraphicsCapsGLES = nullptr;
        ResetGraphicsCapsForTests();
    }
    void Load(GfxDeviceLevelGL level, std::vector<const char*> arguments = {})
    {
        // Kept in a member so the array handed to SetupArgv outlives this call. The first entry
        // stands for the program name, which pushes the switches to index 1 and up.
        m_Arguments = arguments;
        m_Arguments.insert(m_Arguments.begin(), "orvane-app");
        SetupArgv(static_cast<int>(m_Arguments.size()), m_Arguments.data());
        // The level is stored in the caps as well as passed to Load, so both agree while loading
        // runs.
        GetGraphicsCaps().gles.level = level;
        api.Load(level);
    }
    void* Form(const char* name) const { return driver.Resolve(name); }
    template<typename F>
    void* Slot(F pointer) const
    {
        // Slots have different function types; turning them into void* lets them be compared with
        // what Form returns.
        return reinterpret_cast<void*>(pointer);
    }

    // Declared before api, so the driver is constructed first and destroyed last.
    FakeDriverGLES driver;
    ApiGLES api;
    std::vector<const char*> m_Arguments;
};

TEST_F(GLESLoader, NoExtensionsMakesEveryExtensionAbsentAndLeavesTheirFallbacksUnloaded)
{
    driver.extensions = {"GL_EXT_draw_buffers", "GL_EXT_discard_framebuffer", "GL_EXT_debug_label",
                         "GL_OES_vertex_array_object"};
    driver.exported = {"glDrawBuffersEXT", "glDiscardFramebufferEXT", "glBindVertexArrayOES"};
    // With the core names gone, these slots can be filled only through the extension forms, which
    // makes the effect of the switch visible.
    driver.missing = {"glDrawBuffers", "glInvalidateFramebuffer", "glBindVertexArray"};
    for (GfxDeviceLevelGL level : {kGfxLevelES2, kGfxLevelES3})
    {
        SCOPED_TRACE(level);
        Load(level, {"-No-Extensions"});
        for (const char* extension : {"GL_EXT_draw_buffers", "GL_EXT_debug_label", "GL_OES_vertex_array_object"})
            EXPECT_FALSE(api.QueryExtension(extension)) << extension;
        EXPECT_EQ(api.glDrawBuffers, nullptr);
        EXPECT_EQ(api.glInvalidateFramebuffer, nullptr);
        EXPECT_EQ(api.glBindVertexArray, nullptr);
        EXPECT_NE(api.glBindTexture, nullptr) << "core functions load whatever the switch";

        // The same driver without the switch fills the slots, which shows that the nulls above
        // came from the switch and not from the script.
        Load(level);
        EXPECT_TRUE(api.QueryExtension("GL_EXT_draw_buffers"));
        EXPECT_EQ(Slot(api.glDrawBuffers), Form("glDrawBuffersEXT"));
        EXPECT_EQ(Slot(api.glInvalidateFramebuffer), Form("glDiscardFramebufferEXT"));
        EXPECT_EQ(Slot(api.glBindVertexArray), Form("glBindVertexArrayOES"));
    }
}

TEST_F(GLESLoader, AtES2OnlyAWholeWordOfTheExtensionStringCounts)
{
    // Each near miss breaks a plain substring search: GL_EXT_sRGB is the start of a listed name,
    // GL_EXT_shadow_samplers the end of one, and "control GL_OES" spans the space between two.
    driver.extensions = {"GL_EXT_sRGB_write_control", "GL_OES_depth24", "XGL_EXT_shadow_samplers"};
    Load(kGfxLevelES2);
    struct Case
    {
        const char* name;
        bool present;
    } cases[] = {{"GL_EXT_sRGB", false},   {"GL_EXT_sRGB_write_control", true}, {"GL_OES_depth24", true},
                 {"GL_OES_depth", false},  {"GL_EXT_shadow_samplers", false},   {"", false},
                 {"control GL_OES", false}};
    for (const Case& c : cases)
        EXPECT_EQ(api.QueryExtension(c.name), c.present) << c.name;
    EXPECT_EQ(driver.Count("glGetStringi"), 0) << "ES 2.0 reads the one extension string";
    EXPECT_EQ(api.GetExtensionString(), "GL_EXT_sRGB_write_control GL_OES_depth24 XGL_EXT_shadow_samplers");
}

TEST_F(GLESLoader, AboveES2TheIndexedListIsComparedExactly)
{
    driver.extensions = {"GL_EXT_sRGB_write_control", "GL_KHR_debug"};
    Load(kGfxLevelES3);
    EXPECT_FALSE(api.QueryExtension("GL_EXT_sRGB"));
    EXPECT_TRUE(api.QueryExtension("GL_KHR_debug"));
    EXPECT_GT(driver.Count("glGetStringi"), 0);
    // The string built from the indexed list has a space before each name, hence the leading one
    // that the ES 2.0 string lacks.
    EXPECT_EQ(api.GetExtensionString(), " GL_EXT_sRGB_write_control GL_KHR_debug");
}

TEST_F(GLESLoader, TheMultisampleExtFormReplacesTheCorePointer)
{
    driver.exported = {"glRenderbufferStorageMultisampleEXT", "glRenderbufferStorageMultisampleIMG",
                       "glFramebufferTexture2DMultisampleEXT"};
    Load(kGfxLevelES3);
    // The core form resolves too, so the next check proves a replacement and not the filling of an
    // empty slot.
    EXPECT_NE(Form("glRenderbufferStorageMultisample"), nullptr);
    EXPECT_EQ(Slot(api.glRenderbufferStorageMultisample), Form("glRenderbufferStorageMultisampleEXT"));
    EXPECT_EQ(Slot(api.glFramebufferTexture2DMultisample), Form("glFramebufferTexture2DMultisampleEXT"));

    // Without the EXT form the core pointer stays, and the IMG one only fills an empty slot.
    driver.exported.erase("glRenderbufferStorageMultisampleEXT");
    Load(kGfxLevelES3);
    EXPECT_EQ(Slot(api.glRenderbufferStorageMultisample), Form("glRenderbufferStorageMultisample"));
    driver.missing.insert("glRenderbufferStorageMultisample");
    Load(kGfxLevelES3);
    EXPECT_EQ(Slot(api.glRenderbufferStorageMultisample), Form("glRenderbufferStorageMultisampleIMG"));
}

TEST_F(GLESLoader, DrawBuffersPrefersTheExtFormOverTheNvOne)
{
    driver.missing = {"glDrawBuffers"};
    driver.exported = {"glDrawBuffersEXT", "glDrawBuffersNV"};
    // NV is listed first so that a choice made by list order would fail here.
    driver.extensions = {"GL_NV_draw_buffers", "GL_EXT_draw_buffers"};
    Load(kGfxLevelES2);
    EXPECT_EQ(Slot(api.glDrawBuffers), Form("glDrawBuffersEXT"));

    // glDrawBuffersEXT is still exported, so the choice must follow the advertised extension and
    // not the mere presence of the function.
    driver.extensions = {"GL_NV_draw_buffers"};
    Load(kGfxLevelES2);
    EXPECT_EQ(Slot(api.glDrawBuffers), Form("glDrawBuffersNV"));

    // A driver with the core function keeps it.
    driver.missing.clear();
    driver.extensions = {"GL_NV_draw_buffers", "GL_EXT_draw_buffers"};
    Load(kGfxLevelES3);
    EXPECT_EQ(Slot(api.glDrawBuffers), Form("glDrawBuffers"));
}

TEST_F(GLESLoader, FallbackOnlySlotsIgnoreTheBareNamesOfADesktopLibrary)
{
    // A desktop GL library answers glMapBuffer and glBlendBarrier by their bare names even
    // inside an ES context; only the named extension forms may fill these slots.
    driver.extensions = {"GL_KHR_blend_equation_advanced"};
    driver.exported = {"glBlendBarrierKHR", "glDebugMessageControlKHR"};
    Load(kGfxLevelES3);
    EXPECT_EQ(api.glMapBuffer, nullptr);
    EXPECT_EQ(Slot(api.glBlendBarrier), Form("glBlendBarrierKHR"));
    EXPECT_EQ(Slot(api.glDebugMessageControl), Form("glDebugMessageControlKHR"));
    // On desktop core 4.5 the bare name is the right one, and it wins although the KHR form is
    // still exported.
    Load(kGfxLevelCore45);
    EXPECT_EQ(Slot(api.glDebugMessageControl), Form("glDebugMessageControl"));
}

TEST(GLESProcAddress, FindsWhatTheImageExportsAndNothingElse)
{
    // The program's own image: a function of this test program is found, an invented name is not.
    EXPECT_NE(gles::GetProcAddress("glGetString"), nullptr);
    EXPECT_EQ(gles::GetProcAddress("glNoSuchFunctionORVANE"), nullptr);
    EXPECT_EQ(gles::GetProcAddress_core("glNoSuchFunctionORVANE"), nullptr);
}
} // namespace
