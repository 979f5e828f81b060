#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/TextRendering/ScriptingTextGenerator.h"
#include "Runtime/UI/UIVertex.h"
#include "scripting-api/Mesh.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"
#include "scripting-api/UI/UIStatics.h"
#include "scripting-api/UI/VertexHelper.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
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

float FloatOfBits(uint32_t b)
{
    float f;
    std::memcpy(&f, &b, sizeof(f));
    return f;
}

// Source quads' vertices for the bulk appends: every byte differs from vertex to vertex and
// field to field (byte b of vertex i is first + i * vertexStep + b * byteStep), so a field read
// from the wrong place or spilled into a neighbour shows; the positions cycle through values,
// y and z that many values further on.
std::vector<::UI::UIVertex> PatternedVertices(size_t count, const std::vector<float>& values, unsigned vertexStep,
                                              unsigned byteStep, unsigned first, size_t yAhead, size_t zAhead)
{
    std::vector<::UI::UIVertex> source(count);
    for (size_t i = 0; i < count; ++i)
    {
        unsigned char* bytes = reinterpret_cast<unsigned char*>(&source[i]);
        for (size_t b = 0; b < sizeof(::UI::UIVertex); ++b)
            bytes[b] = static_cast<unsigned char>(first + i * vertexStep + b * byteStep);
        source[i].position[0] = values[i % values.size()];
        source[i].position[1] = values[(i + yAhead) % values.size()];
        source[i].position[2] = values[(i + zAhead) % values.size()];
    }
    return source;
}

// How the bulk appends place quads: a scale, then an optional offset and an optional move (its
// zeros negative, so a lane moved that is no position shows).
struct QuadPlacement
{
    float scale;
    const Vector2* offset;
    const Vector3* move;
};
const Vector2 kPlacementOffset(-0.75f, 0.125f);
const Vector3 kPlacementMove(10.5f, -0.0f, -0.0f);
const QuadPlacement kQuadPlacements[] = {{1.0f, nullptr, nullptr},
                                         {0.5f, &kPlacementOffset, nullptr},
                                         {1.0f / 3.0f, nullptr, &kPlacementMove},
                                         {2.0f, &kPlacementOffset, &kPlacementMove}};

// Appends quads to bulk in one call with the placement, and to plain one quad at a time, each
// vertex placed as the bulk append defines it: moved (y flipped), scaled, then offset.
void AppendPlacedAndOneByOne(VertexHelper& bulk, VertexHelper& plain, const ::UI::UIVertex* source, int quads,
                             const QuadPlacement& c)
{
    if (c.move != nullptr)
        bulk.AddUIVertexQuads(source, quads, c.scale, c.offset, *c.move);
    else
        bulk.AddUIVertexQuads(source, quads, c.scale, c.offset);
    static_assert(sizeof(UIVertex) == sizeof(::UI::UIVertex));
    for (int q = 0; q < quads; ++q)
    {
        UIVertex quad[4];
        for (size_t k = 0; k < 4; ++k)
        {
            const ::UI::UIVertex& from = source[size_t(q) * 4 + k];
            std::memcpy(&quad[k], &from, sizeof(UIVertex));
            Vector3 p(from.position[0], from.position[1], from.position[2]);
            if (c.move != nullptr)
                p = Vector3(p.x + c.move->x, -(p.y + c.move->y), p.z + c.move->z);
            p = p * c.scale;
            if (c.offset != nullptr)
            {
                p.x += c.offset->x;
                p.y += c.offset->y;
            }
            quad[k].position = p;
        }
        plain.AddUIVertexQuad(quad);
    }
}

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

