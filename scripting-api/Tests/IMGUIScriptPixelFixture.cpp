/*
 * Replaces the base fixture's recording device with a real OpenGL ES context, so that what a
 * script's OnGUI draws can be read back as pixels. SetUp starts the context, then registers a
 * screen, a script mapper holding the GUI shaders, text rendering and a source for the skin's
 * textures. A test adds a probe and calls RepaintAndRead, which clears, repaints the overlays and
 * returns the frame. TearDown undoes the setup while the context is still running, and only if it
 * was started.
 */
#include "scripting-api/Tests/IMGUIScriptPixelFixture.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureImageLoad.h"
#include "Runtime/IMGUI/GUIClipState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Misc/PlayerLoopCallbacks.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Testing/ContentShaders.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"
#include "Runtime/TextRendering/TextRenderingModule.h"
#include "scripting-api/GUIBuiltinSkin.h"
#include "scripting-api/GUISkin.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace OrvaneEngine
{
namespace IMGUIPixelTesting
{
namespace
{
// The built-in textures' texels as the generators wrote them beside the default resources: the
// skin's in "GameSkin/" (12 x 12), the others' at the top (the warning icon, 16 x 16). Every one
// is square, so its size follows from its length.
::Texture2D* SkinTextureFromContent(const char* name)
{
    const std::string path = name;
    // A name such as "GameSkin/box.png" splits into the folder "GameSkin/" and the base "box". The
    // extension is cut after the folder is taken off, so a dot in the folder does no harm, and a
    // name without a slash gets an empty folder.
    const size_t slash = path.find('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string base = path.substr(slash == std::string::npos ? 0 : slash + 1);
    base = base.substr(0, base.rfind('.'));
    std::ifstream in(std::string(ORVANE_BUILTIN_CONTENT_DIR) + "/" + folder + base + ".rgba32", std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int side = 1;
    // Finds the smallest square that holds the bytes at four per texel: 576 bytes stop at 12,
    // since 12 * 12 * 4 = 576.
    while (size_t(side) * size_t(side) * 4 < bytes.size())
        ++side;
    // A file that cannot be opened leaves no bytes, and a length that is no exact square, such as
    // 580, stops at 13 and fails the comparison. Both give null.
    if (bytes.empty() || size_t(side) * size_t(side) * 4 != bytes.size())
        return nullptr;
    std::vector<ColorRGBA32> texels(size_t(side) * size_t(side));
    std::memcpy(texels.data(), bytes.data(), bytes.size());
    return NewTexture(side, side, texels);
}
} // namespace

::Texture2D* NewTexture(int width, int height, const std::vector<ColorRGBA32>& texels)
{
    auto* texture = static_cast<::Texture2D*>(::Object::Produce(kClassTexture2D, 0, kMemTexture, kCreateObjectDefault));
    texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1, -1);
    // Nearest filtering keeps texel colours unmixed, which the exact colour checks of the tests
    // depend on.
    texture->SetFilterMode(kTexFilterNearest);
    texture->SetPixels32(0, texels.data(), static_cast<int>(texels.size()));
    texture->Apply(false, false);
    return texture;
}

void GUIScriptPixelTest::SetUp()
{
    IMGUIScriptTest::SetUp();
    SetGfxDevice(nullptr);
    // A skip leaves SetUp at once, but TearDown still runs. With m_Started still false it passes
    // over everything below and goes straight to the base fixture.
    if (!gpu.Start(m_Level, false, m_Width, m_Height))
        GTEST_SKIP() << "no OpenGL ES context of level " << m_Level;
    m_Started = true;
    // The names are shared by the whole process, so TearDown cleans them up only if they were set
    // up here.
    m_StartedNames = !Prismel::CommonPropertyNames::IsInitialized();
    if (m_StartedNames)
        Prismel::CommonPropertyNames::StaticInitialize();
    m_Screen.width = m_Width;
    m_Screen.height = m_Height;
    SetScreenManager(&m_Screen);
    m_Mapper =
        static_cast<ScriptMapper*>(::Object::Produce(ScriptMapper::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerPtrInContext(ManagerContext::kScriptMapper, m_Mapper);
    for (const char* name :
         {"Internal-GUITextureClip", "Internal-GUITextureClipText", "Internal-GUITextureBlit", "Internal-GUITexture"})
    {
        std::string error;
        ::Shader* shader = ContentShadersForTests::LoadContentShader(name, &error);
        // A fatal failure leaves SetUp and the test body is not run, so no test draws with a
        // shader missing.
        ASSERT_NE(shader, nullptr) << name << ": " << error;
        m_Mapper->AddShader(shader, std::string("Hidden/") + name);
    }
    InitializeTextRenderingModule();
    SetGameSkinTextureSourceForTests(&SkinTextureFromContent);
}

void GUIScriptPixelTest::TearDown()
{
    if (m_Started)
    {
        // Text meshes, GUI materials, the clip texture, the skin and the shaders are let go before
        // gpu.Stop, while the context they were made on still exists.
        TextRenderingPrivate::TextMeshGenerator::Flush();
        CleanupTextRenderingModule();
        ResetGUIStyleResourcesForTests();
        ResetGUIClipTextureForTests();
        SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
        SetScreenManager(nullptr);
        ResetBuiltinGameSkinForTests();
        OrvaneEngine::GUISkin::ResetForTests();
        ::Shader::ResetForTests();
        gpu.Stop();
        ResetSharedPassContextForTests();
        if (m_StartedNames)
            Prismel::CommonPropertyNames::StaticCleanup();
    }
    // Runs even after a skip, because the base SetUp had completed by then.
    IMGUIScriptTest::TearDown();
}

std::vector<Pixel> GUIScriptPixelTest::RepaintAndRead(const char* png)
{
    gpu.device->SetViewport(RectInt(0, 0, m_Width, m_Height));
    gpu.device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    // With no callback registered nothing is drawn, and the frame stays black.
    if (gPlayerLoopCallbacks.IMGUIRenderOverlays != nullptr)
        gPlayerLoopCallbacks.IMGUIRenderOverlays(0);
    EXPECT_EQ(gpu.DrainGLErrors(), 0u);
    std::vector<Pixel> pixels = gpu.Read(m_Width, m_Height);
    ImageReference image(m_Width, m_Height, m_Width * 4, kTexFormatRGBA32, pixels.data());
    // Written before the caller checks any pixel, so a failing test leaves its picture behind.
    ConvertImageToPNGFile(image, ::testing::TempDir() + png);
    return pixels;
}
} // namespace IMGUIPixelTesting
} // namespace OrvaneEngine
