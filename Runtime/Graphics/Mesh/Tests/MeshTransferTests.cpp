// The mesh's stored form through every reader: round trips byte for byte, the clone bypass of
// compression, the older layouts (from small structs that write them), and the refusal of
// stored data that would lead the draw code outside its arrays.
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Graphics/Mesh/CompressedMesh.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/Testing/RecordingModules.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/Tests/SerializeTestHelpers.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace MeshTransferTesting
{
dynamic_array<uint8_t> Write(Object& object, TransferInstructionFlags flags = 0)
{
    dynamic_array<uint8_t> bytes;
    MemoryCacheWriter cacher(bytes);
    StreamedBinaryWrite<false> writer;
    CachedWriter& cache = writer.Init(flags, BuildTargetSelection::NoTarget());
    cache.InitWrite(cacher);
    object.VirtualRedirectTransfer(writer);
    cache.CompleteWriting();
    return bytes;
}

template<bool kSwap>
void StreamedRead(Object& object, const dynamic_array<uint8_t>& bytes, TransferInstructionFlags flags = 0)
{
    MemoryCacheReader cacher(bytes);
    StreamedBinaryRead<kSwap> reader(flags);
    CachedReader& cache = reader.GetCachedReader();
    cache.InitRead(cacher, 0, bytes.size());
    object.VirtualRedirectTransfer(reader);
    cache.End();
}

void TreeOf(Object& object, TypeTree& tree)
{
    ProxyTransfer proxy(tree, 0, &object, 0);
    object.VirtualRedirectTransfer(proxy);
}

void SafeRead(Object& object, const TypeTree& tree, const dynamic_array<uint8_t>& bytes,
              TransferInstructionFlags flags = 0)
{
    MemoryCacheReader cacher(bytes);
    SafeBinaryRead reader;
    CachedReader& cache = reader.Init(tree.Root(), 0, int64_t(bytes.size()), flags);
    cache.InitRead(cacher, 0, bytes.size());
    object.VirtualRedirectTransfer(reader);
    cache.End();
}

// ---- Older and hand-made layouts ----

// The vertex data's fields with the channel records as given.
struct StoredVertexData
{
    static const char* GetTypeString() { return "VertexData"; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool AllowTransferOptimization() { return false; }
    uint32_t mask = 0;
    uint32_t count = 0;
    std::vector<ChannelInfo> channels;
    std::vector<uint8_t> bytes;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(mask, "m_CurrentChannels", 1);
        transfer.Transfer(count, "m_VertexCount", 1);
        transfer.Transfer(channels, "m_Channels", 1);
        unsigned int size = static_cast<unsigned int>(bytes.size());
        transfer.TransferTypeless(&size, "m_DataSize", 1);
        transfer.TransferTypelessData(size, bytes.data());
    }
};

// The whole current layout with every field open, so a test can store what the mesh would not.
struct StoredMesh
{
    static const char* GetTypeString() { return "Mesh"; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool AllowTransferOptimization() { return false; }
    std::string name = "stored";
    std::vector<SubMesh> subMeshes;
    BlendShapeData shapes;
    uint8_t compression = 0;
    std::vector<uint8_t> indexBuffer;
    std::vector<BoneInfluence> skin;
    StoredVertexData vertexData;
    CompressedMesh compressed;
    int32_t usageFlags = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(8);
        transfer.Transfer(name, "m_Name");
        transfer.Align();
        transfer.Transfer(subMeshes, "m_SubMeshes", 1);
        transfer.Transfer(shapes, "m_Shapes", 1);
        std::vector<Matrix4x4f> bindPoses;
        std::vector<uint32_t> hashes;
        uint32_t root = 0;
        bool readable = true, keepVertices = false, keepIndices = false;
        transfer.Transfer(bindPoses, "m_BindPose", 1);
        transfer.Transfer(hashes, "m_BoneNameHashes", 1);
        transfer.Transfer(root, "m_RootBoneNameHash", 1);
        transfer.Transfer(compression, "m_MeshCompression", 1);
        transfer.Transfer(readable, "m_IsReadable", 1);
        transfer.Transfer(keepVertices, "m_KeepVertices", 1);
        transfer.Transfer(keepIndices, "m_KeepIndices", 1);
        transfer.Align();
        transfer.Transfer(indexBuffer, "m_IndexBuffer", 1);
        transfer.Align();
        transfer.Transfer(skin, "m_Skin", 1);
        transfer.Transfer(vertexData, "m_VertexData", 1);
        transfer.Align();
        transfer.Transfer(compressed, "m_CompressedMesh", 0);
        AABB bounds;
        transfer.Transfer(bounds, "m_LocalAABB", 1);
        transfer.Transfer(usageFlags, "m_MeshUsageFlags", 1);
        std::vector<uint8_t> convex, triangles;
        transfer.Transfer(convex, "m_BakedConvexCollisionMesh", 1);
        transfer.Align();
        transfer.Transfer(triangles, "m_BakedTriangleCollisionMesh", 1);
        transfer.Align();
    }
};

// A version 1 submesh: a strip flag instead of a topology.
struct SubMeshV1
{
    static const char* GetTypeString() { return "SubMesh"; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool AllowTransferOptimization() { return false; }
    uint32_t firstByte = 0, indexCount = 0, isTriStrip = 0, firstVertex = 0, vertexCount = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        TRANSFER(firstByte);
        TRANSFER(indexCount);
        TRANSFER(isTriStrip);
        TRANSFER(firstVertex);
        TRANSFER(vertexCount);
    }
};

// A version 5 mesh: six channel arrays instead of the vertex data.
struct MeshV5
{
    static const char* GetTypeString() { return "Mesh"; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool AllowTransferOptimization() { return false; }
    std::string name = "old";
    std::vector<SubMeshV1> subMeshes;
    std::vector<uint8_t> indexBuffer;
    std::vector<Vector3f> positions, normals;
    std::vector<Vector2f> uv0, uv1;
    std::vector<Vector4f> tangents;
    std::vector<ColorRGBA32> colors;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(5);
        transfer.Transfer(name, "m_Name");
        transfer.Align();
        transfer.Transfer(subMeshes, "m_SubMeshes");
        transfer.Transfer(indexBuffer, "m_IndexBuffer");
        transfer.Align();
        transfer.Transfer(positions, "m_Vertices");
        transfer.Transfer(uv0, "m_UV");
        transfer.Transfer(uv1, "m_UV1");
        transfer.Transfer(tangents, "m_Tangents");
        transfer.Transfer(normals, "m_Normals");
        transfer.Transfer(colors, "m_Colors");
    }
};

// A stream of the other byte order also holds its 16-bit indices and its vertex components
// reversed: the tree walk leaves those byte arrays alone, so they are turned here.
void SwapRawBlocks(const Mesh& source, dynamic_array<uint8_t>& swapped)
{
    const std::vector<uint8_t>& indices = source.GetSharedMeshData().GetIndexBuffer();
    auto at = std::search(swapped.begin(), swapped.end(), indices.begin(), indices.end());
    ASSERT_NE(at, swapped.end());
    for (size_t i = 0; i + 1 < indices.size(); i += 2)
        std::swap(at[i], at[i + 1]);
    const VertexData& vertices = source.GetVertexData();
    const uint8_t* block = vertices.GetDataPtr();
    at = std::search(swapped.begin(), swapped.end(), block, block + vertices.GetDataSize());
    ASSERT_NE(at, swapped.end());
    VertexData copy(vertices, vertices.GetChannelMask());
    copy.SwapEndianess();
    std::memcpy(&*at, copy.GetDataPtr(), copy.GetDataSize());
}

// Writes a layout struct and reads it into the mesh through its own type tree.
template<class Layout>
void ReadLayout(Layout& layout, Mesh& mesh, TransferInstructionFlags flags = 0)
{
    TypeTree tree;
    serialize_test::GenerateTree(layout, tree);
    const dynamic_array<uint8_t> bytes = serialize_test::WriteToBytes(layout);
    SafeRead(mesh, tree, bytes, flags);
}

class MeshTransferTest : public ::testing::Test
{
protected:
    void SetUp() override { ObjectModelTesting::StartObjectModel(&ObjectModelTesting::RegisterTestClasses); }
    void TearDown() override
    {
        SetIPhysics(nullptr);
        ObjectModelTesting::StopObjectModel();
    }
    Mesh& NewMesh()
    {
        return *static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    }
    // Two submeshes, skin, bind poses and a blend shape.
    Mesh& Sample()
    {
        Mesh& mesh = NewMesh();
        mesh.SetName("sample");
        const Vector3f positions[] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0.5f}, {-1, 1, 0}, {0, 2, 1}};
        const Vector3f normals[] = {{0, 0, 1}, {0.6f, 0, 0.8f}, {0, 0.6f, -0.8f}, {1, 0, 0}, {0, 1, 0}};
        const Vector2f uvs[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5f, 2}};
        const ColorRGBA32 colors[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 128}, {1, 2, 3, 4}, {9, 9, 9, 9}};
        mesh.SetVertices(positions, 5);
        mesh.SetNormals(normals, 5);
        mesh.SetUv(0, uvs, 5);
        mesh.SetColors(colors, 5);
        mesh.SetSubMeshCount(2);
        const uint32_t a[] = {0, 1, 2, 0, 2, 3}, b[] = {2, 3, 4};
        mesh.SetIndices(a, 6, 0, kPrimitiveTriangles);
        mesh.SetIndices(b, 3, 1, kPrimitiveTriangles);
        std::vector<BoneInfluence> skin(5, BoneInfluence{{0.75f, 0.25f, 0, 0}, {0, 1, 0, 0}});
        mesh.SetBoneWeights(skin.data(), 5);
        const Matrix4x4f poses[2] = {Matrix4x4f::identity, Matrix4x4f::identity};
        mesh.SetBindposes(poses, 2);
        mesh.SetBoneNameHashes({11, 22});
        const Vector3f deltas[5] = {{0, 0, 1}, {}, {}, {}, {0, 1, 0}};
        AddBlendShapeFrame(mesh.GetWritableBlendShapeData(), "smile", 100.0f, deltas, nullptr, nullptr, 5);
        return mesh;
    }
    // The vertex bytes of a mesh, for comparing layouts and contents at once.
    static std::vector<uint8_t> VertexBytes(const Mesh& mesh)
    {
        const VertexData& v = mesh.GetVertexData();
        return std::vector<uint8_t>(v.GetDataPtr(), v.GetDataPtr() + v.GetDataSize());
    }
    static std::vector<uint8_t> Plain(const dynamic_array<uint8_t>& bytes)
    {
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }
    // A stored mesh of three vertices (positions only) and one triangle.
    static StoredMesh Triangle()
    {
        StoredMesh stored;
        stored.vertexData.mask = 1;
        stored.vertexData.count = 3;
        stored.vertexData.channels.assign(8, ChannelInfo());
        stored.vertexData.channels[0] = {0, 0, kChannelFormatFloat, 3};
        const float p[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        stored.vertexData.bytes.resize(sizeof(p));
        std::memcpy(stored.vertexData.bytes.data(), p, sizeof(p));
        const uint16_t indices[3] = {0, 1, 2};
        stored.indexBuffer.resize(6);
        std::memcpy(stored.indexBuffer.data(), indices, 6);
        SubMesh sub;
        sub.indexCount = 3;
        sub.vertexCount = 3;
        stored.subMeshes.push_back(sub);
        return stored;
    }
};
} // namespace MeshTransferTesting

