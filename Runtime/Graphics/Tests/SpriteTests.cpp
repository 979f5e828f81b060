/*
 * Builds sprites from small textures and checks the mesh, UVs and bounds that result, along with
 * the input a sprite must refuse. The fixture's helpers produce the objects, run Initialize and
 * then AwakeFromLoad, and stream a sprite to bytes and back through its transfer function. The
 * tests look at the outcome in the render data's shared block, which holds the vertices and
 * indices. Sprites and textures are freed by hand, the sprites before the texture they were made
 * from.
 */
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace SpriteTesting
{
using ObjectModelTesting::ObjectModelTest;

// The class adds no teardown of its own, so a test destroys whatever it gets from the Make
// helpers.
class SpriteTest : public ObjectModelTest
{
protected:
    Texture2D* MakeTexture(int width, int height)
    {
        // Produce picks the type by class ID and the static_cast checks nothing, so the ID and the
        // cast type must agree.
        auto* texture =
            static_cast<Texture2D*>(Object::Produce(kClassTexture2D, 0, kMemBaseObject, kCreateObjectDefault));
        texture->InitTexture(width, height, kTexFormatRGBA32);
        return texture;
    }
    Sprite* MakeSprite()
    {
        // A bare sprite has had no Initialize and holds no geometry, which is what the refusal and
        // loading tests start from.
        return static_cast<Sprite*>(Object::Produce(Sprite::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    }
    Sprite* MakeSprite(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, float ppu = 100.0f,
                       SpriteMeshType type = kSpriteMeshTypeFullRect)
    {
        Sprite* sprite = MakeSprite();
        // EXPECT rather than ASSERT, because gtest's fatal checks can only be used in functions
        // that return void.
        EXPECT_TRUE(sprite->Initialize(texture, rect, pivot, ppu, 0, type, Vector4f(), false));
        sprite->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return sprite;
    }
    // The reference points into the sprite's current shared block. OverrideGeometry can put
    // another block in its place, so fetch the vertices again after it and copy them if the old
    // values are still needed.
    static const std::vector<SpriteVertex>& Vertices(Sprite& sprite)
    {
        return sprite.GetRenderData().GetSharedData().vertices;
    }
    // Runs the same transfer entry point as Read; the transfer object passed in decides the
    // direction.
    static dynamic_array<uint8_t> Write(Sprite& sprite)
    {
        dynamic_array<uint8_t> bytes;
        MemoryCacheWriter cacher(bytes);
        StreamedBinaryWrite<false> writer;
        CachedWriter& cache = writer.Init(0, BuildTargetSelection::NoTarget());
        cache.InitWrite(cacher);
        sprite.VirtualRedirectTransfer(writer);
        // The cache writes into bytes through the cacher, so writing has to be completed before
        // the array is returned.
        cache.CompleteWriting();
        return bytes;
    }
    // Fills in the stored fields only. Callers follow it with AwakeFromLoad(kDidLoadFromDisk)
    // before they look at the geometry.
    static void Read(Sprite& sprite, const dynamic_array<uint8_t>& bytes)
    {
        MemoryCacheReader cacher(bytes);
        StreamedBinaryRead<false> reader(0);
        CachedReader& cache = reader.GetCachedReader();
        cache.InitRead(cacher, 0, bytes.size());
        sprite.VirtualRedirectTransfer(reader);
        cache.End();
    }
};

TEST_F(SpriteTest, SmallOrFullRectSpritesTakeTheQuad)
{
    Texture2D* texture = MakeTexture(128, 128);
    struct Case
    {
        Rectf rect;
        SpriteMeshType type;
        bool tightBit;
    };
    // The first case is too small by its width and the second by its height, so one short side is
    // enough. A side of 31.5 still counts as below 32.
    const Case cases[] = {
        {Rectf(0, 0, 31, 64), kSpriteMeshTypeTight, true}, // below 32 pixels: the quad, still marked tight
        {Rectf(0, 0, 64, 31.5f), kSpriteMeshTypeTight, true},
        {Rectf(0, 0, 100, 50), kSpriteMeshTypeFullRect, false},
    };
    for (const Case& c : cases)
    {
        Sprite* sprite = MakeSprite(texture, c.rect, Vector2f(0.5f, 0.5f), 100.0f, c.type);
        EXPECT_EQ(Vertices(*sprite).size(), 4u);
        // Vertices run top left, top right, bottom left, bottom right. The two triangles share the
        // diagonal 1-2 and are both clockwise with y up.
        EXPECT_EQ(sprite->GetRenderData().GetSharedData().indices, (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
        // The flag follows the mesh type that was asked for, not the geometry that came out, so
        // the two small sprites report true although they are quads.
        EXPECT_EQ(sprite->CanAccessFromScript(), c.tightBit) << c.rect.width;
        EXPECT_EQ(sprite->GetRenderData().textureRect, c.rect);
        DestroySingleObject(sprite);
    }
    DestroySingleObject(texture);
}

TEST_F(SpriteTest, ATightSpriteFollowsItsOpaquePixels)
{
    // A 64 x 64 texture, clear but for an opaque block [20, 36) x [24, 40); the sprite covers
    // [8, 56) x [8, 56) with its pivot in the middle, 10 pixels per unit.
    Texture2D* texture = MakeTexture(64, 64);
    std::vector<ColorRGBA32> pixels(64 * 64);
    for (int y = 24; y < 40; ++y)
        for (int x = 20; x < 36; ++x)
            pixels[static_cast<size_t>(x + y * 64)] = ColorRGBA32(255, 255, 255, 255);
    // The pixels must be in place before the sprite is made, since its outline is worked out from
    // them at that point.
    texture->SetPixels32(0, pixels.data(), 64 * 64);
    const Rectf rect(8, 8, 48, 48);
    // At 10 pixels per unit the 48 pixel side is 4.8 units long, which gives the half extent of
    // 2.4 checked at the end.
    Sprite* sprite = MakeSprite(texture, rect, Vector2f(0.5f, 0.5f), 10.0f, kSpriteMeshTypeTight);
    EXPECT_TRUE(sprite->CanAccessFromScript());
    const std::vector<SpriteVertex>& vertices = Vertices(*sprite);
    const std::vector<uint16_t>& indices = sprite->GetRenderData().GetSharedData().indices;
    // Without at least one triangle the loop over the vertices could pass while checking nothing.
    ASSERT_GE(vertices.size(), 3u);
    ASSERT_EQ(indices.size() % 3, 0u);

    // Texture pixels of a vertex: local units times pixels per unit, from the pivot (32, 32).
    auto texel = [](const SpriteVertex& v) { return Vector2f(v.pos.x * 10.0f + 32.0f, v.pos.y * 10.0f + 32.0f); };
    for (const SpriteVertex& v : vertices)
    {
        // The limits leave four pixels on each side of the block: 20 - 4 = 16 and 36 + 4 = 40
        // across, 24 - 4 = 20 and 40 + 4 = 44 up.
        const Vector2f p = texel(v);
        // Within a few pixels of the block (extrusion and the outline's push), far inside the rectangle.
        EXPECT_GE(p.x, 16.0f);
        EXPECT_LE(p.x, 40.0f);
        EXPECT_GE(p.y, 20.0f);
        EXPECT_LE(p.y, 44.0f);
        // UVs follow from the positions: the same texel over the texture size.
        EXPECT_NEAR(v.uv.x * 64.0f, p.x, 1e-3f);
        EXPECT_NEAR(v.uv.y * 64.0f, p.y, 1e-3f);
    }
    // Tells whether a point in texture pixels lies in at least one triangle of the mesh.
    auto covered = [&](const Vector2f& p)
    {
        // Written as t + 2 < size because the size is unsigned and size - 2 would wrap round for
        // an empty list.
        for (size_t t = 0; t + 2 < indices.size(); t += 3)
        {
            const Vector2f a = texel(vertices[indices[t]]), b = texel(vertices[indices[t + 1]]),
                           c = texel(vertices[indices[t + 2]]);
            // Each value is the cross product of an edge with the line to p, and its sign says on
            // which side of that edge p lies.
            const float d1 = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
            const float d2 = (c.x - b.x) * (p.y - b.y) - (c.y - b.y) * (p.x - b.x);
            const float d3 = (a.x - c.x) * (p.y - c.y) - (a.y - c.y) * (p.x - c.x);
            // Accepting both signs makes the test independent of winding. Zero counts as inside,
            // so a point on an edge shared by two triangles is not lost between them.
            if ((d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0))
                return true;
        }
        return false;
    };
    // All 256 opaque texels are tried at their centres, hence the added half: a tight mesh must
    // not cut off visible pixels.
    for (int y = 24; y < 40; ++y)
        for (int x = 20; x < 36; ++x)
            EXPECT_TRUE(covered(Vector2f(x + 0.5f, y + 0.5f))) << x << "," << y;
    // Both points are clear texels inside the sprite's rectangle, so a plain quad would cover them
    // and fail here. The second lies in the block's rows but to the right of it.
    EXPECT_FALSE(covered(Vector2f(10.5f, 10.5f)));
    EXPECT_FALSE(covered(Vector2f(50.5f, 30.5f)));

    // The texture rectangle is the mesh's box, inside the sprite's rectangle and around the block.
    const Rectf& r = sprite->GetRenderData().textureRect;
    EXPECT_GE(r.x, rect.x);
    EXPECT_GE(r.y, rect.y);
    EXPECT_LE(r.x, 20.0f);
    EXPECT_LE(r.y, 24.0f);
    EXPECT_GE(r.x + r.width, 36.0f);
    EXPECT_GE(r.y + r.height, 40.0f);
    EXPECT_LE(r.x + r.width, rect.x + rect.width);
    // The offset is counted from the sprite's rectangle, not from the texture: a box starting at x
    // = 18 would give 18 - 8 = 10.
    EXPECT_EQ(sprite->GetRenderData().textureRectOffset, Vector2f(r.x - rect.x, r.y - rect.y));
    // The bounds stay the whole rectangle.
    EXPECT_FLOAT_EQ(sprite->GetBounds(Vector2f(0, 0), false, false).GetExtent().x, 2.4f);
    DestroySingleObject(sprite);
    DestroySingleObject(texture);
}

// A reload of every texture marks every sprite's UVs to be worked out again: a texture may
// come back at another size.
TEST_F(SpriteTest, ReloadingEveryTextureMarksTheSpritesUVsStale)
{
    Texture2D* texture = MakeTexture(128, 128);
    Sprite* sprite = MakeSprite(texture, Rectf(0, 0, 100, 50), Vector2f(0.0f, 0.0f));
    // Cleared by hand so that the result does not depend on the state in which creation left the
    // flag.
    sprite->GetRenderData().uvStale = false;
    Texture::ReloadAll(false, false, false);
    EXPECT_FALSE(sprite->GetRenderData().uvStale); // nothing came back
    // The flag was still false after the first call, so the change to true can only come from this
    // one.
    Texture::ReloadAll(true, true, false);
    EXPECT_TRUE(sprite->GetRenderData().uvStale);
    DestroySingleObject(sprite);
    DestroySingleObject(texture);
}

TEST_F(SpriteTest, ThePivotPlacesTheQuadAroundTheOrigin)
{
    Texture2D* texture = MakeTexture(128, 128);
    // 100 x 50 pixels at the default 100 pixels per unit make a quad of 1 x 0.5 units, so a
    // centred pivot puts the corners at 0.5 and 0.25 either side of the origin.
    Sprite* centred = MakeSprite(texture, Rectf(0, 0, 100, 50), Vector2f(0.5f, 0.5f));
    EXPECT_EQ(centred->GetOffset().x, 0.0f);
    EXPECT_EQ(centred->GetOffset().y, 0.0f);
    // Vertices 0 and 3 are opposite corners, so together they fix the whole quad.
    EXPECT_FLOAT_EQ(Vertices(*centred)[0].pos.x, -0.5f);
    EXPECT_FLOAT_EQ(Vertices(*centred)[0].pos.y, 0.25f);
    EXPECT_FLOAT_EQ(Vertices(*centred)[3].pos.x, 0.5f);
    EXPECT_FLOAT_EQ(Vertices(*centred)[3].pos.y, -0.25f);

    // With the pivot in the lower-left corner the quad starts at the origin and extends to (1,
    // 0.5).
    Sprite* corner = MakeSprite(texture, Rectf(0, 0, 100, 50), Vector2f(0.0f, 0.0f));
    EXPECT_FLOAT_EQ(Vertices(*corner)[2].pos.x, 0.0f); // bottom left
    EXPECT_FLOAT_EQ(Vertices(*corner)[2].pos.y, 0.0f);
    EXPECT_FLOAT_EQ(Vertices(*corner)[1].pos.x, 1.0f); // top right
    EXPECT_FLOAT_EQ(Vertices(*corner)[1].pos.y, 0.5f);
    // The UVs of the whole texture's lower-left 100 x 50 block.
    EXPECT_FLOAT_EQ(Vertices(*corner)[1].uv.x, 100.0f / 128.0f);
    // The divisor is the texture's size, not the sprite's: 50 / 128 = 0.390625. V grows upwards
    // like the rectangle's y.
    EXPECT_FLOAT_EQ(Vertices(*corner)[1].uv.y, 50.0f / 128.0f);
    DestroySingleObject(centred);
    DestroySingleObject(corner);
    DestroySingleObject(texture);
}

TEST_F(SpriteTest, WithoutATextureTheUVRectanglesAreTheWholeRange)
{
    Sprite* sprite = MakeSprite();
    // Both rectangles hold the lower corner in x, y and the upper corner in z, w, so the full
    // range reads 0, 0, 1, 1.
    for (const Vector4f& uvs : {sprite->GetOuterUVs(), sprite->GetInnerUVs()})
    {
        EXPECT_EQ(uvs.x, 0.0f);
        EXPECT_EQ(uvs.y, 0.0f);
        EXPECT_EQ(uvs.z, 1.0f);
        EXPECT_EQ(uvs.w, 1.0f);
    }
    DestroySingleObject(sprite);
}

TEST_F(SpriteTest, RotationOneMirrorsUInsideTheSpritesRange)
{
    Texture2D* texture = MakeTexture(256, 256);
    // The rectangle gives U from 64 / 256 = 0.25 to 128 / 256 = 0.5, and V from 0.125 to 0.25.
    Sprite* sprite = MakeSprite(texture, Rectf(64, 32, 64, 32), Vector2f(0.5f, 0.5f));
    const Vector4f outer = sprite->GetOuterUVs();
    EXPECT_FLOAT_EQ(Vertices(*sprite)[0].uv.x, outer.x); // top left, unrotated
    SpriteRenderData& rd = sprite->GetRenderData();
    // Only the rotation field is cleared and set to 1; the other settings packed into the same
    // word keep their values.
    rd.settingsRaw = (rd.settingsRaw & ~kSpriteRotationMask) | (1u << kSpriteRotationShift);
    // Changing the settings word does not touch the vertices; this call writes the new UVs into
    // them.
    rd.CalculateUVsIfNeeded(true, sprite->GetSourcePivot(), sprite->GetRect());
    // The top-left vertex goes from U 0.25 to 0.5 and the top-right one takes 0.25, while V stays
    // at 0.25. Mirroring over the whole texture would have given 1 - 0.25 = 0.75 instead.
    EXPECT_FLOAT_EQ(Vertices(*sprite)[0].uv.x, outer.z);
    EXPECT_FLOAT_EQ(Vertices(*sprite)[0].uv.y, outer.w);
    EXPECT_FLOAT_EQ(Vertices(*sprite)[1].uv.x, outer.x);
    DestroySingleObject(sprite);
    DestroySingleObject(texture);
}

TEST_F(SpriteTest, OverrideGeometryRefusesBrokenMeshesAndAcceptsTheRectanglesCorner)
{
    Texture2D* texture = MakeTexture(128, 128);
    Sprite* sprite = MakeSprite(texture, Rectf(0, 0, 40, 20), Vector2f(0.5f, 0.5f));
    // A copy, because the accepted override further down replaces these vertices.
    const std::vector<SpriteVertex> before = Vertices(*sprite);
    // One vertex more than the 65535 allowed. The points lie inside the rectangle, so the count is
    // the only thing wrong.
    std::vector<Vector2f> many(65536, Vector2f(1, 1));
    const uint16_t three[] = {0, 1, 2};
    const uint16_t four[] = {0, 1, 2, 0};
    const uint16_t past[] = {0, 1, 3};
    // Vertices are given in pixels from the rectangle's lower-left corner. (40, 20) lies exactly
    // on its edge and must be accepted, while the 41 in the next array is one pixel too far.
    const Vector2f triangle[] = {Vector2f(0, 0), Vector2f(40, 0), Vector2f(40, 20)};
    const Vector2f outside[] = {Vector2f(0, 0), Vector2f(41, 0), Vector2f(40, 20)};
    // Ordered comparisons with NaN are false, so asking only whether x is greater than the width
    // would let this vertex through.
    const Vector2f notANumber[] = {Vector2f(0, 0), Vector2f(std::nanf(""), 0), Vector2f(40, 20)};
    struct Case
    {
        const Vector2f* vertices;
        size_t vertexCount;
        const uint16_t* indices;
        size_t indexCount;
        const char* message;
    };
    const Case refused[] = {
        {many.data(), many.size(), three, 3,
         "Vertex array is too large. A sprite mesh may not have more than 65535 vertices."},
        {triangle, 3, four, 4,
         "Invalid triangle index count. The number of supplied triangle indices must be a multiple of 3."},
        {triangle, 3, past, 3,
         "Invalid triangle index array. Some indices are referencing out of bounds vertices. IndexCount: 3, "
         "VertexCount: 3."},
        {outside, 3, three, 3,
         "Invalid vertex array. Some vertices are outside of the Sprite rectangle: (40.000000, "
         "20.000000)."},
        {notANumber, 3, three, 3, "Invalid vertex array."},
    };
    for (const Case& c : refused)
    {
        // A new log for each case, so a message from an earlier refusal cannot satisfy this one.
        CapturedLog log;
        EXPECT_FALSE(sprite->OverrideGeometry(c.vertices, c.vertexCount, c.indices, c.indexCount));
        EXPECT_TRUE(log.Contains(c.message)) << log.Text();
        EXPECT_EQ(Vertices(*sprite).size(), before.size());
    }
    ASSERT_TRUE(sprite->OverrideGeometry(triangle, 3, three, 3));
    // The last vertex is (40, 20) less the pivot (20, 10), over 100 pixels per unit: (0.2, 0.1).
    // Its U is 40 / 128 = 0.3125.
    ASSERT_EQ(Vertices(*sprite).size(), 3u);
    // (width, height) is the top-right corner of the quad it replaced.
    EXPECT_FLOAT_EQ(Vertices(*sprite)[2].pos.x, before[1].pos.x);
    EXPECT_FLOAT_EQ(Vertices(*sprite)[2].pos.y, before[1].pos.y);
    EXPECT_FLOAT_EQ(Vertices(*sprite)[2].uv.x, before[1].uv.x);
    // Null arrays are accepted when both counts are zero.
    EXPECT_TRUE(sprite->OverrideGeometry(nullptr, 0, nullptr, 0));
    DestroySingleObject(sprite);
    DestroySingleObject(texture);
}

TEST_F(SpriteTest, AnOverrideLeavesTheBlockARendererHoldsUntouched)
{
    Texture2D* texture = MakeTexture(128, 128);
    Sprite* sprite = MakeSprite(texture, Rectf(0, 0, 40, 20), Vector2f(0.5f, 0.5f));
    // Takes a reference of the test's own, as a renderer would, which has to be given back with
    // Release.
    SharedSpriteRenderData* held = sprite->GetRenderData().AcquireSharedData();
    const std::vector<SpriteVertex> heldBefore = held->vertices;
    const Vector2f triangle[] = {Vector2f(0, 0), Vector2f(40, 0), Vector2f(40, 20)};
    const uint16_t three[] = {0, 1, 2};
    ASSERT_TRUE(sprite->OverrideGeometry(triangle, 3, three, 3));
    // With someone else holding the block, the sprite must move to another one instead of writing
    // into it.
    EXPECT_NE(sprite->GetRenderData().PeekSharedData(), held);
    ASSERT_EQ(held->vertices.size(), 4u);
    EXPECT_EQ(held->indices.size(), 6u);
    EXPECT_EQ(held->vertices[1].pos.x, heldBefore[1].pos.x);
    // The sprite has let go of its reference to the old block, so only the one taken above is
    // left.
    EXPECT_EQ(held->GetRefCount(), 1);
    // This gives up the last reference; held must not be used afterwards.
    held->Release();
    DestroySingleObject(sprite);
    DestroySingleObject(texture);
}

TEST_F(SpriteTest, BoundsUseTheRectangleAndMirrorWithTheFlips)
{
    Texture2D* texture = MakeTexture(128, 128);
    // Pivot at the left edge: the box runs from 0 to width / ppu.
    Sprite* sprite = MakeSprite(texture, Rectf(0, 0, 50, 20), Vector2f(0.0f, 0.5f), 10.0f);
    struct Case
    {
        bool flipX, flipY;
        float xMin, xMax, yMin, yMax;
    };
    // 50 pixels at 10 per unit are 5 units, and flipping X mirrors 0..5 about the pivot into
    // -5..0. The height of 2 units is centred on the pivot, so flipping Y gives -1..1 again.
    const Case cases[] = {
        {false, false, 0.0f, 5.0f, -1.0f, 1.0f},
        {true, false, -5.0f, 0.0f, -1.0f, 1.0f},
        {true, true, -5.0f, 0.0f, -1.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        const AABB box = sprite->GetBounds(Vector2f(0, 0), c.flipX, c.flipY);
        // The box is kept as a centre and half sizes, so its edges are the centre minus and plus
        // the extent.
        EXPECT_FLOAT_EQ(box.m_Center.x - box.m_Extent.x, c.xMin);
        EXPECT_FLOAT_EQ(box.m_Center.x + box.m_Extent.x, c.xMax);
        EXPECT_FLOAT_EQ(box.m_Center.y - box.m_Extent.y, c.yMin);
        EXPECT_FLOAT_EQ(box.m_Center.y + box.m_Extent.y, c.yMax);
        // A sprite is flat, but its box keeps a fixed half depth of 0.1.
        EXPECT_FLOAT_EQ(box.m_Extent.z, 0.1f);
    }
    DestroySingleObject(sprite);
    DestroySingleObject(texture);
}

TEST_F(SpriteTest, PixelsToUnitsThatCannotBeDividedByAreRefusedInCreationAndAtLoad)
{
    Texture2D* texture = MakeTexture(128, 128);
    // NaN is neither above zero nor below it, and infinity is above zero yet would shrink all
    // positions to nothing, so a plain sign check would not refuse all four values.
    for (float ppu : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    {
        // The longer MakeSprite expects Initialize to succeed, so the refused call is made on a
        // bare sprite.
        Sprite* sprite = MakeSprite();
        CapturedLog log;
        EXPECT_FALSE(sprite->Initialize(texture, Rectf(0, 0, 10, 10), Vector2f(0.5f, 0.5f), ppu, 0,
                                        kSpriteMeshTypeFullRect, Vector4f(), false));
        EXPECT_TRUE(log.Contains("pixels to units")) << ppu;
        EXPECT_TRUE(Vertices(*sprite).empty());
        DestroySingleObject(sprite);
    }
    DestroySingleObject(texture);
}

TEST_F(SpriteTest, TheReaderRefusesBrokenMeshesAndRectanglesAndKeepsNoGeometry)
{
    Texture2D* texture = MakeTexture(64, 64);
    using Breaker = void (*)(Sprite&);
    // The damage is done in memory before writing, so the bytes carry it to the reader. The quad
    // has vertices 0 to 3, which makes index 4 one too many; dropping an index leaves five; and a
    // rectangle from 40 with width 30 ends at 70 in a texture 64 wide.
    const std::pair<Breaker, const char*> cases[] = {
        {[](Sprite& s) { s.GetRenderData().GetSharedData().indices[5] = 4; }, "index past the vertices"},
        {[](Sprite& s) { s.GetRenderData().GetSharedData().indices.pop_back(); }, "not a multiple of 3"},
        {[](Sprite& s) { s.GetRenderData().textureRect = Rectf(40, 0, 30, 10); }, "outside the texture"},
        {[](Sprite& s) { s.GetRenderData().textureRect = Rectf(-1, 0, 10, 10); }, "outside the texture"},
    };
    for (const auto& [breakIt, message] : cases)
    {
        Sprite* source = MakeSprite(texture, Rectf(0, 0, 16, 16), Vector2f(0.5f, 0.5f));
        breakIt(*source);
        const dynamic_array<uint8_t> bytes = Write(*source);
        Sprite* loaded = MakeSprite();
        // Started after the sprite is written, so it holds messages of the read and the awake step
        // only.
        CapturedLog log;
        Read(*loaded, bytes);
        loaded->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_TRUE(log.Contains(message)) << message << ": " << log.Text();
        // Vertices and indices are dropped together, so no half of a broken mesh stays behind.
        EXPECT_TRUE(Vertices(*loaded).empty());
        EXPECT_TRUE(loaded->GetRenderData().GetSharedData().indices.empty());
        DestroySingleObject(loaded);
        DestroySingleObject(source);
    }
    // An intact sprite reads back with its mesh, and its UVs are derived again.
    Sprite* source = MakeSprite(texture, Rectf(0, 0, 16, 16), Vector2f(0.5f, 0.5f));
    Sprite* loaded = MakeSprite();
    Read(*loaded, Write(*source));
    loaded->AwakeFromLoad(kDidLoadFromDisk);
    ASSERT_EQ(Vertices(*loaded).size(), 4u);
    // Vertex 1 is the top-right corner, at 16 / 64 of the texture's width.
    EXPECT_FLOAT_EQ(Vertices(*loaded)[1].uv.x, 0.25f);
    DestroySingleObject(loaded);
    DestroySingleObject(source);
    DestroySingleObject(texture);
}

TEST_F(SpriteTest, ASpriteDrawSuppliesPositionColourAndUVsPlusNormalAndTangentWhenAsked)
{
    ChannelAssigns channels;
    // 0x0D has bits 0, 2 and 3 set. Asking for everything below adds bits 1 and 7, while bits 4 to
    // 6 stay clear because a sprite has nothing to supply for them.
    EXPECT_EQ(CalculateSpriteChannelMask(channels), 0x0Du);
    channels.sourceMask = 0xFF;
    EXPECT_EQ(CalculateSpriteChannelMask(channels), 0x8Fu);
}
} // namespace SpriteTesting
