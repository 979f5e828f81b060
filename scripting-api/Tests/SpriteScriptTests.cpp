// The script sprite as the engine sprite's wrapper: the factory's defaults and refusals, what
// its members read from the native sprite, the packing checks, DataUtility, and a destroyed
// sprite.
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "scripting-api/DataUtility.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/Sprite.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"
#include "scripting-api/Texture2D.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace spritescripttests
{
using OrvaneEngine::DataUtility;
using OrvaneEngine::Rect;
using OrvaneEngine::Sprite;
using OrvaneEngine::SpriteMeshType;
using OrvaneEngine::SpritePackingMode;
using OrvaneEngine::Texture2D;
using OrvaneEngine::Vector2;
using OrvaneEngine::Vector4;
using ScriptingApiTesting::ScriptExceptionRaisedBy;

// Counts the native sprites that exist now. Tests compare the count before and after a refused
// creation to show that no half-made sprite stays behind.
size_t NativeSpriteCount()
{
    dynamic_array<::Object*> sprites;
    ::Object::FindObjectsOfType(::Sprite::kClassID, sprites, false);
    return sprites.size();
}

class SpriteScriptTest : public ScriptingApiTesting::ScriptingApiTest
{
protected:
    void SetUp() override
    {
        ScriptingApiTest::SetUp();
        // The device has to be installed before the texture is created, and TearDown lets go of
        // the texture before it detaches the device.
        SetGfxDevice(&device);
        // No mipmaps: the device keeps the texture's size, so UVs are in its pixels.
        texture = Scripting::New<Texture2D>(32, 16, OrvaneEngine::kTextureFormatARGB32, false);
    }
    void TearDown() override
    {
        texture = nullptr;
        Texture2D::ResetForTests();
        SetGfxDevice(nullptr);
        ScriptingApiTest::TearDown();
    }
    // Uses a centred pivot, 8 pixels per unit and no extrusion, so 16 pixels span 2 units. The
    // default mesh type is FullRect, unlike the short factory's, and that decides whether scripts
    // may change the geometry.
    ScriptRef<Sprite> Make(const Rect& rect, const Vector4& border = Vector4(),
                           SpriteMeshType meshType = SpriteMeshType::FullRect)
    {
        return Sprite::Create(texture.Get(), rect, Vector2(0.5f, 0.5f), 8.0f, 0, meshType, border);
    }

    // A member rather than a local, so it is still there when TearDown takes it out of use.
    RecordingGfxDevice device;
    ScriptRef<Texture2D> texture;
};

TEST_F(SpriteScriptTest, TheShortFactoryMakesAnEngineSpriteWithTheDefaults)
{
    ScriptRef<Sprite> sprite = Sprite::Create(texture.Get(), Rect(4, 2, 16, 8), Vector2(0.25f, 0.5f));
    ASSERT_TRUE(sprite);
    ::Sprite& native = sprite->NativeRef();
    EXPECT_EQ(Scripting::ScriptingWrapperFor(&native), sprite.Get()) << "the script sprite is the wrapper";
    // The short factory was given no density, so this is its default of 100 pixels per unit.
    EXPECT_EQ(sprite->get_pixelsPerUnit(), 100.0f);
    EXPECT_EQ(native.GetExtrude(), 0u);
    EXPECT_TRUE(native.CanAccessFromScript()) << "mesh type 1";
    EXPECT_EQ(sprite->get_border(), Vector4());
    EXPECT_EQ(sprite->get_rect(), Rect(4, 2, 16, 8));
    // The pivot goes in as a fraction and comes out in pixels: 0.25 * 16 and 0.5 * 8 are both 4.
    EXPECT_EQ(sprite->get_pivot(), Vector2(4, 4)) << "in pixels from the rectangle's corner";
    EXPECT_EQ(sprite->get_texture(), texture.Get());
    EXPECT_FALSE(sprite->get_packed());
}

TEST_F(SpriteScriptTest, ANullTextureGivesNullAndABadRectangleRaisesWithItsNumbers)
{
    // A missing texture gives a null sprite without an exception, while the bad rectangles below
    // raise one.
    EXPECT_FALSE(Sprite::Create(nullptr, Rect(0, 0, 4, 4), Vector2()));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        Rect rect;
        const char* message;
    };
    // The texture is 32 x 16. The first rectangle is one pixel too wide; the second fits across,
    // since 1 + 31 is 32, but reaches 8 + 9 = 17 in height. A negative origin, a negative width,
    // NaN and infinity are refused as well, each with its numbers printed in the message.
    const Case cases[] = {
        {Rect(0, 0, 33, 16),
         "Could not create sprite (0.000000, 0.000000, 33.000000, 16.000000) from a 32x16 texture."},
        {Rect(1, 8, 31, 9), "Could not create sprite (1.000000, 8.000000, 31.000000, 9.000000) from a 32x16 texture."},
        {Rect(-1, 0, 4, 4), "Could not create sprite (-1.000000, 0.000000, 4.000000, 4.000000) from a 32x16 texture."},
        {Rect(0, 0, -4, 4), "Could not create sprite (0.000000, 0.000000, -4.000000, 4.000000) from a 32x16 texture."},
        {Rect(0, 0, nan, 4), "Could not create sprite (0.000000, 0.000000, nan, 4.000000) from a 32x16 texture."},
        {Rect(0, inf, 4, 4), "Could not create sprite (0.000000, inf, 4.000000, 4.000000) from a 32x16 texture."},
    };
    const size_t before = NativeSpriteCount();
    for (const Case& c : cases)
        EXPECT_EQ(ScriptExceptionRaisedBy([&] { Make(c.rect); }), std::string("ArgumentException: ") + c.message)
            << c.message;
    EXPECT_EQ(NativeSpriteCount(), before) << "a refused rectangle leaves no sprite behind";
    EXPECT_TRUE(Make(Rect(0, 0, 32, 16))) << "the whole texture fits exactly";

    CapturedLog log;
    // Zero pixels per unit is refused in another way: the result is null and the reason goes to
    // the log, with no script exception.
    EXPECT_FALSE(Sprite::Create(texture.Get(), Rect(0, 0, 4, 4), Vector2(), 0.0f));
    EXPECT_TRUE(log.Contains("pixels to units"));
    // The one extra sprite is the whole-texture one made above; its native object still exists
    // although the temporary reference to it is gone.
    EXPECT_EQ(NativeSpriteCount(), before + 1) << "a density the engine refuses leaves nothing either";
}