using namespace MeshTransferTesting;

TEST_F(MeshTransferTest, EveryReaderGivesTheWrittenMeshBackByteForByte)
{
    Mesh& source = Sample();
    const dynamic_array<uint8_t> bytes = Write(source);
    TypeTree tree;
    TreeOf(source, tree);
    dynamic_array<uint8_t> swapped = bytes;
    ASSERT_EQ(serialize_test::SwapStreamByTree(tree.Root(), swapped, 0), swapped.size());
    SwapRawBlocks(source, swapped);

    const std::function<void(Mesh&)> readers[] = {
        [&](Mesh& m) { StreamedRead<false>(m, bytes); },
        [&](Mesh& m) { StreamedRead<true>(m, swapped); },
        [&](Mesh& m) { SafeRead(m, tree, bytes); },
        [&](Mesh& m) { SafeRead(m, tree, swapped, kSwapEndianess); },
    };
    for (size_t i = 0; i < std::size(readers); ++i)
    {
        Mesh& read = NewMesh();
        CapturedLog log;
        readers[i](read);
        EXPECT_EQ(log.Text(), "") << i;
        EXPECT_EQ(Plain(Write(read)), Plain(bytes)) << i;
        EXPECT_EQ(VertexBytes(read), VertexBytes(source)) << i;
        EXPECT_EQ(read.GetSubMeshCount(), 2) << i;
        EXPECT_EQ(read.GetBoneWeights().size(), 5u) << i;
        EXPECT_EQ(read.GetBlendShapeData().channels.size(), 1u) << i;
        EXPECT_EQ(std::string(read.GetName()), "sample") << i;
    }
}

