#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/ActiveColorSpace.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/UI/Tests/UITestFixture.h"
#include "Runtime/UI/UIBatchSorting.h"
#include "Runtime/UI/UIBatches.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "Runtime/Utilities/Tests/TestSequence.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

using namespace UITesting;
using namespace UI;

namespace
{
// Gives each vertex of the mesh its canvas channels beside the position, one entry a vertex.
void SetCanvasChannels(Mesh& mesh, const std::vector<Vector3f>& normals, const std::vector<ColorRGBA32>& colors,
                       const std::vector<Vector2f>& uv0s, const std::vector<Vector2f>& uv1s,
                       const std::vector<Vector4f>& tangents)
{
    const uint32_t count = static_cast<uint32_t>(normals.size());
    mesh.SetNormals(normals.data(), count);
    mesh.SetColors(colors.data(), count);
    mesh.SetUv(0, uv0s.data(), count);
    mesh.SetUv(1, uv1s.data(), count);
    mesh.SetTangents(tangents.data(), count);
}

class UIBatchGenerationTest : public UITest
{
protected:
    void TearDown() override
    {
        WaitOnBatchGeneration(batches);
        batches.Destroy();
        for (UIInstruction& instruction : instructions)
            ReleaseInstructionMeshData(instruction);
        ResetActiveColorSpaceForTests();
        UITest::TearDown();
    }

    UIInstruction& AddElement(Mesh* mesh, Orvane::Material* material, const Matrix4x4f& matrix = Matrix4x4f())
    {
        UIInstruction instruction;
        instruction.meshData = mesh->AcquireSharedMeshData();
        for (int s = 0; s < mesh->GetSubMeshCount() && s < kMaxUISubMeshes; ++s)
        {
            instruction.subMeshes[s] = mesh->GetSubMesh(s);
            instruction.materials[s] = material;
        }
        instruction.drawnSubMeshCount = std::min(mesh->GetSubMeshCount(), static_cast<int>(kMaxUISubMeshes));
        instruction.localBounds = MinMaxAABB(mesh->GetLocalAABB());
        instruction.matrix = matrix;
        instruction.index = static_cast<int>(instructions.size());
        DoSyncWorldRect(instruction);
        instructions.push_back(instruction);
        vertexCount += static_cast<int>(mesh->GetVertexCount());
        for (int s = 0; s < mesh->GetSubMeshCount(); ++s)
            indexCount += static_cast<int>(mesh->GetSubMesh(s).indexCount);
        return instructions.back();
    }

    void Generate(bool screenSpace = true, float alpha = 1.0f)
    {
        CanvasJobData job;
        job.screenSpace = screenSpace;
        ScheduleUIJobsForInstructions(batches, static_cast<int>(instructions.size()), instructions.data(), alpha,
                                      vertexCount, indexCount, job);
        WaitOnBatchGeneration(batches);
    }

    const UIVertex& VertexAt(size_t v)
    {
        const auto& bytes = static_cast<RecordingGfxBuffer*>(batches.vertexBuffer)->bytes;
        return *reinterpret_cast<const UIVertex*>(bytes.data() + v * kUIVertexStride);
    }

    uint16_t IndexAt(size_t i)
    {
        const auto& bytes = static_cast<RecordingGfxBuffer*>(batches.indexBuffer)->bytes;
        uint16_t value;
        std::memcpy(&value, bytes.data() + i * 2, 2);
        return value;
    }

    Batches batches;
    std::vector<UIInstruction> instructions;
    int vertexCount = 0;
    int indexCount = 0;
};
} // namespace

TEST_F(UIBatchGenerationTest, VerticesAreTransformedTintedAndWrittenAs60Bytes)
{
    Mesh* mesh = MakeQuadMesh(0, 0, 1, 1, kUIVertexChannelMask);
    const Vector3f normal(0, 1, 0);
    const ColorRGBA32 color(200, 100, 50, 255);
    const Vector2f uv0(0.25f, 0.75f), uv1(0.5f, 0.125f);
    const Vector4f tangent(0, 0, 1, 1);
    std::vector<Vector3f> normals(4, normal);
    std::vector<ColorRGBA32> colors(4, color);
    std::vector<Vector2f> uv0s(4, uv0), uv1s(4, uv1);
    std::vector<Vector4f> tangents(4, tangent);
    SetCanvasChannels(*mesh, normals, colors, uv0s, uv1s, tangents);
    Matrix4x4f matrix;
    matrix.SetTRS(Vector3f(10, 20, 0), Quaternionf(0, 0, 0, 1), Vector3f(2, 2, 2));
    UIInstruction& element = AddElement(mesh, MakeMaterial(), matrix);
    element.color = ColorRGBAf(1, 0.5f, 1, 1);
    Generate();

    ASSERT_EQ(batches.batches.size(), 1u);
    EXPECT_EQ(batches.vertexStride, 60u);
    UIVertex expected;
    const float position[3] = {10, 22, 0}; // vertex 1 is (0, 1, 0)
    std::memcpy(expected.position, position, sizeof(position));
    const float n[3] = {0, 1, 0};
    std::memcpy(expected.normal, n, sizeof(n));
    expected.color = ColorRGBA32(200, ColorRGBA32::ToByte(100 / 255.0f * 0.5f), 50, 255);
    const float u0[2] = {0.25f, 0.75f}, u1[2] = {0.5f, 0.125f}, t[4] = {0, 0, 1, 1};
    std::memcpy(expected.uv0, u0, sizeof(u0));
    std::memcpy(expected.uv1, u1, sizeof(u1));
    std::memcpy(expected.tangent, t, sizeof(t));
    EXPECT_EQ(std::memcmp(&VertexAt(1), &expected, sizeof(UIVertex)), 0);
    const uint16_t indices[6] = {0, 1, 2, 2, 3, 0};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(IndexAt(i), indices[i]);
}

// A translated, untinted element whose mesh stores the canvas vertex layout: every byte of each
// vertex is the source's, the position plus the offset; the same mesh scaled, tinted or in
// linear space goes through the per-channel transform instead.
TEST_F(UIBatchGenerationTest, ATranslatedElementInTheCanvasLayoutKeepsEverySourceByte)
{
    Mesh* mesh = MakeQuadMesh(-0.0f, 1.5f, 3.25f, 7.0f, kUIVertexChannelMask, -2.0f);
    std::vector<Vector3f> normals = {Vector3f(0, 0, -1), Vector3f(0.5f, -0.0f, 2), Vector3f(1e-30f, 3, 4),
                                     Vector3f(-0.0f, -2, -3)};
    std::vector<ColorRGBA32> colors = {ColorRGBA32(1, 2, 3, 4), ColorRGBA32(250, 0, 128, 255), ColorRGBA32(7, 7, 7, 7),
                                       ColorRGBA32(0, 0, 0, 0)};
    std::vector<Vector2f> uv0s = {Vector2f(0, 0), Vector2f(0.125f, 1), Vector2f(1, 1), Vector2f(-4, 9)};
    std::vector<Vector2f> uv1s = {Vector2f(5, 6), Vector2f(7, 8), Vector2f(0.5f, 0.25f), Vector2f(1e20f, -1e-20f)};
    std::vector<Vector4f> tangents = {Vector4f(1, 0, 0, -1), Vector4f(0, 1, 0, 1), Vector4f(0.5f, 0.5f, 0, -1),
                                      Vector4f(3, 2, 1, 0)};
    SetCanvasChannels(*mesh, normals, colors, uv0s, uv1s, tangents);
    Matrix4x4f moved;
    moved.SetTranslate(Vector3f(10.5f, -3.0f, 0.25f));
    AddElement(mesh, MakeMaterial(), moved);
    Generate();
    ASSERT_EQ(batches.batches.size(), 1u);
    SharedMeshData* shared = mesh->AcquireSharedMeshData();
    const UIVertex* source = reinterpret_cast<const UIVertex*>(shared->GetChannelPointer(kShaderChannelVertex, 0));
    for (size_t v = 0; v < 4; ++v)
    {
        UIVertex expected = source[v];
        expected.position[0] = source[v].position[0] + 10.5f;
        expected.position[1] = source[v].position[1] - 3.0f;
        expected.position[2] = source[v].position[2] + 0.25f;
        EXPECT_EQ(std::memcmp(&VertexAt(v), &expected, sizeof(UIVertex)), 0) << v;
    }
    shared->Release();
    EXPECT_EQ(IndexAt(5), 0);

    // Scaled by 2: the normal of vertex 1 is turned by the matrix and divided by the scale.
    Matrix4x4f scaled;
    scaled.SetTRS(Vector3f(10.5f, -3.0f, 0.25f), Quaternionf(0, 0, 0, 1), Vector3f(2, 2, 2));
    instructions[0].matrix = scaled;
    DoSyncWorldRect(instructions[0]);
    Generate();
    EXPECT_EQ(VertexAt(1).normal[0], 0.5f);
    EXPECT_EQ(VertexAt(1).normal[2], 2.0f);
    EXPECT_EQ(VertexAt(1).position[0], 2 * -0.0f + 10.5f);
    // Tinted: the colour is multiplied, not copied.
    instructions[0].matrix = moved;
    DoSyncWorldRect(instructions[0]);
    instructions[0].color = ColorRGBAf(1, 0.5f, 1, 1);
    Generate();
    EXPECT_EQ(VertexAt(1).color.g, 0);
    EXPECT_EQ(VertexAt(1).color.r, 250);
    EXPECT_EQ(VertexAt(0).color.g, ColorRGBA32::ToByte(2 / 255.0f * 0.5f));
}

