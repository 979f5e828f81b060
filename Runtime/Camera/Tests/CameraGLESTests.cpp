// Cameras on Mesa's real driver: what their clears leave on the screen and in a target
// texture, read back pixel by pixel.
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/opengles/Tests/RealGfxDeviceGLES.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderTextureMap.h"
#include "Runtime/Graphics/Testing/RecordingScreenManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/ActiveColorSpace.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace CameraGLESTests
{
namespace
{
using Pixel = RealGfxDeviceGLES::Pixel;
constexpr int kSize = RealGfxDeviceGLES::kSize;
// None of the cameras clears to this colour, so finding it afterwards means the pixel was not
// touched.
const Pixel kMagenta = {255, 0, 255, 255};

// Starts a real device and a screen of matching size for each test. Global state is undone in an
// order that keeps the device alive until the objects using it are gone.
class CameraGLESTest : public ObjectModelTesting::ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        // gtest still calls TearDown after a skip, which is why TearDown asks whether there is a
        // device.
        if (!gpu.Start(kGfxLevelES3))
            GTEST_SKIP() << "no OpenGL ES 3 context";
        RenderTextureMap::Initialize();
        gpu.DisableDepthAndCulling();
        // Same size as the device's surface, so a full-viewport camera covers exactly the pixels
        // that are read back.
        screen.width = kSize;
        screen.height = kSize;
        SetScreenManager(&screen);
    }
    void TearDown() override
    {
        // The provider is a global function that the colour space test replaces, so it is taken
        // out before the next test.
        SetValidatedColorSpaceProvider(nullptr);
        ResetActiveColorSpaceForTests();
        if (gpu.device)
        {
            // A test may end with its texture still bound; the screen is bound again before that
            // texture is destroyed.
            RenderTexture::SetActive(nullptr, 0, -1, 0);
            for (Object* object : objects)
                DestroySingleObject(object);
        }
        // The screen manager is a member of this fixture, so the global pointer must not outlive
        // it.
        SetScreenManager(nullptr);
        gpu.Stop();
        RenderTextureMap::Cleanup();
        ObjectModelTest::TearDown();
    }

    Camera& MakeCamera(const char* name, int clearFlags, const ColorRGBAf& background)
    {
        Orvane::GameObject& go = CreateGameObject(name, "Transform", "Camera", nullptr);
        auto& camera = *static_cast<Camera*>(go.QueryComponentExactTypeImplementation(Camera::kClassID));
        camera.SetClearFlags(clearFlags);
        camera.SetBackgroundColor(background);
        return camera;
    }
    // The whole screen in one colour, as a frame before the cameras left it.
    void FillScreen(const Pixel& p)
    {
        // Cameras may leave another target or a smaller viewport behind, so both are set before
        // clearing.
        RenderTexture::SetActive(nullptr, 0, -1, 0);
        gpu.device->SetViewport(RectInt(0, 0, kSize, kSize));
        gpu.device->Clear(kGfxClearAll, ColorRGBAf(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f), 1.0f,
                          0);
    }
    std::vector<Pixel> ReadScreen()
    {
        RenderTexture::SetActive(nullptr, 0, -1, 0);
        return gpu.Read();
    }
    // Pixels are stored row by row, with y = 0 at the bottom of the screen.
    static Pixel At(const std::vector<Pixel>& pixels, int x, int y) { return pixels[y * kSize + x]; }
    // One step of tolerance covers rounding: 0.5 x 255 = 127.5 may be stored as 127 or 128.
    static bool Near(const Pixel& a, const Pixel& b, int tolerance = 1)
    {
        for (int i = 0; i < 4; ++i)
            if (std::abs(int(a[i]) - int(b[i])) > tolerance)
                return false;
        return true;
    }
    static std::string Text(const Pixel& p)
    {
        return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," +
               std::to_string(p[3]);
    }

    RealGfxDeviceGLES gpu;
    RecordingScreenManager screen;
    std::vector<Object*> objects;
};

TEST_F(CameraGLESTest, EachClearFlagInGammaAndLinearSpace)
{
    struct Case
    {
        int flags;
        bool linear;
        Pixel expected;
    };
    // 0.5 grey is 128 in gamma space and about 0.214 (55) in linear space; depth-only and
    // nothing keep what the screen held.
    const Case cases[] = {
        {kCameraClearSkybox, false, {128, 128, 128, 255}},
        {kCameraClearSolidColor, false, {128, 128, 128, 255}},
        {kCameraClearDepth, false, kMagenta},
        {kCameraClearNothing, false, kMagenta},
        {kCameraClearSkybox, true, {55, 55, 55, 255}},
        {kCameraClearSolidColor, true, {55, 55, 55, 255}},
        {kCameraClearDepth, true, kMagenta},
        {kCameraClearNothing, true, kMagenta},
    };
    // The skybox rows expect this grey too, since no skybox is set up here and the clear falls
    // back to the background colour.
    Camera& camera = MakeCamera("cam", kCameraClearSolidColor, ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
    for (const Case& c : cases)
    {
        // The plus turns each lambda into a plain function pointer; without it the two branches
        // would have unrelated closure types. 1 selects linear space and 0 gamma.
        SetValidatedColorSpaceProvider(c.linear ? +[] { return 1; } : +[] { return 0; });
        camera.SetClearFlags(c.flags);
        // Filled again for each row, or the depth-only and nothing rows would see the previous
        // row's grey.
        FillScreen(kMagenta);
        GetRenderManager().RenderCameras(0);
        const std::vector<Pixel> pixels = ReadScreen();
        ASSERT_EQ(pixels.size(), size_t(kSize * kSize));
        // Two opposite corners and one point between them, enough to notice a clear that covers
        // just part of the screen.
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{kSize - 1, kSize - 1}, std::pair{kSize / 2, 7}})
            EXPECT_TRUE(Near(At(pixels, x, y), c.expected))
                << "flags " << c.flags << (c.linear ? " linear" : " gamma") << " at " << x << "," << y << ": "
                << Text(At(pixels, x, y));
    }
}