TEST_F(MeshTransferTest, TheTypeTreeListsTheFieldsInStoredOrder)
{
    TypeTree tree;
    TreeOf(Sample(), tree);
    const TypeTreeIterator root = tree.Root();
    EXPECT_STREQ(root.Type(), "Mesh");
    EXPECT_EQ(root.GetNode().m_Version, 8);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"m_Name", "string"},
        {"m_SubMeshes", "vector"},
        {"m_Shapes", "BlendShapeData"},
        {"m_BindPose", "vector"},
        {"m_BoneNameHashes", "vector"},
        {"m_RootBoneNameHash", "unsigned int"},
        {"m_MeshCompression", "UInt8"},
        {"m_IsReadable", "bool"},
        {"m_KeepVertices", "bool"},
        {"m_KeepIndices", "bool"},
        {"m_IndexBuffer", "vector"},
        {"m_Skin", "vector"},
        {"m_VertexData", "VertexData"},
        {"m_CompressedMesh", "CompressedMesh"},
        {"m_LocalAABB", "AABB"},
        {"m_MeshUsageFlags", "int"},
        {"m_BakedConvexCollisionMesh", "vector"},
        {"m_BakedTriangleCollisionMesh", "vector"},
    };
    std::vector<std::pair<std::string, std::string>> fields;
    for (TypeTreeIterator child = root.Children(); child; child = child.Next())
        fields.emplace_back(child.Name(), child.Type());
    EXPECT_EQ(fields, expected);
    // The element records keep their own type names and versions.
    const std::string described = serialize_test::Describe(tree);
    for (const char* piece :
         {"data SubMesh", "data MeshBlendShape", "data MeshBlendShapeChannel", "data BlendShapeVertex",
          "data BoneInfluence", "m_Vertices PackedBitVector", "m_UVInfo unsigned int"})
        EXPECT_NE(described.find(piece), std::string::npos) << piece;
}