// A draw hands the declaration back to the device, which reads it as its own kind.
TEST_F(UIBatchGenerationTest, TheBatchesTakeTheirVertexDeclarationFromTheDevice)
{
    class OwnDeclarationDevice : public RecordingGfxDevice
    {
    public:
        VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& channels) override
        {
            asked = channels;
            return &declaration;
        }
        VertexDeclaration declaration;
        VertexChannelsInfo asked;
    };
    OwnDeclarationDevice own;
    SetGfxDevice(&own);
    AddElement(MakeQuadMesh(0, 0, 1, 1), MakeMaterial());
    Generate();
    EXPECT_EQ(batches.vertexDeclaration, &own.declaration);
    VertexChannelsInfo expected;
    BuildSingleStreamChannelInfo(kUIVertexChannelMask, VertexLayouts::kVertexChannelsDefault, expected);
    EXPECT_TRUE(own.asked == expected) << "the 60-byte UI vertex layout";
    batches.Destroy();
    SetGfxDevice(&device);
}

TEST_F(UIBatchGenerationTest, MissingChannelsGetTheirDefaults)
{
    AddElement(MakeQuadMesh(0, 0, 1, 1), MakeMaterial());
    Generate();
    const UIVertex& v = VertexAt(0);
    EXPECT_EQ(v.normal[2], -1.0f);
    EXPECT_EQ(v.color, ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(v.uv0[0], 0.0f);
    EXPECT_EQ(v.uv1[1], 0.0f);
    EXPECT_EQ(v.tangent[0], 1.0f);
    EXPECT_EQ(v.tangent[3], -1.0f);
}

TEST_F(UIBatchGenerationTest, LinearColourSpaceTintsThroughTheSrgbCurve)
{
    SetValidatedColorSpaceProvider([]() { return static_cast<int>(kLinearColorSpace); });
    UIInstruction& element = AddElement(MakeQuadMesh(0, 0, 1, 1), MakeMaterial());
    element.color = ColorRGBAf(0.5f, 0.5f, 0.5f, 1);
    Generate();
    EXPECT_NEAR(UIGammaToLinear(0.5f), 0.214f, 0.001f);
    EXPECT_EQ(VertexAt(0).color, ColorRGBA32(55, 55, 55, 255));
    EXPECT_EQ(UIGammaToLinear(1.0f), 1.0f);
    EXPECT_NEAR(UIGammaToLinear(2.0f), std::pow(2.0f, 2.2f), 1e-5f);
}

// The canvas alpha tints even an element that is white and only moved, in either colour space.
TEST_F(UIBatchGenerationTest, ACanvasAlphaTintsAnUntintedMovedElement)
{
    for (const bool linear : {false, true})
    {
        if (linear)
            SetValidatedColorSpaceProvider([]() { return static_cast<int>(kLinearColorSpace); });
        else
            SetValidatedColorSpaceProvider([]() { return static_cast<int>(kGammaColorSpace); });
        Matrix4x4f moved;
        moved.SetTranslate(Vector3f(10, 20, 0));
        AddElement(MakeQuadMesh(0, 0, 1, 1), MakeMaterial(), moved);
        Generate(true, 0.5f);
        EXPECT_EQ(VertexAt(0).color, ColorRGBA32(255, 255, 255, 128)) << linear;
        EXPECT_EQ(VertexAt(2).position[0], 11.0f) << linear;
        EXPECT_EQ(VertexAt(2).position[1], 21.0f) << linear;
        for (UIInstruction& instruction : instructions)
            ReleaseInstructionMeshData(instruction);
        instructions.clear();
        vertexCount = indexCount = 0;
    }
}

TEST_F(UIBatchGenerationTest, ElementsBeyond65535VerticesSplitIntoSubBatches)
{
    Orvane::Material* material = MakeMaterial();
    AddElement(MakeMeshWithVertices(40000), material);
    AddElement(MakeMeshWithVertices(40000), material);
    Generate();
    ASSERT_EQ(batches.batches.size(), 1u);
    ASSERT_EQ(batches.batches[0].subBatchCount, 2);
    const DrawBuffersRange& second = batches.subBatches[1].range;
    EXPECT_EQ(second.baseVertex, 39999u);
    EXPECT_EQ(second.vertexCount, 39999u);
    EXPECT_EQ(IndexAt(second.firstIndexByte / 2), 0);
    EXPECT_EQ(IndexAt(second.firstIndexByte / 2 + second.indexCount - 1), 39998);
}

TEST_F(UIBatchGenerationTest, ZeroAreaElementsAreDroppedOnlyInScreenSpace)
{
    AddElement(MakeQuadMesh(5, 0, 5, 10), MakeMaterial());
    Generate(true);
    EXPECT_TRUE(batches.batches.empty());
    Generate(false);
    EXPECT_EQ(batches.batches.size(), 1u);
}

TEST_F(UIBatchGenerationTest, TheNextGenerationReusesThePropertySheets)
{
    AddElement(MakeQuadMesh(0, 0, 1, 1), MakeMaterial());
    Generate();
    ASSERT_EQ(batches.subBatches.size(), 1u);
    ShaderPropertySheet* sheet = batches.subBatches[0].properties;
    EXPECT_GE(sheet->GetPropertyCount(), 4);
    Generate();
    EXPECT_EQ(batches.subBatches.size(), 1u);
    EXPECT_EQ(batches.subBatches[0].properties, sheet);
    EXPECT_EQ(batches.usedSubBatches, 1);
}

TEST_F(UIBatchGenerationTest, ANullOrUnloadedMaterialDropsOnlyItsSubMesh)
{
    Mesh* mesh = MakeQuadMesh(0, 0, 1, 1);
    mesh->SetSubMeshCount(3);
    const uint16_t indices[3] = {0, 1, 2};
    for (int s = 0; s < 3; ++s)
        mesh->SetIndices(indices, 3, s, kPrimitiveTriangles);
    UIInstruction& element = AddElement(mesh, MakeMaterial());
    element.materials[1] = PPtr<Orvane::Material>();
    Generate();
    int elements = 0;
    for (const Batch& batch : batches.batches)
        elements += batch.subBatchCount;
    EXPECT_EQ(elements, 1); // sub-meshes 0 and 2 share the material and batch together
    EXPECT_EQ(batches.subBatches[0].range.indexCount, 6u);
}

TEST_F(UIBatchGenerationTest, AnOversizedSubMeshIsDroppedWithAnError)
{
    UIInstruction& element = AddElement(MakeQuadMesh(0, 0, 1, 1), MakeMaterial());
    element.subMeshes[0].vertexCount = 70000;
    CapturedLog log;
    Generate();
    EXPECT_TRUE(batches.batches.empty());
    EXPECT_TRUE(log.Contains("65536"));
}

TEST_F(UIBatchGenerationTest, AlphaZeroOrNoInstructionsScheduleNothing)
{
    AddElement(MakeQuadMesh(0, 0, 1, 1), MakeMaterial());
    device.ClearCalls();
    CanvasJobData job;
    ScheduleUIJobsForInstructions(batches, 0, instructions.data(), 0.0f, vertexCount, indexCount, job);
    WaitOnBatchGeneration(batches);
    EXPECT_TRUE(batches.batches.empty());
    EXPECT_EQ(std::count(device.Calls().begin(), device.Calls().end(), "ScheduleGeometryJobs 1"), 0);
}

TEST_F(UIBatchGenerationTest, ARefusedBufferWriteWritesNothingButReleasesTheMeshes)
{
    Mesh* mesh = MakeQuadMesh(0, 0, 1, 1);
    AddElement(mesh, MakeMaterial());
    device.refuseBufferWrites = true;
    Generate();
    EXPECT_EQ(batches.batches.size(), 1u);
    EXPECT_EQ(mesh->GetSharedMeshData().GetRefCount(), 2); // the mesh and the test's instruction
}

// Float colours, a second stream and four-component texture coordinates are read through each
// channel's own stream and converted: the canvas vertices are the plain mesh's, byte for byte.
TEST_F(UIBatchGenerationTest, FloatColoursAndSecondStreamsBatchToThePlainMeshBytes)
{
    const std::vector<Vector3f> normals(4, Vector3f(0, 1, 0));
    const std::vector<ColorRGBA32> colors = {ColorRGBA32(1, 2, 3, 4), ColorRGBA32(250, 0, 128, 255),
                                             ColorRGBA32(7, 7, 7, 7), ColorRGBA32(255, 255, 255, 0)};
    std::vector<ColorRGBAf> floatColors;
    for (const ColorRGBA32& c : colors)
        floatColors.push_back(ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f));
    const std::vector<Vector2f> uv0s = {Vector2f(0, 0), Vector2f(0.125f, 1), Vector2f(1, 1), Vector2f(-4, 9)};
    std::vector<float> uv0x4;
    for (const Vector2f& uv : uv0s)
        uv0x4.insert(uv0x4.end(), {uv.x, uv.y, 5.0f, 6.0f});
    const std::vector<Vector2f> uv1s(4, Vector2f(0.5f, 0.25f));
    const std::vector<Vector4f> tangents(4, Vector4f(1, 0, 0, -1));
    enum Variant
    {
        kPlain,
        kFloatColours,
        kTwoStreams,
        kWideUv,
    };
    Matrix4x4f scaled;
    scaled.SetTRS(Vector3f(3, 4, 0), Quaternionf(0, 0, 0, 1), Vector3f(2, 2, 2));
    for (const Matrix4x4f& matrix : {Matrix4x4f::identity, scaled})
    {
        for (Variant variant : {kPlain, kFloatColours, kTwoStreams, kWideUv})
        {
            Mesh* mesh = MakeQuadMesh(0, 0, 10, 10, 0);
            if (variant == kTwoStreams)
            {
                // Position and normal in stream 0, the rest in stream 1.
                mesh->ResizeVertices(4, kUIVertexChannelMask, 0, VertexLayouts::kVertexChannelsDefault,
                                     VertexLayouts::kVertexStreamsSkinnedHotColdSplit);
                ASSERT_NE(mesh->GetVertexData().GetStream(1).channelMask, 0u);
            }
            mesh->SetNormals(normals.data(), 4);
            if (variant == kFloatColours)
                mesh->SetColors(floatColors.data(), 4);
            else
                mesh->SetColors(colors.data(), 4);
            if (variant == kWideUv)
                mesh->SetUv(0, uv0x4.data(), 4, 4);
            else
                mesh->SetUv(0, uv0s.data(), 4);
            mesh->SetUv(1, uv1s.data(), 4);
            mesh->SetTangents(tangents.data(), 4);
            AddElement(mesh, MakeMaterial(), matrix);
        }
        Generate();
        for (size_t v = 0; v < 4; ++v)
        {
            const UIVertex plain = VertexAt(v);
            for (size_t e = 1; e < 4; ++e)
                EXPECT_EQ(std::memcmp(&VertexAt(e * 4 + v), &plain, sizeof(UIVertex)), 0) << e << " " << v;
        }
        WaitOnBatchGeneration(batches);
        for (UIInstruction& instruction : instructions)
            ReleaseInstructionMeshData(instruction);
        instructions.clear();
        vertexCount = indexCount = 0;
    }
}

