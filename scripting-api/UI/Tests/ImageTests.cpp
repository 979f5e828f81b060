/*
 * Checks an image's mesh, layout sizes, setters and hit test against numbers worked out by hand.
 * The fixture builds one image on an overlay canvas and makes sprites over new textures. Its
 * reading helpers run OnPopulateMesh into a fresh VertexHelper, so a test can change a setter and
 * look again without waiting for a frame; Frame() is called where dirty flags must be cleared or
 * the renderer must receive the mesh. The image is centred, so expected positions run from minus
 * half its size to plus half.
 */
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/CanvasRenderer.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/Sprite.h"
#include "scripting-api/Texture2D.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/Tests/UITestHost.h"
#include "scripting-api/UI/VertexHelper.h"

#include <gtest/gtest.h>

namespace UITesting
{
namespace
{
using OrvaneEngine::Color;
using OrvaneEngine::Sprite;
using OrvaneEngine::Texture2D;
using OrvaneEngine::UIVertex;
using OrvaneEngine::Vector2;
using OrvaneEngine::Vector4;
using OrvaneEngine::UI::Image;
using OrvaneEngine::UI::VertexHelper;
using SpriteRect = OrvaneEngine::Rect;

class ImageTest : public UIHostTest
{
protected:
    // Sprite UVs are in the device texture's pixels: a device that takes any texture size keeps
    // them in the sprite's.
    void SetUp() override
    {
        UIHostTest::SetUp();
        // The caps are global state, so the old value is saved here and put back in TearDown;
        // otherwise later tests would run with a changed device.
        m_SavedNPOT = GetGraphicsCaps().npotTexture;
        GetGraphicsCaps().npotTexture = 2;
    }
    void TearDown() override
    {
        GetGraphicsCaps().npotTexture = m_SavedNPOT;
        UIHostTest::TearDown();
    }
    // An image of the given size, centred on the overlay canvas (rect from -w/2, -h/2).
    Image& MakeImage(float width, float height)
    {
        // Builds a whole canvas on each call. A test that calls this in a loop destroys the canvas
        // at the end of each pass, which also ends the returned reference.
        Build("Canvas: Canvas\n  Img: CanvasRenderer Image\n");
        Rect("Img").set_sizeDelta(Vector2(width, height));
        return Get<Image>("Img");
    }
    // A sprite over a whole texture of that size, 100 pixels per unit (1 unit = 1 canvas unit).
    // Without mipmaps the texture keeps its size on the device, so UVs are in its pixels.
    ScriptRef<Sprite> MakeSprite(int width, int height, Vector4 border = Vector4(), float alpha = 1.0f)
    {
        // The member is replaced on each call, so it refers to the texture of the sprite made
        // last. Tests use that to compare the main texture and to destroy the texture under a
        // sprite.
        m_Texture = Scripting::New<Texture2D>(width, height, OrvaneEngine::kTextureFormatARGB32, false);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                m_Texture->SetPixel(x, y, Color(1, 1, 1, alpha));
        return Sprite::Create(m_Texture.Get(), SpriteRect(0, 0, static_cast<float>(width), static_cast<float>(height)),
                              Vector2(0.5f, 0.5f), 100.0f, 0, OrvaneEngine::SpriteMeshType::FullRect, border);
    }
    // The drawn quads as (left, bottom, right, top) from the helper's four-vertex groups.
    std::vector<Vector4> Quads(Image& image)
    {
        VertexHelper vh;
        image.OnPopulateMesh(vh);
        std::vector<Vector4> quads;
        // Only full groups of four count. A quad is described by its corners 0 and 2 alone, so a
        // radial cut that moves another corner does not show here; tests read that corner through
        // Vertex.
        for (int q = 0; q + 3 < vh.get_currentVertCount(); q += 4)
        {
            UIVertex bl, tr;
            vh.PopulateUIVertex(bl, q);
            vh.PopulateUIVertex(tr, q + 2);
            quads.emplace_back(bl.position.x, bl.position.y, tr.position.x, tr.position.y);
        }
        return quads;
    }
    // The index runs over the whole mesh and must be below its vertex count: 6 is corner 2 of the
    // second quad (4 + 2), 10 is corner 2 of the third (8 + 2).
    UIVertex Vertex(Image& image, int i)
    {
        VertexHelper vh;
        image.OnPopulateMesh(vh);
        UIVertex v;
        vh.PopulateUIVertex(v, i);
        return v;
    }
    // Generates the mesh anew on each call, so anything that generation logs can be triggered
    // again by calling this.
    int VertexCount(Image& image)
    {
        VertexHelper vh;
        image.OnPopulateMesh(vh);
        return vh.get_currentVertCount();
    }

