// The draw services on Mesa, read back in pixels: immediate primitives across the buffer
// boundary, a mesh of three sub-meshes, a quads mesh drawn from its device buffers against its
// triangle twin, a dynamic batch against the same meshes one by one, the clear quad's eight
// passes over a partial viewport, a static batch of three parts against their single draws.
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/Testing/TestRenderer.h"
#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/GfxDevice/opengles/Tests/RealGfxDeviceGLES.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderingData.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderImpl/Pass.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Tests/ShaderTestFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace drawservicespixeltests
{
using Pixel = RealGfxDeviceGLES::Pixel;
// Side of the square read-back in pixels. A clip coordinate c lands at (c + 1) * kSize / 2, so
// with a side of 64 the value -0.5 falls on pixel edge 16 and 0.5 on edge 48. The fixed probe
// points in the tests below are chosen for that side.
constexpr int kSize = RealGfxDeviceGLES::kSize;

// Draws the vertex colour at the transformed position, every state off.
const char* const kVertexColorShader = R"(Shader "T/VertexColor" {
SubShader { Pass { Cull Off ZTest Always ZWrite Off
    Program "vp" { SubProgram "gles3 " { Bind "vertex" Vertex Bind "color" Color
"#version 300 es
uniform highp mat4 glstate_matrix_mvp;
#ifdef VERTEX
in highp vec4 _glesVertex;
in lowp vec4 _glesColor;
out lowp vec4 xlv_COLOR;
void main() { xlv_COLOR = _glesColor; gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
in lowp vec4 xlv_COLOR;
out lowp vec4 color;
void main() { color = xlv_COLOR; }
#endif
" } }
    Program "fp" { SubProgram "gles3 " { "#version 300 es" } }
} } })";

// Fixture that gives each test a started device, identity matrices and a black target. A test
// applies the vertex colour pass, draws with the channels that pass returns, then compares what
// Read() brings back. GoogleTest builds a new fixture object per test, so the cached shader
// pointer starts null each time.
class DrawServicesPixels : public ShaderTesting::ShaderTest
{
protected:
    void SetUp() override
    {
        ShaderTest::SetUp();
        DynamicVBO::ResetForTests();
        // A skip here returns from SetUp and the test body does not run, but TearDown still does,
        // so it has to cope with a device that did not start.
        if (!gpu.Start(kGfxLevelES3))
            GTEST_SKIP() << "no OpenGL ES 3 context on the host";
        // With all three matrices at identity, mesh positions are clip coordinates, and the
        // expected pixels can be worked out by hand from the vertex values.
        gpu.device->SetWorldMatrix(Matrix4x4f::identity);
        gpu.device->SetViewMatrix(Matrix4x4f::identity);
        gpu.device->SetProjectionMatrix(Matrix4x4f::identity);
        gpu.device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    }
    void TearDown() override
    {
        // The override is static and outlives the fixture, so it is reset here; otherwise the next
        // test would still see a pointer to a shader made for this one.
        Shader::SetScreenClearShaderForTests(nullptr);
        ShaderTest::TearDown();
        // The device stops last, so whatever the base teardown releases still finds it running.
        gpu.Stop();
    }

    // Makes the shader on first use, applies its only pass and returns the vertex channels the
    // draw calls need. The result is null if there is no pass, so callers assert on it before
    // dereferencing. Applying also leaves the pass state set on the device, which is why this
    // comes before the draws.
    const ChannelAssigns* ApplyVertexColor()
    {
        if (!vertexColor)
            vertexColor = &MakeShader(kVertexColorShader);
        Prismel::Pass* pass = vertexColor->GetPrismelShader()->GetPass(0);
        return pass ? pass->ApplyPass(0, nullptr, GetDefaultPassContext(), vertexColor, 0) : nullptr;
    }

    std::vector<Pixel> Read() { return gpu.Read(); }
    // Pixels are stored row by row with row 0 at the bottom of clip space (y = -1). An empty
    // read-back gives a zeroed pixel instead of an out-of-range access; x and y themselves are not
    // checked.
    static Pixel At(const std::vector<Pixel>& pixels, int x, int y)
    {
        return pixels.empty() ? Pixel{} : pixels[static_cast<size_t>(y) * kSize + x];
    }
    static int CountColored(const std::vector<Pixel>& pixels)
    {
        int n = 0;
        // Alpha is left out on purpose: the cleared background is (0, 0, 0, 255) and must count as
        // uncoloured.
        for (const Pixel& p : pixels)
            n += (p[0] | p[1] | p[2]) != 0;
        return n;
    }

    RealGfxDeviceGLES gpu;
    Shader* vertexColor = nullptr;
};

// A strip triangle uses the two vertices before it. If the second buffer started at vertex 768
// without repeating 766 and 767, the triangles 766-767-768 and 767-768-769 would vanish and leave
// a hole in the band.
TEST_F(DrawServicesPixels, AStripAcrossTheBufferBoundaryLeavesNoGap)
{
    const ChannelAssigns* channels = ApplyVertexColor();
    ASSERT_NE(channels, nullptr);
    // The first 750 vertices pile up at the left edge (empty triangles); the last 50 zig-zag over
    // the band y in [-0.5, 0.5], about 1.3 pixels apart, so the two triangles that join the
    // buffers (vertices 766 to 769) cover four pixels of it.
    const int n = 800, piled = 750;
    gpu.device->ImmediateBegin(kPrimitiveTriangleStrip, channels);
    // Set once for the whole strip, so the current colour also has to reach the vertices written
    // after the buffer changes.
    gpu.device->ImmediateColor(0, 1, 0, 1);
    for (int i = 0; i < n; ++i)
    {
        const float x = i < piled ? -1.0f : -1.0f + 2.0f * (i - piled) / (n - 1 - piled);
        gpu.device->ImmediateVertex(x, (i & 1) ? 0.5f : -0.5f, 0.0f);
    }
    gpu.device->ImmediateEnd();
    const std::vector<Pixel> pixels = Read();
    ASSERT_FALSE(pixels.empty());
    // The outermost columns are left out because the strip ends in a slanted edge. Vertex 798 is
    // at the bottom, 1.3 pixels short of the right border, and vertex 799 at the top, on it. At
    // mid height the edge is about 0.63 pixels from the border, so it misses the last pixel
    // centre, which is 0.5 away.
    for (int x = 1; x < kSize - 1; ++x)
        EXPECT_EQ(At(pixels, x, kSize / 2), (Pixel{0, 255, 0, 255})) << "x " << x;
    EXPECT_EQ(At(pixels, 32, 4), (Pixel{0, 0, 0, 255}));
}

// Unlike a strip, a list needs no repeated vertices at the split, provided the split falls on a
// multiple of three. Here 768 / 6 = 128, so the first buffer ends after 128 whole columns and the
// other 12 go into the next.
TEST_F(DrawServicesPixels, ATriangleListAcrossTheBufferBoundaryDrawsEveryTriangle)
{
    const ChannelAssigns* channels = ApplyVertexColor();
    ASSERT_NE(channels, nullptr);
    // 140 columns of two triangles (840 vertices) tile the band; the split after vertex 768
    // falls between whole triangles.
    const int columns = 140;
    gpu.device->ImmediateBegin(kPrimitiveTriangles, channels);
    gpu.device->ImmediateColor(1, 0, 0, 1);
    for (int c = 0; c < columns; ++c)
    {
        // The right edge of column c and the left edge of column c + 1 come from the same
        // expression, so they are the same float and neighbours share an exact edge. A column is
        // only about 0.46 pixels wide, so rounding differences could otherwise open gaps or break
        // the exact pixel count below.
        const float x0 = -1.0f + 2.0f * c / columns, x1 = -1.0f + 2.0f * (c + 1) / columns;
        const float quad[6][2] = {{x0, -0.5f}, {x1, -0.5f}, {x1, 0.5f}, {x0, -0.5f}, {x1, 0.5f}, {x0, 0.5f}};
        for (const auto& v : quad)
            gpu.device->ImmediateVertex(v[0], v[1], 0.0f);
    }
    gpu.device->ImmediateEnd();
    const std::vector<Pixel> pixels = Read();
    ASSERT_FALSE(pixels.empty());
    for (int x = 0; x < kSize; ++x)
        EXPECT_EQ(At(pixels, x, kSize / 2), (Pixel{255, 0, 0, 255})) << "x " << x;
    EXPECT_EQ(CountColored(pixels), kSize * kSize / 2);
}

// Three quads: left, middle and right thirds of the lower half (red, green, blue), each its own
// sub-mesh, as a combined static-batch mesh holds the parts of three objects.
Mesh& ThreeQuadsMesh()
{
    Mesh& mesh = *static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    std::vector<Vector3f> p;
    std::vector<ColorRGBA32> c;
    const ColorRGBA32 colors[3] = {ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 255, 0, 255),
                                   ColorRGBA32(0, 0, 255, 255)};
    for (int s = 0; s < 3; ++s)
    {
        const float x0 = -1.0f + 2.0f * s / 3, x1 = -1.0f + 2.0f * (s + 1) / 3;
        for (const Vector3f& v : {Vector3f(x0, -1, 0), Vector3f(x1, -1, 0), Vector3f(x1, 0, 0), Vector3f(x0, 0, 0)})
        {
            p.push_back(v);
            c.push_back(colors[s]);
        }
    }
    mesh.SetVertices(p.data(), 12);
    mesh.SetColors(c.data(), 12);
    mesh.SetSubMeshCount(3);
    for (uint32_t s = 0; s < 3; ++s)
    {
        // Each quad owns four consecutive vertices and its indices are absolute in the shared
        // vertex array: sub-mesh 2 uses 8, 9, 10 and 8, 10, 11.
        const uint32_t b = 4 * s;
        const uint32_t tris[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
        mesh.SetIndices(tris, 6, static_cast<int>(s), kPrimitiveTriangles);
    }
    return mesh;
}

TEST_F(DrawServicesPixels, DrawMeshOfEverySubMeshDrawsAllThree)
{
    const ChannelAssigns* channels = ApplyVertexColor();
    ASSERT_NE(channels, nullptr);
    Mesh& mesh = ThreeQuadsMesh();
    // The sub-mesh index -1 asks for all sub-meshes in one call. The probes at x 8, 32 and 56 sit
    // well inside the thirds, whose borders fall near 21.3 and 42.7.
    DrawUtil::DrawMesh(*channels, mesh, Matrix4x4f::identity, -1);
    const std::vector<Pixel> pixels = Read();
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(At(pixels, 8, 16), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(At(pixels, 32, 16), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(At(pixels, 56, 16), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(At(pixels, 32, 48), (Pixel{0, 0, 0, 255}));
}

TEST_F(DrawServicesPixels, AStaticBatchOfThreePartsDrawsWhatTheirSingleDrawsDraw)
{
    const ChannelAssigns* channels = ApplyVertexColor();
    ASSERT_NE(channels, nullptr);
    Mesh& mesh = ThreeQuadsMesh();
    DrawUtil::DrawMesh(*channels, mesh, Matrix4x4f::identity, -1);
    const std::vector<Pixel> single = Read();
    // Guards the comparisons that follow: two black or two empty images would also be equal. The
    // quads fill the lower half, 2048 pixels at a side of 64, well above this threshold.
    ASSERT_GT(CountColored(single), 3 * 200);

    // Three mesh-renderer nodes drawing the parts of one combined mesh.
    mesh.CreateMesh();
    RenderNodeQueue queue;
    std::vector<BatchInstanceData> instances(3);
    for (int i = 0; i < 3; ++i)
    {
        queue.nodes.push_back(RenderNodeQueue::Node());
        queue.nodes[i].rendererType = 1;
        queue.nodes[i].rendererData[RenderNodeQueue::kRendererDataStaticBatchIndex] =
            static_cast<uint32_t>(mesh.GetInstanceID());
        // The node keeps an offset rather than a pointer, and the address is taken from data()
        // only after the reservation, so the record is still found if a later reservation moves
        // the storage.
        const int offset = queue.ReserveAdditionalData(sizeof(MeshRenderingData));
        MeshRenderingData record;
        record.Init(mesh, nullptr, 0, nullptr);
        std::memcpy(queue.additionalData.data() + offset, &record, sizeof(record));
        queue.nodes[i].rendererDataOffset = offset;
        queue.nodes[i].cleanupCallback = &DrawUtil::CleanupDrawMeshRawFromNodeQueue;
        instances[i].nodeIndex = i;
        // The parts are submitted in reverse order, 2, 1, 0, so the batch cannot rely on ascending
        // sub-meshes. The quads do not overlap, so the order leaves the expected picture
        // unchanged.
        instances[i].subMeshIndex = 2 - i;
    }
    gpu.device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    // Holds a pointer into the instances vector. The vector is not resized afterwards, so the
    // renderers filled in further down are seen when the same data is passed again.
    RenderMultipleMeshData data{instances.data(), 3, true};
    RenderMultipleMeshes(queue, data, *channels, true);
    EXPECT_EQ(Read(), single);

    // The renderer form draws the same, and counts one static batch.
    std::deque<TestRenderer> renderers;
    for (int i = 0; i < 3; ++i)
    {
        // Growing a deque at its end leaves references to existing elements valid, so the
        // addresses stored in the instances survive the later emplace_back calls; a vector could
        // move them.
        renderers.emplace_back(1);
        renderers[i].mesh = &mesh;
        renderers[i].staticBatchIndex = mesh.GetInstanceID();
        instances[i].renderer = &renderers[i];
    }
    gpu.device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    // The counter is read just before the call, so the node-queue draw above cannot influence the
    // expected difference of one.
    const int before = gpu.device->GetStats().staticBatches;
    RenderMultipleMeshes(data, *channels, false);
    EXPECT_EQ(Read(), single);
    EXPECT_EQ(gpu.device->GetStats().staticBatches - before, 1);
}

// The square [-0.5, 0.5]² with a colour per corner, as one quad or as two triangles.
Mesh& SquareMesh(GfxPrimitiveType topology, const ColorRGBA32 (&colors)[4])
{
    Mesh& mesh = *static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    const Vector3f p[4] = {Vector3f(-0.5f, -0.5f, 0), Vector3f(0.5f, -0.5f, 0), Vector3f(0.5f, 0.5f, 0),
                           Vector3f(-0.5f, 0.5f, 0)};
    mesh.SetVertices(p, 4);
    mesh.SetColors(colors, 4);
    // Both forms list the corners counter-clockwise from the lower left, and the triangles split
    // the square along the diagonal 0-2.
    const uint16_t quad[4] = {0, 1, 2, 3}, triangles[6] = {0, 1, 2, 0, 2, 3};
    if (topology == kPrimitiveQuads)
        mesh.SetIndices(quad, 4, 0, kPrimitiveQuads);
    else
        mesh.SetIndices(triangles, 6, 0, kPrimitiveTriangles);
    return mesh;
}

TEST_F(DrawServicesPixels, AQuadsMeshDrawsFromItsDeviceBuffersExactlyAtItsCentre)
{
    const ChannelAssigns* channels = ApplyVertexColor();
    ASSERT_NE(channels, nullptr);
    const ColorRGBA32 red[4] = {ColorRGBA32(255, 0, 0, 255), ColorRGBA32(255, 0, 0, 255), ColorRGBA32(255, 0, 0, 255),
                                ColorRGBA32(255, 0, 0, 255)};
    DrawUtil::DrawMeshRaw(*channels, SquareMesh(kPrimitiveQuads, red), 0);
    const std::vector<Pixel> pixels = Read();
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(At(pixels, kSize / 2, kSize / 2), (Pixel{255, 0, 0, 255}));
    // Both triangles of the quad are drawn.
    for (const auto& [x, y] : {std::pair{17, 17}, std::pair{46, 17}, std::pair{46, 46}, std::pair{17, 46}})
        EXPECT_EQ(At(pixels, x, y), (Pixel{255, 0, 0, 255})) << x << " " << y;
    EXPECT_EQ(At(pixels, 4, 4), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(CountColored(pixels), kSize * kSize / 4);
    EXPECT_EQ(gpu.DrainGLErrors(), 0u);
}

TEST_F(DrawServicesPixels, AQuadsMeshAndItsTriangleTwinGiveTheSamePixels)
{
    const ChannelAssigns* channels = ApplyVertexColor();
    ASSERT_NE(channels, nullptr);
    // Four different colours reveal which diagonal splits the quad. Along 0-2 the centre blends
    // red and blue to about (128, 0, 128); along 1-3 it would blend green and white to about (128,
    // 255, 128).
    const ColorRGBA32 corners[4] = {ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 255, 0, 255),
                                    ColorRGBA32(0, 0, 255, 255), ColorRGBA32(255, 255, 255, 255)};
    DrawUtil::DrawMeshRaw(*channels, SquareMesh(kPrimitiveQuads, corners), 0);
    const std::vector<Pixel> quads = Read();
    gpu.device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    DrawUtil::DrawMeshRaw(*channels, SquareMesh(kPrimitiveTriangles, corners), 0);
    const std::vector<Pixel> triangles = Read();
    ASSERT_FALSE(quads.empty());
    EXPECT_EQ(CountColored(triangles), kSize * kSize / 4);
    EXPECT_EQ(quads, triangles);
}

// A 300-vertex mesh: a fan of 298 thin triangles around a centre, coloured by position.
Mesh& FanMesh(float cx, float cy, uint8_t shade)
{
    Mesh& mesh = *static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    std::vector<Vector3f> p(300);
    std::vector<ColorRGBA32> c(300);
    p[0] = Vector3f(0, 0, 0);
    c[0] = ColorRGBA32(shade, 255, 0, 255);
    for (int i = 1; i < 300; ++i)
    {
        // The angle runs from 0 at vertex 1 to a full turn at vertex 299, so the last rim vertex
        // lies on the first and closes the circle. The two keep different colours, blue and green,
        // which leaves a visible seam.
        const float a = 6.2831853f * (i - 1) / 298.0f;
        p[i] = Vector3f(0.3f * std::cos(a), 0.3f * std::sin(a), 0);
        // Green and blue add up to 255 on the rim, so no part of the fan is black and CountColored
        // sees all of it. The shade in red tells the instances apart.
        c[i] = ColorRGBA32(shade, uint8_t(i * 255 / 299), uint8_t(255 - i * 255 / 299), 255);
    }
    mesh.SetVertices(p.data(), 300);
    mesh.SetColors(c.data(), 300);
    std::vector<uint32_t> indices;
    // The last step is i = 298, which uses rim vertices 298 and 299: 298 triangles, 894 indices.
    for (uint32_t i = 1; i + 1 < 300; ++i)
        indices.insert(indices.end(), {0u, i, i + 1});
    mesh.SetIndices(indices.data(), static_cast<uint32_t>(indices.size()), 0, kPrimitiveTriangles);
    (void)cx;
    (void)cy;
    return mesh;
}

TEST_F(DrawServicesPixels, ADynamicBatchDrawsTheSamePixelsAsOneByOneDraws)
{
    const ChannelAssigns* channels = ApplyVertexColor();
    ASSERT_NE(channels, nullptr);
    std::vector<BatchInstanceData> instances(4);
    std::deque<TestRenderer> renderers(4);
    const float centres[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {-0.5f, 0.5f}, {0.4f, 0.45f}};
    for (int i = 0; i < 4; ++i)
    {
        renderers[i].mesh = &FanMesh(0, 0, static_cast<uint8_t>(60 * i));
        instances[i].renderer = &renderers[i];
        // Column 3 holds the translation. Only it and the x scale are written, so the remaining
        // entries keep their defaults from BatchInstanceData. The four placed fans do not overlap,
        // so the result does not depend on draw order.
        instances[i].matrix.Get(0, 3) = centres[i][0];
        instances[i].matrix.Get(1, 3) = centres[i][1];
        instances[i].matrix.Get(0, 0) = i == 3 ? 1.5f : 1.0f; // one scaled instance
    }
    RenderMultipleMeshData data{instances.data(), 4, true};
    RenderMultipleMeshes(data, *channels, false);
    EXPECT_EQ(gpu.device->GetStats().dynamicBatches, 1);
    const std::vector<Pixel> batched = Read();

    gpu.device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    data.dynamicBatchingAllowed = false;
    RenderMultipleMeshes(data, *channels, false);
    // Still one after the second draw: the count did not move, so the comparison image really was
    // drawn without a dynamic batch.
    EXPECT_EQ(gpu.device->GetStats().dynamicBatches, 1);
    const std::vector<Pixel> single = Read();
    ASSERT_FALSE(batched.empty());
    // A fan of radius 0.3 covers about 290 pixels at a side of 64. Three of them plus the one
    // stretched 1.5 times give about 1300, so the limit of 1200 needs all four.
    EXPECT_GT(CountColored(single), 4 * 300);
    EXPECT_EQ(batched, single);
}

TEST_F(DrawServicesPixels, TheClearQuadClearsExactlyThePartialViewportWithEachPass)
{
    Shader& clear = MakeShader(ShaderTesting::ReadBuiltinShaderSource("Internal-Clear.shader"));
    Shader::SetScreenClearShaderForTests(&clear);
    // Runs through all combinations of the three clear bits, including 0, where no colour may
    // change.
    for (uint32_t flags = 0; flags < 8; ++flags)
    {
        // The previous round's partial viewport is replaced before the black clear, so each round
        // starts from the full target.
        gpu.device->SetViewport(RectInt(0, 0, kSize, kSize));
        gpu.device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        gpu.device->SetViewport(RectInt(16, 8, 32, 24));
        GraphicsHelper::ClearByDrawingQuad(flags, ColorRGBAf(1, 0, 1, 1), 1.0f, 0, GetDefaultPassContext());
        gpu.device->SetViewport(RectInt(0, 0, kSize, kSize));
        const std::vector<Pixel> pixels = Read();
        ASSERT_FALSE(pixels.empty());
        const bool colour = (flags & kGfxClearColor) != 0;
        int inside = 0, outside = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
            {
                const bool in = x >= 16 && x < 48 && y >= 8 && y < 32;
                const bool magenta = At(pixels, x, y) == Pixel{255, 0, 255, 255};
                (in ? inside : outside) += magenta;
            }
        // The viewport covers x 16 to 47 and y 8 to 31, 768 pixels. Without the colour bit the
        // quad must leave none of them magenta, and no combination may write magenta outside.
        EXPECT_EQ(inside, colour ? 32 * 24 : 0) << "flags " << flags;
        EXPECT_EQ(outside, 0) << "flags " << flags;
    }
}
} // namespace drawservicespixeltests
