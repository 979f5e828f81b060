// The legacy GUI: which element a layer's hit test finds (registration timing, edges, depth,
// ties, layer 2, the viewport and the screen-wide scale), the GUI texture's sampling scale,
// and on Mesa what a camera's GUI layer and the free texture draw put on the screen.
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Camera/GUITexture.h"
#include "Runtime/Camera/Tests/CameraTestFixture.h"
#include "Runtime/Camera/Tests/RenderablePixelFixture.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{
// A textureless GUI texture at viewport position (x, y) and depth z, with no size from its
// scale: its box is the pixel inset alone, offset by the position times the camera's size.
GUITexture& MakeElement(const char* name, float x, float y, float z, const Rectf& inset)
{
    // The component names end with a nullptr, which closes the variable-length list.
    Orvane::GameObject& go = CreateGameObject(name, "Transform", "GUITexture", nullptr);
    Transform& transform = go.GetComponentTransform();
    transform.SetLocalPosition(Vector3f(x, y, z));
    // With x and y at zero the scale adds nothing to the width or height, so the inset's numbers
    // can be read as pixels in the tests.
    transform.SetLocalScale(Vector3f(0, 0, 1));
    GUITexture& element = *go.QueryComponent<GUITexture>();
    element.m_PixelInset = inset;
    return element;
}
} // namespace

// Fixture with one camera that carries a GUI layer and no elements. A test makes its elements,
// calls RenderGUILayer to bring them into the hit list, and only then asks Hit. The camera and the
// layer sit on the same object, so a change to the camera's mask or viewport shows in the next
// Hit.
class GUILayerTest : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        Orvane::GameObject& go = CreateGameObject("gui camera", "Transform", "Camera", "GUILayer", nullptr);
        camera = go.QueryComponent<Camera>();
        layer = go.QueryComponent<GUILayer>();
    }
    // Takes a point in screen pixels and returns the element found there, or null. It draws
    // nothing itself, so it sees the elements as they were registered at the last RenderGUILayer.
    GUIElement* Hit(float x, float y) { return layer->HitTest(Vector2f(x, y)); }

    Camera* camera = nullptr;
    GUILayer* layer = nullptr;
};

// Enabling or disabling an element only queues a change, and the next layer draw applies it. Each
// change is therefore checked twice, once before the draw and once after.
TEST_F(GUILayerTest, ElementsJoinAndLeaveTheHitTestOnlyAtTheNextLayerDraw)
{
    GUITexture& element = MakeElement("e", 0, 0, 0, Rectf(0, 0, 100, 100));
    EXPECT_EQ(Hit(50, 50), nullptr) << "enabled after the last draw";
    layer->RenderGUILayer();
    EXPECT_EQ(Hit(50, 50), &element);
    element.SetEnabled(false);
    EXPECT_EQ(Hit(50, 50), &element) << "disabled after the last draw";
    layer->RenderGUILayer();
    EXPECT_EQ(Hit(50, 50), nullptr);
    // Queued in call order: a removal then an add leaves it in.
    element.SetEnabled(true);
    // The last draw took the element out, so these three calls queue an add, a removal and an add.
    // Applying the adds first and the removals last would leave it out and fail the check below.
    element.SetEnabled(false);
    element.SetEnabled(true);
    layer->RenderGUILayer();
    EXPECT_EQ(Hit(50, 50), &element);
}