TEST_F(MeshTransferTest, CloningBypassesCompressionAndAStoredWritePacks)
{
    Mesh& source = Sample();
    source.SetMeshCompression(2);
    Mesh& clone = NewMesh();
    StreamedRead<false>(clone, Write(source, kIsCloningObject), kIsCloningObject);
    EXPECT_EQ(VertexBytes(clone), VertexBytes(source));
    EXPECT_EQ(clone.GetMeshCompression(), 2);

    // Without the flag the ordinary fields are stored empty and the data travels packed.
    Mesh& packedSource = Sample();
    packedSource.SetMeshCompression(2);
    TypeTree tree;
    TreeOf(packedSource, tree);
    const dynamic_array<uint8_t> bytes = Write(packedSource);
    StoredMesh view;
    SafeRead(NewMesh(), tree, bytes); // the mesh reads it too, below
    MemoryCacheReader cacher(bytes);
    SafeBinaryRead reader;
    CachedReader& cache = reader.Init(tree.Root(), 0, int64_t(bytes.size()), 0);
    cache.InitRead(cacher, 0, bytes.size());
    reader.TransferWithTypeString(view, "Base", "Mesh");
    cache.End();
    EXPECT_TRUE(view.indexBuffer.empty());
    EXPECT_TRUE(view.skin.empty());
    EXPECT_EQ(view.vertexData.count, 0u);
    EXPECT_EQ(view.compressed.m_Vertices.m_NumItems, 15u);
    EXPECT_EQ(view.compressed.m_Triangles.m_NumItems, 9u);

    Mesh& read = NewMesh();
    CapturedLog log;
    StreamedRead<false>(read, bytes);
    EXPECT_EQ(log.Text(), "");
    EXPECT_EQ(read.GetVertexCount(), 5u);
    EXPECT_EQ(read.GetSharedMeshData().GetIndices(), source.GetSharedMeshData().GetIndices());
    EXPECT_EQ(read.GetBoneWeights().size(), 5u);
}

