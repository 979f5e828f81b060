// Sprite outlines: the pixel block a rectangle covers, the parameters the mesh generator
// receives, the boundary of a mesh, and a texture whose pixels cannot be read.
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/SpriteOutline.h"
#include "Runtime/Graphics/SpriteRenderData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <vector>

namespace SpriteOutlineTesting
{
// A rectangle's start is floored and its end (start plus size) is ceiled, so 1.5 with width 4 ends
// at 5.5 and gives columns 1 to 6. A start below zero by any fraction makes the rectangle unusable
// and the minimum stays at -1, while an end may overshoot by one whole pixel after ceiling. The
// maxima are clamped to the texture in both outcomes.
TEST(SpriteOutlinePixelBounds, FloorsCeilsAndToleratesOnePixelOfOverhang)
{
    struct Case
    {
        Rectf rect;
        // The expected return value: true means the rectangle can't be used, though the four
        // bounds are still written and checked.
        bool unusable;
        int minX, minY, maxX, maxY;
    };
    // A 32 x 16 texture.
    const Case cases[] = {
        {Rectf(-0.5f, 0, 8, 8), true, -1, 0, 8, 8},
        {Rectf(0, -0.25f, 8, 8), true, 0, -1, 8, 8},
        {Rectf(1.5f, 2.25f, 4, 4), false, 1, 2, 6, 7},
        {Rectf(0, 0, 32.9f, 16), false, 0, 0, 32, 16}, // ends at 33: clamped to the texture
        {Rectf(0, 0, 33.5f, 16), true, 0, 0, 32, 16},  // ends at 34: unusable, still clamped
        {Rectf(0, 0, 8, 17.5f), true, 0, 0, 8, 16},
        {Rectf(4, 4, 0, 0), false, 4, 4, 4, 4},
    };
    for (const Case& c : cases)
    {
        // No case expects 99, so a bound the function leaves unwritten fails the comparison.
        int minX = 99, minY = 99, maxX = 99, maxY = 99;
        EXPECT_EQ(GetSpriteMeshRectPixelBounds(32, 16, c.rect, minX, minY, maxX, maxY), c.unusable)
            << c.rect.x << "," << c.rect.y << " " << c.rect.width << "x" << c.rect.height;
        EXPECT_EQ(minX, c.minX);
        EXPECT_EQ(minY, c.minY);
        EXPECT_EQ(maxX, c.maxX);
        EXPECT_EQ(maxY, c.maxY);
    }
}

TEST(SpriteOutlineParameters, DetailAndExtrusionAsTheGeneratorReceivesThem)
{
    // Detail is inverted to one minus the value and floored at zero, so 0.25 becomes 0.75 and 3
    // becomes 0. The -1 passes through uninverted, where the formula would have given 2.
    const struct
    {
        float detail, passed;
    } details[] = {{0.25f, 0.75f}, {3.0f, 0.0f}, {-1.0f, -1.0f}, {0.0f, 1.0f}, {1.0f, 0.0f}};
    for (const auto& d : details)
        EXPECT_FLOAT_EQ(SpriteOutlineGeneratorDetail(d.detail), d.passed) << d.detail;
    // Extrusion is held between 1 and 32, so even a request for 0 reaches the generator as 1.
    const struct
    {
        uint32_t extrude, passed;
    } extrusions[] = {{0, 1}, {100, 32}, {32, 32}, {5, 5}};
    for (const auto& e : extrusions)
        EXPECT_EQ(SpriteOutlineGeneratorExtrude(e.extrude), e.passed) << e.extrude;
}

// The unit square's corners are numbered row by row, not around the edge: walking the boundary
// reads 0, 1, 3, 2, and 1-2 is a diagonal.
std::vector<SpriteVertex> Corners()
{
    std::vector<SpriteVertex> vertices(4);
    const float positions[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int i = 0; i < 4; ++i)
        vertices[i].pos = Vector3f(positions[i][0], positions[i][1], 0);
    return vertices;
}

// The vertex indices along the path, by position.
std::vector<int> Walk(const dynamic_array<Vector2f>& path, const std::vector<SpriteVertex>& vertices)
{
    std::vector<int> walk;
    // Matching is by exact float equality, and a path point that equals no vertex adds nothing, so
    // the walk can be shorter than the path.
    for (const Vector2f& p : path)
        for (size_t i = 0; i < vertices.size(); ++i)
            if (vertices[i].pos.x == p.x && vertices[i].pos.y == p.y)
                walk.push_back(static_cast<int>(i));
    return walk;
}

// True when `walk` is `cycle` started at any of its points.
bool IsRotationOf(const std::vector<int>& walk, const std::vector<int>& cycle)
{
    // Equal sizes keep walk[i] in range below. Two empty lists fall through to false, because
    // there is no start to try.
    if (walk.size() != cycle.size())
        return false;
    for (size_t start = 0; start < cycle.size(); ++start)
    {
        bool same = true;
        // The index wraps, so start 2 in {0, 1, 3, 2} compares against 3, 2, 0, 1. A walk in the
        // opposite direction, such as 0, 2, 3, 1, is not accepted.
        for (size_t i = 0; i < cycle.size() && same; ++i)
            same = walk[i] == cycle[(start + i) % cycle.size()];
        if (same)
            return true;
    }
    return false;
}

// The triangles use the diagonal as 1-2 and 2-1, so it is interior. The edges left, 0-1, 1-3, 3-2
// and 2-0, chain into one cycle.
TEST(SpriteOutlineFromMesh, AQuadsBoundaryIsOneCycleWithoutTheSharedEdge)
{
    const std::vector<SpriteVertex> vertices = Corners();
    dynamic_array<Vector2f> path;
    path.push_back(Vector2f(9, 9)); // replaced
    GenerateOutlineFromMeshData({0, 1, 2, 2, 1, 3}, vertices, path);
    const std::vector<int> walk = Walk(path, vertices);
    EXPECT_TRUE(IsRotationOf(walk, {0, 1, 3, 2})) << ::testing::PrintToString(walk);
    // Catches stray points that match no corner, which Walk would have skipped.
    EXPECT_EQ(path.size(), 4u);
}

TEST(SpriteOutlineFromMesh, OnlyWholeTrianglesCount)
{
    const std::vector<SpriteVertex> vertices = Corners();
    dynamic_array<Vector2f> path;
    // The fourth index starts a triangle that is never completed, so just the edges of 0, 1, 2
    // count.
    GenerateOutlineFromMeshData({0, 1, 2, 2}, vertices, path);
    const std::vector<int> walk = Walk(path, vertices);
    EXPECT_TRUE(IsRotationOf(walk, {0, 1, 2})) << ::testing::PrintToString(walk);
    // The path still holds the previous outline here, so an empty index list has to clear it.
    GenerateOutlineFromMeshData({}, vertices, path);
    EXPECT_TRUE(path.empty());
}

class SpriteOutlineTest : public ObjectModelTesting::ObjectModelTest
{
};

TEST_F(SpriteOutlineTest, ATextureWithoutPixelsIsReportedAndTheOutlineStaysEmpty)
{
    auto* texture = static_cast<Texture2D*>(Object::Produce(kClassTexture2D, 0, kMemBaseObject, kCreateObjectDefault));
    // The texture is created without a CPU copy of its pixels; setting up the sprite must still
    // succeed, and the failure appears when the outline is requested.
    ASSERT_TRUE(texture->InitTexture(64, 64, kTexFormatRGBA32, Texture2D::kInitNoCPUData));
    auto* sprite = static_cast<Sprite*>(Object::Produce(Sprite::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_TRUE(sprite->Initialize(texture, Rectf(0, 0, 64, 64), Vector2f(0.5f, 0.5f), 100.0f, 0,
                                   kSpriteMeshTypeFullRect, Vector4f(), false));
    std::vector<dynamic_array<Vector2f>> outline;
    // Must exist before GenerateOutline runs in order to capture its message.
    CapturedLog log;
    sprite->GenerateOutline(0.5f, 0, false, outline, -1);
    EXPECT_TRUE(log.Contains("Sprite outline generation failed - could not read texture pixel data. Did you forget "
                             "to make the texture readable?"))
        << log.Text();
    EXPECT_TRUE(outline.empty());
    DestroySingleObject(sprite);
    DestroySingleObject(texture);
}

} // namespace SpriteOutlineTesting