namespace
{
uint64_t DigestBytes(const void* data, size_t size, uint64_t hash)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i)
    {
        hash ^= bytes[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

template<class T>
uint64_t DigestValue(const T& value, uint64_t hash)
{
    return DigestBytes(&value, sizeof(value), hash);
}
} // namespace

// A generated canvas with overlapping elements of three materials and three textures, some
// scaled, tinted or clipped, a few out of the plane: the batches, their ranges and every vertex
// and index byte, in draw order. A faster generation must produce exactly these.
TEST_F(UIBatchGenerationTest, AGeneratedCanvasKeepsItsBatchesDrawOrderAndBytes)
{
    Orvane::Material* materials[3] = {MakeMaterial(), MakeMaterial(), MakeMaterial()};
    Mesh* meshes[3] = {MakeQuadMesh(0, 0, 30, 20, kUIVertexChannelMask), MakeQuadMesh(0, 0, 8, 8),
                       MakeQuadMesh(-5, -5, 5, 5, kUIVertexChannelMask, 0.0f)};
    // Every channel the canvas reads, so translated untinted copies of these take the block copy.
    const std::vector<Vector3f> normals(4, Vector3f(0, 0, -1));
    const std::vector<ColorRGBA32> colors = {ColorRGBA32(1, 2, 3, 4), ColorRGBA32(250, 0, 128, 255),
                                             ColorRGBA32(7, 7, 7, 7), ColorRGBA32(0, 0, 0, 0)};
    const std::vector<Vector2f> uvs = {Vector2f(0, 0), Vector2f(0.125f, 1), Vector2f(1, 1), Vector2f(-4, 9)};
    const std::vector<Vector4f> tangents(4, Vector4f(1, 0, 0, -1));
    for (Mesh* mesh : {meshes[0], meshes[2]})
    {
        SetCanvasChannels(*mesh, normals, colors, uvs, uvs, tangents);
    }
    TestSequence next(7);
    for (int i = 0; i < 400; ++i)
    {
        Matrix4x4f matrix;
        const Vector3f at{static_cast<float>(next() % 600), static_cast<float>(next() % 400),
                          next() % 53 == 0 ? 5.0f : 0.0f};
        matrix.SetTRS(at, Quaternionf(0, 0, 0, 1), next() % 6 == 0 ? Vector3f(1.5f, 0.5f, 1) : Vector3f(1, 1, 1));
        const uint32_t mesh = next() % 3;
        const uint32_t material = next() % 3;
        UIInstruction& element = AddElement(meshes[mesh], materials[material], matrix);
        element.texture = TextureID(1 + next() % 3);
        if (next() % 4 == 0)
            element.color = ColorRGBAf(0.5f, 1, 0.25f, 0.75f);
        element.clippingEnabled = next() % 9 == 0;
        element.clipRect = Rectf(0, 0, 300, 300);
    }
    Generate();

    uint64_t digest = 14695981039346656037ull;
    for (const Batch& batch : batches.batches)
    {
        int material = -1;
        for (int m = 0; m < 3; ++m)
            if (batch.material.GetInstanceID() == materials[m]->GetInstanceID())
                material = m;
        digest = DigestValue(batch.nestedCanvas, digest);
        digest = DigestValue(material, digest);
        digest = DigestValue(batch.firstSubBatch, digest);
        digest = DigestValue(batch.subBatchCount, digest);
    }
    uint32_t vertices = 0, indices = 0;
    for (int s = 0; s < batches.usedSubBatches; ++s)
    {
        const DrawBuffersRange& range = batches.subBatches[static_cast<size_t>(s)].range;
        digest = DigestValue(range.firstIndexByte, digest);
        digest = DigestValue(range.baseVertex, digest);
        digest = DigestValue(range.vertexCount, digest);
        digest = DigestValue(range.indexCount, digest);
        vertices = std::max(vertices, range.baseVertex + range.vertexCount);
        indices = std::max(indices, range.firstIndexByte / 2 + range.indexCount);
    }
    const auto& vertexBytes = static_cast<RecordingGfxBuffer*>(batches.vertexBuffer)->bytes;
    const auto& indexBytes = static_cast<RecordingGfxBuffer*>(batches.indexBuffer)->bytes;
    ASSERT_GE(vertexBytes.size(), vertices * size_t(kUIVertexStride));
    ASSERT_GE(indexBytes.size(), indices * size_t(2));
    digest = DigestBytes(vertexBytes.data(), vertices * size_t(kUIVertexStride), digest);
    digest = DigestBytes(indexBytes.data(), indices * size_t(2), digest);
    EXPECT_GT(batches.batches.size(), 3u);
    EXPECT_EQ(digest, 775751795431123028ull);
}

// Elements that share a mesh in runs, interleaved with another mesh, a culled element and a
// nested-canvas placeholder: however the references are taken and dropped, each mesh holds
// exactly the references it held before once the generation is over, and a second generation
// while the first one's references are given back leaves the same counts.
TEST_F(UIBatchGenerationTest, RunsOfOneMeshGiveBackEveryReferenceTheyTook)
{
    Mesh* a = MakeQuadMesh(0, 0, 1, 1);
    Mesh* b = MakeQuadMesh(2, 0, 3, 1);
    Orvane::Material* material = MakeMaterial();
    // Given bare and as a canvas's own list (its kept copy walked without calls until a mesh
    // changes, an element is not drawn or a placeholder comes), with a culled element and
    // with every element drawn.
    struct Case
    {
        const char* elements;
        bool ownList;
        int32_t aInstructions, bInstructions;
        size_t batchCount;
    };
    for (const Case& c : {Case{"aaabaxbbnaa", false, 7, 3, 3}, Case{"aaabaxbbnaa", true, 7, 3, 3},
                          Case{"naaabanbbaa", true, 6, 3, 4}, Case{"aaabanbbaa", false, 6, 3, 3}})
    {
        for (UIInstruction& instruction : instructions)
            ReleaseInstructionMeshData(instruction);
        instructions.clear();
        for (const char* which = c.elements; *which != 0; ++which)
        {
            if (*which == 'n')
            {
                UIInstruction placeholder;
                placeholder.nestedCanvas = true;
                placeholder.index = static_cast<int>(instructions.size());
                instructions.push_back(placeholder);
                continue;
            }
            UIInstruction& element = AddElement(*which == 'b' ? b : a, material);
            element.cull = *which == 'x';
        }
        const int32_t aBefore = a->GetSharedMeshData().GetRefCount();
        const int32_t bBefore = b->GetSharedMeshData().GetRefCount();
        ASSERT_EQ(aBefore, 1 + c.aInstructions) << c.elements; // the mesh and its instructions
        ASSERT_EQ(bBefore, 1 + c.bInstructions) << c.elements;
        CanvasData canvas;
        canvas.instructions.swap(instructions);
        for (int generation = 0; generation < 2; ++generation)
        {
            CanvasJobData job;
            job.screenSpace = true;
            ScheduleUIJobsForInstructions(batches, static_cast<int>(canvas.instructions.size()),
                                          canvas.instructions.data(), 1.0f, vertexCount, indexCount, job,
                                          c.ownList ? &canvas : nullptr);
            WaitOnBatchGeneration(batches);
            EXPECT_EQ(a->GetSharedMeshData().GetRefCount(), aBefore) << c.elements << " " << generation;
            EXPECT_EQ(b->GetSharedMeshData().GetRefCount(), bBefore) << c.elements << " " << generation;
        }
        instructions.swap(canvas.instructions);
        // The drawn elements, split around the placeholders.
        ASSERT_EQ(batches.batches.size(), c.batchCount) << c.elements;
        EXPECT_TRUE(batches.batches[c.elements[0] == 'n' ? 0 : 1].nestedCanvas) << c.elements;
    }
}

// A canvas large enough to be generated in several blocks on workers, whose first block draws
// nothing and whose later blocks drop some elements: the records of every block are gathered
// and numbered as one list, so each drawn element is written once, in its own order.
TEST_F(UIBatchGenerationTest, ThreadedBlocksOfALargeCanvasDrawEachDrawnElementOnceInOrder)
{
    CreateJobSystem(3);
    Mesh* quad = MakeQuadMesh(0, 0, 1, 1);
    Orvane::Material* material = MakeMaterial();
    std::vector<Vector3f> drawnAt;
    for (int i = 0; i < 9000; ++i)
    {
        Matrix4x4f matrix;
        const Vector3f at(static_cast<float>(i % 100) * 2, static_cast<float>(i / 100) * 2, 0);
        matrix.SetTranslate(at);
        UIInstruction& element = AddElement(quad, material, matrix);
        element.cull = i < 3100 || i % 7 == 3;
        if (!element.cull)
            drawnAt.push_back(at);
    }
    Generate();
    // The other tests run without workers.
    DestroyJobSystem();
    ASSERT_EQ(batches.batches.size(), 1u);
    ASSERT_EQ(batches.usedSubBatches, 1);
    ASSERT_EQ(batches.subBatches[0].range.vertexCount, drawnAt.size() * 4);
    for (size_t k = 0; k < drawnAt.size(); ++k)
    {
        const UIVertex& first = VertexAt(k * 4);
        ASSERT_EQ(Vector3f(first.position[0], first.position[1], first.position[2]), drawnAt[k]) << "element " << k;
    }
}

namespace
{
// One geometry record of the table below: a range of the ten-vertex mesh and where it lands.
struct GeometryCase
{
    uint32_t firstVertex;
    uint32_t vertexCount;
    uint32_t firstIndexByte;
    uint32_t indexCount;
    uint32_t subBatchBaseVertex;
    float translation[3];
    bool hasGeometry;
    bool otherMesh; // from the second mesh, whose positions lie 1000 units further
};
} // namespace

// The geometry stage's writing of translated, untinted elements, record by record, against
// values worked out here from the mesh's own channels: quads and other counts, ranges that do
// not start at the mesh's first vertex or index, a record of another mesh between two of the
// first, a sub-batch that starts again, a placeholder's slot, and buffers or a source range that
// end early. Every byte written is the source's, the
// position moved and each index shifted to where its vertex lands; nothing is written past
// the last record that fits. Run on a mesh in the canvas layout and on one whose channels lie
// in two streams, so the copy of whole vertices and the channel-by-channel writing agree.
TEST_F(UIBatchGenerationTest, TranslatedRecordsWriteTheirSourceBytesMovedAndStopWhereTheyNoLongerFit)
{
    constexpr uint32_t kVertices = 10;
    std::vector<Vector3f> positions, normals;
    std::vector<ColorRGBA32> colors;
    std::vector<Vector2f> uv0s, uv1s;
    std::vector<Vector4f> tangents;
    for (uint32_t v = 0; v < kVertices; ++v)
    {
        const float f = static_cast<float>(v);
        positions.push_back(Vector3f(f * 3.5f, -f, v == 3 ? -0.0f : 0.125f * f));
        normals.push_back(Vector3f(v == 1 ? -0.0f : f, 1e-30f * f, -1));
        colors.push_back(ColorRGBA32(static_cast<uint8_t>(v * 25), static_cast<uint8_t>(255 - v), 7,
                                     static_cast<uint8_t>(v * 3)));
        uv0s.push_back(Vector2f(f / 8, 1 - f));
        uv1s.push_back(Vector2f(1e20f * f, -f));
        tangents.push_back(Vector4f(f, 0.5f, -0.0f, v % 2 == 0 ? 1.0f : -1.0f));
    }
    const std::vector<uint16_t> meshIndices = {0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4, 2, 3, 4, 9, 8, 7};
    auto makeMesh = [&](bool twoStreams, float shift)
    {
        auto* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        if (twoStreams)
            mesh->ResizeVertices(kVertices, kUIVertexChannelMask, 0, VertexLayouts::kVertexChannelsDefault,
                                 VertexLayouts::kVertexStreamsSkinnedHotColdSplit);
        else
            mesh->ResizeVertices(kVertices, kUIVertexChannelMask);
        std::vector<Vector3f> shifted = positions;
        for (Vector3f& p : shifted)
            p.x += shift;
        mesh->SetVertices(shifted.data(), kVertices);
        SetCanvasChannels(*mesh, normals, colors, uv0s, uv1s, tangents);
        mesh->SetSubMeshCount(1);
        mesh->SetIndices(meshIndices.data(), static_cast<uint32_t>(meshIndices.size()), 0, kPrimitiveTriangles);
        return mesh;
    };
    const std::vector<GeometryCase> records = {
        {0, 4, 0, 6, 0, {10, 20, 0}, true, false},          // a quad from the mesh's start
        {4, 4, 12, 6, 0, {-0.0f, 0.5f, -3}, true, false},   // a quad further in
        {4, 4, 12, 6, 0, {-0.0f, 0.5f, -3}, true, true},    // the same of the other mesh
        {2, 3, 24, 3, 0, {1e6f, -1e-6f, 0}, true, false},   // a triangle
        {0, 0, 0, 0, 0, {0, 0, 0}, false, false},           // a nested canvas's slot
        {1, 5, 0, 9, 11, {0.25f, 0.25f, 0.25f}, true, false}, // a new sub-batch from vertex 11
        {6, 4, 12, 12, 11, {-7, 8, 9}, true, false},        // twelve indices
    };
    struct Limits
    {
        size_t vertexCapacity;
        size_t indexCapacity;
        uint32_t lastFirstVertex; // replaces the last record's first vertex
        size_t recordsWritten;
    };
    const std::vector<Limits> limits = {
        {30, 60, 6, 6},  // everything fits (six records have geometry)
        {15, 60, 6, 4},  // the fifth record's vertices do not fit
        {30, 23, 6, 4},  // nor do its indices
        {30, 60, 7, 5},  // the last record reaches past the mesh's vertices
    };
    for (bool twoStreams : {false, true})
    {
        SharedMeshData* shared = makeMesh(twoStreams, 0.0f)->AcquireSharedMeshData();
        SharedMeshData* other = makeMesh(twoStreams, 1000.0f)->AcquireSharedMeshData();
        for (const Limits& limit : limits)
        {
            std::vector<TransformGeometryInstruction> geometry(records.size());
            std::vector<TransformGeometryDetail> details(records.size());
            for (size_t r = 0; r < records.size(); ++r)
            {
                const GeometryCase& c = records[r];
                TransformGeometryInstruction& g = geometry[r];
                if (!c.hasGeometry)
                    continue;
                Matrix4x4f matrix;
                matrix.SetTranslate(Vector3f(c.translation[0], c.translation[1], c.translation[2]));
                SetGeometryTransform(g, details[r], matrix, ColorRGBAf(1, 1, 1, 1));
                g.meshData = c.otherMesh ? other : shared;
                g.firstVertex = r + 1 == records.size() ? limit.lastFirstVertex : c.firstVertex;
                g.vertexCount = c.vertexCount;
                g.firstIndexByte = c.firstIndexByte;
                g.indexCount = c.indexCount;
                g.subBatchBaseVertex = c.subBatchBaseVertex;
                g.hasGeometry = true;
            }
            std::vector<uint8_t> vertexBytes(limit.vertexCapacity * kUIVertexStride, 0xCD);
            std::vector<uint8_t> indexBytes(limit.indexCapacity * 2, 0xCD);
            WriteUIGeometry(geometry.data(), details.data(), static_cast<int>(geometry.size()), vertexBytes.data(),
                            vertexBytes.size(), indexBytes.data(), indexBytes.size(), false);

            std::vector<uint8_t> expectedVertices(vertexBytes.size(), 0xCD);
            std::vector<uint8_t> expectedIndices(indexBytes.size(), 0xCD);
            uint32_t v = 0, i = 0;
            size_t written = 0;
            for (size_t r = 0; r < records.size() && written < limit.recordsWritten; ++r)
            {
                const GeometryCase& c = records[r];
                if (!c.hasGeometry)
                    continue;
                const uint32_t first = geometry[r].firstVertex;
                for (uint32_t k = 0; k < c.vertexCount; ++k)
                {
                    UIVertex out;
                    const uint32_t at = first + k;
                    const float x = positions[at].x + (c.otherMesh ? 1000.0f : 0.0f);
                    const float p[3] = {x + c.translation[0], positions[at].y + c.translation[1],
                                        positions[at].z + c.translation[2]};
                    std::memcpy(out.position, p, sizeof(p));
                    std::memcpy(out.normal, &normals[at], sizeof(out.normal));
                    out.color = colors[at];
                    std::memcpy(out.uv0, &uv0s[at], sizeof(out.uv0));
                    std::memcpy(out.uv1, &uv1s[at], sizeof(out.uv1));
                    std::memcpy(out.tangent, &tangents[at], sizeof(out.tangent));
                    std::memcpy(expectedVertices.data() + (v + k) * size_t(kUIVertexStride), &out, sizeof(out));
                }
                for (uint32_t k = 0; k < c.indexCount; ++k)
                {
                    const uint16_t index = static_cast<uint16_t>(meshIndices[c.firstIndexByte / 2 + k] + v - first -
                                                                 c.subBatchBaseVertex);
                    std::memcpy(expectedIndices.data() + (i + k) * size_t(2), &index, 2);
                }
                v += c.vertexCount;
                i += c.indexCount;
                ++written;
            }
            ASSERT_EQ(written, limit.recordsWritten);
            for (size_t b = 0; b < vertexBytes.size(); ++b)
                ASSERT_EQ(vertexBytes[b], expectedVertices[b])
                    << "two streams " << twoStreams << ", capacity " << limit.vertexCapacity << "/"
                    << limit.indexCapacity << ", vertex " << b / kUIVertexStride << " byte " << b % kUIVertexStride;
            for (size_t b = 0; b < indexBytes.size(); ++b)
                ASSERT_EQ(indexBytes[b], expectedIndices[b])
                    << "two streams " << twoStreams << ", capacity " << limit.vertexCapacity << "/"
                    << limit.indexCapacity << ", index " << b / 2;
        }
        shared->Release();
        other->Release();
    }
}

namespace
{
// What a generation produced: its batches, their sub-batch ranges and the bytes those ranges
// cover.
struct GeneratedCanvas
{
    std::vector<std::pair<bool, int>> batches; // nested canvas, material instance ID
    std::vector<std::pair<int, int>> batchSubBatches; // first sub-batch, count
    std::vector<DrawBuffersRange> ranges;
    std::vector<uint8_t> vertexBytes;
    std::vector<uint8_t> indexBytes;
};

GeneratedCanvas ReadGenerated(const Batches& batches)
{
    GeneratedCanvas out;
    uint32_t vertices = 0, indices = 0;
    for (const Batch& batch : batches.batches)
    {
        out.batches.emplace_back(batch.nestedCanvas, batch.material.GetInstanceID());
        out.batchSubBatches.emplace_back(batch.firstSubBatch, batch.subBatchCount);
    }
    for (int s = 0; s < batches.usedSubBatches; ++s)
    {
        const DrawBuffersRange& range = batches.subBatches[static_cast<size_t>(s)].range;
        out.ranges.push_back(range);
        vertices = std::max(vertices, range.baseVertex + range.vertexCount);
        indices = std::max(indices, range.firstIndexByte / 2 + range.indexCount);
    }
    const auto& vertexBytes = static_cast<RecordingGfxBuffer*>(batches.vertexBuffer)->bytes;
    const auto& indexBytes = static_cast<RecordingGfxBuffer*>(batches.indexBuffer)->bytes;
    out.vertexBytes.assign(vertexBytes.begin(), vertexBytes.begin() + vertices * size_t(kUIVertexStride));
    out.indexBytes.assign(indexBytes.begin(), indexBytes.begin() + indices * size_t(2));
    return out;
}
} // namespace

// A crowded canvas of overlapping elements, regenerated after changes between frames (moved,
// hidden, shown, retextured elements, a nested canvas's placeholder put in): each regeneration,
// which reuses what the previous ones kept (the sort's cells and arrays, the stages' records),
// draws exactly what a first generation of the same canvas into fresh batches draws.
TEST_F(UIBatchGenerationTest, ARegenerationAfterChangesDrawsAsAFirstGenerationOfTheSameCanvas)
{
    Orvane::Material* materials[2] = {MakeMaterial(), MakeMaterial()};
    Mesh* meshes[2] = {MakeQuadMesh(0, 0, 20, 20, kUIVertexChannelMask), MakeQuadMesh(0, 0, 6, 9)};
    TestSequence next(11);
    auto place = [&](UIInstruction& element)
    {
        Matrix4x4f matrix;
        matrix.SetTranslate(Vector3f{static_cast<float>(next() % 300), static_cast<float>(next() % 200), 0});
        element.matrix = matrix;
        DoSyncWorldRect(element);
    };
    for (int i = 0; i < 600; ++i)
    {
        const uint32_t mesh = next() % 2;
        const uint32_t material = next() % 2;
        UIInstruction& element = AddElement(meshes[mesh], materials[material]);
        element.texture = TextureID(1 + next() % 3);
        place(element);
    }
    for (int frame = 0; frame < 4; ++frame)
    {
        if (frame > 0)
        {
            for (UIInstruction& element : instructions)
            {
                if (element.nestedCanvas)
                    continue;
                const uint32_t change = next() % 8;
                if (change == 0)
                    place(element);
                else if (change == 1)
                    element.cull = !element.cull;
                else if (change == 2)
                    element.texture = TextureID(1 + next() % 3);
            }
        }
        if (frame == 2)
        {
            UIInstruction placeholder;
            placeholder.nestedCanvas = true;
            instructions.insert(instructions.begin() + 300, placeholder);
            for (size_t k = 0; k < instructions.size(); ++k)
                instructions[k].index = static_cast<int>(k);
        }
        Generate();
        const GeneratedCanvas regenerated = ReadGenerated(batches);

        Batches fresh;
        CanvasJobData job;
        job.screenSpace = true;
        ScheduleUIJobsForInstructions(fresh, static_cast<int>(instructions.size()), instructions.data(), 1.0f,
                                      vertexCount, indexCount, job);
        WaitOnBatchGeneration(fresh);
        const GeneratedCanvas first = ReadGenerated(fresh);
        fresh.Destroy();

        ASSERT_GT(first.batches.size(), 2u) << "frame " << frame;
        EXPECT_EQ(regenerated.batches, first.batches) << "frame " << frame;
        EXPECT_EQ(regenerated.batchSubBatches, first.batchSubBatches) << "frame " << frame;
        ASSERT_EQ(regenerated.ranges.size(), first.ranges.size()) << "frame " << frame;
        for (size_t s = 0; s < first.ranges.size(); ++s)
        {
            EXPECT_EQ(regenerated.ranges[s].firstIndexByte, first.ranges[s].firstIndexByte) << frame << " " << s;
            EXPECT_EQ(regenerated.ranges[s].baseVertex, first.ranges[s].baseVertex) << frame << " " << s;
            EXPECT_EQ(regenerated.ranges[s].vertexCount, first.ranges[s].vertexCount) << frame << " " << s;
            EXPECT_EQ(regenerated.ranges[s].indexCount, first.ranges[s].indexCount) << frame << " " << s;
        }
        EXPECT_TRUE(regenerated.vertexBytes == first.vertexBytes) << "frame " << frame;
        EXPECT_TRUE(regenerated.indexBytes == first.indexBytes) << "frame " << frame;
    }
}

namespace
{
// The value bytes of each used sub-batch's sheet: its texture, sample add, clip flag and clip
// rectangle.
std::vector<std::vector<uint8_t>> SubBatchValues(const Batches& batches)
{
    std::vector<std::vector<uint8_t>> out;
    for (int s = 0; s < batches.usedSubBatches; ++s)
    {
        const ShaderPropertySheet& sheet = *batches.subBatches[static_cast<size_t>(s)].properties;
        out.emplace_back(sheet.GetValueData(), sheet.GetValueData() + sheet.GetValueBufferSize());
    }
    return out;
}

// Generates the list given bare into fresh batches and expects the regenerated batches to hold
// the same batches, ranges, sheet values and bytes.
void ExpectDrawsAsTheListGivenBare(const Batches& regenerated, const std::vector<UIInstruction>& list, int vertexCount,
                                   int indexCount, const std::string& label)
{
    Batches fresh;
    CanvasJobData job;
    job.screenSpace = true;
    ScheduleUIJobsForInstructions(fresh, static_cast<int>(list.size()), list.data(), 1.0f, vertexCount, indexCount,
                                  job);
    WaitOnBatchGeneration(fresh);
    const GeneratedCanvas first = ReadGenerated(fresh);
    const GeneratedCanvas again = ReadGenerated(regenerated);
    EXPECT_EQ(again.batches, first.batches) << label;
    EXPECT_EQ(again.batchSubBatches, first.batchSubBatches) << label;
    ASSERT_EQ(again.ranges.size(), first.ranges.size()) << label;
    for (size_t s = 0; s < first.ranges.size(); ++s)
    {
        EXPECT_EQ(again.ranges[s].firstIndexByte, first.ranges[s].firstIndexByte) << label << ", sub-batch " << s;
        EXPECT_EQ(again.ranges[s].baseVertex, first.ranges[s].baseVertex) << label << ", sub-batch " << s;
        EXPECT_EQ(again.ranges[s].vertexCount, first.ranges[s].vertexCount) << label << ", sub-batch " << s;
        EXPECT_EQ(again.ranges[s].indexCount, first.ranges[s].indexCount) << label << ", sub-batch " << s;
    }
    EXPECT_TRUE(SubBatchValues(regenerated) == SubBatchValues(fresh)) << label;
    EXPECT_TRUE(again.vertexBytes == first.vertexBytes) << label;
    EXPECT_TRUE(again.indexBytes == first.indexBytes) << label;
    EXPECT_EQ(regenerated.bounds.m_Min, fresh.bounds.m_Min) << label;
    EXPECT_EQ(regenerated.bounds.m_Max, fresh.bounds.m_Max) << label;
    fresh.Destroy();
}
} // namespace

// A canvas's own list is generated from the copy the canvas keeps of its instructions, renewed
// where they are marked as changed. Crowded, overlapping elements changed between frames (moved,
// retextured, tinted, clipped, one moved far off and back, then culled, made transparent, given
// a material that is not loaded), nested placeholders put in (the list grows without marks), an
// element of two sub-meshes for a frame, a cleared list and an unchanged one: each frame draws
// as the same list given bare.
TEST_F(UIBatchGenerationTest, ACanvasListDrawsFromItsKeptCopyAsTheSameListGivenBare)
{
    Orvane::Material* materials[2] = {MakeMaterial(), MakeMaterial()};
    Mesh* meshes[2] = {MakeQuadMesh(0, 0, 20, 20, kUIVertexChannelMask), MakeQuadMesh(0, 0, 6, 9)};
    TestSequence next(5);
    auto place = [&](UIInstruction& element)
    {
        Matrix4x4f matrix;
        matrix.SetTranslate(Vector3f{static_cast<float>(next() % 300), static_cast<float>(next() % 200), 0});
        element.matrix = matrix;
        DoSyncWorldRect(element);
    };
    for (int i = 0; i < 500; ++i)
    {
        const uint32_t mesh = next() % 2;
        const uint32_t material = next() % 2;
        UIInstruction& element = AddElement(meshes[mesh], materials[material]);
        element.texture = TextureID(1 + next() % 3);
        place(element);
    }
    // The element that draws two sub-meshes for a frame: room for its second record.
    vertexCount += 4;
    indexCount += 6;
    CanvasData canvas;
    canvas.instructions.swap(instructions);
    std::vector<UIInstruction>& list = canvas.instructions;
    for (int frame = 0; frame < 10; ++frame)
    {
        // Frames 1 to 3 keep every element drawn, so the kept records are sorted where they lie
        // (frame 2 moves one element far off, which changes the grid's cell size, and frame 3
        // moves it back); frame 4 hides elements, so the drawn records are copied.
        if (frame >= 1 && frame <= 4)
        {
            for (size_t k = 0; k < list.size(); ++k)
            {
                UIInstruction& element = list[k];
                if (element.nestedCanvas)
                    continue;
                const uint32_t change = next() % (frame == 4 ? 12 : 8);
                if (change == 0)
                    place(element);
                else if (change == 1)
                    element.texture = TextureID(1 + next() % 3);
                else if (change == 2)
                    element.color = ColorRGBAf(0.5f, 0.25f, 1.0f, element.color.a);
                else if (change == 3)
                {
                    element.clippingEnabled = !element.clippingEnabled;
                    element.clipRect = Rectf(static_cast<float>(next() % 50), 0, 100, 100);
                }
                else if (change == 8)
                    element.cull = !element.cull;
                else if (change == 9)
                    element.color.a = element.color.a > 0.0f ? 0.0f : 1.0f;
                else if (change == 10)
                    element.materials[0] = element.materials[0].GetInstanceID() != 0
                                               ? PPtr<Orvane::Material>()
                                               : PPtr<Orvane::Material>(materials[next() % 2]);
                else
                    continue;
                canvas.MarkInstructionChanged(static_cast<int>(k));
            }
        }
        if (frame == 2 || frame == 3)
        {
            Matrix4x4f matrix;
            matrix.SetTranslate(Vector3f(frame == 2 ? 4000.0f : 10.0f, 20.0f, 0));
            list[0].matrix = matrix;
            DoSyncWorldRect(list[0]);
            canvas.MarkInstructionChanged(0);
        }
        if (frame == 4 || frame == 5)
        {
            UIInstruction placeholder;
            placeholder.nestedCanvas = true;
            list.insert(list.begin() + 250 + frame, placeholder);
            for (size_t k = 0; k < list.size(); ++k)
                list[k].index = static_cast<int>(k);
        }
        if (frame == 6 || frame == 7)
        {
            // Two sub-meshes for a frame, then one again.
            UIInstruction& element = list[10];
            element.drawnSubMeshCount = frame == 6 ? 2 : 1;
            element.subMeshes[1] = element.subMeshes[0];
            element.materials[1] = materials[1];
            canvas.MarkInstructionChanged(10);
        }
        if (frame == 8)
        {
            // A cleared and refilled list renews the whole copy.
            for (UIInstruction& element : list)
                if (!element.nestedCanvas)
                    place(element);
            canvas.MarkAllInstructionsChanged();
        }
        CanvasJobData job;
        job.screenSpace = true;
        ScheduleUIJobsForInstructions(batches, static_cast<int>(list.size()), list.data(), 1.0f, vertexCount,
                                      indexCount, job, &canvas);
        WaitOnBatchGeneration(batches);
        ASSERT_GT(batches.batches.size(), 2u) << "frame " << frame;
        ExpectDrawsAsTheListGivenBare(batches, list, vertexCount, indexCount, "frame " + std::to_string(frame));
    }
    instructions.swap(canvas.instructions);
}

// Renderers changed through their own setters between frames (moved, recoloured, made
// transparent, given another material or mesh, culled, clipped) reach the copy their canvas
// keeps of its list: each frame the canvas draws what its list given bare into fresh batches
// draws.
TEST_F(UIBatchGenerationTest, RenderersChangedBetweenFramesDrawAsTheirCanvasListGivenBare)
{
    Canvas& root = MakeCanvas("root");
    Orvane::Material* materials[2] = {MakeMaterial(), MakeMaterial()};
    Mesh* meshes[2] = {MakeQuadMesh(0, 0, 20, 20, kUIVertexChannelMask), MakeQuadMesh(0, 0, 6, 9)};
    TestSequence next(3);
    std::vector<CanvasRenderer*> renderers;
    for (int i = 0; i < 60; ++i)
    {
        const uint32_t mesh = next() % 2;
        const uint32_t material = next() % 2;
        CanvasRenderer& r = MakeRenderer("r", &TransformOf(root), meshes[mesh], materials[material]);
        TransformOf(r).SetLocalPosition(Vector3f{static_cast<float>(next() % 100), static_cast<float>(next() % 80), 0});
        renderers.push_back(&r);
    }
    for (int frame = 0; frame < 6; ++frame)
    {
        if (frame > 0)
        {
            for (CanvasRenderer* r : renderers)
            {
                switch (next() % 10)
                {
                case 0:
                    TransformOf(*r).SetLocalPosition(
                        Vector3f{static_cast<float>(next() % 100), static_cast<float>(next() % 80), 0});
                    break;
                case 1:
                    r->SetColor(next() % 2 == 0 ? ColorRGBAf(1, 0.5f, 0.25f, 1) : ColorRGBAf(1, 1, 1, 1));
                    break;
                case 2:
                    r->SetMaterial(materials[next() % 2], 0);
                    break;
                case 3:
                    r->SetMesh(meshes[next() % 2]);
                    break;
                case 4:
                    r->SetShouldCull(!r->GetShouldCull());
                    break;
                case 5:
                    if (r->GetHasRectClipping())
                        r->DisableRectClipping();
                    else
                        r->EnableRectClipping(Rectf(static_cast<float>(next() % 40), 0, 60, 60));
                    break;
                case 6:
                    r->SetAlpha(r->GetAlpha() > 0.0f ? 0.0f : 1.0f);
                    break;
                default:
                    break;
                }
            }
        }
        RunCanvasFrame();
        WaitOnBatchGeneration(root.GetBatches());
        const CanvasData& data = root.GetCanvasData();
        ASSERT_GT(root.GetBatches().batches.size(), 0u) << "frame " << frame;
        ExpectDrawsAsTheListGivenBare(root.GetBatches(), data.instructions, data.potentialVertexCount,
                                      data.potentialIndexCount, "frame " + std::to_string(frame));
    }
}

// A crowded canvas over many frames of the changes a canvas sees, most frames changing only a
// few elements, so that the canvas brings the order it kept from the frame before up to date:
// nudges that make and break overlaps, moves anywhere, retextures and other materials that lift
// or drop the elements lying on them, tints, clips, an element lifted out of the plane and put
// back, elements added at the end, one removed and then taken out of the list, a list cleared
// and refilled to its length, frames without a change. Every frame draws as the same list given bare.
TEST_F(UIBatchGenerationTest, ACanvasBringingItsKeptOrderUpToDateDrawsAsItsListGivenBare)
{
    Orvane::Material* materials[2] = {MakeMaterial(), MakeMaterial()};
    Mesh* meshes[2] = {MakeQuadMesh(0, 0, 20, 20, kUIVertexChannelMask), MakeQuadMesh(0, 0, 6, 9)};
    TestSequence next(17);
    auto moveTo = [](UIInstruction& element, float x, float y, float z)
    {
        Matrix4x4f matrix;
        matrix.SetTranslate(Vector3f(x, y, z));
        element.matrix = matrix;
        DoSyncWorldRect(element);
    };
    CanvasData canvas;
    std::vector<UIInstruction>& list = canvas.instructions;
    auto add = [&]()
    {
        Mesh* mesh = meshes[next() % 2];
        UIInstruction element;
        element.meshData = mesh->AcquireSharedMeshData();
        element.subMeshes[0] = mesh->GetSubMesh(0);
        element.materials[0] = materials[next() % 2];
        element.drawnSubMeshCount = 1;
        element.localBounds = MinMaxAABB(mesh->GetLocalAABB());
        element.index = static_cast<int>(list.size());
        element.texture = TextureID(1 + next() % 3);
        const float x = static_cast<float>(next() % 250);
        const float y = static_cast<float>(next() % 180);
        moveTo(element, x, y, 0);
        list.push_back(element);
        canvas.MarkInstructionChanged(element.index);
    };
    for (int i = 0; i < 400; ++i)
        add();
    int removed = -1;
    for (int frame = 0; frame < 60; ++frame)
    {
        if (frame == 30)
        {
            // Refilled to the same length in the same storage: only the clear's mark tells.
            const size_t count = list.size();
            for (UIInstruction& element : list)
                ReleaseInstructionMeshData(element);
            list.clear();
            canvas.MarkAllInstructionsChanged();
            for (size_t i = 0; i < count; ++i)
                add();
        }
        else if (frame % 15 == 5)
        {
            for (int i = 0; i < 3; ++i)
                add();
        }
        else if (frame % 15 == 9)
        {
            // Removed: its instruction stays in place, without a mesh, until the list is rebuilt.
            removed = static_cast<int>(next() % list.size());
            ReleaseInstructionMeshData(list[static_cast<size_t>(removed)]);
            canvas.MarkInstructionChanged(removed);
        }
        else if (frame % 15 == 10)
        {
            list.erase(list.begin() + removed);
            for (size_t k = 0; k < list.size(); ++k)
                list[k].index = static_cast<int>(k);
            canvas.MarkAllInstructionsChanged();
        }
        else if (frame == 45 || frame == 46)
        {
            // Lifted off the canvas plane, so it keeps its place, then put back.
            UIInstruction& element = list[7];
            moveTo(element, element.matrix.Get(0, 3), element.matrix.Get(1, 3), frame == 45 ? 5.0f : 0.0f);
            canvas.MarkInstructionChanged(7);
        }
        else if (frame % 11 != 0)
        {
            const int changes = 1 + static_cast<int>(next() % 4);
            for (int c = 0; c < changes; ++c)
            {
                const int k = static_cast<int>(next() % list.size());
                UIInstruction& element = list[static_cast<size_t>(k)];
                switch (next() % 7)
                {
                case 0:
                case 1:
                {
                    // A nudge: a few units, onto or off its neighbours.
                    const float dx = static_cast<float>(static_cast<int>(next() % 17) - 8);
                    const float dy = static_cast<float>(static_cast<int>(next() % 17) - 8);
                    moveTo(element, element.matrix.Get(0, 3) + dx, element.matrix.Get(1, 3) + dy, 0);
                    break;
                }
                case 2:
                {
                    const float x = static_cast<float>(next() % 250);
                    const float y = static_cast<float>(next() % 180);
                    moveTo(element, x, y, 0);
                    break;
                }
                case 3:
                    element.texture = TextureID(1 + next() % 3);
                    break;
                case 4:
                    element.materials[0] = materials[next() % 2];
                    break;
                case 5:
                    element.color = ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f);
                    break;
                default:
                    element.clippingEnabled = !element.clippingEnabled;
                    element.clipRect = Rectf(static_cast<float>(next() % 50), 0, 200, 200);
                    break;
                }
                canvas.MarkInstructionChanged(k);
            }
        }
        const int vertices = static_cast<int>(list.size()) * 4;
        const int indices = static_cast<int>(list.size()) * 6;
        CanvasJobData job;
        job.screenSpace = true;
        ScheduleUIJobsForInstructions(batches, static_cast<int>(list.size()), list.data(), 1.0f, vertices, indices,
                                      job, &canvas);
        WaitOnBatchGeneration(batches);
        ASSERT_GT(batches.batches.size(), 2u) << "frame " << frame;
        ExpectDrawsAsTheListGivenBare(batches, list, vertices, indices, "frame " + std::to_string(frame));
    }
    instructions.swap(canvas.instructions);
}