TEST_F(GUILayerTest, TheRectangleHoldsItsLeftAndBottomEdgesButNotItsRightAndTop)
{
    // At position zero the box is the inset itself: x from 100 up to 150 and y from 200 up to 240.
    GUITexture& element = MakeElement("e", 0, 0, 0, Rectf(100, 200, 50, 40));
    layer->RenderGUILayer();
    struct Case
    {
        float x, y;
        bool hit;
    };
    // In order: the bottom left corner, a point just inside the top right corner, the right edge,
    // the top edge, and points just outside the left and bottom edges. Two elements that share an
    // edge thus do not both claim the points on it.
    const Case cases[] = {
        {100, 200, true},  {149.9f, 239.9f, true}, {150, 220, false},
        {120, 240, false}, {99.9f, 220, false},    {120, 199.9f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hit(c.x, c.y) == &element, c.hit) << c.x << ", " << c.y;
    // A NaN fails every ordered comparison, so the test has to accept a point for being inside and
    // not reject it for being outside. The element is asked directly, which keeps the layer's own
    // viewport check out of the result.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(element.HitTest(Vector2f(nan, 220), camera->GetCameraRect()));
    EXPECT_FALSE(element.HitTest(Vector2f(120, nan), camera->GetCameraRect()));
}

// The element with the greater z counts as the nearest. The instance ID decides only when the
// depths are equal.
TEST_F(GUILayerTest, TheNearestHitWinsAndEqualDepthsGoToTheLowerInstanceID)
{
    GUITexture& a = MakeElement("a", 0, 0, 0, Rectf(0, 0, 100, 100));
    GUITexture& b = MakeElement("b", 0, 0, 0, Rectf(50, 50, 100, 100));
    // The IDs are compared at run time, so the test does not depend on the order in which objects
    // get their numbers.
    GUITexture& low = a.GetInstanceID() < b.GetInstanceID() ? a : b;
    GUITexture& high = &low == &a ? b : a;
    layer->RenderGUILayer();
    // Box a spans 0 to 100 and box b spans 50 to 150 on both axes, so 75 is inside both and 25 is
    // inside a alone.
    EXPECT_EQ(Hit(75, 75), &low);
    EXPECT_EQ(Hit(25, 25), &a) << "only a covers it";
    // There is no layer draw after the move: the depth is read at the time of the hit test, unlike
    // the registration. Only z changes, so the boxes stay where they were.
    high.GetGameObject().GetComponentTransform().SetLocalPosition(Vector3f(0, 0, 2));
    EXPECT_EQ(Hit(75, 75), &high);
    // With z 3 against 2 the lower ID wins by depth this time, not by the tie rule.
    low.GetGameObject().GetComponentTransform().SetLocalPosition(Vector3f(0, 0, 3));
    EXPECT_EQ(Hit(75, 75), &low);
}

TEST_F(GUILayerTest, LayerTwoAndUnselectedLayersTakeNoHitsNorDoPointsOutsideTheViewport)
{
    // The box is larger than the screen, so a miss below comes from the layer, the mask or the
    // viewport and not from the element's edges.
    GUITexture& element = MakeElement("e", 0, 0, 0, Rectf(0, 0, 2000, 2000));
    layer->RenderGUILayer();
    EXPECT_EQ(Hit(300, 300), &element);
    // A change of layer needs no new draw either; the hit test reads it from the object.
    element.GetGameObject().SetLayer(2);
    EXPECT_EQ(Hit(300, 300), nullptr) << "layer 2 is drawn but never hit";
    element.GetGameObject().SetLayer(3);
    EXPECT_EQ(Hit(300, 300), &element);
    // Clears bit 3 alone, so the camera still selects the other layers. The -1 further down sets
    // every bit again.
    camera->SetCullingMask(~(1 << 3));
    EXPECT_EQ(Hit(300, 300), nullptr);
    camera->SetCullingMask(-1);

    // The camera now covers screen x 0 to 512. Point 300 is viewport 0.586 and is still inside,
    // while 700 would be viewport 1.37 and -1 is below zero.
    camera->SetNormalizedViewportRect(Rectf(0, 0, 0.5f, 1));
    EXPECT_EQ(Hit(300, 300), &element);
    EXPECT_EQ(Hit(700, 300), nullptr) << "right of the camera's viewport";
    EXPECT_EQ(Hit(-1, 300), nullptr);
}

// The point is turned into a viewport fraction by the camera, then multiplied by the screen's size
// and not by the camera's. The two differ only when the viewport is smaller than the screen, which
// is why the camera is halved here.
TEST_F(GUILayerTest, TheTestPointIsScaledByTheWholeScreenNotByTheCamera)
{
    // The left half of a 1024-pixel screen; the element spans camera pixels 500 to 530.
    camera->SetNormalizedViewportRect(Rectf(0, 0, 0.5f, 1));
    GUITexture& element = MakeElement("e", 0, 0, 0, Rectf(500, 0, 30, 768));
    layer->RenderGUILayer();
    // Screen x 256 is viewport 0.5, times the screen's 1024: 512, inside the element.
    EXPECT_EQ(Hit(256, 300), &element);
    // Here 510 / 512 is 0.996, and times 1024 that is 1020, far past the element's right edge at
    // 530. Scaling by the camera's 512 would swap both results: 256 would miss and 510 would hit.
    EXPECT_EQ(Hit(510, 300), nullptr) << "viewport 0.996 lands at 1020";
}

// The scale gives a size as a fraction of the camera, centred on the position, and the inset is
// then added to the corner and to the size.
TEST_F(GUILayerTest, AGUITextureBoxFollowsItsPositionScaleAndInsetInCameraPixels)
{
    Orvane::GameObject& go = CreateGameObject("e", "Transform", "GUITexture", nullptr);
    go.GetComponentTransform().SetLocalPosition(Vector3f(0.5f, 0.25f, 7));
    go.GetComponentTransform().SetLocalScale(Vector3f(0.5f, 0.5f, 1));
    GUITexture& element = *go.QueryComponent<GUITexture>();
    // For the 200 x 100 camera below, the width is 0.5 * 200 + 20 = 120 and the height 0.5 * 100 +
    // 30 = 80. The left is 100 - 50 - 10 = 40 and the bottom is 25 - 25 + 5 = 5. The z of 7 does
    // not enter.
    element.m_PixelInset = Rectf(-10, 5, 20, 30);
    // The camera rectangle's corner plays no part.
    const Rectf box = element.GetScreenRect(Rectf(300, 400, 200, 100));
    EXPECT_EQ(box, Rectf(40, 5, 120, 80));
}

// A size that is not a power of two is stored in a larger one, so the sampling scale is the used
// part over the stored part. For 100 x 60 that is 100 / 128 = 0.78125 and 60 / 64 = 0.9375, and a
// 64 x 32 texture needs no padding and gives 1.
TEST_F(GUILayerTest, APaddedTextureIsSampledWithoutItsPadding)
{
    struct Case
    {
        int width, height;
        bool mips;
        int limit;
        float sx, sy;
    };
    const Case cases[] = {
        {100, 60, false, 0, 0.78125f, 0.9375f},
        {100, 60, true, 1, 0.78125f, 0.9375f}, // (50 / 64, 30 / 32)
        {64, 32, false, 0, 1, 1},
    };
    // The x and y of this vector hold the scale, which is the part checked here.
    const Prismel::FastPropertyName st("_MainTex_ST");
    for (const Case& c : cases)
    {
        auto* texture = static_cast<Texture2D*>(Object::Produce(kClassTexture2D, 0, kMemTexture, kCreateObjectDefault));
        ASSERT_TRUE(texture->InitTexture(c.width, c.height, kTexFormatRGBA32, c.mips ? 1 : 0, 1, -1));
        // The limit is global to all textures. It is set only after the ASSERT, so an early return
        // cannot leave it changed, and it goes back to 0 at the end of each case.
        Texture::SetMasterTextureLimit(c.limit, false);
        // A fresh sheet for each case, so a value left by the case before cannot satisfy the
        // check.
        ShaderPropertySheet sheet;
        HandleGUITextureProps(sheet, texture);
        const Vector4f value = sheet.GetVectorValue(sheet.FindPropertyOffset(st, ShaderPropertySheet::kVector));
        EXPECT_FLOAT_EQ(value.x, c.sx) << c.width << "x" << c.height << " mips " << c.mips;
        EXPECT_FLOAT_EQ(value.y, c.sy) << c.width << "x" << c.height << " mips " << c.mips;
        Texture::SetMasterTextureLimit(0, false);
    }
}

// ---- On Mesa ----

class GUIPixels : public RenderablePixelTest
{
protected:
    void SetUp() override
    {
        RenderablePixelTest::SetUp();
        // If the base set-up did not start, nothing more is made, and camera and layer stay null.
        if (!m_Started)
            return;
        Register(MakeShader(ShaderTesting::ReadBuiltinShaderSource("Internal-GUITexture.shader")),
                 "Hidden/Internal-GUITexture");
        Orvane::GameObject& go = CreateGameObject("gui camera", "Transform", "Camera", "GUILayer", nullptr);
        camera = go.QueryComponent<Camera>();
        // Cleared to opaque black, so a pixel that no element covers reads 0, 0, 0, 255.
        camera->SetClearFlags(kCameraClearSolidColor);
        camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
        layer = go.QueryComponent<GUILayer>();
    }
    // All four texels are the same, so the colour read does not depend on where the texture is
    // sampled.
    Texture2D& Solid(ColorRGBA32 color) { return MakeTexture(2, 2, std::vector<ColorRGBA32>(4, color)); }
    // The element at viewport (x, y) and depth z, half the viewport wide and high.
    GUITexture& Element(Texture2D& texture, float x, float y, float z)
    {
        // The box is centred on the position. At 0.5 it covers pixels 16 to 48, and at 0.25 it
        // covers 0 to 32.
        Orvane::GameObject& go = CreateGameObject("element", "Transform", "GUITexture", nullptr);
        go.GetComponentTransform().SetLocalPosition(Vector3f(x, y, z));
        go.GetComponentTransform().SetLocalScale(Vector3f(0.5f, 0.5f, 1));
        GUITexture& element = *go.QueryComponent<GUITexture>();
        element.SetTexture(&texture);
        return element;
    }

    Camera* camera = nullptr;
    GUILayer* layer = nullptr;
};

TEST_F(GUIPixels, ANineSliceKeepsItsBordersAtTheirPixelSizeAndStretchesItsCentre)
{
    const ColorRGBA32 r(255, 0, 0, 255), g(0, 255, 0, 255);
    // Red one-texel frame around a green 2 x 2 centre.
    Texture2D& framed = MakeTexture(4, 4, {r, r, r, r, r, g, g, r, r, g, g, r, r, r, r, r});
    GUITexture& element = Element(framed, 0.5f, 0.5f, 0); // pixels 16 to 48 both ways
    const Pixel red{255, 0, 0, 255}, green{0, 255, 0, 255}, black{0, 0, 0, 255};
    struct Probe
    {
        int x, y;
        Pixel withBorders, without;
    };
    // With borders, the one-texel frame stays one pixel wide: 16 and 47 are red and 17 to 46
    // green. Without them, four texels stretch over 32 pixels at 8 each, so 17, 20 and 46 fall in
    // the red frame and only the middle is green. Pixels 15 and 48 lie just outside the box.
    const Probe probes[] = {
        {16, 32, red, red},   {17, 32, green, red},   {20, 32, green, red},   {46, 32, green, red},
        {47, 32, red, red},   {48, 32, black, black}, {15, 32, black, black}, {32, 16, red, red},
        {32, 17, green, red}, {32, 47, red, red},     {32, 32, green, green},
    };
    for (bool borders : {true, false})
    {
        const int b = borders ? 1 : 0;
        // The same element is drawn again with new borders, so they have to be read at each draw.
        element.m_LeftBorder = element.m_RightBorder = element.m_TopBorder = element.m_BottomBorder = b;
        const std::vector<Pixel> pixels = RenderAndRead();
        // Stops the test before the probes index into a short or empty read.
        ASSERT_EQ(pixels.size(), size_t(kSize * kSize));
        for (const Probe& p : probes)
            EXPECT_EQ(At(pixels, p.x, p.y), borders ? p.withBorders : p.without)
                << p.x << "," << p.y << (borders ? " with" : " without") << " borders: " << Text(At(pixels, p.x, p.y));
    }
    EXPECT_EQ(gpu.DrainGLErrors(), 0u);
}

TEST_F(GUIPixels, ElementsDrawInDepthOrderOnTheCamerasLayersWhileTheLayerIsEnabled)
{
    // Made first, so an order by instance ID would draw it under the blue one.
    Element(Solid(ColorRGBA32(255, 0, 0, 255)), 0.5f, 0.5f, 1);
    Element(Solid(ColorRGBA32(0, 0, 255, 255)), 0.5f, 0.5f, 0);
    // Covers 0 to 32, so (6, 6) is inside this element alone and (20, 20) is inside all three.
    GUITexture& hidden = Element(Solid(ColorRGBA32(0, 255, 0, 255)), 0.25f, 0.25f, 5);
    hidden.GetGameObject().SetLayer(3);
    camera->SetCullingMask(~(1 << 3));
    std::vector<Pixel> pixels = RenderAndRead();
    ASSERT_EQ(pixels.size(), size_t(kSize * kSize));
    EXPECT_EQ(At(pixels, 32, 32), (Pixel{255, 0, 0, 255})) << "the greater z on top";
    EXPECT_EQ(At(pixels, 6, 6), (Pixel{0, 0, 0, 255})) << "layer 3 is not the camera's";

    // Nothing but the mask changes between the two renders, so the green at (6, 6) comes from
    // layer 3 being selected.
    camera->SetCullingMask(-1);
    pixels = RenderAndRead();
    EXPECT_EQ(At(pixels, 6, 6), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(At(pixels, 20, 20), (Pixel{0, 255, 0, 255})) << "z 5 over both";

    // The elements themselves stay enabled; with the layer off, the pixel shows the camera's black
    // background.
    layer->SetEnabled(false);
    pixels = RenderAndRead();
    EXPECT_EQ(At(pixels, 32, 32), (Pixel{0, 0, 0, 255})) << "a disabled layer draws nothing";
}

TEST_F(GUIPixels, TheFreeDrawStretchesAQuadWithoutBordersAndKeepsThemInItsNineSlice)
{
    const ColorRGBA32 r(255, 0, 0, 255), g(0, 255, 0, 255), b(0, 0, 255, 255);
    Texture2D& framed = MakeTexture(4, 4, {r, r, r, r, r, g, g, r, r, g, g, r, r, r, r, r});
    // Left column blue, right column green; the source rectangle takes the right half.
    Texture2D& halves = MakeTexture(2, 2, {b, g, b, g});
    // No camera takes part here, so the test opens the frame, clears it and sets a matrix in which
    // one unit is one pixel.
    GfxDevice& device = *gpu.device;
    device.BeginFrame();
    device.Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    LoadPixelMatrix(Rectf(0, 0, kSize, kSize), device, true, false);
    // A tint of 128 leaves the texture's colours at full strength, as the probes expect 255 back.
    const ColorRGBA32 neutral(128, 128, 128, 128);
    DrawGUITexture(Rectf(8, 8, 16, 16), &framed, neutral, nullptr);              // the 4 x 4 frame stretched
    DrawGUITexture(Rectf(40, 8, 16, 16), &framed, 1, 1, 1, 1, neutral, nullptr); // one-pixel borders
    DrawGUITexture(Rectf(8, 40, 16, 16), &halves, Rectf(0.5f, 0, 0.5f, 1), 0, 0, 0, 0, neutral, nullptr);
    // Opened just before the null draw, which has to log its message and leave its square black.
    CapturedLog log;
    DrawGUITexture(Rectf(40, 40, 16, 16), nullptr, neutral, nullptr);
    EXPECT_TRUE(log.Contains("DrawGUITexture: texture is null")) << log.Text();
    device.EndFrame();

    const std::vector<Pixel> pixels = gpu.Read();
    ASSERT_EQ(pixels.size(), size_t(kSize * kSize));
    const Pixel red{255, 0, 0, 255}, green{0, 255, 0, 255}, black{0, 0, 0, 255};
    struct Probe
    {
        int x, y;
        Pixel expected;
    };
    // In the first square each texel covers 4 pixels, so 8 to 11 are red, 12 to 19 green and 20 to
    // 23 red. In the second, only the outermost pixels, 40 and 55, are red. The third is green
    // from side to side because its source starts at 0.5 and leaves the blue column out. The last
    // two probes are the null draw's square and the gap between the squares.
    const Probe probes[] = {
        {8, 16, red},   {11, 16, red},   {16, 16, green}, {23, 16, red},   {16, 9, red},                 // quad
        {40, 16, red},  {41, 16, green}, {54, 16, green}, {55, 16, red},   {48, 8, red}, {48, 9, green}, // nine-slice
        {9, 48, green}, {22, 48, green}, {48, 48, black}, {30, 30, black},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(At(pixels, p.x, p.y), p.expected) << p.x << "," << p.y << ": " << Text(At(pixels, p.x, p.y));
    EXPECT_EQ(gpu.DrainGLErrors(), 0u);
}
