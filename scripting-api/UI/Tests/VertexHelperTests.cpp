#include "Runtime/UI/UIVertex.h"
#include "scripting-api/Mesh.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"
#include "scripting-api/UI/UIStatics.h"
#include "scripting-api/UI/VertexHelper.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace UITesting
{
namespace
{
using OrvaneEngine::Color32;
using OrvaneEngine::Mesh;
using OrvaneEngine::UIVertex;
using OrvaneEngine::Vector2;
using OrvaneEngine::Vector3;
using OrvaneEngine::Vector4;
using OrvaneEngine::UI::VertexHelper;
using ScriptingApiTesting::ScriptExceptionRaisedBy;

class VertexHelperTest : public ScriptingApiTesting::ScriptingApiTest
{
protected:
    void TearDown() override
    {
        OrvaneEngine::UI::ResetUIStatics();
        ScriptingApiTest::TearDown();
    }
};

UIVertex Vert(float x, float y, uint8_t alpha = 255)
{
    UIVertex v;
    v.position = Vector3(x, y, 0.5f);
    v.color = Color32(10, 20, 30, alpha);
    v.uv0 = Vector2(x / 10.0f, y / 10.0f);
    v.uv1 = Vector2(1.0f, 2.0f);
    v.normal = Vector3(0.0f, 1.0f, 0.0f);
    v.tangent = Vector4(0.0f, 0.0f, 1.0f, 1.0f);
    return v;
}

bool Same(const UIVertex& a, const UIVertex& b)
{
    return std::memcmp(&a, &b, sizeof(UIVertex)) == 0;
}

void AddQuads(VertexHelper& vh, int quads)
{
    for (int i = 0; i < quads; ++i)
    {
        const float x = static_cast<float>(i);
        const UIVertex quad[4] = {Vert(x, 0), Vert(x, 1), Vert(x + 1, 1), Vert(x + 1, 0)};
        vh.AddUIVertexQuad(quad);
    }
}

TEST(UIVertexTest, DefaultVertexAndLayout)
{
    const UIVertex& v = UIVertex::simpleVert;
    EXPECT_EQ(v.normal.z, -1.0f);
    EXPECT_EQ(v.color.r, 255);
    EXPECT_EQ(v.color.a, 255);
    EXPECT_EQ(v.tangent.x, 1.0f);
    EXPECT_EQ(v.tangent.w, -1.0f);
    EXPECT_EQ(v.uv0.x, 0.0f);
    EXPECT_EQ(v.uv1.y, 0.0f);
}

TEST_F(VertexHelperTest, FillMeshRefusesFrom65000Vertices)
{
    struct Case
    {
        int vertices;
        bool fills;
    };
    for (const Case c : {Case{64999, true}, Case{65000, false}})
    {
        VertexHelper vh;
        for (int i = 0; i < c.vertices; ++i)
            vh.AddVert(Vector3(static_cast<float>(i % 100), static_cast<float>(i / 100), 0.0f), Color32(), Vector2());
        vh.AddTriangle(0, 1, 2);
        Mesh mesh;
        mesh.set_vertices({Vector3(9, 9, 9)});
        const std::string raised = ScriptExceptionRaisedBy([&] { vh.FillMesh(mesh); });
        if (c.fills)
        {
            EXPECT_EQ(raised, "");
            EXPECT_EQ(mesh.get_vertexCount(), c.vertices);
            EXPECT_EQ(mesh.GetTriangles(0), (std::vector<int>{0, 1, 2}));
            EXPECT_EQ(mesh.get_bounds().get_max().x, 99.0f);
            EXPECT_EQ(mesh.get_bounds().get_max().y, 649.0f);
        }
        else
        {
            EXPECT_EQ(raised.rfind("ArgumentException: ", 0), 0u) << raised;
            EXPECT_EQ(mesh.get_vertexCount(), 0);
            EXPECT_EQ(mesh.get_subMeshCount(), 1) << "cleared: one empty submesh";
            EXPECT_TRUE(mesh.GetIndices(0).empty());
            EXPECT_EQ(vh.get_currentVertCount(), c.vertices) << "the streams stay as they were";
        }
    }
}

TEST_F(VertexHelperTest, QuadAfterEightVerticesIndexesFromEight)
{
    VertexHelper vh;
    AddQuads(vh, 2);
    AddQuads(vh, 1);
    EXPECT_EQ(vh.get_currentVertCount(), 12);
    Mesh mesh;
    vh.FillMesh(mesh);
    const std::vector<int>& tris = mesh.GetTriangles(0);
    ASSERT_EQ(tris.size(), 18u);
    EXPECT_EQ(std::vector<int>(tris.begin() + 12, tris.end()), (std::vector<int>{8, 9, 10, 10, 11, 8}));
}

// Quads added in one pass are the quads added one by one after scaling and moving each vertex
// in a scratch quad: every field of every vertex, and indices that continue the helper's count.
TEST_F(VertexHelperTest, QuadsAddedInOnePassEqualQuadsAddedOneByOne)
{
    std::vector<UIVertex> source;
    for (int i = 0; i < 12; ++i)
    {
        UIVertex v = Vert(0.1f * static_cast<float>(i) - 0.35f, 3.7f - static_cast<float>(i), uint8_t(200 + i));
        v.position.z = -0.0f;
        v.uv1 = Vector2(static_cast<float>(i), 0.5f);
        v.normal = Vector3(0.0f, 0.0f, static_cast<float>(-i));
        v.tangent = Vector4(static_cast<float>(i), 1.0f, 2.0f, 3.0f);
        source.push_back(v);
    }
    // A zero position plus no offset keeps its sign; added to a zero offset it would not.
    source[5].position = Vector3(-0.0f, -0.0f, 0.0f);
    const Vector2 offset(0.25f, -0.5f);
    struct Case
    {
        float scale;
        const Vector2* offset;
    } cases[] = {{1.0f, nullptr}, {0.5f, nullptr}, {1.0f / 3.0f, &offset}};
    for (const Case& c : cases)
    {
        VertexHelper plain, pass;
        AddQuads(plain, 2);
        AddQuads(pass, 2);
        for (size_t q = 0; q < 3; ++q)
        {
            UIVertex quad[4];
            for (size_t k = 0; k < 4; ++k)
            {
                quad[k] = source[q * 4 + k];
                quad[k].position = quad[k].position * c.scale;
                if (c.offset != nullptr)
                {
                    quad[k].position.x += c.offset->x;
                    quad[k].position.y += c.offset->y;
                }
            }
            plain.AddUIVertexQuad(quad);
        }
        pass.AddUIVertexQuads(source.data(), 3, c.scale, c.offset);
        pass.AddUIVertexQuads(source.data(), 0, c.scale, c.offset);
        // The engine's vertices, byte for byte the same, go the same way.
        std::vector<::UI::UIVertex> engine(source.size());
        std::memcpy(engine.data(), source.data(), source.size() * sizeof(UIVertex));
        VertexHelper fromEngine;
        AddQuads(fromEngine, 2);
        fromEngine.AddUIVertexQuads(engine.data(), 3, c.scale, c.offset);
        ASSERT_EQ(pass.get_currentVertCount(), plain.get_currentVertCount());
        ASSERT_EQ(fromEngine.get_currentVertCount(), plain.get_currentVertCount());
        for (int i = 0; i < plain.get_currentVertCount(); ++i)
        {
            UIVertex a, b, e;
            plain.PopulateUIVertex(a, i);
            pass.PopulateUIVertex(b, i);
            fromEngine.PopulateUIVertex(e, i);
            EXPECT_TRUE(Same(a, b)) << "vertex " << i << " at scale " << c.scale;
            EXPECT_TRUE(Same(a, e)) << "engine vertex " << i << " at scale " << c.scale;
        }
        Mesh plainMesh, passMesh, engineMesh;
        plain.FillMesh(plainMesh);
        pass.FillMesh(passMesh);
        fromEngine.FillMesh(engineMesh);
        EXPECT_EQ(passMesh.GetTriangles(0), plainMesh.GetTriangles(0));
        EXPECT_EQ(engineMesh.GetTriangles(0), plainMesh.GetTriangles(0));
    }
}

TEST_F(VertexHelperTest, ShortAddVertStoresTheDefaults)
{
    VertexHelper vh;
    vh.AddVert(Vector3(1, 2, 3), Color32(1, 2, 3, 4), Vector2(0.5f, 0.25f));
    UIVertex v = Vert(7, 7);
    vh.PopulateUIVertex(v, 0);
    EXPECT_EQ(v.position.y, 2.0f);
    EXPECT_EQ(v.color.a, 4);
    EXPECT_EQ(v.uv0.y, 0.25f);
    EXPECT_EQ(v.uv1.x, 0.0f);
    EXPECT_EQ(v.uv1.y, 0.0f);
    EXPECT_EQ(v.normal.z, -1.0f);
    EXPECT_EQ(v.normal.y, 0.0f);
    EXPECT_EQ(v.tangent.x, 1.0f);
    EXPECT_EQ(v.tangent.w, -1.0f);
}

TEST_F(VertexHelperTest, StreamsConvertBothWays)
{
    VertexHelper vh;
    const UIVertex quad[4] = {Vert(0, 0), Vert(0, 1), Vert(1, 1), Vert(1, 0)};
    vh.AddUIVertexQuad(quad);
    std::vector<UIVertex> stream(3, Vert(5, 5));
    vh.GetUIVertexStream(&stream);
    ASSERT_EQ(stream.size(), 6u);
    const int expected[6] = {0, 1, 2, 2, 3, 0};
    for (int k = 0; k < 6; ++k)
        EXPECT_TRUE(Same(stream[static_cast<size_t>(k)], quad[expected[k]])) << k;

    // A triangle stream replaces whatever the helper held.
    AddQuads(vh, 3);
    vh.AddUIVertexTriangleStream(&stream);
    EXPECT_EQ(vh.get_currentVertCount(), 6);
    std::vector<UIVertex> back;
    vh.GetUIVertexStream(&back);
    ASSERT_EQ(back.size(), 6u);
    for (size_t k = 0; k < 6; ++k)
        EXPECT_TRUE(Same(back[k], stream[k])) << k;
    Mesh mesh;
    vh.FillMesh(mesh);
    EXPECT_EQ(mesh.GetTriangles(0), (std::vector<int>{0, 1, 2, 3, 4, 5}));

    // Vertices replace the streams, indices are appended, either may be absent.
    const std::vector<UIVertex> two = {Vert(3, 3), Vert(4, 4)};
    const std::vector<int> more = {1, 0, 1};
    vh.AddUIVertexStream(&two, nullptr);
    EXPECT_EQ(vh.get_currentVertCount(), 2);
    EXPECT_EQ(vh.get_currentIndexCount(), 6);
    vh.AddUIVertexStream(nullptr, &more);
    EXPECT_EQ(vh.get_currentIndexCount(), 9);
    vh.AddUIVertexTriangleStream(nullptr);
    vh.GetUIVertexStream(nullptr);
    EXPECT_EQ(vh.get_currentVertCount(), 2);
}

TEST_F(VertexHelperTest, PopulateThenSetLeavesTheMeshUnchangedAndSetRewrites)
{
    VertexHelper vh;
    AddQuads(vh, 2);
    Mesh before;
    vh.FillMesh(before);
    UIVertex v;
    vh.PopulateUIVertex(v, 5);
    vh.SetUIVertex(v, 5);
    Mesh after;
    vh.FillMesh(after);
    EXPECT_EQ(std::memcmp(before.get_vertices().data(), after.get_vertices().data(), 8 * sizeof(Vector3)), 0);
    EXPECT_EQ(std::memcmp(before.get_tangents().data(), after.get_tangents().data(), 8 * sizeof(Vector4)), 0);

    v.color.a = 7;
    v.position.x = -4.0f;
    vh.SetUIVertex(v, 5);
    UIVertex read;
    vh.PopulateUIVertex(read, 5);
    EXPECT_TRUE(Same(read, v));
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { vh.SetUIVertex(v, 8); }).rfind("IndexOutOfRangeException", 0), 0u);
}

TEST_F(VertexHelperTest, ClearThenFillGivesAnEmptyMeshAndMeshRoundTrips)
{
    VertexHelper vh;
    AddQuads(vh, 2);
    Mesh mesh;
    vh.FillMesh(mesh);
    VertexHelper fromMesh(mesh);
    EXPECT_EQ(fromMesh.get_currentVertCount(), 8);
    EXPECT_EQ(fromMesh.get_currentIndexCount(), 12);
    UIVertex v;
    fromMesh.PopulateUIVertex(v, 6);
    EXPECT_TRUE(Same(v, Vert(2, 1)));

    vh.Clear();
    vh.FillMesh(mesh);
    EXPECT_EQ(mesh.get_vertexCount(), 0);
    EXPECT_TRUE(mesh.GetTriangles(0).empty());
}

TEST_F(VertexHelperTest, UseAfterDisposeRaisesTheNullObjectError)
{
    VertexHelper vh;
    vh.Dispose();
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { vh.AddVert(UIVertex::simpleVert); }).rfind("NullReferenceException", 0),
              0u);
}
} // namespace
} // namespace UITesting