TEST_F(SpriteScriptTest, TheMeshReadsBackInUnitsWithUVsOverTheRectangle)
{
    ScriptRef<Sprite> sprite = Make(Rect(8, 4, 16, 8));
    const std::vector<Vector2> vertices = sprite->get_vertices();
    const std::vector<Vector2> uv = sprite->get_uv();
    // The sizes are asserted, not just expected, because the loop below indexes both lists with
    // the same counter.
    ASSERT_EQ(vertices.size(), 4u);
    ASSERT_EQ(uv.size(), 4u);
    EXPECT_EQ(sprite->get_triangles().size(), 6u);
    for (size_t i = 0; i < vertices.size(); ++i)
    {
        // 16 x 8 pixels at 8 per unit about the centre: x in +-1, y in +-0.5.
        EXPECT_FLOAT_EQ(std::abs(vertices[i].x), 1.0f) << i;
        EXPECT_FLOAT_EQ(std::abs(vertices[i].y), 0.5f) << i;
        // The rectangle covers pixels 8 to 24 across and 4 to 12 up, so the UVs are those edges
        // divided by the texture's 32 and 16.
        EXPECT_FLOAT_EQ(uv[i].x, vertices[i].x > 0 ? 24.0f / 32.0f : 8.0f / 32.0f) << i;
        EXPECT_FLOAT_EQ(uv[i].y, vertices[i].y > 0 ? 12.0f / 16.0f : 4.0f / 16.0f) << i;
    }
    const OrvaneEngine::Bounds bounds = sprite->get_bounds();
    EXPECT_EQ(bounds.get_center(), OrvaneEngine::Vector3(0, 0, 0));
    // Extents are half sizes: 16 pixels at 8 per unit give 2 units and so 1, and 8 pixels give
    // 0.5. The depth is 0.1 although the mesh is flat.
    EXPECT_EQ(bounds.get_extents(), OrvaneEngine::Vector3(1.0f, 0.5f, 0.1f));
}

TEST_F(SpriteScriptTest, PackingDecidesWhichTextureRectangleMembersAnswer)
{
    ScriptRef<Sprite> sprite = Make(Rect(0, 0, 16, 16));
    // A reference into the live native sprite, so writing its settings below changes what the
    // script getters answer next, without a real atlas.
    SpriteRenderData& rd = sprite->NativeRef().GetRenderData();
    struct Case
    {
        uint32_t settings;
        const char* rectRaises;    // "" when textureRect answers
        const char* packingRaises; // "" when packingMode answers
    };
    // The rows are an unpacked sprite, a rectangle-packed one with rotation 2, and one packed
    // without the rectangle bit. The texture rectangle is refused only for the last, while packing
    // mode and rotation are refused only for the first.
    const Case cases[] = {
        {0, "", "OrvaneException: Sprite is not packed."},
        {kSpritePacked | kSpritePackingModeBit | (2u << kSpriteRotationShift), "", ""},
        {kSpritePacked, "OrvaneException: Sprite is not rectangle-packed. TextureRect is invalid.", ""},
    };
    for (const Case& c : cases)
    {
        rd.settingsRaw = c.settings;
        EXPECT_EQ(ScriptExceptionRaisedBy([&] { sprite->get_textureRect(); }), c.rectRaises) << c.settings;
        EXPECT_EQ(ScriptExceptionRaisedBy([&] { sprite->get_packingMode(); }), c.packingRaises) << c.settings;
        EXPECT_EQ(ScriptExceptionRaisedBy([&] { sprite->get_packingRotation(); }), c.packingRaises) << c.settings;
    }
    rd.settingsRaw = kSpritePacked;
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { sprite->get_textureRectOffset(); }),
              "OrvaneException: Sprite is not rectangle-packed. TextureRectOffset is invalid.");
    EXPECT_EQ(sprite->get_packingMode(), SpritePackingMode::Tight);
    // Rotation is stored in the same word as the packed and mode bits, so reading back exactly 2
    // shows that those bits are masked out.
    rd.settingsRaw = kSpritePacked | kSpritePackingModeBit | (2u << kSpriteRotationShift);
    EXPECT_EQ(sprite->get_packingMode(), SpritePackingMode::Rectangle);
    EXPECT_EQ(sprite->get_packingRotation(), 2);
}

