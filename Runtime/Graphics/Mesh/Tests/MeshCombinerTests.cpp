// Combining meshes: vertex and index concatenation (merged and per instance), transforms of
// points and directions, mirrored winding, baked lightmap coordinates, defaults for missing
// channels, widened UV sets, skin concatenation, strip sub-meshes, and the refusals of the
// scripts' entry that leave the target as it was.
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshCombiner.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
class MeshCombinerTest : public ::testing::Test
{
protected:
    void SetUp() override { ObjectModelTesting::StartObjectModel(&ObjectModelTesting::RegisterTestClasses); }
    void TearDown() override { ObjectModelTesting::StopObjectModel(); }

    static Mesh& NewMesh(const char* name)
    {
        auto& mesh = *static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        mesh.SetName(name);
        return mesh;
    }
    // The unit quad in the xy plane: 4 vertices, triangles 0 1 2 0 2 3, UVs at the corners.
    static Mesh& Quad(const char* name = "quad")
    {
        Mesh& mesh = NewMesh(name);
        const Vector3f p[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0)};
        const Vector2f uv[4] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1)};
        mesh.SetVertices(p, 4);
        mesh.SetUv(0, uv, 4);
        const uint16_t t[6] = {0, 1, 2, 0, 2, 3};
        mesh.SetIndices(t, 6, 0, kPrimitiveTriangles);
        return mesh;
    }
    static CombineInstance Instance(Mesh& mesh, const Matrix4x4f& transform = Matrix4x4f())
    {
        CombineInstance instance;
        instance.mesh = &mesh;
        instance.transform = transform;
        return instance;
    }
    static std::vector<uint32_t> Indices(const Mesh& mesh, int subMesh)
    {
        std::vector<uint32_t> out;
        mesh.GetIndices(out, subMesh);
        return out;
    }
    static std::vector<float> Uvs(const Mesh& mesh, int set, int components)
    {
        std::vector<float> out(mesh.GetVertexCount() * components);
        mesh.ExtractUvArray(set, out.data(), components);
        return out;
    }
};

Matrix4x4f Scaled(const Vector3f& s)
{
    Matrix4x4f m;
    m.SetScale(s);
    return m;
}
} // namespace

TEST_F(MeshCombinerTest, TwoQuadsMergeIntoOneSubMeshOrStayApart)
{
    struct Case
    {
        bool merge;
        std::vector<std::vector<uint32_t>> subMeshes;
    };
    const Case cases[] = {
        {true, {{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}}},
        {false, {{0, 1, 2, 0, 2, 3}, {4, 5, 6, 4, 6, 7}}},
    };
    Mesh& quad = Quad();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.merge ? "merged" : "apart");
        Mesh& target = NewMesh("target");
        CombineMeshes({Instance(quad), Instance(quad, Matrix4x4f().SetTranslate(Vector3f(0, 0, 5)))}, target, c.merge,
                      true);
        ASSERT_EQ(target.GetVertexCount(), 8u);
        ASSERT_EQ(target.GetSubMeshCount(), static_cast<int>(c.subMeshes.size()));
        for (size_t s = 0; s < c.subMeshes.size(); ++s)
            EXPECT_EQ(Indices(target, static_cast<int>(s)), c.subMeshes[s]);
        std::vector<Vector3f> p(8);
        target.ExtractVertexArray(p.data());
        EXPECT_EQ(p[6], Vector3f(1, 1, 5)) << "the second instance is moved";
        EXPECT_EQ(target.GetLocalAABB().GetMax(), Vector3f(1, 1, 5)) << "bounds recalculated";
        EXPECT_EQ(std::string(target.GetName()), "target");
    }
}

TEST_F(MeshCombinerTest, AMirroringTransformReversesTheTriangleOrder)
{
    Mesh& quad = Quad();
    Mesh& target = NewMesh("target");
    CombineMeshes({Instance(quad), Instance(quad, Scaled(Vector3f(-1, 1, 1)))}, target, true, true);
    EXPECT_EQ(Indices(target, 0), (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 7, 6, 4, 6, 5, 4}));
}