TEST_F(MeshTransferTest, UncompressedDataWinsOverPackedDataStoredBesideIt)
{
    StoredMesh stored = Triangle();
    Mesh& other = Sample();
    stored.compressed.Compress(other, CompressedMesh::GetQuality(1));
    Mesh& read = NewMesh();
    CapturedLog log;
    ReadLayout(stored, read);
    EXPECT_EQ(log.Text(), "");
    EXPECT_EQ(read.GetVertexCount(), 3u);
    EXPECT_EQ(read.GetSharedMeshData().GetIndexByteCount(), 6u);
}

TEST_F(MeshTransferTest, AVersionFiveMeshReadsItsSixArrays)
{
    MeshV5 old;
    old.positions.assign(10, Vector3f(1, 2, 3));
    old.normals.assign(10, Vector3f(0, 0, 1));
    old.colors.assign(4, ColorRGBA32(10, 20, 30, 40));
    SubMeshV1 strip;
    strip.indexCount = 4;
    strip.isTriStrip = 5;
    strip.vertexCount = 10;
    old.subMeshes.push_back(strip);
    const uint16_t indices[4] = {0, 1, 2, 3};
    old.indexBuffer.resize(8);
    std::memcpy(old.indexBuffer.data(), indices, 8);
    Mesh& read = NewMesh();
    CapturedLog log;
    ReadLayout(old, read);
    EXPECT_EQ(log.Text(), "");
    EXPECT_EQ(read.GetAvailableChannels(), 0x07u);
    ASSERT_EQ(read.GetVertexCount(), 10u);
    EXPECT_EQ(read.GetSubMesh(0).topology, kPrimitiveTriangleStrip);
    std::vector<ColorRGBA32> colors(10);
    read.ExtractColorArray(colors.data());
    EXPECT_EQ(colors[3], ColorRGBA32(10, 20, 30, 40));
    // The rest keeps what the resize left: a new channel is zero.
    EXPECT_EQ(colors[4], ColorRGBA32(0, 0, 0, 0));
    std::vector<Vector3f> positions(10);
    read.ExtractVertexArray(positions.data());
    EXPECT_EQ(positions[9], Vector3f(1, 2, 3));
}

TEST_F(MeshTransferTest, SubMeshStripFlagsOfVersionOne)
{
    const struct
    {
        uint32_t isTriStrip;
        GfxPrimitiveType topology;
    } cases[] = {{0, kPrimitiveTriangles}, {1, kPrimitiveTriangleStrip}, {5, kPrimitiveTriangleStrip}};
    for (const auto& c : cases)
    {
        MeshV5 old;
        old.positions.assign(3, Vector3f(0, 0, 0));
        SubMeshV1 sub;
        sub.isTriStrip = c.isTriStrip;
        old.subMeshes.push_back(sub);
        Mesh& read = NewMesh();
        ReadLayout(old, read);
        EXPECT_EQ(read.GetSubMesh(0).topology, c.topology) << c.isTriStrip;
    }
}

