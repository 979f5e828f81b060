// The GI overlay's drawing on Mesa: a texture shown pixel for pixel sits at (5, 5) from the top
// left inside a one-texel amber frame, its texels as they are for albedo and RGBM-decoded for
// irradiance; without the debug shaders nothing is drawn and nothing fails.
#include "Runtime/Camera/RenderLoops/Tests/ScenePassFixture.h"
#include "Runtime/GI/RenderOverlay.h"
#include "Runtime/GfxDevice/opengles/Tests/KeepPNG.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/ActiveColorSpace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace scenepasstests
{
namespace RenderOverlayGLESTests
{
using Pixel = RealGfxDeviceGLES::Pixel;

class RenderOverlayTest : public ScenePassTest
{
protected:
    void RegisterDebugShaders()
    {
        Register(MakeShader(ShaderTesting::ReadBuiltinShaderSource("Unlit-Color.shader")), "Unlit/Color");
        Register(MakeShader(ShaderTesting::ReadBuiltinShaderSource("GIDebug-TextureUV.shader")),
                 "Hidden/GIDebug/TextureUV");
    }
    // A 4 × 2 texture: red, green, blue, white below; RGBM (1, 0.5, 0, a = 1) above.
    Texture2D* MakeTexture()
    {
        auto* texture =
            static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        texture->Reset();
        texture->InitTexture(4, 2, kTexFormatRGBA32, 0, 1, -1, 0);
        texture->SetFilterMode(0);
        ImageReference image;
        EXPECT_TRUE(texture->GetWriteImageReference(&image, 0, 0));
        const uint8_t bottom[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
        const uint8_t top[16] = {51, 25, 0, 255, 51, 25, 0, 255, 51, 25, 0, 255, 51, 25, 0, 255};
        std::memcpy(image.GetRowPtr(0), bottom, 16);
        std::memcpy(image.GetRowPtr(1), top, 16);
        texture->Apply(false, false);
        return texture;
    }
    // Screen pixel (x, y) counted from the top left.
    static Pixel TopLeft(const std::vector<Pixel>& pixels, int x, int y)
    {
        return pixels[static_cast<size_t>(kSize - 1 - y) * kSize + static_cast<size_t>(x)];
    }
    std::vector<Pixel> Draw(Texture2D* texture, int type)
    {
        RenderTexture::SetActive(nullptr, 0, -1, 0);
        gpu.device->SetViewport(RectInt(0, 0, kSize, kSize));
        gpu.device->Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
        DoRenderUVOverlay(texture, 1, nullptr, type, 0.0f);
        return gpu.Read();
    }
};

TEST_F(RenderOverlayTest, APixelForPixelTextureSitsInsideItsAmberFrameAtTheTopLeft)
{
    if (!started)
        GTEST_SKIP() << "no Mesa device";
    RegisterDebugShaders();
    Texture2D* texture = MakeTexture();
    const std::vector<Pixel> pixels = Draw(texture, 1);
    KeepPNG(pixels, "gi-overlay.png");
    const Pixel amber = {242, 184, 68, 255};
    EXPECT_EQ(TopLeft(pixels, 4, 4), amber) << "the frame's corner";
    EXPECT_EQ(TopLeft(pixels, 9, 7), amber) << "the opposite corner: 4 + 6 − 1, 4 + 4 − 1";
    EXPECT_EQ(TopLeft(pixels, 3, 3), (Pixel{0, 0, 0, 255})) << "outside the frame";
    EXPECT_EQ(TopLeft(pixels, 10, 8), (Pixel{0, 0, 0, 255}));
    // The overlay's projection puts v = 0 at the top: the texture's first row (the red, green,
    // blue, white one) is the overlay's top row, as the lightmap UVs lay the system out.
    EXPECT_EQ(TopLeft(pixels, 5, 5), (Pixel{255, 0, 0, 255})) << "red, as stored (albedo)";
    EXPECT_EQ(TopLeft(pixels, 6, 5), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(TopLeft(pixels, 7, 5), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(TopLeft(pixels, 8, 5), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(TopLeft(pixels, 5, 6), (Pixel{51, 25, 0, 255}));

    // Irradiance is RGBM with range 5: 0.2 × 5 = 1, 0.1 × 5 = 0.5 (taken to linear in gamma).
    const std::vector<Pixel> decoded = Draw(texture, 3);
    const Pixel top = TopLeft(decoded, 5, 6);
    EXPECT_NEAR(top[0], 255, 2);
    const float g = 25.0f / 255.0f * 5.0f;
    const float expected = GetActiveColorSpace() == kGammaColorSpace ? std::pow(g, 2.2f) : g;
    EXPECT_NEAR(top[1], expected * 255.0f, 3.0f) << "0.49, taken to linear in gamma space";
    EXPECT_EQ(top[2], 0);
    DestroySingleObject(texture);
}

TEST_F(RenderOverlayTest, WithoutTheDebugShadersNothingIsDrawn)
{
    if (!started)
        GTEST_SKIP() << "no Mesa device";
    Texture2D* texture = MakeTexture();
    const std::vector<Pixel> pixels = Draw(texture, 1);
    for (const Pixel& p : pixels)
        ASSERT_EQ(p, (Pixel{0, 0, 0, 255}));
    DestroySingleObject(texture);
}
} // namespace RenderOverlayGLESTests
} // namespace scenepasstests