TEST_F(MeshCombinerTest, DirectionsFollowTheTransform)
{
    Mesh& mesh = Quad();
    const float h = std::sqrt(0.5f);
    const Vector3f n[4] = {Vector3f(0, 0, 1), Vector3f(h, h, 0), Vector3f(0, 0, 1), Vector3f(0, 0, 1)};
    const Vector4f t[4] = {Vector4f(1, 0, 0, -1), Vector4f(h, h, 0, 1), Vector4f(1, 0, 0, 1), Vector4f(1, 0, 0, 1)};
    mesh.SetNormals(n, 4);
    mesh.SetTangents(t, 4);
    struct Case
    {
        const char* name;
        Matrix4x4f transform;
        bool useMatrices;
        Vector3f normal1;
        Vector4f tangent1;
    };
    const float k = 1.0f / std::sqrt(1.25f); // (0.5, 1) normalised
    const float j = 1.0f / std::sqrt(5.0f);  // (2, 1) normalised
    const Case cases[] = {
        {"uniform scale divides out", Scaled(Vector3f(3, 3, 3)), true, Vector3f(h, h, 0), Vector4f(h, h, 0, 1)},
        {"non-uniform: inverse transpose for normals", Scaled(Vector3f(2, 1, 1)), true, Vector3f(0.5f * k, k, 0),
         Vector4f(2 * j, j, 0, 1)},
        {"without matrices copied", Scaled(Vector3f(2, 1, 1)), false, Vector3f(h, h, 0), Vector4f(h, h, 0, 1)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh& target = NewMesh("target");
        CombineMeshes({Instance(mesh, c.transform)}, target, true, c.useMatrices);
        std::vector<Vector3f> normals(4);
        std::vector<Vector4f> tangents(4);
        const VertexData& v = target.GetVertexData();
        std::memcpy(&normals[1], v.GetChannelDataPtr(kShaderChannelNormal) + v.GetChannelStride(kShaderChannelNormal),
                    sizeof(Vector3f));
        std::memcpy(&tangents[1],
                    v.GetChannelDataPtr(kShaderChannelTangent) + v.GetChannelStride(kShaderChannelTangent),
                    sizeof(Vector4f));
        EXPECT_NEAR(normals[1].x, c.normal1.x, 1e-5f);
        EXPECT_NEAR(normals[1].y, c.normal1.y, 1e-5f);
        EXPECT_NEAR(tangents[1].x, c.tangent1.x, 1e-5f);
        EXPECT_NEAR(tangents[1].y, c.tangent1.y, 1e-5f);
        EXPECT_EQ(tangents[1].w, 1.0f) << "w is kept";
    }
}

TEST_F(MeshCombinerTest, MissingChannelsGetTheirDefaults)
{
    Mesh& plain = Quad("plain");
    Mesh& full = Quad("full");
    const Vector3f n[4] = {Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1)};
    const ColorRGBA32 c[4] = {ColorRGBA32(1, 2, 3, 4), ColorRGBA32(1, 2, 3, 4), ColorRGBA32(1, 2, 3, 4),
                              ColorRGBA32(1, 2, 3, 4)};
    full.SetNormals(n, 4);
    full.SetColors(c, 4);
    Mesh& target = NewMesh("target");
    CombineMeshes({Instance(full), Instance(plain)}, target, true, true);
    std::vector<ColorRGBA32> colors(8);
    target.ExtractColorArray(colors.data());
    EXPECT_EQ(colors[0], ColorRGBA32(1, 2, 3, 4));
    EXPECT_EQ(colors[4], ColorRGBA32(255, 255, 255, 255)) << "opaque white";
    const VertexData& v = target.GetVertexData();
    Vector3f normal;
    std::memcpy(&normal, v.GetChannelDataPtr(kShaderChannelNormal) + 5 * v.GetChannelStride(kShaderChannelNormal),
                sizeof(normal));
    EXPECT_EQ(normal, Vector3f(0, 1, 0));
}

TEST_F(MeshCombinerTest, ALightmapScaleOffsetIsBakedIntoANewSecondUvSet)
{
    Mesh& quad = Quad();
    CombineInstance instance = Instance(quad);
    instance.lightmapScaleOffset = Vector4f(0.5f, 0.5f, 0.25f, 0);
    Mesh& target = NewMesh("target");
    CombineMeshes({instance}, target, true, false);
    ASSERT_TRUE(target.GetVertexData().HasChannel(kShaderChannelTexCoord1));
    EXPECT_EQ(Uvs(target, 1, 2), (std::vector<float>{0.25f, 0, 0.75f, 0, 0.75f, 0.5f, 0.25f, 0.5f}));
    EXPECT_EQ(Uvs(target, 0, 2), (std::vector<float>{0, 0, 1, 0, 1, 1, 0, 1})) << "set 0 untouched";
}