TEST_F(SpriteScriptTest, DataUtilityReadsTheEngineSpritesUVsPaddingAndMinimumSize)
{
    // The border is left 2, bottom 3, right 4 and top 5, so the minimum size is 2 + 4 = 6 by 3 + 5
    // = 8.
    ScriptRef<Sprite> sprite = Make(Rect(8, 4, 16, 8), Vector4(2, 3, 4, 5));
    EXPECT_EQ(DataUtility::GetMinSize(sprite.Get()), Vector2(6, 8));
    EXPECT_EQ(DataUtility::GetOuterUV(sprite.Get()), Vector4(8.0f / 32, 4.0f / 16, 24.0f / 32, 12.0f / 16));
    // The inner edges are the outer ones moved in by the border: 8 + 2 = 10 and 24 - 4 = 20
    // across, 4 + 3 = 7 and 12 - 5 = 7 up. The border uses the full height of 8, so the inner area
    // has no height.
    EXPECT_EQ(DataUtility::GetInnerUV(sprite.Get()), Vector4(10.0f / 32, 7.0f / 16, 20.0f / 32, 7.0f / 16));
    EXPECT_EQ(DataUtility::GetPadding(sprite.Get()), Vector4());

    // An atlas kept 10 x 6 of the pixels, 1 and 2 in from the rectangle's corner.
    SpriteRenderData& rd = sprite->NativeRef().GetRenderData();
    rd.textureRect = Rectf(20, 8, 10, 6);
    rd.textureRectOffset = Vector2f(1, 2);
    // Padding is what the kept pixels leave of the 16 x 8 rectangle: 1 and 2 at the near corner,
    // then 16 - 1 - 10 = 5 on the right and 8 - 2 - 6 = 0 on top.
    EXPECT_EQ(DataUtility::GetPadding(sprite.Get()), Vector4(1, 2, 5, 0));
    EXPECT_EQ(DataUtility::GetOuterUV(sprite.Get()), Vector4(20.0f / 32, 8.0f / 16, 30.0f / 32, 14.0f / 16));
}

TEST_F(SpriteScriptTest, OnlyASpriteScriptsMayChangeTakesNewGeometry)
{
    CapturedLog log;
    ScriptRef<Sprite> fixed = Make(Rect(0, 0, 16, 16));
    // The refusal message quotes the sprite's name, so it needs a known one.
    fixed->NativeRef().SetName("fixed");
    fixed->OverrideGeometry({Vector2(0, 0), Vector2(16, 0), Vector2(0, 16)}, {0, 1, 2});
    EXPECT_TRUE(log.Contains("Not allowed to override geometry on sprite 'fixed'"));
    // The refusal is only logged, and the sprite keeps the four vertices of its full rectangle.
    EXPECT_EQ(fixed->get_vertices().size(), 4u);

    // The same rectangle with the Tight mesh type, which makes the sprite open to changes from
    // scripts; the override then replaces both vertices and triangles.
    ScriptRef<Sprite> open = Make(Rect(0, 0, 16, 16), Vector4(), SpriteMeshType::Tight);
    open->OverrideGeometry({Vector2(0, 0), Vector2(16, 0), Vector2(0, 16)}, {0, 1, 2});
    EXPECT_EQ(open->get_vertices().size(), 3u);
    EXPECT_EQ(open->get_triangles(), (std::vector<uint16_t>{0, 1, 2}));
}

TEST_F(SpriteScriptTest, ADestroyedSpriteRaisesTheNullReferenceEverywhere)
{
    ScriptRef<Sprite> sprite = Make(Rect(0, 0, 4, 4));
    // Only the native object is destroyed. The script wrapper is still referenced here, so the
    // calls below reach a live wrapper with nothing behind it.
    DestroySingleObject(&sprite->NativeRef());
    EXPECT_FALSE(OrvaneEngine::ObjectRefBase::IsNativeObjectAlive(sprite.Get()));
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { sprite->get_rect(); }), "NullReferenceException: ");
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { DataUtility::GetOuterUV(sprite.Get()); }), "NullReferenceException: ");
    // Finding the text at position 0 is a starts-with test: for a null sprite only the exception's
    // type is checked, not its message.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { DataUtility::GetMinSize(nullptr); }).rfind("NullReferenceException", 0),
              0u);
}
} // namespace spritescripttests