TEST_F(MeshTransferTest, ChannelRecordCounts)
{
    // Six records: the sixth is the tangent; uv2 and uv3 stay empty.
    StoredMesh six = Triangle();
    six.vertexData.mask = 0x81;
    six.vertexData.channels.assign(6, ChannelInfo());
    six.vertexData.channels[0] = {0, 0, kChannelFormatFloat, 3};
    six.vertexData.channels[5] = {0, 12, kChannelFormatFloat, 4};
    six.vertexData.bytes.assign(3 * 28, 0);
    Mesh& read = NewMesh();
    CapturedLog log;
    ReadLayout(six, read);
    EXPECT_EQ(log.Text(), "");
    EXPECT_EQ(read.GetVertexData().GetChannel(kShaderChannelTangent).dimension, 4);
    EXPECT_EQ(read.GetVertexData().GetChannel(kShaderChannelTexCoord2).dimension, 0);
    EXPECT_EQ(read.GetVertexData().GetChannel(kShaderChannelTexCoord3).dimension, 0);

    StoredMesh seven = Triangle();
    seven.vertexData.channels.resize(7);
    Mesh& refused = NewMesh();
    log.Clear();
    ReadLayout(seven, refused);
    EXPECT_EQ(log.Count("Unknown shader channel count"), 1u);
    EXPECT_EQ(refused.GetVertexCount(), 0u);
}

TEST_F(MeshTransferTest, BrokenStoredDataGivesOneErrorAndAnEmptyMesh)
{
    const struct
    {
        const char* name;
        std::function<void(StoredMesh&)> breaks;
    } cases[] = {
        {"stream index 9", [](StoredMesh& s) { s.vertexData.channels[0].stream = 9; }},
        {"dimension 200", [](StoredMesh& s) { s.vertexData.channels[0].dimension = 200; }},
        {"submesh past the buffer", [](StoredMesh& s) { s.subMeshes[0].firstByte = 2; }},
        {"index past the vertices", [](StoredMesh& s) { s.indexBuffer[2] = 3; }},
        {"topology 6", [](StoredMesh& s) { s.subMeshes[0].topology = static_cast<GfxPrimitiveType>(6); }},
        {"skin of two", [](StoredMesh& s) { s.skin.resize(2); }},
        {"blend index past the vertices",
         [](StoredMesh& s)
         {
             s.shapes.vertices.resize(1);
             s.shapes.vertices[0].index = 3;
         }},
        {"blend frame past its vertices",
         [](StoredMesh& s)
         {
             s.shapes.shapes.resize(1);
             s.shapes.shapes[0].vertexCount = 1;
         }},
        {"blend channel past its frames",
         [](StoredMesh& s)
         {
             s.shapes.channels.resize(1);
             s.shapes.channels[0].frameCount = 1;
         }},
        {"truncated packed data",
         [](StoredMesh& s)
         {
             s.compression = 1;
             s.compressed.m_Vertices.m_NumItems = 9;
             s.compressed.m_Vertices.m_BitSize = 8;
             s.compressed.m_Vertices.m_Data.resize_initialized(4, 0);
         }},
        {"packed bit size 40",
         [](StoredMesh& s)
         {
             s.compression = 1;
             s.compressed.m_Triangles.m_NumItems = 3;
             s.compressed.m_Triangles.m_BitSize = 40;
             s.compressed.m_Triangles.m_Data.resize_initialized(15, 0);
         }},
    };
    for (const auto& c : cases)
    {
        StoredMesh stored = Triangle();
        c.breaks(stored);
        Mesh& read = Sample();
        CapturedLog log;
        ReadLayout(stored, read);
        EXPECT_EQ(log.Entries(), 1u) << c.name << ": " << log.Text();
        EXPECT_EQ(read.GetVertexCount(), 0u) << c.name;
        ASSERT_EQ(read.GetSubMeshCount(), 1) << c.name;
        EXPECT_EQ(read.GetSubMesh(0).indexCount, 0u) << c.name;
        EXPECT_TRUE(read.GetBoneWeights().empty()) << c.name;
        EXPECT_TRUE(read.GetBlendShapeData().vertices.empty()) << c.name;
        // An empty mesh still writes.
        EXPECT_FALSE(Write(read).empty()) << c.name;
    }
    // The mesh and the check are named.
    StoredMesh stored = Triangle();
    stored.indexBuffer[2] = 3;
    Mesh& read = NewMesh();
    read.SetName("broken");
    CapturedLog log;
    ReadLayout(stored, read);
    EXPECT_TRUE(log.Contains("Mesh 'stored' refused: an index is not below the vertex count")) << log.Text();
}