TEST_F(MeshCombinerTest, AWideUvSetWidensTheCombinedSetAndTheOnesAfterIt)
{
    Mesh& wide = Quad("wide");
    const float uvw[12] = {0, 0, 7, 1, 0, 7, 1, 1, 7, 0, 1, 7};
    wide.SetUv(0, uvw, 3, 4);
    Mesh& narrow = Quad("narrow");
    narrow.SetUv(1, std::vector<Vector2f>(4, Vector2f(2, 3)).data(), 4);
    Mesh& target = NewMesh("target");
    CombineMeshes({Instance(wide), Instance(narrow)}, target, true, true);
    EXPECT_EQ(target.GetVertexData().GetChannel(kShaderChannelTexCoord0).dimension, 3);
    EXPECT_EQ(target.GetVertexData().GetChannel(kShaderChannelTexCoord1).dimension, 3);
    const std::vector<float> set0 = Uvs(target, 0, 3);
    EXPECT_EQ(set0[2], 7.0f);
    EXPECT_EQ(set0[4 * 3 + 2], 0.0f) << "the narrow instance's third component is 0";
    const std::vector<float> set1 = Uvs(target, 1, 3);
    EXPECT_EQ(set1[0], 0.0f) << "the wide instance's set 1 falls back to its set 0";
    EXPECT_EQ(set1[2], 7.0f);
    EXPECT_EQ(set1[4 * 3 + 1], 3.0f);
}

TEST_F(MeshCombinerTest, SkinsAreConcatenatedWithRaisedBoneIndices)
{
    Mesh& a = Quad("a");
    Mesh& b = Quad("b");
    std::vector<BoneInfluence> skin(4, BoneInfluence{{1, 0, 0, 0}, {1, 0, 0, 0}});
    a.SetBoneWeights(skin.data(), 4);
    b.SetBoneWeights(skin.data(), 4);
    const Matrix4x4f posesA[2] = {Matrix4x4f(), Scaled(Vector3f(2, 2, 2))};
    const Matrix4x4f posesB[1] = {Scaled(Vector3f(3, 3, 3))};
    a.SetBindposes(posesA, 2);
    b.SetBindposes(posesB, 1);
    Mesh& target = NewMesh("target");
    CombineMeshes({Instance(a), Instance(b)}, target, true, true);
    ASSERT_EQ(target.GetBoneWeights().size(), 8u);
    EXPECT_EQ(target.GetBoneWeights()[0].boneIndex[0], 1);
    EXPECT_EQ(target.GetBoneWeights()[4].boneIndex[0], 3) << "raised by the first's two bind poses";
    EXPECT_EQ(target.GetBoneWeights()[4].boneIndex[1], 2);
    ASSERT_EQ(target.GetBindposes().size(), 3u);
    EXPECT_EQ(target.GetBindposes()[2].Get(0, 0), 3.0f);
}

TEST_F(MeshCombinerTest, AStripSubMeshComesOutAsTriangles)
{
    Mesh& strip = NewMesh("strip");
    const Vector3f p[5] = {Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0),
                           Vector3f(2, 0, 0)};
    strip.SetVertices(p, 5);
    const uint16_t s[5] = {0, 1, 2, 3, 4};
    strip.SetIndices(s, 5, 0, kPrimitiveTriangleStrip);
    Mesh& quad = Quad();
    Mesh& target = NewMesh("target");
    CombineMeshes({Instance(quad), Instance(strip)}, target, false, true);
    ASSERT_EQ(target.GetSubMeshCount(), 2);
    const std::vector<uint32_t> second = Indices(target, 1);
    EXPECT_EQ(second.size(), 9u);
    for (uint32_t i : second)
        EXPECT_GE(i, 4u);
}

