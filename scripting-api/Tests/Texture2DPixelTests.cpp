// Script textures drawn on Mesa: pixels set by a script reach the screen through a raw image,
// and sampler settings changed after the first upload take effect at the next draw.
#include "Runtime/GfxDevice/opengles/Tests/RealGfxDeviceGLES.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Testing/ContentShaders.h"
#include "Runtime/UI/CanvasManager.h"
#include "scripting-api/Canvas.h"
#include "scripting-api/Material.h"
#include "scripting-api/Texture2D.h"
#include "scripting-api/UI/RawImage.h"
#include "scripting-api/UI/Tests/UITestHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace texture2dpixeltests
{
using Pixel = RealGfxDeviceGLES::Pixel;
constexpr int kSize = RealGfxDeviceGLES::kSize;
using OrvaneEngine::Color32;

std::string Describe(const Pixel& p)
{
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," + std::to_string(p[3]);
}

class Texture2DPixelTest : public UITesting::UIHostTest
{
protected:
    void SetUp() override
    {
        UIHostTest::SetUp();
        if (!gpu.Start(kGfxLevelES3))
            GTEST_SKIP() << "no OpenGL ES 3 context on the host";
        SetScreen(kSize, kSize);
        ContentShadersForTests::InitializeRegistries();
        std::string error;
        Shader* shader = ContentShadersForTests::LoadContentShader("UI-Default", &error);
        ASSERT_NE(shader, nullptr) << error;
        OrvaneEngine::Canvas::GetDefaultCanvasMaterial()->Native()->SetShader(shader);
    }
    void TearDown() override
    {
        UIHostTest::TearDown();
        Shader::ResetForTests();
        gpu.Stop();
    }
    // One frame; the row through the raw image's middle.
    std::vector<Pixel> DrawRow()
    {
        Frame();
        gpu.device->SetViewport(RectInt(0, 0, kSize, kSize));
        gpu.device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        UI::GetCanvasManager().RenderOverlays(0);
        EXPECT_EQ(gpu.DrainGLErrors(), 0u);
        const std::vector<Pixel> pixels = gpu.Read();
        return std::vector<Pixel>(pixels.begin() + kSize * (kSize / 2), pixels.begin() + kSize * (kSize / 2 + 1));
    }

    RealGfxDeviceGLES gpu;
};

// A 2 x 1 texture, red then green, stretched over a 32 x 32 raw image in the middle of the
// screen (x 16 to 47): its texel centres land at x 24 and 40, the border between them at 32.
TEST_F(Texture2DPixelTest, PixelsSetByScriptLandExactlyAndAFilterChangeAfterTheUploadTakesEffect)
{
    Build("Canvas: Canvas\n  Raw: CanvasRenderer RawImage size=32x32\n");
    ScriptRef<OrvaneEngine::Texture2D> texture =
        Scripting::New<OrvaneEngine::Texture2D>(2, 1, OrvaneEngine::kTextureFormatRGBA32, false);
    texture->set_wrapMode(OrvaneEngine::TextureWrapMode::Clamp);
    texture->SetPixels32({Color32(255, 0, 0, 255), Color32(0, 255, 0, 255)});
    texture->Apply();
    Get<OrvaneEngine::UI::RawImage>("Raw").set_texture(texture.Get());

    // Bilinear (the default): left of the border the two texels blend.
    std::vector<Pixel> row = DrawRow();
    EXPECT_EQ(row[20], (Pixel{255, 0, 0, 255})) << Describe(row[20]);
    EXPECT_GT(row[30][1], 40) << Describe(row[30]);
    EXPECT_LT(row[30][0], 215) << Describe(row[30]);

    // Point sampling, set once the texture is on the device.
    ASSERT_TRUE(texture->NativeRef().IsUploaded());
    texture->set_filterMode(OrvaneEngine::FilterMode::Point);
    row = DrawRow();
    EXPECT_EQ(row[30], (Pixel{255, 0, 0, 255})) << Describe(row[30]);
    EXPECT_EQ(row[34], (Pixel{0, 255, 0, 255})) << Describe(row[34]);
    EXPECT_EQ(row[8], (Pixel{0, 0, 0, 255})) << "outside the image: " << Describe(row[8]);
}
} // namespace texture2dpixeltests
