// The mesh's device side on the recording device: what each upload sends (mode, label, size,
// flags and bytes), what a re-upload leaves alone, the release of the CPU copy, draw buffers
// with an additional-streams mesh, render-node snapshots across re-uploads, and that every
// device buffer is deleted exactly once.
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderingData.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/SharedMeshRenderingData.h"
#include "Runtime/Shaders/GraphicsCaps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace MeshUploadTesting
{
// Turns a channel number into its mask bit, so channel 3 gives 8. The number has to stay within 0
// to 31, the width of the mask; masks for several channels are joined with |.
constexpr uint32_t Bit(int channel)
{
    return 1u << channel;
}

// Each test runs with a fresh object model and a recording device installed as the current one.
// Meshes upload to that device, and the tests then read its journal of calls, its list of updates
// with their bytes, and the numbers of the buffers it deleted.
class MeshUploadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The object model has to be running before a test can produce a mesh, and the device has
        // to be current before a mesh uploads.
        ObjectModelTesting::StartObjectModel(&ObjectModelTesting::RegisterTestClasses);
        device = std::make_unique<RecordingGfxDevice>();
        SetGfxDevice(device.get());
    }
    void TearDown() override
    {
        // Meshes go first, while the device that made their buffers is still the current one.
        ObjectModelTesting::StopObjectModel();
        // The global pointer is cleared before the device is destroyed, so it does not dangle
        // between tests.
        SetGfxDevice(nullptr);
        device.reset();
    }

    // The name matters to the journal: it comes back in the SetBufferName calls, which is why the
    // expected lists say "quad".
    static Mesh& NewMesh(const char* name = "quad")
    {
        auto& mesh = *static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        mesh.SetName(name);
        return mesh;
    }

    // Four corners with colours, one submesh of the topology over indices 0 1 2 3 (quads) or
    // two triangles.
    static Mesh& Quad(GfxPrimitiveType topology = kPrimitiveTriangles)
    {
        // Each vertex takes 16 bytes, 12 for the position and 4 for the colour, so the vertex
        // block is 64 bytes. The expected sizes and strides in the tests follow from this layout.
        Mesh& mesh = NewMesh();
        const Vector3f p[4] = {Vector3f(-1, -1, 0), Vector3f(1, -1, 0), Vector3f(1, 1, 0), Vector3f(-1, 1, 0)};
        const ColorRGBA32 c[4] = {ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 255, 0, 255), ColorRGBA32(0, 0, 255, 255),
                                  ColorRGBA32(9, 9, 9, 255)};
        mesh.SetVertices(p, 4);
        mesh.SetColors(c, 4);
        if (topology == kPrimitiveQuads)
        {
            const uint16_t q[4] = {0, 1, 2, 3};
            mesh.SetIndices(q, 4, 0, kPrimitiveQuads);
        }
        else
        {
            const uint16_t t[6] = {0, 1, 2, 0, 2, 3};
            mesh.SetIndices(t, 6, 0, kPrimitiveTriangles);
        }
        return mesh;
    }

    // The journal without the data checksums (the bytes are compared through the updates).
    std::vector<std::string> Calls() const
    {
        std::vector<std::string> out;
        // Each call is taken by value, so cutting its tail leaves the device's own journal
        // untouched. Calls without the marker pass through whole.
        for (std::string call : device->Calls())
        {
            const size_t at = call.find(" data size ");
            if (at != std::string::npos)
                call.erase(at);
            out.push_back(call);
        }
        return out;
    }

    static std::vector<uint8_t> Bytes(const void* data, size_t size)
    {
        const auto* p = static_cast<const uint8_t*>(data);
        return std::vector<uint8_t>(p, p + size);
    }

    // The cast is unchecked, so it holds only for buffers made by a RecordingGfxDevice.
    static const RecordingGfxBuffer& Recorded(const GfxBuffer* buffer)
    {
        return *static_cast<const RecordingGfxBuffer*>(buffer);
    }

    // Owned here, while SetGfxDevice is given the bare pointer. Replacing the device therefore
    // needs another SetGfxDevice call.
    std::unique_ptr<RecordingGfxDevice> device;
};