TEST_F(MeshCombinerTest, RefusalsLogAndLeaveTheTargetAsItWas)
{
    struct Case
    {
        const char* name;
        int what;
        const char* message;
    };
    const Case cases[] = {
        {"the target among the inputs", 0,
         "Cannot combine into a mesh that is also in the CombineInstances input: target"},
        {"a target scripts may not access", 1, "Cannot combine into mesh that does not allow access: target"},
        {"more vertices than 16-bit indices reach", 2, "more than 65536"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh& target = Quad("target");
        Mesh& other = Quad("other");
        CombineInstances inputs = {Instance(other)};
        if (c.what == 0)
            inputs.push_back(Instance(target));
        if (c.what == 1)
            target.SetIsReadable(false);
        Mesh* big = nullptr;
        if (c.what == 2)
        {
            big = &NewMesh("big");
            const std::vector<Vector3f> p(40000);
            big->SetVertices(p.data(), 40000);
            inputs = {Instance(*big), Instance(*big)};
        }
        CapturedLog log;
        CombineMeshes(inputs, target, true, true);
        EXPECT_EQ(log.Count(c.message), 1u) << log.Text();
        EXPECT_EQ(target.GetVertexCount(), 4u);
        EXPECT_EQ(Indices(target, 0), (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    }
}

TEST_F(MeshCombinerTest, SkippedInstancesWarnAndTheOthersCombine)
{
    Mesh& quad = Quad();
    Mesh& locked = Quad("locked");
    locked.SetIsReadable(false);
    Mesh& empty = NewMesh("empty");
    CombineInstance badSubMesh = Instance(quad);
    badSubMesh.subMeshIndex = 3;
    CombineInstance null;
    Mesh& target = NewMesh("target");
    CapturedLog log;
    CombineMeshes({null, Instance(quad), badSubMesh, Instance(locked), Instance(empty), Instance(quad)}, target, true,
                  true);
    EXPECT_TRUE(log.Contains("Combine mesh instance 0 is null.")) << log.Text();
    EXPECT_TRUE(log.Contains("Submesh index 3 is invalid for mesh quad."));
    EXPECT_TRUE(log.Contains("Cannot combine mesh that does not allow access: locked"));
    EXPECT_EQ(target.GetVertexCount(), 8u);
    EXPECT_EQ(Indices(target, 0).size(), 12u);
}

TEST_F(MeshCombinerTest, InstancesLaidOutAsTheResultKeepTheirBytesBesideOnesThatAreConverted)
{
    Mesh& quad = Quad();
    const Vector3f n[4] = {Vector3f(0, 0, 1), Vector3f(0, 1, 0), Vector3f(1, 0, 0), Vector3f(0, 0, -1)};
    const ColorRGBA32 c[4] = {ColorRGBA32(1, 2, 3, 4), ColorRGBA32(5, 6, 7, 8), ColorRGBA32(9, 10, 11, 12),
                              ColorRGBA32(13, 14, 15, 16)};
    quad.SetNormals(n, 4);
    quad.SetColors(c, 4);
    // The second instance takes positions and colours from its additional streams.
    Mesh& streams = NewMesh("streams");
    const Vector3f sp[4] = {Vector3f(0, 0, 9), Vector3f(1, 0, 9), Vector3f(1, 1, 9), Vector3f(0, 1, 9)};
    const ColorRGBA32 sc[4] = {ColorRGBA32(200, 0, 0, 255), ColorRGBA32(0, 200, 0, 255), ColorRGBA32(0, 0, 200, 255),
                               ColorRGBA32(7, 7, 7, 7)};
    streams.SetVertices(sp, 4);
    streams.SetColors(sc, 4);
    CombineInstance withStreams = Instance(quad);
    withStreams.additionalStreams = &streams;
    Mesh& target = NewMesh("target");
    CombineMeshes({Instance(quad), withStreams, Instance(quad)}, target, true, false);
    ASSERT_EQ(target.GetVertexCount(), 12u);

    const VertexData& out = target.GetVertexData();
    const VertexData& in = quad.GetVertexData();
    ASSERT_EQ(out.GetStream(0).stride, in.GetStream(0).stride);
    const size_t block = size_t(4) * in.GetStream(0).stride;
    EXPECT_EQ(std::memcmp(out.GetDataPtr(), in.GetDataPtr(), block), 0) << "the first instance byte for byte";
    EXPECT_EQ(std::memcmp(out.GetDataPtr() + 2 * block, in.GetDataPtr(), block), 0) << "and the third";

    std::vector<Vector3f> p(12);
    std::vector<ColorRGBA32> colors(12);
    target.ExtractVertexArray(p.data());
    target.ExtractColorArray(colors.data());
    for (uint32_t i = 4; i < 8; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(p[i], sp[i - 4]);
        EXPECT_EQ(colors[i], sc[i - 4]);
        Vector3f normal;
        std::memcpy(&normal,
                    out.GetChannelDataPtr(kShaderChannelNormal) + i * out.GetChannelStride(kShaderChannelNormal),
                    sizeof(normal));
        EXPECT_EQ(normal, n[i - 4]) << "normals from the main mesh";
    }
}

namespace
{
// Bounds compared bit for bit: center and extent.
std::vector<uint32_t> BoundsBits(const AABB& box)
{
    const float f[6] = {box.GetCenter().x, box.GetCenter().y, box.GetCenter().z,
                        box.GetExtent().x, box.GetExtent().y, box.GetExtent().z};
    std::vector<uint32_t> bits(6);
    std::memcpy(bits.data(), f, sizeof(f));
    return bits;
}

// Everything a combination leaves in the target that the fast and the plain roads must agree
// on: the layout, every byte of the vertex block, the indices and each sub-mesh with its bounds.
struct Snapshot
{
    std::vector<uint8_t> channels, vertexBytes;
    std::vector<std::vector<uint32_t>> indices;
    std::vector<std::vector<uint32_t>> subMeshes;
    std::vector<uint32_t> bounds;

    static Snapshot Of(const Mesh& mesh)
    {
        Snapshot s;
        const VertexData& v = mesh.GetVertexData();
        const auto* records = reinterpret_cast<const uint8_t*>(v.GetChannels());
        s.channels.assign(records, records + sizeof(ChannelInfo) * kShaderChannelCount);
        if (v.GetDataPtr() != nullptr)
            s.vertexBytes.assign(v.GetDataPtr(), v.GetDataPtr() + v.GetDataSize() + kVertexDataPadding);
        for (int i = 0; i < mesh.GetSubMeshCount(); ++i)
        {
            std::vector<uint32_t> indices;
            mesh.GetIndices(indices, i);
            s.indices.push_back(indices);
            const SubMesh& sm = mesh.GetSubMesh(i);
            std::vector<uint32_t> record = BoundsBits(sm.localAABB);
            record.insert(record.end(), {sm.firstByte, sm.indexCount, sm.firstVertex, sm.vertexCount});
            s.subMeshes.push_back(record);
        }
        s.bounds = BoundsBits(mesh.GetLocalAABB());
        return s;
    }
    bool operator==(const Snapshot& o) const
    {
        return channels == o.channels && vertexBytes == o.vertexBytes && indices == o.indices &&
               subMeshes == o.subMeshes && bounds == o.bounds;
    }
};
} // namespace

// Instances laid out as the result are copied whole (and, with matrices, moved in place vertex
// by vertex) and their bounds come from boxes folded on the way. The same instances given
// themselves as additional streams take the channel-by-channel road; both must leave the same
// bytes, indices and bounds, and the bounds must be what a fresh recalculation gives.
TEST_F(MeshCombinerTest, InstancesCopiedWholeMatchTheChannelByChannelRoad)
{
    // Vertices off every axis. "split": sub-mesh 0 names 0-3, sub-mesh 1 names 4-7 (vertex 0
    // lies far out, so a sub-mesh box taken from the whole mesh is wrong); "all": one sub-mesh
    // naming every vertex, whose box is the mesh's.
    Mesh& split = NewMesh("split");
    Mesh& all = NewMesh("all");
    // Nine, so that vertices are left over from groups of four.
    const Vector3f p[9] = {Vector3f(-90.5f, 40.25f, 7.5f), Vector3f(1.5f, 0.25f, 2.5f),  Vector3f(1.5f, 1.75f, 3.5f),
                           Vector3f(0.5f, 1.25f, 2.25f),   Vector3f(3.5f, 2.25f, -1.5f), Vector3f(4.5f, 2.5f, -1.25f),
                           Vector3f(4.25f, 3.5f, -2.5f),   Vector3f(3.75f, 3.25f, -1.75f), Vector3f(2.75f, -1.25f, 5.5f)};
    const float h = std::sqrt(0.5f);
    std::vector<Vector3f> n(9, Vector3f(h, 0, h));
    n[3] = Vector3f(0.6f, 0.8f, 0);
    std::vector<Vector4f> t(9, Vector4f(0, h, -h, -1));
    t[5] = Vector4f(0.8f, 0, 0.6f, 1);
    std::vector<ColorRGBA32> c;
    std::vector<Vector2f> uv;
    for (int i = 0; i < 9; ++i)
    {
        c.push_back(ColorRGBA32(uint8_t(10 * i), uint8_t(200 - i), 3, 250));
        uv.push_back(Vector2f(0.125f * float(i), 1.0f - 0.0625f * float(i)));
    }
    for (Mesh* m : {&split, &all})
    {
        m->SetVertices(p, 9);
        m->SetNormals(n.data(), 9);
        m->SetTangents(t.data(), 9);
        m->SetColors(c.data(), 9);
        m->SetUv(0, uv.data(), 9);
    }
    split.SetSubMeshCount(2);
    const uint16_t first[6] = {0, 1, 2, 0, 2, 3}, second[6] = {4, 5, 6, 4, 6, 7};
    split.SetIndices(first, 6, 0, kPrimitiveTriangles);
    split.SetIndices(second, 6, 1, kPrimitiveTriangles);
    const uint16_t every[15] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7, 8, 0, 1};
    all.SetIndices(every, 15, 0, kPrimitiveTriangles);

    const Quaternionf turn = AxisAngleToQuaternion(Vector3f(0.6f, 0.8f, 0), 0.7f);
    struct Case
    {
        const char* name;
        bool useMatrices;
        Vector3f scale;
    };
    const Case cases[] = {
        {"without matrices", false, Vector3f(1, 1, 1)},
        {"rigid", true, Vector3f(1, 1, 1)},
        {"uniform scale", true, Vector3f(2.5f, 2.5f, 2.5f)},
        {"non-uniform scale", true, Vector3f(1, 3, 0.5f)},
        {"mirrored", true, Vector3f(-1, 1, 1)},
    };
    for (const Case& k : cases)
        for (const bool merge : {true, false})
        {
            SCOPED_TRACE(std::string(k.name) + (merge ? ", merged" : ", apart"));
            CombineInstances fast, plain;
            for (int i = 0; i < 5; ++i)
            {
                Mesh& source = i % 3 == 2 ? all : split;
                CombineInstance instance = Instance(source);
                // The first instance leaves its far vertex unnamed.
                instance.subMeshIndex = i % 3 == 0 ? 1 : 0;
                instance.transform.SetTRS(Vector3f(1.5f * float(i) + 0.25f, -3.25f, 0.75f), turn, k.scale);
                fast.push_back(instance);
                instance.additionalStreams = &source;
                plain.push_back(instance);
            }
            // Targets that held other data: a block they keep for reuse has stale bytes.
            Mesh& a = Quad("a");
            Mesh& b = Quad("b");
            for (Mesh* m : {&a, &b})
            {
                const std::vector<ColorRGBA32> stale(4, ColorRGBA32(0xAB, 0xCD, 0xEF, 0x12));
                m->SetColors(stale.data(), 4);
            }
            CombineMeshes(fast, a, merge, k.useMatrices);
            CombineMeshes(plain, b, merge, k.useMatrices);
            const Snapshot combined = Snapshot::Of(a);
            EXPECT_EQ(combined.vertexBytes.size(), Snapshot::Of(b).vertexBytes.size());
            EXPECT_TRUE(combined == Snapshot::Of(b)) << "the two roads differ";
            a.RecalculateBounds();
            EXPECT_TRUE(combined == Snapshot::Of(a)) << "the folded bounds differ from a recalculation";
            ASSERT_EQ(a.GetSubMeshCount(), merge ? 1 : 5);
            if (!merge)
            {
                EXPECT_NE(BoundsBits(a.GetSubMesh(0).localAABB), BoundsBits(a.GetLocalAABB()))
                    << "the fixture's first sub-mesh names fewer vertices than the mesh has";
            }
        }
}

// A rigid instance copied whole is moved in place four vertices at a time. Its box must have
// the bits the channel-by-channel road's fold of the moved positions gives, also where a
// coordinate is only zeros of both signs (the sign the box keeps depends on the order the fold
// meets them in, which a box folded during the move must keep), for counts that leave one to
// three vertices after the groups of four, and with NaN coordinates (never in the box).
TEST_F(MeshCombinerTest, AnInstanceMovedInPlaceKeepsTheBoxBitsOfTheChannelByChannelRoad)
{
    const auto bits = [](uint32_t u)
    {
        float f;
        std::memcpy(&f, &u, sizeof(f));
        return f;
    };
    const float minusZero = bits(0x80000000u), nan = bits(0x7FC00011u);
    // The move keeps zeros as they are: no turn, a move by negative zero (x + -0 is x).
    Matrix4x4f move;
    move.SetTRS(Vector3f(minusZero, minusZero, minusZero), Quaternionf::identity, Vector3f(1, 1, 1));
    for (const uint32_t count : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 13u, 14u, 31u})
        for (const uint32_t pattern : {0x5u, 0xAu, 0x3u, 0xCu, 0x9u, 0x96u, 0x1234u})
        {
            SCOPED_TRACE(testing::Message() << count << " vertices, signs " << pattern);
            Mesh& source = NewMesh("zeros");
            std::vector<Vector3f> p(count);
            std::vector<Vector3f> n(count, Vector3f(0, 0, 1));
            for (uint32_t i = 0; i < count; ++i)
            {
                const bool negative = ((pattern >> (i % 16)) & 1u) != 0;
                // x only zeros of either sign; y negative zero and z negative, so that their
                // products with the move's zeros are negative zeros and the moved x keeps its
                // sign (the moved y takes it too); a NaN z in one vertex.
                p[i] = Vector3f(negative ? minusZero : 0.0f, minusZero,
                                i == count / 2 && count > 2 ? nan : -0.5f - float(i % 3));
            }
            source.SetVertices(p.data(), count);
            source.SetNormals(n.data(), count);
            std::vector<uint16_t> indices;
            for (uint16_t i = 0; uint32_t(i) + 2 < count; i += 3)
                indices.insert(indices.end(), {i, uint16_t(i + 1), uint16_t(i + 2)});
            if (indices.empty())
                indices = {0, 0, 0};
            source.SetIndices(indices.data(), static_cast<uint32_t>(indices.size()), 0, kPrimitiveTriangles);
            CombineInstance whole = Instance(source, move);
            CombineInstance apart = whole;
            apart.additionalStreams = &source;
            Mesh& a = NewMesh("a");
            Mesh& b = NewMesh("b");
            CombineMeshes({whole}, a, true, true);
            CombineMeshes({apart}, b, true, true);
            EXPECT_TRUE(Snapshot::Of(a) == Snapshot::Of(b)) << "the two roads differ";
            const std::vector<uint32_t> combined = BoundsBits(a.GetLocalAABB());
            a.RecalculateBounds();
            EXPECT_EQ(combined, BoundsBits(a.GetLocalAABB())) << "the folded box differs from a recalculation";
        }
}

// A transformed instance laid out as the result is copied and moved in one pass where its
// positions, normals and tangents sit at the start and the end of a vertex, whatever lies between
// (nothing, a colour, UV sets of two to four floats: one to five 16-byte runs). Every byte, the
// boxes and the sub-meshes must be what the channel-by-channel road gives: odd vertex counts and
// instances starting at odd vertices, NaN payloads, negative zeros and subnormals in every
// channel, a tangent w that is a signalling NaN, positions whose moved x is only zeros of both
// signs (the box's sign depends on the fold's order), and layouts and moves that take other
// roads (non-uniform scales renormalise after the copy, one to a length below the epsilon); with
// and without the processor's wide registers.
TEST_F(MeshCombinerTest, InstancesMovedWhileCopiedKeepTheBytesAndBoxBitsOfTheChannelByChannelRoad)
{
    const auto bits = [](uint32_t u)
    {
        float f;
        std::memcpy(&f, &u, sizeof(f));
        return f;
    };
    const float minusZero = bits(0x80000000u), quietNan = bits(0x7FC01234u), signallingNan = bits(0x7F800321u),
                subnormal = bits(0x00000123u);
    struct Layout
    {
        const char* name;
        bool normals, tangents, colors;
        int uvSets, uvComponents;
    };
    const Layout layouts[] = {
        {"positions, normals, tangents", true, true, false, 0, 2},
        {"and colours", true, true, true, 0, 2},
        {"and one UV set", true, true, false, 1, 2},
        {"and colours and one UV set", true, true, true, 1, 2},
        {"and colours and two UV sets", true, true, true, 2, 2},
        {"and colours and four wide UV sets", true, true, true, 4, 4},
        {"no tangents", true, false, true, 1, 2},
        {"no normals", false, true, true, 1, 2},
    };
    Matrix4x4f turned, scaled, stretched, squashed, mirrored, zeroMove;
    const Quaternionf turn = AxisAngleToQuaternion(Vector3f(0.36f, 0.48f, 0.8f), 1.1f);
    turned.SetTRS(Vector3f(3.25f, -1.5f, 0.125f), turn, Vector3f(1, 1, 1));
    scaled.SetTRS(Vector3f(-7, 2, 1), turn, Vector3f(0.75f, 0.75f, 0.75f));
    // Non-uniform scales renormalise normals and tangents; the second flattens z to nothing, so
    // directions along it come out shorter than the epsilon and become zero.
    stretched.SetTRS(Vector3f(0.5f, -2, 4), turn, Vector3f(1, 3, 0.5f));
    squashed.SetTRS(Vector3f(2, 0, -1), Quaternionf::identity, Vector3f(2, 1, 1e-7f));
    mirrored.SetTRS(Vector3f(1, 1, -1), turn, Vector3f(-1, 1, 1));
    // No turn and a move by negative zero: the moved x keeps the zeros' signs.
    zeroMove.SetTRS(Vector3f(minusZero, minusZero, minusZero), Quaternionf::identity, Vector3f(1, 1, 1));
    struct Move
    {
        const char* name;
        const Matrix4x4f* first;
        const Matrix4x4f* second;
    };
    const Move moves[] = {
        {"turned", &turned, &scaled},
        {"mirrored", &mirrored, &turned},
        {"zeros", &zeroMove, &zeroMove},
        {"non-uniform", &stretched, &squashed}};
    // Where the processor has 512-bit registers, the move takes them unless told not to.
    struct WideMoves
    {
        bool before = AllowWideVertexMoves(true);
        ~WideMoves() { AllowWideVertexMoves(before); }
    } restore;
    for (const bool wide : {true, false})
        for (const Layout& layout : layouts)
            for (const Move& move : moves)
                for (const uint32_t count : {1u, 2u, 3u, 5u, 8u, 13u})
                {
                    AllowWideVertexMoves(wide);
                    SCOPED_TRACE(testing::Message() << layout.name << ", " << move.name << ", " << count << " vertices"
                                                    << (wide ? ", wide moves allowed" : ""));
                    std::vector<Vector3f> p(count), n(count);
                    std::vector<Vector4f> t(count);
                    std::vector<ColorRGBA32> c(count);
                    std::vector<float> uv(size_t(count) * layout.uvComponents);
                    const float odd[] = {quietNan, minusZero, subnormal, -subnormal, 1e30f, -2.5f};
                    for (uint32_t i = 0; i < count; ++i)
                    {
                        const float f = float(i);
                        if (move.first == &zeroMove)
                            // Vertex 0 and vertex 3 differ: the fold's first and fourth pairs.
                            p[i] = Vector3f((0x0Eu >> (i % 8)) & 1u ? minusZero : 0.0f, minusZero, -0.5f - f);
                        else
                            p[i] =
                                Vector3f(0.3f * f - 1.1f, i == 2 ? quietNan : 2.7f - f, i == 4 ? subnormal : 0.9f * f);
                        // Under the zero move, normal 1's and tangent 4's x come out as negative zeros
                        // (the products with the other components are negative zeros too).
                        n[i] = Vector3f(odd[i % 6], -0.6f - 0.01f * f, i == 1 ? minusZero : -0.8f);
                        t[i] = Vector4f(i == 4 ? minusZero : 0.48f, odd[(i + 3) % 6], -0.36f * f,
                                        i % 3 == 0 ? signallingNan : (i % 3 == 1 ? minusZero : -1.0f));
                        c[i] = ColorRGBA32(uint8_t(17 * i), uint8_t(255 - i), uint8_t(3 + i), uint8_t(128 ^ i));
                        for (int k = 0; k < layout.uvComponents; ++k)
                            uv[size_t(i) * layout.uvComponents + k] = k == 1 ? odd[(i + k) % 6] : 0.125f * f - float(k);
                    }
                    Mesh& source = NewMesh("source");
                    source.SetVertices(p.data(), count);
                    if (layout.normals)
                        source.SetNormals(n.data(), count);
                    if (layout.tangents)
                        source.SetTangents(t.data(), count);
                    if (layout.colors)
                        source.SetColors(c.data(), count);
                    for (int set = 0; set < layout.uvSets; ++set)
                        source.SetUv(set, uv.data(), layout.uvComponents, count);
                    std::vector<uint16_t> indices;
                    for (uint16_t i = 0; i < count; ++i)
                        indices.insert(indices.end(), {i, i, uint16_t((i + 1) % count)});
                    source.SetIndices(indices.data(), static_cast<uint32_t>(indices.size()), 0, kPrimitiveTriangles);
                    // Two instances, so that the second starts at an odd vertex when the count is odd.
                    CombineInstances fast = {Instance(source, *move.first), Instance(source, *move.second)};
                    CombineInstances plain = fast;
                    for (CombineInstance& instance : plain)
                        instance.additionalStreams = &source;
                    // Targets that held other data: a block kept for reuse has stale bytes.
                    Mesh& a = Quad("a");
                    Mesh& b = Quad("b");
                    for (Mesh* m : {&a, &b})
                    {
                        const std::vector<ColorRGBA32> stale(4, ColorRGBA32(0xAB, 0xCD, 0xEF, 0x12));
                        m->SetColors(stale.data(), 4);
                    }
                    for (const bool merge : {true, false})
                    {
                        CombineMeshes(fast, a, merge, true);
                        CombineMeshes(plain, b, merge, true);
                        ASSERT_EQ(a.GetVertexCount(), 2 * count);
                        const Snapshot combined = Snapshot::Of(a);
                        EXPECT_TRUE(combined == Snapshot::Of(b))
                            << (merge ? "merged: " : "apart: ") << "the two roads differ";
                        // A recalculation folds both instances' vertices in one pass, so with zeros
                        // of both signs it may keep the other sign than the join of their boxes.
                        if (move.first == &zeroMove)
                            continue;
                        a.RecalculateBounds();
                        EXPECT_TRUE(combined == Snapshot::Of(a)) << "the folded bounds differ from a recalculation";
                    }
                }
}