    // A 100 x 100 image filled with a 100 x 100 sprite by the method.
    Image& Filled(int method)
    {
        Image& image = MakeImage(100, 100);
        // Held by the fixture because the image is returned to the test; a local reference would
        // end with this method.
        m_Sprite = MakeSprite(100, 100);
        image.set_sprite(m_Sprite.Get());
        image.set_type(Image::Fill);
        image.set_fillMethod(method);
        return image;
    }

    ScriptRef<Texture2D> m_Texture;
    ScriptRef<Sprite> m_Sprite;
    int m_SavedNPOT = 0;
};

// Sides are compared as left, bottom, right, top. The checks are non-fatal, so one failing side
// does not hide the others.
void ExpectQuad(const Vector4& actual, const Vector4& expected)
{
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.z, expected.z);
    EXPECT_FLOAT_EQ(actual.w, expected.w);
}

TEST_F(ImageTest, PreserveAspectShrinksTheHeightAboutThePivot)
{
    Image& image = MakeImage(100, 100);
    ScriptRef<Sprite> sprite = MakeSprite(200, 100);
    image.set_sprite(sprite.Get());
    image.set_preserveAspect(true);
    const std::vector<Vector4> quads = Quads(image);
    ASSERT_EQ(quads.size(), 1u);
    // The sprite is twice as wide as it is tall, so at the full width of 100 the height becomes
    // 50, from -25 to 25 about the central pivot.
    ExpectQuad(quads[0], Vector4(-50, -25, 50, 25));
    image.set_preserveAspect(false);
    ExpectQuad(Quads(image)[0], Vector4(-50, -50, 50, 50));
}

// A packed sprite has its transparent margins cut: the quad covers only the kept pixels, and
// its texture coordinates are theirs.
TEST_F(ImageTest, APackedSpriteDrawsOnlyItsKeptPixels)
{
    Image& image = MakeImage(100, 100);
    m_Texture = Scripting::New<Texture2D>(200, 200, OrvaneEngine::kTextureFormatARGB32, false);
    ScriptRef<Sprite> sprite = Sprite::Create(m_Texture.Get(), SpriteRect(0, 0, 100, 100), Vector2(0.5f, 0.5f), 100.0f,
                                              0, OrvaneEngine::SpriteMeshType::FullRect);
    // Where an atlas packer puts it: the kept 80 x 60 pixels at (50, 100), 10 and 30 pixels in.
    SpriteRenderData& packed = sprite->NativeRef().GetRenderData();
    packed.settingsRaw |= kSpritePacked | kSpritePackingModeBit;
    packed.textureRect = Rectf(50, 100, 80, 60);
    packed.textureRectOffset = Vector2f(10, 30);
    image.set_sprite(sprite.Get());
    const std::vector<Vector4> quads = Quads(image);
    ASSERT_EQ(quads.size(), 1u);
    // The uncut sprite is 100 x 100 in an image of the same size, so one pixel is one unit. Left
    // is -50 + 10 = -40 and bottom -50 + 30 = -20; adding the kept 80 x 60 gives right 40 and top
    // 40.
    ExpectQuad(quads[0], Vector4(-40, -20, 40, 40));
    const UIVertex topRight = Vertex(image, 2);
    // Texture coordinates follow the packed place, not the sprite's own rectangle: (50 + 80) / 200
    // across and (100 + 60) / 200 up.
    EXPECT_FLOAT_EQ(topRight.uv0.x, 130.0f / 200.0f);
    EXPECT_FLOAT_EQ(topRight.uv0.y, 160.0f / 200.0f);
}

TEST_F(ImageTest, NineSliceNarrowerThanItsBordersScalesThemAndCanLeaveOutTheCentre)
{
    Image& image = MakeImage(50, 100);
    ScriptRef<Sprite> sprite = MakeSprite(100, 100, Vector4(40, 10, 40, 10));
    image.set_sprite(sprite.Get());
    image.set_type(Image::NineSlice);
    image.set_fillCenter(false);
    const std::vector<Vector4> quads = Quads(image);
    // Nine cells less the centre. The middle column has no width, yet its quads are still emitted
    // and counted.
    ASSERT_EQ(quads.size(), 8u);
    // Columns scaled from 40 + 40 into 50: 25 each, so the middle column has no width.
    ExpectQuad(quads[0], Vector4(-25, -50, 0, -40));
    // Cells run column by column, each from bottom to top: 0 to 2 are the left column, 3 and 4 the
    // bottom and top of the middle one without its centre, and 5 to 7 the right column.
    ExpectQuad(quads[3], Vector4(0, -50, 0, -40));
    ExpectQuad(quads[7], Vector4(0, 40, 25, 50));
    EXPECT_FLOAT_EQ(Vertex(image, 0).uv0.x, 0.0f);
    // Only the positions are squeezed. The UV keeps the sprite's real border, 40 / 100, although
    // that border is drawn 25 wide.
    EXPECT_FLOAT_EQ(Vertex(image, 2).uv0.x, 0.4f) << "inner UV at the left border";

    image.set_fillCenter(true);
    EXPECT_EQ(Quads(image).size(), 9u);
}

TEST_F(ImageTest, NineSliceWithoutBordersIsOneStretchedQuad)
{
    Image& image = MakeImage(300, 40);
    ScriptRef<Sprite> sprite = MakeSprite(10, 10);
    image.set_sprite(sprite.Get());
    image.set_type(Image::NineSlice);
    const std::vector<Vector4> quads = Quads(image);
    // With no border on any side there is nothing to slice, so the result is the same single quad
    // that a stretched sprite gives.
    ASSERT_EQ(quads.size(), 1u);
    ExpectQuad(quads[0], Vector4(-150, -20, 150, 20));
}

TEST_F(ImageTest, TiledLastColumnIsCutShortWithHalfItsUV)
{
    Image& image = MakeImage(250, 100);
    ScriptRef<Sprite> sprite = MakeSprite(100, 100);
    image.set_sprite(sprite.Get());
    image.set_type(Image::Tile);
    const std::vector<Vector4> quads = Quads(image);
    // 250 / 100 is two and a half tiles: -125 to -25, -25 to 75, and a last one 50 wide from 75 to
    // 125. Its UV is cut in the same proportion, so the texture is cropped, not squeezed.
    ASSERT_EQ(quads.size(), 3u);
    ExpectQuad(quads[0], Vector4(-125, -50, -25, 50));
    ExpectQuad(quads[2], Vector4(75, -50, 125, 50));
    EXPECT_FLOAT_EQ(Vertex(image, 6).uv0.x, 1.0f) << "a whole tile";
    EXPECT_FLOAT_EQ(Vertex(image, 10).uv0.x, 0.5f) << "the last tile, half its UV";
}

TEST_F(ImageTest, TiledGuardsFinishWithinTheVertexLimit)
{
    struct Case
    {
        const char* name;
        float width, height;
        int spriteSize;
        Vector4 border;
        int maxVertices;
        bool warns;
    };
    const Case cases[] = {
        // Borders wider than the sprite give a negative tile: one stretched centre.
        {"border larger than the sprite", 300, 300, 100, Vector4(60, 60, 60, 60), 4 * (1 + 8), false},
        // A tile of one unit over 100000 units a side: 10^10 tiles, enlarged to fit.
        {"huge rect, tiny tiles", 100000, 100000, 1, Vector4(), VertexHelper::kMaxVertices - 1, true},
    };
    for (const Case& c : cases)
    {
        // A new capture for each case, so the warning count starts from zero.
        CapturedLog log;
        Image& image = MakeImage(c.width, c.height);
        ScriptRef<Sprite> sprite = MakeSprite(c.spriteSize, c.spriteSize, c.border);
        image.set_sprite(sprite.Get());
        image.set_type(Image::Tile);
        const int vertices = VertexCount(image);
        // A guard must not get within the limit by drawing nothing at all.
        EXPECT_GT(vertices, 0) << c.name;
        EXPECT_LE(vertices, c.maxVertices) << c.name;
        // A second generation of the same image: the warning count below has to stay at 1, not
        // grow with each rebuild.
        VertexCount(image);
        EXPECT_EQ(log.Count("drawn larger to fit"), c.warns ? 1u : 0u) << c.name << ": one warning per image";
        // Now the mesh goes through the normal rebuild, and the renderer must end up with as many
        // vertices as the direct call produced.
        Frame();
        EXPECT_EQ(Get<OrvaneEngine::CanvasRenderer>("Img").GetMeshForTests().get_vertexCount(), vertices) << c.name;
        DestroyObjectHighLevel(&Object("Canvas"));
    }
}

TEST_F(ImageTest, FillAmountsAndRadialCuts)
{
    Image& image = Filled(Image::FillRadial90);

    image.set_fillAmount(0.0005f);
    EXPECT_EQ(VertexCount(image), 0) << "below the smallest fill";

    // One amount, two outcomes: counter-clockwise 0.9995 counts as full and draws the plain quad,
    // while clockwise still cuts a wedge.
    image.set_fillAmount(0.9995f);
    image.set_fillClockwise(false);
    ASSERT_EQ(Quads(image).size(), 1u);
    ExpectQuad(Quads(image)[0], Vector4(-50, -50, 50, 50));
    EXPECT_FLOAT_EQ(Vertex(image, 3).position.y, -50.0f) << "counter-clockwise from corner 0 is drawn whole";

    image.set_fillClockwise(true);
    // Vertex 3 is the bottom-right corner. The missing 0.0005 of 90 degrees is 0.045 degrees,
    // which over a side of 100 lifts the corner by about 0.08, hence the bounds of -50 and -49.
    // Its UV rises with it.
    const UIVertex cut = Vertex(image, 3);
    EXPECT_GT(cut.position.y, -50.0f) << "a thin wedge is cut away at the bottom-right";
    EXPECT_LT(cut.position.y, -49.0f);
    EXPECT_GT(cut.uv0.y, 0.0f);
}

TEST_F(ImageTest, Radial360AtAQuarterFillsTheBottomLeftQuarter)
{
    Image& image = Filled(Image::FillRadial360);
    image.set_fillAmount(0.25f);
    const std::vector<Vector4> quads = Quads(image);
    // A quarter of the full turn fills exactly one of four quadrants. The other three are empty
    // and must add no quads, and the one drawn ends at the centre, where both UVs are 0.5.
    ASSERT_EQ(quads.size(), 1u);
    ExpectQuad(quads[0], Vector4(-50, -50, 0, 0));
    EXPECT_FLOAT_EQ(Vertex(image, 2).uv0.x, 0.5f);
    EXPECT_FLOAT_EQ(Vertex(image, 2).uv0.y, 0.5f);
}

TEST_F(ImageTest, Radial180FromTheLeftSplitsIntoTopAndBottomHalves)
{
    Image& image = Filled(Image::FillRadial180);
    image.set_fillOrigin(1);
    // Each half stands for 0.5 of the amount: 0.75 fills the first half completely and leaves 0.25
    // for the second, which is then half full.
    image.set_fillAmount(0.75f);
    const std::vector<Vector4> quads = Quads(image);
    ASSERT_EQ(quads.size(), 2u);
    ExpectQuad(quads[0], Vector4(-50, 0, 50, 50)); // the first half is drawn whole
    // Only the vertical range of the second quad is checked, as this half is partly filled.
    EXPECT_FLOAT_EQ(quads[1].y, -50.0f);
    EXPECT_FLOAT_EQ(quads[1].w, 0.0f);
    // Both halves pivot on the middle of the left edge.
    EXPECT_FLOAT_EQ(Vertex(image, 0).position.x, -50.0f);
    EXPECT_FLOAT_EQ(Vertex(image, 0).position.y, 0.0f);
    // Vertex 5 is corner 1 of the second quad, its top left, which is the same point as corner 0
    // of the first.
    EXPECT_FLOAT_EQ(Vertex(image, 5).position.x, -50.0f);
    EXPECT_FLOAT_EQ(Vertex(image, 5).position.y, 0.0f);
}

TEST_F(ImageTest, AnyFillOriginIsDrawnWithoutLeavingTheQuad)
{
    Image& image = Filled(Image::FillRadial90);
    image.set_fillAmount(0.3f);
    for (int method : {Image::FillRadial90, Image::FillRadial180, Image::FillRadial360})
        for (int origin : {-5, 7})
        {
            // The method goes first because changing it resets the origin; in the other order the
            // out-of-range origin would be lost before drawing.
            image.set_fillMethod(method);
            image.set_fillOrigin(origin);
            for (const Vector4& q : Quads(image))
            {
                EXPECT_GE(q.x, -50.0f);
                EXPECT_LE(q.z, 50.0f);
            }
        }
}

TEST_F(ImageTest, SettersClampResetAndDirtyOnlyOnChange)
{
    Image& image = MakeImage(100, 100);
    Frame();
    // The value is clamped before it is compared, so 1.7 becomes the 1 already held and marks
    // nothing, while -0.2 becomes 0, which is a change.
    image.set_fillAmount(1.7f);
    EXPECT_EQ(image.get_fillAmount(), 1.0f);
    EXPECT_FALSE(image.IsVerticesDirtyForTests()) << "1 is the amount it had";
    image.set_fillAmount(-0.2f);
    EXPECT_EQ(image.get_fillAmount(), 0.0f);
    EXPECT_TRUE(image.IsVerticesDirtyForTests());

    image.set_fillOrigin(1);
    image.set_fillMethod(Image::FillHorizontal);
    EXPECT_EQ(image.get_fillOrigin(), 0) << "a new method resets the origin, even a valid one";

    Frame();
    // MakeSprite also puts this sprite's texture in m_Texture, which the main texture is compared
    // with below.
    ScriptRef<Sprite> sprite = MakeSprite(4, 4);
    image.set_overrideSprite(sprite.Get());
    EXPECT_TRUE(image.IsMaterialDirtyForTests()) << "a sprite change dirties everything";
    EXPECT_EQ(image.get_overrideSprite(), sprite.Get());
    EXPECT_EQ(image.get_mainTexture(), m_Texture.Get());

    image.set_fillMethod(Image::FillRadial90);
    // Stands in for loaded data: the out-of-range origin goes in through the setter and the
    // deserialization callback is called by hand.
    image.set_fillOrigin(9);
    image.set_fillAmount(0.5f);
    image.OnAfterDeserialize();
    EXPECT_EQ(image.get_fillOrigin(), 0) << "loaded origins past 3 are repaired";
}

TEST_F(ImageTest, AlphaThresholdAgainstTheSpritePixels)
{
    struct Case
    {
        float threshold;
        bool ownSprite;
        bool hit;
    };
    Image& image = MakeImage(100, 100);
    ScriptRef<Sprite> sprite = MakeSprite(8, 8, Vector4(2, 2, 2, 2), 0.4f);
    const Vector2 centre(400, 300); // the overlay canvas is the 800 x 600 screen
    // Every pixel has an alpha of about 0.4, so a threshold of 0.5 misses and 0.3 hits. A
    // threshold of 1 hits although 0.4 is below it, so there the pixel does not decide.
    for (const Case c : {Case{1.0f, true, true}, Case{0.5f, true, false}, Case{0.3f, true, true},
                         // Shown only as the override, the sprite is still sampled.
                         Case{0.5f, false, false}})
    {
        // Exactly one of sprite and override is set in each pass, and the override passes also use
        // the sliced type, so both ways of mapping a point to a pixel are covered.
        image.set_sprite(c.ownSprite ? sprite.Get() : nullptr);
        image.set_overrideSprite(c.ownSprite ? nullptr : sprite.Get());
        image.set_type(c.ownSprite ? Image::Stretch : Image::NineSlice);
        image.set_eventAlphaThreshold(c.threshold);
        EXPECT_EQ(image.IsRaycastLocationValid(centre, nullptr), c.hit) << c.threshold << " " << c.ownSprite;
    }
    // The override from the last pass is still in place. With no width or height to divide by, the
    // lookup must still end on a valid pixel, whose 0.4 is under the threshold.
    Rect("Img").set_sizeDelta(Vector2(0, 0));
    image.set_type(Image::Stretch);
    image.set_eventAlphaThreshold(0.5f);
    EXPECT_FALSE(image.IsRaycastLocationValid(centre, nullptr)) << "a rectangle without area samples one pixel";
    ScriptRef<Sprite> textureless = MakeSprite(8, 8);
    // m_Texture now belongs to the sprite made just above, so this leaves that sprite alive
    // without a texture to read.
    OrvaneEngine::ObjectRefBase::DestroyImmediate(OrvaneEngine::ObjectRefBase(m_Texture.Get()));
    image.set_overrideSprite(textureless.Get());
    CapturedLog log;
    EXPECT_TRUE(image.IsRaycastLocationValid(centre, nullptr)) << "a pixel that cannot be read counts as a hit";
    EXPECT_TRUE(log.Contains("alpha hit test"));
}

TEST_F(ImageTest, NativeAndPreferredSizesFollowTheSprite)
{
    Image& image = MakeImage(10, 10);
    EXPECT_EQ(image.get_preferredWidth(), 0.0f) << "no sprite";
    ScriptRef<Sprite> sprite = MakeSprite(200, 100, Vector4(10, 20, 30, 40));
    image.set_sprite(sprite.Get());
    EXPECT_EQ(image.get_preferredWidth(), 200.0f);
    EXPECT_EQ(image.get_preferredHeight(), 100.0f);
    image.set_type(Image::Tile);
    // The border is left, bottom, right, top: 10 + 30 across and 20 + 40 up.
    EXPECT_EQ(image.get_preferredWidth(), 40.0f) << "the sum of the borders";
    EXPECT_EQ(image.get_preferredHeight(), 60.0f);

    Rect("Img").set_anchorMin(Vector2(0.2f, 0.3f));
    Rect("Img").set_anchorMax(Vector2(0.8f, 0.9f));
    // With the anchors apart, sizeDelta would be relative to the parent's size. Moving the maximum
    // anchor onto the minimum makes it the size itself, 200 x 100.
    image.SetNativeSize();
    EXPECT_EQ(Rect("Img").get_sizeDelta().x, 200.0f);
    EXPECT_EQ(Rect("Img").get_sizeDelta().y, 100.0f);
    EXPECT_EQ(Rect("Img").get_anchorMax().x, 0.2f);
    EXPECT_EQ(Rect("Img").get_anchorMax().y, 0.3f);
}

TEST_F(ImageTest, WithoutASpriteItDrawsTheWhiteQuad)
{
    Image& image = MakeImage(20, 10);
    Frame();
    const OrvaneEngine::CanvasRenderer& renderer = Get<OrvaneEngine::CanvasRenderer>("Img");
    EXPECT_EQ(renderer.GetMeshForTests().get_vertexCount(), 4);
    EXPECT_EQ(renderer.GetTexture(), Texture2D::get_whiteTexture());
    EXPECT_EQ(image.get_mainTexture(), Texture2D::get_whiteTexture());
}

TEST_F(ImageTest, ADestroyedEngineSpriteCountsAsNoSprite)
{
    Image& image = MakeImage(20, 10);
    m_Sprite = MakeSprite(40, 40);
    ScriptRef<Sprite> other = MakeSprite(8, 8);
    image.set_sprite(m_Sprite.Get());
    image.set_overrideSprite(other.Get());
    // Destroys only the engine's object; the script reference stays non-null. The image therefore
    // has to ask whether the engine object still exists, since comparing the pointer with null
    // would not notice.
    DestroySingleObject(&other->NativeRef());
    EXPECT_EQ(image.get_overrideSprite(), m_Sprite.Get()) << "the override is gone, the sprite shows";
    DestroySingleObject(&m_Sprite->NativeRef());
    EXPECT_EQ(image.get_sprite(), nullptr);
    EXPECT_EQ(image.get_overrideSprite(), nullptr);
    EXPECT_EQ(image.get_preferredWidth(), 0.0f);
    EXPECT_EQ(VertexCount(image), 4) << "the plain quad";
    EXPECT_EQ(image.get_mainTexture(), Texture2D::get_whiteTexture());
}
} // namespace
} // namespace UITesting