// A text generator's vertices placed while they are copied are those placed by the generator
// first and then copied, to the bit: positions whose sums or sign flips go wrong in a careless
// version (zeros of both signs, a subnormal, large values, a move of -0), every scale and
// offset the label uses, every other field untouched.
TEST_F(VertexHelperTest, VerticesPlacedWhileCopiedAreThoseCopiedAfterTheGeneratorPlacedThem)
{
    auto bits = [](uint32_t b)
    {
        float f;
        std::memcpy(&f, &b, sizeof(f));
        return f;
    };
    const float values[] = {0.0f, -0.0f, 1.5f, -7.25f, bits(0x00000001u), -3.0e38f, 123.456f, 0.1f};
    std::vector<::UI::UIVertex> source(16);
    for (size_t i = 0; i < source.size(); ++i)
    {
        ::UI::UIVertex& v = source[i];
        std::memset(&v, int(0x40 + i), sizeof(v));
        v.position[0] = values[i % 8];
        v.position[1] = values[(i + 3) % 8];
        v.position[2] = values[(i + 5) % 8];
    }
    const Vector2 offset(0.25f, -0.5f);
    const Vector3f moves[] = {Vector3f(-50.00005f, 25.00005f, 0.0f), Vector3f(0.0f, -0.0f, -0.0f),
                              Vector3f(-0.0f, 0.5f, -2.0f), Vector3f(3.0e38f, 1.0e-3f, 7.0f)};
    for (const Vector3f& move : moves)
        for (float scale : {1.0f, 0.5f, 1.0f / 3.0f})
            for (const Vector2* by : {static_cast<const Vector2*>(nullptr), &offset})
            {
                std::vector<::UI::UIVertex> placed = source;
                TextRenderingPrivate::ScriptingTextGenerator::MoveAndFlip(placed.data(),
                                                                         static_cast<int>(placed.size()), move);
                VertexHelper after, during;
                after.AddUIVertexQuads(placed.data(), 4, scale, by);
                during.AddUIVertexQuads(source.data(), 4, scale, by, Vector3(move.x, move.y, move.z));
                ASSERT_EQ(during.get_currentVertCount(), after.get_currentVertCount());
                for (int i = 0; i < after.get_currentVertCount(); ++i)
                {
                    UIVertex a, b;
                    after.PopulateUIVertex(a, i);
                    during.PopulateUIVertex(b, i);
                    EXPECT_TRUE(Same(a, b)) << "vertex " << i << " scale " << scale << " move " << move.x << ","
                                            << move.y << "," << move.z << (by ? " offset" : "");
                }
            }
}

