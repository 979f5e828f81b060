/*
 * Checks how mesh effects rewrite a graphic's vertices, and when they mark the graphic dirty or
 * run in its rebuild. Most tests fill a VertexHelper with one quad, call ModifyMesh directly and
 * compare the vertex stream before and after. The stream lists one vertex per triangle corner, so
 * a quad takes six entries and each copy made by an effect is another block of six. The tests of
 * dirty flags run a Frame first, which resets the flags.
 */
#include "scripting-api/BehaviourRef.h"
#include "scripting-api/Mesh.h"
#include "scripting-api/UI/BaseMeshEffect.h"
#include "scripting-api/UI/Tests/UITestHost.h"
#include "scripting-api/UI/VertexHelper.h"

#include <gtest/gtest.h>

namespace UITesting
{
namespace
{
using OrvaneEngine::Color;
using OrvaneEngine::Color32;
using OrvaneEngine::UIVertex;
using OrvaneEngine::Vector2;
using OrvaneEngine::Vector3;
using OrvaneEngine::UI::Graphic;
using OrvaneEngine::UI::Outline;
using OrvaneEngine::UI::PositionAsUV1;
using OrvaneEngine::UI::Shadow;
using OrvaneEngine::UI::VertexHelper;

class MeshEffectTest : public UIHostTest
{
protected:
    // One quad of 10 x 10 at (5, 7) with the vertex alpha given.
    static void Quad(VertexHelper& vh, uint8_t alpha)
    {
        vh.Clear();
        const Color32 c(200, 100, 50, alpha);
        vh.AddVert(Vector3(5, 7), c, Vector2(0, 0));
        vh.AddVert(Vector3(5, 17), c, Vector2(0, 1));
        vh.AddVert(Vector3(15, 17), c, Vector2(1, 1));
        vh.AddVert(Vector3(15, 7), c, Vector2(1, 0));
        // The triangles share corners 0 and 2, so four vertices become the six stream entries 0,
        // 1, 2, 2, 3, 0.
        vh.AddTriangle(0, 1, 2);
        vh.AddTriangle(2, 3, 0);
    }
    static std::vector<UIVertex> Stream(VertexHelper& vh)
    {
        std::vector<UIVertex> out;
        vh.GetUIVertexStream(&out);
        return out;
    }
};

TEST_F(MeshEffectTest, ShadowPutsTintedCopiesFirstWithTheGraphicAlpha)
{
    Build("Canvas: Canvas\n  G: TestGraphic Shadow\n");
    auto& shadow = Get<Shadow>("G");
    struct Case
    {
        uint8_t vertexAlpha;
        bool useGraphicAlpha;
        uint8_t shadowAlpha;
    };
    // With the graphic's alpha in use, the shadow's own alpha of 127 is scaled by the vertex alpha
    // and rounded down: 127 * 100 / 255 = 49.8 gives 49, and a vertex alpha of 255 leaves 127.
    // Without it the vertex alpha plays no part.
    for (const Case c : {Case{255, true, 127}, Case{100, true, 49}, Case{100, false, 127}})
    {
        shadow.set_useGraphicAlpha(c.useGraphicAlpha);
        VertexHelper vh;
        Quad(vh, c.vertexAlpha);
        const std::vector<UIVertex> before = Stream(vh);
        shadow.ModifyMesh(vh);
        const std::vector<UIVertex> after = Stream(vh);
        ASSERT_EQ(after.size(), 12u);
        // The first six entries are the shadow and the last six the source. Triangles are drawn in
        // order, so the shadow ends up beneath. The offset of (1, -1) is the default distance, as
        // the test sets none.
        for (size_t i = 0; i < 6; ++i)
        {
            EXPECT_EQ(after[i].position.x, before[i].position.x + 1.0f);
            EXPECT_EQ(after[i].position.y, before[i].position.y - 1.0f);
            EXPECT_EQ(after[i].color.r, 0);
            EXPECT_EQ(after[i].color.a, c.shadowAlpha) << int(c.vertexAlpha);
            EXPECT_EQ(after[i].uv0.y, before[i].uv0.y);
            EXPECT_EQ(after[6 + i].position.x, before[i].position.x) << "the source follows unchanged";
            EXPECT_EQ(after[6 + i].color.a, c.vertexAlpha);
        }
    }
}

TEST_F(MeshEffectTest, OutlineMakesFourOffsetCopiesThenTheSource)
{
    Build("Canvas: Canvas\n  G: TestGraphic Outline\n");
    auto& outline = Get<Outline>("G");
    outline.set_effectDistance(Vector2(2, 3));
    VertexHelper vh;
    Quad(vh, 255);
    const std::vector<UIVertex> before = Stream(vh);
    outline.ModifyMesh(vh);
    const std::vector<UIVertex> after = Stream(vh);
    // Four copies and the source make 5 blocks of 6 entries.
    ASSERT_EQ(after.size(), 30u);
    // One entry per block, in the order of the stream; the last, with no offset, is the source
    // itself.
    const Vector2 offsets[5] = {{2, 3}, {2, -3}, {-2, 3}, {-2, -3}, {0, 0}};
    for (size_t block = 0; block < 5; ++block)
        for (size_t i = 0; i < 6; ++i)
        {
            EXPECT_EQ(after[block * 6 + i].position.x, before[i].position.x + offsets[block].x) << block;
            EXPECT_EQ(after[block * 6 + i].position.y, before[i].position.y + offsets[block].y) << block;
        }
}

TEST_F(MeshEffectTest, DistanceIsClampedAndOnlyARealChangeDirtiesTheGraphic)
{
    Build("Canvas: Canvas\n  G: TestGraphic Shadow\n");
    Frame();
    auto& shadow = Get<Shadow>("G");
    auto& graphic = Get<TestGraphic>("G");
    // Each axis is limited on its own to the range -600 to 600, and the sign is kept.
    shadow.set_effectDistance(Vector2(1000, -2000));
    EXPECT_EQ(shadow.get_effectDistance().x, 600.0f);
    EXPECT_EQ(shadow.get_effectDistance().y, -600.0f);
    EXPECT_TRUE(graphic.IsVerticesDirtyForTests());
    // Resets the dirty flag left by the first change, so the next check sees only the second
    // setter.
    Frame();
    // Equals the clamped value already stored, so nothing may become dirty.
    shadow.set_effectDistance(Vector2(600, -600));
    EXPECT_FALSE(graphic.IsVerticesDirtyForTests());
    shadow.set_effectColor(shadow.get_effectColor());
    EXPECT_TRUE(graphic.IsVerticesDirtyForTests()) << "the colour setter does not compare";
}

TEST_F(MeshEffectTest, DisabledEffectsLeaveTheMeshButPositionAsUV1StillWrites)
{
    Build("Canvas: Canvas\n  G: TestGraphic Shadow Outline PositionAsUV1\n");
    OrvaneEngine::BehaviourRef(&Get<Shadow>("G")).set_enabled(false);
    OrvaneEngine::BehaviourRef(&Get<Outline>("G")).set_enabled(false);
    OrvaneEngine::BehaviourRef(&Get<PositionAsUV1>("G")).set_enabled(false);
    VertexHelper vh;
    Quad(vh, 255);
    Get<Shadow>("G").ModifyMesh(vh);
    Get<Outline>("G").ModifyMesh(vh);
    // Still the four vertices of the quad: an effect that ran would have added copies.
    EXPECT_EQ(vh.get_currentVertCount(), 4);
    Get<PositionAsUV1>("G").ModifyMesh(vh);
    UIVertex v;
    vh.PopulateUIVertex(v, 2);
    // Vertex 2 of the quad lies at (15, 17), and its position is what must appear in uv1, although
    // the component is disabled.
    EXPECT_EQ(v.uv1.x, 15.0f);
    EXPECT_EQ(v.uv1.y, 17.0f);
}

TEST_F(MeshEffectTest, TheGraphicRunsItsEffectsInItsRebuild)
{
    Build("Canvas: Canvas\n  G: TestGraphic Shadow\n");
    auto& g = Get<TestGraphic>("G");
    g.set_useLegacyMeshGeneration(false);
    g.SetVerticesDirty();
    Frame();
    // The worker mesh is static, so it is read straight after the frame in which G rebuilt. The
    // quad and its shadow take 2 x 6 = 12 vertices.
    EXPECT_EQ(Graphic::workerMesh().get_vertexCount(), 12);
    // The mesh path goes through a helper made from the mesh.
    g.set_useLegacyMeshGeneration(true);
    g.SetVerticesDirty();
    Frame();
    EXPECT_EQ(Graphic::workerMesh().get_vertexCount(), 12);
}
} // namespace
} // namespace UITesting