// ---- Shared physics meshes ----

TEST_F(MeshTransferTest, UsageFlagsPrepareSharedPhysicsMeshesAtTheThreadedLoad)
{
    std::vector<std::string> journal;
    RecordingPhysics physics(&journal);
    SetIPhysics(&physics);
    const struct
    {
        int32_t flags;
        bool triangle, convex;
    } cases[] = {{0, false, false}, {2, false, true}, {4, true, false}, {6, true, true}};
    for (const auto& c : cases)
    {
        StoredMesh stored = Triangle();
        stored.usageFlags = c.flags;
        Mesh& read = NewMesh();
        ReadLayout(stored, read);
        read.AwakeFromLoadThreaded();
        EXPECT_EQ(read.GetCollisionMeshData().PeekSharedTriangleMesh() != nullptr, c.triangle) << c.flags;
        EXPECT_EQ(read.GetCollisionMeshData().PeekSharedConvexMesh() != nullptr, c.convex) << c.flags;
    }
}

TEST_F(MeshTransferTest, GeometryChangesMarkSharedPhysicsMeshesOnlyOnceTheyExist)
{
    RecordingPhysics physics;
    SetIPhysics(&physics);
    Mesh& mesh = Sample();
    const Vector3f moved[5] = {};
    mesh.SetVertices(moved, 5);
    EXPECT_FALSE(mesh.GetCollisionMeshData().HasVertexDataChanged());
    ASSERT_NE(mesh.GetSharedPxMesh(), nullptr);
    mesh.SetVertices(moved, 5);
    EXPECT_TRUE(mesh.GetCollisionMeshData().HasVertexDataChanged());
}

TEST_F(MeshTransferTest, ReleasesGoTriangleFirstAtCleanUpAndAtARead)
{
    std::vector<std::string> journal;
    RecordingPhysics physics(&journal);
    SetIPhysics(&physics);
    Mesh& mesh = Sample();
    mesh.GetSharedPxConvexMesh(); // handle 1
    mesh.GetSharedPxMesh();       // handle 2
    journal.clear();
    StoredMesh stored = Triangle();
    ReadLayout(stored, mesh);
    EXPECT_EQ(journal, (std::vector<std::string>{"physics ReleaseNxTriangleMesh 2", "physics ReleaseNxConvexMesh 1"}));
    EXPECT_EQ(mesh.GetCollisionMeshData().PeekSharedConvexMesh(), nullptr);

    mesh.GetSharedPxConvexMesh(); // 3
    mesh.GetSharedPxMesh();       // 4
    journal.clear();
    DestroySingleObject(&mesh);
    EXPECT_EQ(journal, (std::vector<std::string>{"physics ReleaseNxTriangleMesh 4", "physics ReleaseNxConvexMesh 3"}));
}

TEST_F(MeshTransferTest, WithoutAPhysicsModuleNoPhysicsMeshIsMade)
{
    Mesh& mesh = Sample();
    mesh.SetMeshUsageFlags(6);
    mesh.AwakeFromLoadThreaded();
    EXPECT_EQ(mesh.GetSharedPxMesh(), nullptr);
    EXPECT_EQ(mesh.GetSharedPxConvexMesh(), nullptr);
}
