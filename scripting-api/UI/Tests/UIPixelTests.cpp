// Script UI graphics drawn on Mesa: an Image and a RawImage rebuild through the vertex helper
// into the engine mesh their canvas renderers share, the overlay canvas batches them and the
// app's UI shader draws them; the target is read back.
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Runtime/GfxDevice/opengles/Tests/RealGfxDeviceGLES.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Testing/ContentShaders.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"
#include "scripting-api/Canvas.h"
#include "scripting-api/Material.h"
#include "scripting-api/Texture2D.h"
#include "scripting-api/UI/EventSystems/UIBehaviour.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/RawImage.h"
#include "scripting-api/UI/Tests/UITestHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace UITesting
{
namespace
{
using Pixel = RealGfxDeviceGLES::Pixel;
constexpr int kSize = RealGfxDeviceGLES::kSize;
const ColorRGBAf kBackground(0.1f, 0.2f, 0.3f, 1.0f);
const Pixel kBackgroundPixel = {26, 51, 77, 255};

std::string Describe(const Pixel& p)
{
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," + std::to_string(p[3]);
}

bool Near(const Pixel& a, const Pixel& b)
{
    for (int i = 0; i < 4; ++i)
        if (std::abs(int(a[i]) - int(b[i])) > 1)
            return false;
    return true;
}

class UIPixelTest : public UIHostTest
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
        // Shaders and textures go while their device is still there.
        UIHostTest::TearDown();
        Shader::ResetForTests();
        gpu.Stop();
    }

    std::vector<Pixel> Draw()
    {
        Frame();
        gpu.device->SetViewport(RectInt(0, 0, kSize, kSize));
        gpu.device->Clear(kGfxClearAll, kBackground, 1.0f, 0);
        UI::GetCanvasManager().RenderOverlays(0);
        EXPECT_EQ(gpu.DrainGLErrors(), 0u);
        return gpu.Read();
    }
    static Pixel At(const std::vector<Pixel>& pixels, int x, int y) { return pixels[size_t(y) * kSize + x]; }

    RealGfxDeviceGLES gpu;
};