// ---- What an upload sends ----

TEST_F(MeshUploadTest, EachUploadSendsWhatChangedWithTheMeshsModeAndFlags)
{
    struct Case
    {
        const char* name;
        // Called inside the loop rather than when the table is built, so each mesh is made while
        // its own case's device is current.
        std::function<Mesh&()> make;
        // Runs after the first upload; the journal is cleared before it.
        std::function<void(Mesh&)> change;
        std::vector<std::string> calls;
        // Per update: buffer number, mode, size, flags.
        std::vector<std::array<size_t, 4>> updates;
    };
    // Sizes follow from the layout: 4 vertices of 16 bytes give 64, and 6 indices of 2 bytes give
    // 12. The quads mesh sends 4 indices plus 6 for the two triangles, 10 in all, hence 20 bytes.
    // That is also the one update with flags 0, because its bytes are a combined copy and not the
    // mesh's own block.
    const std::vector<Case> cases = {
        {"a triangle mesh uploads both buffers sharing the mesh's bytes",
         []() -> Mesh& { return Quad(); },
         nullptr,
         {"CreateVertexBuffer", "UpdateBuffer vertex mode 0 size 64", "SetBufferName vertex quad", "CreateIndexBuffer",
          "UpdateBuffer index mode 0 size 12", "SetBufferName index quad", "ReleaseSharedMeshData"},
         {{1, 0, 64, 1}, {2, 0, 12, 1}}},
        {"a quads mesh uploads its indices and their triangle form, copied",
         []() -> Mesh& { return Quad(kPrimitiveQuads); },
         nullptr,
         {"CreateVertexBuffer", "UpdateBuffer vertex mode 0 size 64", "SetBufferName vertex quad", "CreateIndexBuffer",
          "UpdateBuffer index mode 0 size 20", "SetBufferName index quad", "ReleaseSharedMeshData"},
         {{1, 0, 64, 1}, {2, 0, 20, 0}}},
        {"new colours re-upload the vertex buffer in place and leave the indices alone",
         []() -> Mesh& { return Quad(); },
         [](Mesh& mesh)
         {
             // Zeroed colours keep the format and the vertex count, so the size stays at 64 and no
             // CreateVertexBuffer is expected.
             const ColorRGBA32 c[4] = {};
             mesh.SetColors(c, 4);
         },
         {"UpdateBuffer vertex mode 0 size 64", "SetBufferName vertex quad", "ReleaseSharedMeshData"},
         {{1, 0, 64, 1}}},
        {"a dynamic mesh uploads every later change in the dynamic mode",
         []() -> Mesh& { return Quad(); },
         [](Mesh& mesh)
         {
             // The first upload has already gone out in mode 0, and both later updates must use
             // mode 1. Normals add 12 bytes to a vertex, so 4 vertices of 28 bytes make 112, and 3
             // indices make 6. The buffers keep numbers 1 and 2 although both sizes change.
             mesh.MarkDynamic();
             const uint16_t t[3] = {0, 1, 2};
             mesh.SetIndices(t, 3, 0, kPrimitiveTriangles);
             mesh.RecalculateNormals();
         },
         {"UpdateBuffer vertex mode 1 size 112", "SetBufferName vertex quad", "UpdateBuffer index mode 1 size 6",
          "SetBufferName index quad", "ReleaseSharedMeshData"},
         {{1, 1, 112, 1}, {2, 1, 6, 1}}},
        {"a mesh without indices uploads no index buffer",
         []() -> Mesh&
         {
             // Positions alone take 12 bytes a vertex, 36 for three. Their values are irrelevant
             // here, so zeros will do.
             Mesh& mesh = NewMesh();
             const Vector3f p[3] = {};
             mesh.SetVertices(p, 3);
             return mesh;
         },
         nullptr,
         {"CreateVertexBuffer", "UpdateBuffer vertex mode 0 size 36", "SetBufferName vertex quad",
          "ReleaseSharedMeshData"},
         {{1, 0, 36, 1}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh& mesh = c.make();
        mesh.CreateMesh();
        if (c.change)
        {
            // Drops what the first upload recorded, so that only the effect of the change is
            // compared. The journal and the update list are separate and both need clearing.
            device->ClearCalls();
            device->bufferUpdates.clear();
            c.change(mesh);
            mesh.CreateMesh();
        }
        EXPECT_EQ(Calls(), c.calls);
        // Fatal on a mismatch, because the loop below indexes both lists by the same counter.
        ASSERT_EQ(device->bufferUpdates.size(), c.updates.size());
        for (size_t i = 0; i < c.updates.size(); ++i)
        {
            const RecordedBufferUpdate& u = device->bufferUpdates[i];
            EXPECT_EQ(size_t(u.buffer), c.updates[i][0]) << i;
            EXPECT_EQ(size_t(u.mode), c.updates[i][1]) << i;
            EXPECT_EQ(u.size, c.updates[i][2]) << i;
            EXPECT_EQ(u.flags, c.updates[i][3]) << i;
            EXPECT_EQ(u.label, kGfxBufferLabelDefault) << i;
        }
        // The vertex bytes are the mesh's block as it is.
        const VertexData& v = mesh.GetVertexData();
        // Update 0 is the vertex upload in every case, since each expected list sends the vertex
        // buffer before any index buffer.
        EXPECT_EQ(device->bufferUpdates[0].bytes, Bytes(v.GetDataPtr(), v.GetDataSize()));
        // The two lowest state bits must be clear once CreateMesh has done its work.
        EXPECT_EQ(mesh.GetStateBits() & 3, 0);
        // The mesh goes before its device is replaced, because its buffers belong to that device.
        DestroySingleObject(&mesh);
        device->ClearCalls();
        device->bufferUpdates.clear();
        // A new device starts numbering its buffers again, which lets every case expect 1 for the
        // vertex buffer and 2 for the index buffer. The assignment destroys the old device, so the
        // new one must be made current before the next mesh is built.
        device = std::make_unique<RecordingGfxDevice>();
        SetGfxDevice(device.get());
    }
}

TEST_F(MeshUploadTest, QuadsAreUploadedWithTheirTriangleFormAndDrawnFromIt)
{
    Mesh& mesh = Quad(kPrimitiveQuads);
    MeshBuffers buffers;
    ASSERT_TRUE(mesh.GetMeshBuffers(buffers, Bit(kShaderChannelVertex)));
    // The four quad indices come first and stay as given; the triangles 0 1 2 and 0 2 3 follow in
    // the same buffer.
    const uint16_t expected[10] = {0, 1, 2, 3, 0, 1, 2, 0, 2, 3};
    EXPECT_EQ(Recorded(buffers.indexBuffer).bytes, Bytes(expected, sizeof(expected)));
    // The draw range skips the quad indices: 4 indices of 2 bytes put the first triangle index at
    // byte 8, and the 6 that follow are drawn as a triangle list.
    const DrawBuffersRange range = mesh.GetSubMeshDrawBuffersRange(0, false);
    EXPECT_EQ(range.topology, kPrimitiveTriangles);
    EXPECT_EQ(range.firstIndexByte, 8u);
    EXPECT_EQ(range.indexCount, 6u);
}

TEST_F(MeshUploadTest, TheLabelFollowsTheSecondUsageHint)
{
    Mesh& mesh = Quad();
    // Set before the first upload, so that even this one goes out in dynamic mode, unlike a mesh
    // marked after it has been uploaded. The label must not move with the mode.
    mesh.MarkDynamic();
    mesh.CreateMesh();
    for (const RecordedBufferUpdate& u : device->bufferUpdates)
    {
        EXPECT_EQ(u.mode, kGfxBufferModeDynamic);
        EXPECT_EQ(u.label, kGfxBufferLabelDefault) << "nothing here sets the second hint";
    }
}

// ---- Releasing the CPU copy ----

TEST_F(MeshUploadTest, ANonReadableMeshGivesUpItsCpuCopyAfterLoadingUnlessKeptAndStillDraws)
{
    // The three flags after the name are the set-up; the last two say which CPU data must still be
    // there after loading.
    struct Case
    {
        const char* name;
        bool readable;
        bool keepIndices;
        bool skin;
        bool vertexBlockStays;
        bool indicesStay;
    };
    // Keeping the indices saves only the indices, whereas a skin or the readable flag saves the
    // vertex block as well.
    const Case cases[] = {
        {"not readable, nothing kept", false, false, false, false, false},
        {"not readable, indices kept", false, true, false, false, true},
        {"not readable with a skin", false, false, true, true, true},
        {"readable", true, false, false, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh& mesh = Quad();
        mesh.SetIsReadable(c.readable);
        mesh.SetKeepIndices(c.keepIndices);
        if (c.skin)
        {
            // One full weight on bone 0 for every vertex is enough to make the mesh count as
            // skinned.
            BoneInfluence skin[4] = {};
            for (BoneInfluence& b : skin)
                b.weight[0] = 1;
            mesh.SetBoneWeights(skin, 4);
        }
        // Loading both uploads the mesh and drops the copy, so the readable, keep and skin
        // settings have to be in place before this call.
        mesh.AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_EQ(mesh.GetVertexData().GetDataPtr() != nullptr, c.vertexBlockStays);
        EXPECT_EQ(mesh.GetSharedMeshData().GetIndexByteCount() != 0, c.indicesStay);
        EXPECT_EQ(mesh.GetVertexCount(), 4u) << "the layout and counts stay";
        EXPECT_EQ(mesh.GetSubMesh(0).indexCount, 6u);

        // From here the journal may hold nothing but the draw. An upload at this point would have
        // to read vertex data that some of the cases no longer have.
        device->ClearCalls();
        ChannelAssigns channels;
        channels.Bind(kShaderChannelVertex, 0);
        DrawUtil::DrawMeshRaw(channels, mesh, 0);
        EXPECT_EQ(Calls(),
                  (std::vector<std::string>{"DrawBuffers firstIndexByte 0 indexCount 6 baseVertex 0 vertexCount 4"}));
        DestroySingleObject(&mesh);
    }
}

TEST_F(MeshUploadTest, AChangeAfterTheCopyWasGivenUpReadsNothingAndKeepsTheDeviceCopy)
{
    Mesh& mesh = Quad();
    mesh.SetIsReadable(false);
    mesh.AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_EQ(mesh.GetVertexData().GetDataPtr(), nullptr);
    MeshBuffers before;
    ASSERT_TRUE(mesh.GetMeshBuffers(before, Bit(kShaderChannelVertex)));
    // Copied out by value, because the buffer object is expected to stay the same and a reference
    // would compare its bytes with themselves.
    const std::vector<uint8_t> vertexBytes = Recorded(before.vertexStreams[0].buffer).bytes;

    device->ClearCalls();
    // Marks colours as changed although there is no vertex block left to send. The request for
    // buffers must then succeed with the old ones, and the journal must show no UpdateBuffer.
    mesh.SetChannelsDirty(Bit(kShaderChannelColor), true);
    MeshBuffers after;
    ASSERT_TRUE(mesh.GetMeshBuffers(after, Bit(kShaderChannelVertex)));
    EXPECT_EQ(Calls(), std::vector<std::string>{"ReleaseSharedMeshData"});
    EXPECT_EQ(after.indexBuffer, before.indexBuffer);
    EXPECT_EQ(after.vertexStreams[0].buffer, before.vertexStreams[0].buffer);
    EXPECT_EQ(Recorded(after.vertexStreams[0].buffer).bytes, vertexBytes);
}

// ---- Draw buffers ----

TEST_F(MeshUploadTest, AnAdditionalStreamsMeshAddsItsStreamAndKeysTheDeclarationByItsFormat)
{
    Mesh& main = Quad();
    // Without colours the main mesh has positions only, which gives stream 0 its stride of 12.
    main.SetColors(static_cast<const ColorRGBA32*>(nullptr), 0);
    Mesh& extra = NewMesh("extra");
    // The extra mesh holds nothing but one set of texture coordinates, two floats or 8 bytes a
    // vertex.
    extra.ResizeVertices(4, Bit(kShaderChannelTexCoord0));
    const Vector2f uv[4] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1)};
    extra.SetUv(0, uv, 4);
    MeshBuffers own;
    const uint32_t required = Bit(kShaderChannelVertex) | Bit(kShaderChannelTexCoord0);
    // Asking the extra mesh directly gives the buffer that must turn up again as stream 1 of the
    // main mesh.
    ASSERT_TRUE(extra.GetMeshBuffers(own, Bit(kShaderChannelTexCoord0)));

    MeshBuffers buffers;
    ASSERT_TRUE(main.GetMeshBuffers(buffers, required, &extra));
    ASSERT_EQ(buffers.vertexStreamCount, 2);
    EXPECT_EQ(buffers.vertexStreams[0].stride, 12u);
    EXPECT_EQ(buffers.vertexStreams[1].buffer, own.vertexStreams[0].buffer);
    EXPECT_EQ(buffers.vertexStreams[1].stride, 8u);
    MeshVertexFormat* mainFormat = main.GetSharedMeshRenderingData().GetVertexFormat();
    MeshVertexFormat* extraFormat = extra.GetSharedMeshRenderingData().GetVertexFormat();
    ASSERT_NE(mainFormat, extraFormat);
    // The declarations are compared by pointer, so the same pair of formats has to return the same
    // object each time. Leaving out the extra format must give a different one, since the main
    // mesh has no texture coordinates of its own.
    EXPECT_EQ(buffers.vertexDecl, mainFormat->GetVertexDeclaration(required, extraFormat));
    EXPECT_NE(buffers.vertexDecl, mainFormat->GetVertexDeclaration(required, nullptr));
}

TEST_F(MeshUploadTest, KeepAppendsTheStreamsAfterThoseAlreadyGiven)
{
    Mesh& mesh = Quad();
    MeshBuffers buffers;
    GfxBuffer* other = device->CreateVertexBuffer();
    // A stream placed by the caller, with a stride no mesh here uses, so overwriting it would
    // show.
    buffers.vertexStreams[0] = {other, 20};
    buffers.vertexStreamCount = 1;
    // With the last argument true the mesh appends after the count it is given: one stream is
    // there already, so its own lands at index 1 and the count becomes 2.
    ASSERT_TRUE(mesh.GetMeshBuffers(buffers, Bit(kShaderChannelVertex), nullptr, true));
    EXPECT_EQ(buffers.indexBuffer, nullptr) << "kept as given";
    ASSERT_EQ(buffers.vertexStreamCount, 2);
    EXPECT_EQ(buffers.vertexStreams[0].buffer, other);
    EXPECT_EQ(buffers.vertexStreams[1].buffer, mesh.GetSharedMeshRenderingData().GetVertexBuffer(0));
    EXPECT_EQ(buffers.vertexDecl, nullptr) << "no declaration with keep";
    // The test made this buffer, so the test deletes it; the mesh only passed it along.
    device->DeleteBuffer(other);
}

TEST_F(MeshUploadTest, AMeshWithoutVerticesHasNothingToDraw)
{
    Mesh& mesh = NewMesh();
    MeshBuffers buffers;
    // A stale count left in the struct on purpose: a refused request must still reset it to 0, or
    // a caller could go on to use old streams.
    buffers.vertexStreamCount = 3;
    EXPECT_FALSE(mesh.GetMeshBuffers(buffers, Bit(kShaderChannelVertex)));
    EXPECT_EQ(buffers.vertexStreamCount, 0);
    EXPECT_EQ(buffers.indexBuffer, nullptr);
    EXPECT_EQ(buffers.vertexDecl, nullptr);
}

// ---- Snapshots and deletion ----

TEST_F(MeshUploadTest, ANodeSnapshotDrawsWhatItTookAfterARelayoutAndEveryBufferIsDeletedOnce)
{
    Mesh& mesh = Quad();
    MeshBuffers first;
    ASSERT_TRUE(mesh.GetMeshBuffers(first, Bit(kShaderChannelVertex)));
    const std::vector<uint8_t> oldVertices = Recorded(first.vertexStreams[0].buffer).bytes;
    // Numbers are noted while the buffers exist, since the pointers cannot be used after deletion
    // and deletedBuffers lists numbers.
    const int oldVertexBuffer = RecordingGfxDevice::BufferNumber(first.vertexStreams[0].buffer);
    const int indexBuffer = RecordingGfxDevice::BufferNumber(first.indexBuffer);

    MeshRenderingData node;
    // The node takes hold of the buffers the mesh has at this moment. That hold is why the
    // relayout below must give the mesh a new vertex buffer instead of writing into the old one.
    node.Init(mesh, nullptr, 77, nullptr);
    // Normals change the layout: the snapshot keeps its buffer, the mesh gets a new one.
    mesh.RecalculateNormals();
    MeshBuffers second;
    ASSERT_TRUE(mesh.GetMeshBuffers(second, Bit(kShaderChannelVertex)));
    EXPECT_NE(second.vertexStreams[0].buffer, first.vertexStreams[0].buffer);
    EXPECT_EQ(second.indexBuffer, first.indexBuffer) << "unchanged indices stay shared";
    EXPECT_TRUE(device->deletedBuffers.empty());

    MeshBuffers snapshot;
    ASSERT_TRUE(node.ExtractMeshBuffers(Bit(kShaderChannelVertex), snapshot));
    EXPECT_EQ(snapshot.vertexStreams[0].buffer, first.vertexStreams[0].buffer);
    // Still 12 + 4 bytes, the layout before normals were added, so the stride in the snapshot
    // matches the bytes it holds.
    EXPECT_EQ(snapshot.vertexStreams[0].stride, 16u);
    EXPECT_EQ(Recorded(snapshot.vertexStreams[0].buffer).bytes, oldVertices);
    EXPECT_EQ(node.userValue, 77);

    node.Release();
    // Only the old vertex buffer goes here: the node was its last holder, while the mesh still
    // uses the index buffer.
    EXPECT_EQ(device->deletedBuffers, std::vector<int>{oldVertexBuffer});
    const int newVertexBuffer = RecordingGfxDevice::BufferNumber(second.vertexStreams[0].buffer);
    DestroySingleObject(&mesh);
    std::vector<int> deleted = device->deletedBuffers;
    // The order of deletion is left open, so both lists are sorted. Comparing lists and not sets
    // means a buffer deleted twice would still fail the test.
    std::sort(deleted.begin(), deleted.end());
    std::vector<int> expected = {oldVertexBuffer, indexBuffer, newVertexBuffer};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(deleted, expected);
}

TEST_F(MeshUploadTest, ANodeHeldAcrossTheMeshsDestructionKeepsItsBuffersUntilReleased)
{
    Mesh& mesh = Quad();
    // Uploaded first, so that the node finds device buffers to hold on to.
    mesh.CreateMesh();
    MeshRenderingData node;
    node.Init(mesh, nullptr, 0, nullptr);
    DestroySingleObject(&mesh);
    EXPECT_TRUE(device->deletedBuffers.empty());
    MeshBuffers buffers;
    ASSERT_TRUE(node.ExtractMeshBuffers(Bit(kShaderChannelVertex), buffers));
    // The index bytes are still readable through the node, 6 indices of 2 bytes, even though the
    // mesh is gone.
    EXPECT_EQ(Recorded(buffers.indexBuffer).bytes.size(), 12u);
    node.Release();
    // Releasing the node frees both the vertex and the index buffer, which the mesh's destruction
    // had left alone.
    EXPECT_EQ(device->deletedBuffers.size(), 2u);
}

TEST_F(MeshUploadTest, AnOverrideBufferTakesStreamZeroOfTheSnapshot)
{
    Mesh& mesh = Quad();
    mesh.CreateMesh();
    GfxBuffer* skinned = device->CreateVertexBuffer();
    MeshRenderingData node;
    // The override replaces the mesh's own vertex buffer in stream 0 instead of adding a stream,
    // so the count stays at 1 and the indices still come from the mesh.
    node.Init(mesh, nullptr, 0, skinned);
    MeshBuffers buffers;
    ASSERT_TRUE(node.ExtractMeshBuffers(Bit(kShaderChannelVertex), buffers));
    EXPECT_EQ(buffers.vertexStreamCount, 1);
    EXPECT_EQ(buffers.vertexStreams[0].buffer, skinned);
    EXPECT_EQ(buffers.indexBuffer, mesh.GetSharedMeshRenderingData().GetIndexBuffer());
    node.Release();
    // The override still belongs to the test, which deletes it once the node has let go.
    device->DeleteBuffer(skinned);
}

// ---- GPU skin source buffers ----

TEST_F(MeshUploadTest, TheTwoBoneSkinSourceIsMadeOnceAndDeletedWithNewWeights)
{
    Mesh& mesh = Quad();
    BoneInfluence skin[4] = {};
    // Every vertex has three influences, 0.6, 0.3 and 0.1, so a two-bone source has to leave one
    // out.
    for (BoneInfluence& b : skin)
    {
        b.weight[0] = 0.6f;
        b.weight[1] = 0.3f;
        b.weight[2] = 0.1f;
        b.boneIndex[1] = 1;
    }
    ASSERT_TRUE(mesh.SetBoneWeights(skin, 4));
    GfxBuffer* source = mesh.QueryGpuSkinSourceBuffer(2);
    ASSERT_NE(source, nullptr);
    // A second request returns the same buffer, so the upload read below is still the last one
    // recorded.
    EXPECT_EQ(mesh.QueryGpuSkinSourceBuffer(2), source);
    const RecordedBufferUpdate& upload = device->bufferUpdates.back();
    // Two-bone data takes 16 bytes a vertex, 64 for the four, and must equal what GetSkinInfluence
    // gives for the same bone count.
    EXPECT_EQ(upload.size, 4u * 16);
    EXPECT_EQ(upload.bytes, Bytes(mesh.GetSkinInfluence(2), 4 * 16));
    const int number = RecordingGfxDevice::BufferNumber(source);
    EXPECT_EQ(mesh.QueryGpuSkinSourceBuffer(3), nullptr);

    // Setting weights again, even equal ones, makes the old source out of date, so it must be
    // deleted, and exactly once.
    ASSERT_TRUE(mesh.SetBoneWeights(skin, 4));
    EXPECT_EQ(std::count(device->deletedBuffers.begin(), device->deletedBuffers.end(), number), 1);
}

TEST_F(MeshUploadTest, NoSkinSourceWithoutIndicesOrWithoutSkin)
{
    // This mesh never gets indices, so adding weights further down removes one obstacle and leaves
    // the other: first the skin is missing, then the index buffer.
    Mesh& mesh = NewMesh();
    const Vector3f p[3] = {};
    mesh.SetVertices(p, 3);
    EXPECT_EQ(mesh.QueryGpuSkinSourceBuffer(4), nullptr) << "no skin";
    BoneInfluence skin[3] = {};
    ASSERT_TRUE(mesh.SetBoneWeights(skin, 3));
    EXPECT_EQ(mesh.QueryGpuSkinSourceBuffer(4), nullptr) << "no index buffer";
}
} // namespace MeshUploadTesting