TEST_F(CameraGLESTest, AViewportInTheUpperRightQuadrantClearsOnlyThatQuadrant)
{
    Camera& camera = MakeCamera("cam", kCameraClearSolidColor, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
    // In normalized units, so the quadrant starts at pixel kSize / 2 on both axes, matching the
    // `inside` test below.
    camera.SetNormalizedViewportRect(Rectf(0.5f, 0.5f, 0.5f, 0.5f));
    FillScreen(kMagenta);
    GetRenderManager().RenderCameras(0);
    const std::vector<Pixel> pixels = ReadScreen();
    ASSERT_EQ(pixels.size(), size_t(kSize * kSize));
    const Pixel blue = {0, 0, 255, 255};
    // Wrong pixels are counted and checked once, so a broken viewport gives two failures and not
    // one per pixel.
    int changedOutside = 0;
    int keptInside = 0;
    for (int y = 0; y < kSize; ++y)
    {
        for (int x = 0; x < kSize; ++x)
        {
            const bool inside = x >= kSize / 2 && y >= kSize / 2;
            const Pixel p = At(pixels, x, y);
            // Compared exactly: channels of 0 and 255 need no rounding.
            changedOutside += !inside && p != kMagenta ? 1 : 0;
            keptInside += inside && p != blue ? 1 : 0;
        }
    }
    EXPECT_EQ(changedOutside, 0);
    EXPECT_EQ(keptInside, 0);
}

TEST_F(CameraGLESTest, TheDeeperCameraDrawsOverTheShallowerOne)
{
    Camera& red = MakeCamera("red", kCameraClearSolidColor, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    Camera& green = MakeCamera("green", kCameraClearSolidColor, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    // Green has the right half only, so a red pixel on the left proves that both cameras rendered.
    green.SetNormalizedViewportRect(Rectf(0.5f, 0.0f, 0.5f, 1.0f));
    red.SetDepth(0.0f);
    green.SetDepth(1.0f);
    const Pixel kRed = {255, 0, 0, 255};
    const Pixel kGreen = {0, 255, 0, 255};
    FillScreen(kMagenta);
    GetRenderManager().RenderCameras(0);
    std::vector<Pixel> pixels = ReadScreen();
    ASSERT_EQ(pixels.size(), size_t(kSize * kSize));
    EXPECT_EQ(At(pixels, 0, 0), kRed);
    // The last column of red's half; the next one, kSize / 2, must already be green.
    EXPECT_EQ(At(pixels, kSize / 2 - 1, kSize - 1), kRed);
    EXPECT_EQ(At(pixels, kSize / 2, 0), kGreen);
    EXPECT_EQ(At(pixels, kSize - 1, kSize - 1), kGreen);

    // Now above green's depth of 1, so the order turns round although red was created first.
    red.SetDepth(2.0f);
    FillScreen(kMagenta);
    GetRenderManager().RenderCameras(0);
    pixels = ReadScreen();
    EXPECT_EQ(At(pixels, 0, 0), kRed);
    EXPECT_EQ(At(pixels, kSize - 1, kSize - 1), kRed) << "red renders last, over the whole screen";
}

TEST_F(CameraGLESTest, ACameraWithATargetTextureLeavesTheScreenAlone)
{
    auto* texture =
        static_cast<RenderTexture*>(Object::Produce(RenderTexture::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    texture->SetWidth(kSize);
    texture->SetHeight(kSize);
    // Called once the size is set. The surface is not created here, so the IsCreated check below
    // shows that rendering to the texture made it.
    texture->AwakeFromLoad(kDefaultAwakeFromLoad);
    // TearDown destroys it from this list, even when an ASSERT ends the test early.
    objects.push_back(texture);
    Camera& camera = MakeCamera("cam", kCameraClearSolidColor, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    camera.SetTargetTexture(texture);
    // Inside a frame already: beginning one makes the screen's old contents undefined.
    gpu.device->BeginFrame();
    FillScreen(kMagenta);
    // Both passes run before the screen is read, so neither may draw this camera there.
    GetRenderManager().RenderOffscreenCameras();
    GetRenderManager().RenderCameras(0);
    const std::vector<Pixel> onScreen = ReadScreen();
    ASSERT_EQ(onScreen.size(), size_t(kSize * kSize));
    EXPECT_EQ(At(onScreen, 0, 0), kMagenta);
    EXPECT_EQ(At(onScreen, kSize - 1, kSize - 1), kMagenta);
    ASSERT_TRUE(texture->IsCreated());
    // Read takes its pixels from the active target, so the texture has to be bound first.
    RenderTexture::SetActive(texture, 0, -1, 0);
    const std::vector<Pixel> inTexture = gpu.Read();
    ASSERT_EQ(inTexture.size(), size_t(kSize * kSize));
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(At(inTexture, 0, 0), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(At(inTexture, kSize - 1, kSize - 1), (Pixel{0, 255, 0, 255}));
}
} // namespace
} // namespace CameraGLESTests