// Left half: a 32 x 32 image tinted red over the white texture. Right half: a raw image of a
// 2 x 2 texture, red and green on its bottom row, blue and white on its top one.
TEST_F(UIPixelTest, ATintedImageAndARawImageOfATwoByTwoTextureLandOnTheirPixels)
{
    Build("Canvas: Canvas\n  Img: CanvasRenderer Image size=32x32\n  Raw: CanvasRenderer RawImage size=32x32\n");
    Rect("Img").set_anchoredPosition(OrvaneEngine::Vector2(-16, 0));
    Rect("Raw").set_anchoredPosition(OrvaneEngine::Vector2(16, 0));
    Get<OrvaneEngine::UI::Image>("Img").set_color(OrvaneEngine::Color(1, 0, 0, 1));
    ScriptRef<OrvaneEngine::Texture2D> texture = Scripting::New<OrvaneEngine::Texture2D>(2, 2);
    // Point sampling, set before the upload: every pixel of a quarter reads its texel exactly.
    texture->Native()->SetFilterAndWrapMode(kTexFilterNearest, kTexWrapClamp);
    texture->SetPixel(0, 0, OrvaneEngine::Color(1, 0, 0, 1));
    texture->SetPixel(1, 0, OrvaneEngine::Color(0, 1, 0, 1));
    texture->SetPixel(0, 1, OrvaneEngine::Color(0, 0, 1, 1));
    texture->SetPixel(1, 1, OrvaneEngine::Color(1, 1, 1, 1));
    texture->Apply();
    Get<OrvaneEngine::UI::RawImage>("Raw").set_texture(texture.Get());

    const std::vector<Pixel> pixels = Draw();
    ASSERT_EQ(pixels.size(), size_t(kSize) * kSize);
    struct Probe
    {
        const char* what;
        int x, y;
        Pixel expected;
    };
    const Probe probes[] = {
        {"image, lower left", 8, 24, {255, 0, 0, 255}},
        {"image, upper right", 24, 40, {255, 0, 0, 255}},
        {"raw image, bottom left", 40, 24, {255, 0, 0, 255}},
        {"raw image, bottom right", 56, 24, {0, 255, 0, 255}},
        {"raw image, top left", 40, 40, {0, 0, 255, 255}},
        {"raw image, top right", 56, 40, {255, 255, 255, 255}},
        {"below both", 32, 8, kBackgroundPixel},
        {"above both", 32, 56, kBackgroundPixel},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(Near(At(pixels, p.x, p.y), p.expected))
            << p.what << " (" << p.x << "," << p.y << "): " << Describe(At(pixels, p.x, p.y)) << " wanted "
            << Describe(p.expected);
}

// A 2 x 1 texture, red then green, set by a script and stretched over a 32 x 32 raw image in
// the middle of the screen (x 16 to 47): its texel centres land at x 24 and 40, the border
// between them at 32. A filter change after the texture's first upload shows at the next draw.
TEST_F(UIPixelTest, ScriptPixelsLandExactlyAndAFilterChangeAfterTheUploadTakesEffect)
{
    Build("Canvas: Canvas\n  Raw: CanvasRenderer RawImage size=32x32\n");
    ScriptRef<OrvaneEngine::Texture2D> texture =
        Scripting::New<OrvaneEngine::Texture2D>(2, 1, OrvaneEngine::kTextureFormatRGBA32, false);
    texture->set_wrapMode(OrvaneEngine::TextureWrapMode::Clamp);
    texture->SetPixels32({OrvaneEngine::Color32(255, 0, 0, 255), OrvaneEngine::Color32(0, 255, 0, 255)});
    texture->Apply();
    Get<OrvaneEngine::UI::RawImage>("Raw").set_texture(texture.Get());
    const int y = kSize / 2;

    // Bilinear (the default): left of the border the two texels blend.
    std::vector<Pixel> pixels = Draw();
    EXPECT_EQ(At(pixels, 20, y), (Pixel{255, 0, 0, 255})) << Describe(At(pixels, 20, y));
    EXPECT_GT(At(pixels, 30, y)[1], 40) << Describe(At(pixels, 30, y));
    EXPECT_LT(At(pixels, 30, y)[0], 215) << Describe(At(pixels, 30, y));

    // Point sampling, set once the texture is on the device.
    ASSERT_TRUE(texture->NativeRef().IsUploaded());
    texture->set_filterMode(OrvaneEngine::FilterMode::Point);
    pixels = Draw();
    EXPECT_EQ(At(pixels, 30, y), (Pixel{255, 0, 0, 255})) << Describe(At(pixels, 30, y));
    EXPECT_EQ(At(pixels, 34, y), (Pixel{0, 255, 0, 255})) << Describe(At(pixels, 34, y));
    EXPECT_TRUE(Near(At(pixels, 8, y), kBackgroundPixel)) << "outside the image: " << Describe(At(pixels, 8, y));
}

// A blue 32 x 32 mask on the left half (x 0 to 31, y 16 to 47) and a red 48 x 8 image inside it
// reaching past its right edge (x 8 to 55): the stencil values the mask's material variants
// carry keep the image's red inside the mask.
TEST_F(UIPixelTest, AMaskKeepsItsChildsPixelsInsideItsOwnShape)
{
    Build("Canvas: Canvas\n  M: CanvasRenderer Image Mask size=32x32\n    G: CanvasRenderer Image size=48x8\n");
    Rect("M").set_anchoredPosition(OrvaneEngine::Vector2(-16, 0));
    Rect("G").set_anchoredPosition(OrvaneEngine::Vector2(16, 0));
    Get<OrvaneEngine::UI::Image>("M").set_color(OrvaneEngine::Color(0, 0, 1, 1));
    Get<OrvaneEngine::UI::Image>("G").set_color(OrvaneEngine::Color(1, 0, 0, 1));
    struct Probe
    {
        const char* what;
        int x, y;
        Pixel expected;
    };
    const Probe probes[] = {
        {"child inside the mask", 20, 32, {255, 0, 0, 255}},
        {"child past the mask's edge", 44, 32, kBackgroundPixel},
        {"the mask's own graphic", 4, 20, {0, 0, 255, 255}},
        {"beside the mask", 44, 20, kBackgroundPixel},
    };
    const std::vector<Pixel> pixels = Draw();
    for (const Probe& p : probes)
        EXPECT_TRUE(Near(At(pixels, p.x, p.y), p.expected))
            << p.what << " (" << p.x << "," << p.y << "): " << Describe(At(pixels, p.x, p.y)) << " wanted "
            << Describe(p.expected);
}
// A behaviour that runs the test's action once when its rect's dimensions change, as a script
// that shows or hides panels when the screen changes would.
struct DimensionsHook : OrvaneEngine::EventSystems::UIBehaviour
{
    void OnRectTransformDimensionsChange() override
    {
        std::function<void()> action = std::move(s_Action);
        s_Action = nullptr;
        if (action)
            action();
    }
    static inline std::function<void()> s_Action;
};

class CanvasWalkPixelTest : public UIPixelTest
{
protected:
    void SetUp() override
    {
        UIPixelTest::SetUp();
        if (IsSkipped())
            return;
        ManagedClassBuilder(m_TestImage, "Tests", "DimensionsHook")
            .Parent(OrvaneEngine::EventSystems::UIBehaviour::Class())
            .CppType<DimensionsHook>();
    }
    void TearDown() override
    {
        DimensionsHook::s_Action = nullptr;
        UIPixelTest::TearDown();
    }

public:
    ::UI::Canvas& NativeCanvas(const std::string& name) { return *Get<OrvaneEngine::Canvas>(name).Native(); }
};

// Four overlay canvases: "First" holds the hook, "Second" and "Third" an image each side by
// side, "Late" (ordered before the others) one below them. The images turn from
// red to green; during First's update of that frame its hook enables or disables a canvas,
// which moves the others in the canvas list. Every canvas listed still updates that frame, so
// every image shows green.
TEST_F(CanvasWalkPixelTest, ACanvasShownOrHiddenDuringTheUpdateLeavesNoOtherCanvasStale)
{
    struct Case
    {
        const char* what;
        const char* changed; // the canvas the hook enables or disables
        bool enable;
    };
    const Case cases[] = {
        {"the first canvas hides itself", "First", false},
        {"a canvas ordered before the others is shown", "Late", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Build("First: Canvas DimensionsHook\n"
              "Second: Canvas\n  A: CanvasRenderer Image size=16x32\n"
              "Third: Canvas\n  B: CanvasRenderer Image size=16x32\n"
              "Late: Canvas\n  C: CanvasRenderer Image size=16x16\n");
        Rect("A").set_anchoredPosition(OrvaneEngine::Vector2(-16, 0)); // x 8..24, y 16..48
        Rect("B").set_anchoredPosition(OrvaneEngine::Vector2(16, 0));  // x 40..56, y 16..48
        Rect("C").set_anchoredPosition(OrvaneEngine::Vector2(0, -24)); // x 24..40, y 0..16
        NativeCanvas("Late").SetSortingOrder(-1);
        const char* const images[] = {"A", "B", "C"};
        for (const char* image : images)
            Get<OrvaneEngine::UI::Image>(image).set_color(OrvaneEngine::Color(1, 0, 0, 1));
        std::vector<Pixel> pixels = Draw();
        const Pixel red = {255, 0, 0, 255}, green = {0, 255, 0, 255};
        ASSERT_TRUE(Near(At(pixels, 16, 32), red)) << Describe(At(pixels, 16, 32));
        ASSERT_TRUE(Near(At(pixels, 32, 8), red)) << Describe(At(pixels, 32, 8));
        if (c.enable)
            NativeCanvas("Late").SetEnabled(false); // its red batch stays, drawn again once shown
        Draw();

        for (const char* image : images)
            Get<OrvaneEngine::UI::Image>(image).set_color(OrvaneEngine::Color(0, 1, 0, 1));
        // Armed from the will-render event, after the frame's earlier canvas walks and before
        // the canvases update: First is put off its screen size, so its update drives it back
        // and sends the message.
        struct Arming
        {
            static void Arm(void* target) { static_cast<Arming*>(target)->Run(); }
            void Run()
            {
                OrvaneEngine::Canvas::remove_willRenderCanvases(&Arming::Arm, this);
                test->Rect("First").set_sizeDelta(OrvaneEngine::Vector2(10, 10));
                test->NativeCanvas("First").SetRectTransformDirty();
                DimensionsHook::s_Action = [this]
                {
                    ++ran;
                    changed->SetEnabled(enable);
                };
            }
            CanvasWalkPixelTest* test;
            ::UI::Canvas* changed;
            bool enable;
            int ran = 0;
        } arming{this, &NativeCanvas(c.changed), c.enable};
        OrvaneEngine::Canvas::add_willRenderCanvases(&Arming::Arm, &arming);
        pixels = Draw();
        EXPECT_EQ(arming.ran, 1) << "the hook ran during the update";
        struct Probe
        {
            const char* what;
            int x, y;
        };
        const Probe probes[] = {
            {"second canvas's image", 16, 32},
            {"third canvas's image", 48, 32},
            {"late canvas's image", 32, 8},
        };
        for (const Probe& p : probes)
        {
            const Pixel& got = At(pixels, p.x, p.y);
            EXPECT_TRUE(Near(got, green)) << p.what << ": " << Describe(got);
        }
        for (const char* name : {"First", "Second", "Third", "Late"})
            DestroyObjectHighLevel(&Object(name));
        Frame();
    }
}
} // namespace
} // namespace UITesting