namespace
{
float FloatWithBits(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof(f));
    return f;
}

// Restores the wide copy's setting when a test ends, whatever it set.
struct WideGeometrySetting
{
    bool before = AllowWideUIGeometry(true);
    ~WideGeometrySetting() { AllowWideUIGeometry(before); }
};
} // namespace

// The copy of translated, untinted vertices in 512-bit registers writes the bytes of the 16-byte
// copy: runs of every vertex count from 1 to 9 (whole groups of four and the vertices after
// them), alone with the buffers' room ending one vertex and one index after them, and all in one
// run. The source holds -0, a NaN with a payload, a subnormal and an infinity beside and in its
// positions, and the moves include -0 and a NaN, so a lane moved that is no position, a position
// left unmoved or a store past the record's own bytes shows in the bytes.
TEST_F(UIBatchGenerationTest, TheWideCopyOfMovedVerticesWritesTheBytesOfTheNarrowOne)
{
    constexpr uint32_t kVertices = 20;
    const float nan = FloatWithBits(0x7FC01234u);
    const float signalling = FloatWithBits(0x7F800ABCu);
    std::vector<Vector3f> positions, normals;
    std::vector<ColorRGBA32> colors;
    std::vector<Vector2f> uv0s, uv1s;
    std::vector<Vector4f> tangents;
    for (uint32_t v = 0; v < kVertices; ++v)
    {
        const float f = static_cast<float>(v);
        positions.push_back(Vector3f(v == 5 ? nan : f * 1.5f, v == 2 ? -0.0f : -f, v == 7 ? 1e-40f : 0.25f * f));
        normals.push_back(Vector3f(-0.0f, v == 3 ? signalling : f, -1));
        colors.push_back(ColorRGBA32(static_cast<uint8_t>(v * 9), 0x80, static_cast<uint8_t>(255 - v), 0xFF));
        uv0s.push_back(Vector2f(v == 4 ? std::numeric_limits<float>::infinity() : f / 4, -0.0f));
        uv1s.push_back(Vector2f(nan, 1e-40f * f));
        tangents.push_back(Vector4f(f, -0.0f, signalling, v % 2 == 0 ? -0.0f : 1.0f));
    }
    std::vector<uint16_t> meshIndices;
    for (uint32_t k = 0; k < 3 * kVertices; ++k)
        meshIndices.push_back(static_cast<uint16_t>((k * 7) % kVertices));
    auto* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->ResizeVertices(kVertices, kUIVertexChannelMask);
    mesh->SetVertices(positions.data(), kVertices);
    SetCanvasChannels(*mesh, normals, colors, uv0s, uv1s, tangents);
    mesh->SetSubMeshCount(1);
    mesh->SetIndices(meshIndices.data(), static_cast<uint32_t>(meshIndices.size()), 0, kPrimitiveTriangles);
    SharedMeshData* shared = mesh->AcquireSharedMeshData();

    struct Move
    {
        float x, y, z;
    };
    const Move moves[] = {{10, 20, 0}, {-0.0f, 0.5f, -3}, {1e6f, -1e-6f, nan}, {0.0f, -0.0f, 0.0f}, {-7, 8, 9}};
    auto record = [&](uint32_t count, uint32_t first, const Move& m)
    {
        TransformGeometryInstruction g;
        TransformGeometryDetail detail;
        Matrix4x4f matrix;
        matrix.SetTranslate(Vector3f(m.x, m.y, m.z));
        SetGeometryTransform(g, detail, matrix, ColorRGBAf(1, 1, 1, 1));
        g.meshData = shared;
        g.firstVertex = first;
        g.vertexCount = count;
        g.firstIndexByte = 2 * ((first * 3) % 10);
        g.indexCount = count + 2;
        g.hasGeometry = true;
        return g;
    };
    auto write = [&](const std::vector<TransformGeometryInstruction>& geometry, size_t vertexRoom, size_t indexRoom,
                     bool wide)
    {
        AllowWideUIGeometry(wide);
        const std::vector<TransformGeometryDetail> details(geometry.size());
        std::vector<uint8_t> bytes(vertexRoom * kUIVertexStride + indexRoom * 2, 0xCD);
        WriteUIGeometry(geometry.data(), details.data(), static_cast<int>(geometry.size()), bytes.data(),
                        vertexRoom * kUIVertexStride, bytes.data() + vertexRoom * kUIVertexStride, indexRoom * 2,
                        false);
        return bytes;
    };
    const WideGeometrySetting setting;
    std::vector<TransformGeometryInstruction> all;
    size_t allVertices = 0, allIndices = 0;
    for (uint32_t count = 1; count <= 9; ++count)
    {
        const uint32_t first = (count * 5) % (kVertices - 9);
        const Move& m = moves[count % std::size(moves)];
        const std::vector<TransformGeometryInstruction> alone = {record(count, first, m)};
        const std::vector<uint8_t> narrow = write(alone, count + 1, count + 3, false);
        const std::vector<uint8_t> wide = write(alone, count + 1, count + 3, true);
        ASSERT_EQ(narrow, wide) << count << " vertices from " << first;
        // The narrow copy itself: the last vertex's room and the last index's are left alone.
        for (size_t b = count * size_t(kUIVertexStride); b < (count + 1) * size_t(kUIVertexStride); ++b)
            ASSERT_EQ(narrow[b], 0xCD) << count;
        all.push_back(alone[0]);
        allVertices += count;
        allIndices += count + 2;
    }
    EXPECT_EQ(write(all, allVertices + 1, allIndices + 1, false), write(all, allVertices + 1, allIndices + 1, true));
    // The wide copy's bytes for one quad: the positions moved, every other byte the source's.
    const std::vector<uint8_t> quad = write({record(4, 2, moves[2])}, 4, 6, true);
    const uint8_t* source = static_cast<const uint8_t*>(shared->GetChannelPointer(kShaderChannelVertex, 2));
    for (size_t v = 0; v < 4; ++v)
    {
        UIVertex expected;
        std::memcpy(&expected, source + v * kUIVertexStride, sizeof(expected));
        expected.position[0] += 1e6f;
        expected.position[1] += -1e-6f;
        expected.position[2] += nan;
        EXPECT_EQ(std::memcmp(quad.data() + v * kUIVertexStride, &expected, sizeof(expected)), 0) << v;
    }
    shared->Release();
}