// Quads appended in runs of several sizes, each run into streams grown to exactly its end (a
// fresh helper's streams grow to the size asked), are those the quad-by-quad path leaves: every
// field to the bit, the vertices of earlier runs untouched, nothing written past a run's last
// vertex.
TEST_F(VertexHelperTest, QuadsAppendedInRunsAreThoseAddedOneByOneToTheirLastVertex)
{
    const auto bits = FloatOfBits;
    const std::vector<::UI::UIVertex> source =
        PatternedVertices(4 * 7, {-0.0f, 0.0f, 2.5f, bits(0x00000003u), -1.0e30f, bits(0x7fc01234u), 9.75f}, 61, 7, 1, 2, 4);
    using Case = QuadPlacement;
    const auto& cases = kQuadPlacements;
    const int runs[] = {1, 2, 1, 3};
    for (const Case& c : cases)
    {
        // Pooled streams would keep the room an earlier case grew.
        OrvaneEngine::UI::ResetUIStatics();
        VertexHelper plain, pass;
        size_t at = 0;
        for (int run : runs)
        {
            AppendPlacedAndOneByOne(pass, plain, source.data() + at, run, c);
            at += size_t(run) * 4;
            ASSERT_EQ(pass.get_currentVertCount(), plain.get_currentVertCount());
            for (int i = 0; i < plain.get_currentVertCount(); ++i)
            {
                UIVertex a, b;
                plain.PopulateUIVertex(a, i);
                pass.PopulateUIVertex(b, i);
                EXPECT_TRUE(Same(a, b)) << "vertex " << i << " after " << at / 4 << " quads at scale " << c.scale
                                        << (c.offset ? " offset" : "") << (c.move ? " moved" : "");
            }
        }
        Mesh plainMesh, passMesh;
        plain.FillMesh(plainMesh);
        pass.FillMesh(passMesh);
        EXPECT_EQ(passMesh.GetTriangles(0), plainMesh.GetTriangles(0));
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

namespace
{
// What a fill leaves in the engine mesh, byte for byte: layout, vertex block, index buffer,
// sub-mesh records (bounds included), the mesh's bounds and its state bits.
std::vector<uint8_t> MeshBytes(const ::Mesh& mesh)
{
    std::vector<uint8_t> out;
    const auto add = [&out](const void* p, size_t n)
    {
        const auto* b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    };
    const VertexData& v = mesh.GetVertexData();
    add(v.GetChannels(), sizeof(ChannelInfo) * kShaderChannelCount);
    for (int k = 0; k < kMaxVertexStreams; ++k)
    {
        const uint32_t stream[] = {v.GetStream(k).channelMask, v.GetStream(k).offset, v.GetStream(k).stride};
        add(stream, sizeof(stream));
    }
    const uint32_t count = v.GetVertexCount();
    add(&count, sizeof(count));
    if (v.GetDataPtr() != nullptr)
        add(v.GetDataPtr(), v.GetDataSize() + kVertexDataPadding);
    const SharedMeshData& data = mesh.GetSharedMeshData();
    add(data.GetIndexBytes(), data.GetIndexByteCount());
    for (const SubMesh& sm : data.GetSubMeshes())
    {
        const uint32_t fields[] = {static_cast<uint32_t>(sm.topology), sm.firstByte, sm.indexCount,
                                   sm.firstVertex, sm.vertexCount};
        add(fields, sizeof(fields));
        add(&sm.localAABB, sizeof(AABB));
    }
    add(&mesh.GetLocalAABB(), sizeof(AABB));
    const uint8_t bits = mesh.GetStateBits();
    add(&bits, 1);
    return out;
}

struct Streams
{
    std::vector<Vector3> positions;
    std::vector<Color32> colors;
    std::vector<Vector2> uv0, uv1;
    std::vector<Vector3> normals;
    std::vector<Vector4> tangents;
    std::vector<int> indices;
};

// quads quads, every value off zero and different per vertex and per round.
Streams Quads(int quads, float round)
{
    Streams s;
    for (int q = 0; q < quads; ++q)
    {
        for (int k = 0; k < 4; ++k)
        {
            const float f = static_cast<float>(q * 4 + k) + round;
            s.positions.push_back(Vector3(1.5f + f, 2.25f + f * 0.5f + float(k % 2), 0.75f - f * 0.125f));
            s.colors.push_back(Color32(uint8_t(q * 4 + k), uint8_t(200 - k), uint8_t(round), 250));
            s.uv0.push_back(Vector2(0.5f + f, 0.25f * f));
            s.uv1.push_back(Vector2(-f, 3.0f + f));
            s.normals.push_back(Vector3(0.6f, 0.8f, f));
            s.tangents.push_back(Vector4(0.8f, 0.6f, f, k % 2 == 0 ? 1.0f : -1.0f));
        }
        const int v = q * 4;
        s.indices.insert(s.indices.end(), {v, v + 1, v + 2, v + 2, v + 3, v});
    }
    return s;
}
} // namespace

// A mesh refilled with the layout it had takes the streams in one pass, into the data a drawer
// let go of. Round by round, beside a mesh filled by the calls one at a time, both with a
// holder keeping the last data as a canvas renderer does, the engine meshes must be the same to
// the byte; what the holders hold must not change; and a warm refill of the same size must
// allocate nothing.
TEST_F(VertexHelperTest, ARefillInOnePassLeavesWhatTheCallsOneByOneLeave)
{
    struct Round
    {
        const char* name;
        int quads;
        // Before the fill, the meshes get: 0 nothing, 1 a third UV set (a channel the helper
        // does not give), 2 float colours (a format the helper does not give); 3: the streams
        // get a vertex far out that no index names (the sub-mesh's box is not the mesh's).
        int before;
        bool allocationFree;
        // The holders keep this round's data one round longer (two drawers, say).
        bool linger = false;
    };
    const Round rounds[] = {
        {"first fill", 3, 0, false},          {"same size", 3, 0, false, true},
        {"same size, warm", 3, 0, true},      {"more vertices", 7, 0, false},
        {"fewer vertices", 2, 0, false},      {"a channel the helper lacks", 2, 1, false},
        {"a colour format it lacks", 2, 2, false}, {"after that", 4, 0, false},
        {"a vertex no index names", 4, 3, false},
    };
    // "unheld" has no holder: its clears never meet shared data.
    Mesh fast, plain, unheld;
    struct Held
    {
        const SharedMeshData* data;
        std::vector<uint8_t> bytes;
        float releasedAfter;
    };
    std::vector<Held> held;
    float round = 0;
    for (const Round& r : rounds)
    {
        SCOPED_TRACE(r.name);
        round += 1;
        Streams s = Quads(r.quads, round);
        if (r.before == 3)
        {
            s.positions.push_back(Vector3(-50.5f, 80.25f, 9.5f));
            s.colors.push_back(Color32(1, 2, 3, 4));
            s.uv0.push_back(Vector2(0.5f, 0.5f));
            s.uv1.push_back(Vector2(0.25f, 0.25f));
            s.normals.push_back(Vector3(0.6f, 0.8f, 0.5f));
            s.tangents.push_back(Vector4(0.8f, 0.6f, 0.5f, 1.0f));
        }
        VertexHelper vh;
        for (size_t i = 0; i < s.positions.size(); ++i)
            vh.AddVert(s.positions[i], s.colors[i], s.uv0[i], s.uv1[i], s.normals[i], s.tangents[i]);
        for (size_t i = 0; i < s.indices.size(); i += 3)
            vh.AddTriangle(s.indices[i], s.indices[i + 1], s.indices[i + 2]);
        for (const Mesh* m : {&fast, &plain, &unheld})
        {
            if (r.before == 1)
                m->SetUVs(2, &s.uv0);
            if (r.before == 2)
                m->set_colors(std::vector<OrvaneEngine::Color>(s.positions.size(), OrvaneEngine::Color(1, 0, 0, 1)));
        }
        const uint64_t allocations = MemoryManager::GetThreadAllocationRequestCount();
        vh.FillMesh(fast);
        const uint64_t fillAllocations = MemoryManager::GetThreadAllocationRequestCount() - allocations;
        for (const Mesh* m : {&plain, &unheld})
        {
            m->Clear();
            m->SetVertices(&s.positions);
            m->SetColors(&s.colors);
            m->SetUVs(0, &s.uv0);
            m->SetUVs(1, &s.uv1);
            m->SetNormals(&s.normals);
            m->SetTangents(&s.tangents);
            m->SetTriangles(&s.indices, 0);
            m->RecalculateBounds();
        }

        EXPECT_EQ(MeshBytes(fast.Native()), MeshBytes(plain.Native()));
        EXPECT_EQ(MeshBytes(plain.Native()), MeshBytes(unheld.Native())) << "a clear of held data differs";
        EXPECT_EQ(fast.get_vertexCount(), static_cast<int>(s.positions.size()));
        if (r.allocationFree)
            EXPECT_EQ(fillAllocations, 0u);
        // The holders let earlier data go only now, as a renderer handed the new mesh does.
        for (size_t k = 0; k < held.size();)
        {
            const VertexData& v = held[k].data->GetVertexData();
            EXPECT_EQ(std::vector<uint8_t>(v.GetDataPtr(), v.GetDataPtr() + v.GetDataSize()), held[k].bytes)
                << "a holder's data changed under it";
            if (held[k].releasedAfter > round)
            {
                ++k;
                continue;
            }
            held[k].data->Release();
            held.erase(held.begin() + static_cast<ptrdiff_t>(k));
        }
        for (const Mesh* m : {&fast, &plain})
        {
            const SharedMeshData* data = m->Native().AcquireSharedMeshData();
            const VertexData& v = data->GetVertexData();
            held.push_back({data, std::vector<uint8_t>(v.GetDataPtr(), v.GetDataPtr() + v.GetDataSize()),
                            round + (r.linger ? 2.0f : 1.0f)});
        }
    }
    for (const Held& h : held)
        h.data->Release();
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

namespace UITesting
{
// A fill whose indices are the helper's quads in order takes the mesh's box as the sub-mesh's
// without marking the vertices one by one; a list that misses the pattern by one index (in the
// part read twelve at a time or in the rest) leaves a vertex unnamed, and its far position must
// stay out of the sub-mesh's box, as the calls one by one leave it.
TEST_F(VertexHelperTest, QuadsInOrderShareTheMeshBoxAndAnIndexOffThePatternDoesNot)
{
    struct Case
    {
        const char* name;
        int quads;
        int changed; // the index moved off the pattern (it named 4q+1 or 4q+3), or -1
    };
    const Case cases[] = {
        {"quads in order", 9, -1},         {"one quad", 1, -1},
        {"off in the first twelve", 9, 1}, {"off in the rest", 9, 52},
        {"off in the only quad", 1, 4},    {"off in the last twelve", 8, 46},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        Streams s = Quads(k.quads, 1.0f);
        if (k.changed >= 0)
        {
            const int unnamed = s.indices[size_t(k.changed)];
            s.indices[size_t(k.changed)] = unnamed - 1;
            s.positions[size_t(unnamed)] = Vector3(-400.5f, 300.25f, 90.5f);
        }
        VertexHelper vh;
        for (size_t i = 0; i < s.positions.size(); ++i)
            vh.AddVert(s.positions[i], s.colors[i], s.uv0[i], s.uv1[i], s.normals[i], s.tangents[i]);
        for (size_t i = 0; i < s.indices.size(); i += 3)
            vh.AddTriangle(s.indices[i], s.indices[i + 1], s.indices[i + 2]);
        Mesh fast, plain;
        vh.FillMesh(fast);
        vh.FillMesh(fast);
        plain.Clear();
        plain.SetVertices(&s.positions);
        plain.SetColors(&s.colors);
        plain.SetUVs(0, &s.uv0);
        plain.SetUVs(1, &s.uv1);
        plain.SetNormals(&s.normals);
        plain.SetTangents(&s.tangents);
        plain.SetTriangles(&s.indices, 0);
        plain.RecalculateBounds();
        EXPECT_EQ(MeshBytes(fast.Native()), MeshBytes(plain.Native()));
        const AABB& sub = fast.Native().GetSubMesh(0).localAABB;
        const AABB& whole = fast.Native().GetLocalAABB();
        const bool same = std::memcmp(&sub, &whole, sizeof(AABB)) == 0;
        EXPECT_EQ(same, k.changed < 0) << "the fixture's unnamed vertex must lie outside the others' box";
    }
}
} // namespace UITesting

namespace UITesting
{
namespace
{
// Quads appended to an empty helper are held packed until something else uses the helper. A mesh
// that already has the UI layout takes them in one copy; it must come out byte for byte as the
// streams' fill leaves it (vertex block, indices, sub-mesh and mesh boxes with their signed
// zeros), and every reading or change after must see what the streams hold: vertices, the flat
// triangle list, a vertex added after them. Positions mix zeros of both signs, a subnormal, a
// NaN payload and large values; the quads span more than one run of the box's fold, in one
// append and in two.
TEST_F(VertexHelperTest, QuadsHeldPackedFillAMeshAndReadBackAsTheStreamsDo)
{
    const auto bits = FloatOfBits;
    const std::vector<::UI::UIVertex> source = PatternedVertices(
        4 * 37, {-0.0f, 0.0f, 2.5f, bits(0x00000003u), -1.0e30f, bits(0x7fc01234u), 9.75f, -4.0f, 0.0f}, 37, 11, 3, 4, 7);
    using Case = QuadPlacement;
    const auto& cases = kQuadPlacements;
    // In one append the box is folded while packing; after a second the mesh folds it itself.
    const std::vector<int> splits[] = {{37}, {1, 36}};
    for (size_t t = 0; t < std::size(splits) * std::size(cases); ++t)
    {
        const std::vector<int>& runs = splits[t / std::size(cases)];
        const Case& c = cases[t % std::size(cases)];
        OrvaneEngine::UI::ResetUIStatics();
        VertexHelper plain, packed;
        size_t at = 0;
        for (int run : runs)
        {
            AppendPlacedAndOneByOne(packed, plain, source.data() + at, run, c);
            at += size_t(run) * 4;
        }
        ASSERT_EQ(packed.get_currentVertCount(), plain.get_currentVertCount());
        ASSERT_EQ(packed.get_currentIndexCount(), plain.get_currentIndexCount());
        // Both meshes first get the UI layout from a fill of other quads.
        Mesh fromPacked, fromStreams;
        VertexHelper warm;
        AddQuads(warm, 2);
        warm.FillMesh(fromPacked);
        warm.FillMesh(fromStreams);
        packed.FillMesh(fromPacked);
        plain.FillMesh(fromStreams);
        EXPECT_EQ(MeshBytes(fromPacked.Native()), MeshBytes(fromStreams.Native()))
            << "scale " << c.scale << ", appends " << runs.size();
        // The same helper fills again after its first fill.
        Mesh again;
        warm.FillMesh(again);
        packed.FillMesh(again);
        EXPECT_EQ(MeshBytes(again.Native()), MeshBytes(fromStreams.Native()))
            << "a second fill, scale " << c.scale << ", appends " << runs.size();

        for (int i = 0; i < plain.get_currentVertCount(); ++i)
        {
            UIVertex a, b;
            plain.PopulateUIVertex(a, i);
            packed.PopulateUIVertex(b, i);
            EXPECT_TRUE(Same(a, b)) << "vertex " << i << " at scale " << c.scale;
        }
        std::vector<UIVertex> flatPlain, flatPacked;
        plain.GetUIVertexStream(&flatPlain);
        packed.GetUIVertexStream(&flatPacked);
        ASSERT_EQ(flatPacked.size(), flatPlain.size());
        EXPECT_EQ(std::memcmp(flatPacked.data(), flatPlain.data(), flatPlain.size() * sizeof(UIVertex)), 0);

        plain.AddVert(Vert(7.0f, 8.0f));
        packed.AddVert(Vert(7.0f, 8.0f));
        plain.AddTriangle(0, 1, static_cast<int>(source.size()));
        packed.AddTriangle(0, 1, static_cast<int>(source.size()));
        Mesh afterPlain, afterPacked;
        plain.FillMesh(afterPlain);
        packed.FillMesh(afterPacked);
        EXPECT_EQ(MeshBytes(afterPacked.Native()), MeshBytes(afterPlain.Native())) << "after a vertex was added";
    }
    // Held quads cleared leave nothing behind.
    VertexHelper cleared;
    cleared.AddUIVertexQuads(source.data(), 2, 1.0f, nullptr);
    cleared.Clear();
    EXPECT_EQ(cleared.get_currentVertCount(), 0);
    EXPECT_EQ(cleared.get_currentIndexCount(), 0);
    Mesh empty;
    cleared.FillMesh(empty);
    EXPECT_EQ(empty.get_vertexCount(), 0);
}
} // namespace
} // namespace UITesting

namespace UITesting
{
namespace
{
// Where a box's corner is zero, which of the two zeros it keeps depends on the order the
// positions were folded in: quads packed in one append must leave the sign the mesh's own fold
// of the streams leaves, in a run and across the fold's runs.
TEST_F(VertexHelperTest, PackedQuadsKeepTheZeroSignsOfTheMeshFold)
{
    struct Case
    {
        const char* what;
        int quads;
        int negativeEvery, negativeAt; // vertex i is -0 where i % every == at, else +0
    } cases[] = {
        {"the first vertex negative", 2, 4, 0},       {"the fourth vertex negative", 2, 4, 3},
        {"every other vertex negative", 3, 2, 1},     {"negative past the first run", 34, 136, 130},
        {"negative only in a run's fours", 34, 8, 6},
    };
    for (const Case& c : cases)
    {
        OrvaneEngine::UI::ResetUIStatics();
        std::vector<::UI::UIVertex> source(static_cast<size_t>(c.quads) * 4);
        for (size_t i = 0; i < source.size(); ++i)
        {
            std::memset(&source[i], 0, sizeof(::UI::UIVertex));
            const float zero = static_cast<int>(i) % c.negativeEvery == c.negativeAt ? -0.0f : 0.0f;
            source[i].position[0] = zero;
            source[i].position[1] = -zero;
            source[i].position[2] = zero;
        }
        VertexHelper plain, packed;
        packed.AddUIVertexQuads(source.data(), c.quads, 1.0f, nullptr);
        for (size_t at = 0; at < source.size(); at += 4)
        {
            UIVertex quad[4];
            for (size_t k = 0; k < 4; ++k)
                std::memcpy(&quad[k], &source[at + k], sizeof(UIVertex));
            plain.AddUIVertexQuad(quad);
        }
        Mesh fromPacked, fromStreams;
        VertexHelper warm;
        AddQuads(warm, 2);
        warm.FillMesh(fromPacked);
        warm.FillMesh(fromStreams);
        packed.FillMesh(fromPacked);
        plain.FillMesh(fromStreams);
        EXPECT_EQ(MeshBytes(fromPacked.Native()), MeshBytes(fromStreams.Native())) << c.what;
    }
}
} // namespace
} // namespace UITesting

namespace UITesting
{
namespace
{
// A helper expecting a mesh fill keeps a generator's quads where they lie and places them into
// the mesh as it fills it. Whatever happens to the generator after (a new run, its destruction,
// another helper borrowing them) and whatever is asked of the helper, every answer must be the
// one a helper that placed them at once gives: the mesh's bytes and boxes, each vertex, the flat
// list, a vertex added after, a second fill.
TEST_F(VertexHelperTest, QuadsBorrowedFromAGeneratorAnswerAsQuadsPlacedAtOnce)
{
    using TextRenderingPrivate::ScriptingTextGenerator;
    const auto bits = FloatOfBits;
    const std::vector<::UI::UIVertex> source = PatternedVertices(
        4 * 37, {-0.0f, 0.0f, 2.5f, bits(0x00000003u), -1.0e30f, bits(0x7fc01234u), 9.75f, -4.0f, 0.0f}, 29, 13, 5, 3,
        8);
    enum class After
    {
        Nothing,
        NewRun,
        OwnerGone,
        LentElsewhere,
    };
    const After afters[] = {After::Nothing, After::NewRun, After::OwnerGone, After::LentElsewhere};
    const auto scribble = [](ScriptingTextGenerator& g)
    {
        for (::UI::UIVertex& v : g.vertices)
            std::memset(&v, 0x5A, sizeof(v));
    };
    for (const QuadPlacement& c : kQuadPlacements)
        for (After after : afters)
        {
            SCOPED_TRACE(testing::Message() << "scale " << c.scale << ", after " << static_cast<int>(after));
            OrvaneEngine::UI::ResetUIStatics();
            auto owner = std::make_unique<ScriptingTextGenerator>();
            owner->vertices.resize_uninitialized(source.size());
            std::memcpy(owner->vertices.data(), source.data(), source.size() * sizeof(::UI::UIVertex));
            const int quads = static_cast<int>(source.size() / 4);

            VertexHelper atOnce, borrowing, other;
            atOnce.AddUIVertexQuads(owner->vertices.data(), quads, c.scale, c.offset, c.move, *owner);
            borrowing.ExpectMeshFill(true);
            borrowing.AddUIVertexQuads(owner->vertices.data(), quads, c.scale, c.offset, c.move, *owner);
            borrowing.ExpectMeshFill(false);
            ASSERT_EQ(borrowing.get_currentVertCount(), atOnce.get_currentVertCount());
            ASSERT_EQ(borrowing.get_currentIndexCount(), atOnce.get_currentIndexCount());

            // Both meshes first get the UI layout from a fill of other quads.
            Mesh fromAtOnce, fromBorrowed;
            VertexHelper warm;
            AddQuads(warm, 2);
            warm.FillMesh(fromAtOnce);
            warm.FillMesh(fromBorrowed);
            atOnce.FillMesh(fromAtOnce);
            borrowing.FillMesh(fromBorrowed);
            EXPECT_EQ(MeshBytes(fromBorrowed.Native()), MeshBytes(fromAtOnce.Native()));

            switch (after)
            {
            case After::Nothing:
                break;
            case After::NewRun:
                // A run (here one without a font, which changes nothing itself) comes before the
                // layout rewrites the vertices.
                ScriptingTextGenerator::GetStringRenderInfo(
                    *owner, "x", nullptr, ColorRGBA32(255, 255, 255, 255), 14, 1.0f, 1.0f, 0, false, false, 0, 0,
                    TextRenderingPrivate::kVerticalTruncate, TextRenderingPrivate::kHorizontalWrap, false, 0,
                    Vector2f(100.0f, 100.0f), Vector2f(0.5f, 0.5f), false, false);
                scribble(*owner);
                break;
            case After::OwnerGone:
                owner.reset();
                break;
            case After::LentElsewhere:
                other.ExpectMeshFill(true);
                other.AddUIVertexQuads(owner->vertices.data(), 1, 1.0f, nullptr, nullptr, *owner);
                other.Clear();
                scribble(*owner);
                break;
            }

            Mesh again, againAtOnce;
            warm.FillMesh(again);
            warm.FillMesh(againAtOnce);
            borrowing.FillMesh(again);
            atOnce.FillMesh(againAtOnce);
            EXPECT_EQ(MeshBytes(again.Native()), MeshBytes(againAtOnce.Native())) << "a second fill";
            for (int i = 0; i < atOnce.get_currentVertCount(); ++i)
            {
                UIVertex a, b;
                atOnce.PopulateUIVertex(a, i);
                borrowing.PopulateUIVertex(b, i);
                ASSERT_TRUE(Same(a, b)) << "vertex " << i;
            }
            std::vector<UIVertex> flatAtOnce, flatBorrowed;
            atOnce.GetUIVertexStream(&flatAtOnce);
            borrowing.GetUIVertexStream(&flatBorrowed);
            ASSERT_EQ(flatBorrowed.size(), flatAtOnce.size());
            EXPECT_EQ(std::memcmp(flatBorrowed.data(), flatAtOnce.data(), flatAtOnce.size() * sizeof(UIVertex)), 0);
            atOnce.AddVert(Vert(7.0f, 8.0f));
            borrowing.AddVert(Vert(7.0f, 8.0f));
            Mesh afterAtOnce, afterBorrowed;
            atOnce.FillMesh(afterAtOnce);
            borrowing.FillMesh(afterBorrowed);
            EXPECT_EQ(MeshBytes(afterBorrowed.Native()), MeshBytes(afterAtOnce.Native())) << "after a vertex was added";
        }
}

// Borrowed quads let go of (by the caller about to refill from the same generator) or cleared
// leave the helper empty, and the generator's changes after reach it no more.
TEST_F(VertexHelperTest, BorrowedQuadsLetGoOfOrClearedLeaveNothing)
{
    using TextRenderingPrivate::ScriptingTextGenerator;
    const std::vector<::UI::UIVertex> source = PatternedVertices(8, {1.0f, 2.0f, 3.0f}, 7, 3, 1, 1, 2);
    for (int clear = 0; clear < 2; ++clear)
    {
        OrvaneEngine::UI::ResetUIStatics();
        auto owner = std::make_unique<ScriptingTextGenerator>();
        ScriptingTextGenerator stranger;
        owner->vertices.resize_uninitialized(source.size());
        std::memcpy(owner->vertices.data(), source.data(), source.size() * sizeof(::UI::UIVertex));
        VertexHelper vh;
        vh.ExpectMeshFill(true);
        vh.AddUIVertexQuads(owner->vertices.data(), 2, 1.0f, nullptr, nullptr, *owner);
        // Another generator's name lets go of nothing.
        vh.LetGoOf(stranger);
        EXPECT_EQ(vh.get_currentVertCount(), 8);
        if (clear != 0)
            vh.Clear();
        else
            vh.LetGoOf(*owner);
        EXPECT_EQ(vh.get_currentVertCount(), 0);
        EXPECT_EQ(vh.get_currentIndexCount(), 0);
        owner.reset();
        Mesh empty;
        vh.FillMesh(empty);
        EXPECT_EQ(empty.get_vertexCount(), 0);
    }
}
} // namespace
} // namespace UITesting
