// A mesh renderer drawn for real: a game object with a mesh filter and a mesh renderer under an
// orthographic camera, through culling, the render node and the forward loop on Mesa, reads
// back its vertex colour exactly at the quad's centre and the clear colour outside it.
#include "Runtime/Camera/RenderLoops/Tests/LoopTestFixture.h"
#include "Runtime/Camera/Tests/RenderablePixelFixture.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <vector>

namespace meshrendererpixeltests
{
class MeshRendererPixels : public RenderablePixelTest
{
protected:
    static Mesh& NewMesh()
    {
        return *static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    }
};

TEST_F(MeshRendererPixels, AColouredQuadUnderACameraIsExactAtItsCentre)
{
    MakeCamera();
    MeshRenderer& renderer = AddVertexColorMeshRenderer(MakeOrangeQuadMesh());
    Renderer::UpdateAllRenderersInternal(true);
    ASSERT_TRUE(renderer.IsInScene());

    const std::vector<Pixel> pixels = RenderAndRead();
    ASSERT_EQ(pixels.size(), size_t(kSize) * kSize);
    const auto at = [&pixels](int x, int y) { return pixels[size_t(y) * kSize + x]; };
    EXPECT_EQ(at(kSize / 2, kSize / 2), (Pixel{255, 128, 0, 255}));
    EXPECT_EQ(at(kSize / 2 + 8, kSize / 2 - 8), (Pixel{255, 128, 0, 255}));
    EXPECT_EQ(at(4, 4), (Pixel{0, 0, 0, 255})) << "outside the quad the clear colour";
    EXPECT_EQ(at(kSize - 4, kSize / 2), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(gpu.DrainGLErrors(), 0u);
}

// Additional streams are read at the drawn mesh's vertex indices: ones holding at least as many
// vertices give their colours; shorter ones would be fetched past their end, so the mesh draws
// with its own colours and one warning however often it is drawn.
TEST_F(MeshRendererPixels, AdditionalStreamsColourTheMeshOnlyWhenTheyHoldAllItsVertices)
{
    struct Case
    {
        uint32_t streamVertices;
        Pixel centre;
        size_t warnings;
    };
    const Case cases[] = {
        {4, Pixel{0, 0, 255, 255}, 0},
        {6, Pixel{0, 0, 255, 255}, 0},
        {3, Pixel{255, 128, 0, 255}, 1},
        {1, Pixel{255, 128, 0, 255}, 1},
    };
    MakeCamera();
    Mesh& quad = MakeOrangeQuadMesh();
    MeshRenderer& renderer = AddVertexColorMeshRenderer(quad);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.streamVertices);
        Mesh& streams = NewMesh();
        streams.ResizeVertices(c.streamVertices, (1u << kShaderChannelColor));
        const std::vector<ColorRGBA32> blue(c.streamVertices, ColorRGBA32(0, 0, 255, 255));
        streams.SetColors(blue.data(), c.streamVertices);
        streams.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        renderer.SetAdditionalVertexStreams(&streams);
        Renderer::UpdateAllRenderersInternal(true);
        ASSERT_TRUE(renderer.IsInScene());

        CapturedLog log;
        std::vector<Pixel> pixels;
        for (int frame = 0; frame < 3; ++frame)
            pixels = RenderAndRead();
        ASSERT_EQ(pixels.size(), size_t(kSize) * kSize);
        EXPECT_EQ(At(pixels, kSize / 2, kSize / 2), c.centre) << Text(At(pixels, kSize / 2, kSize / 2));
        EXPECT_EQ(At(pixels, kSize / 2 + 8, kSize / 2 - 8), c.centre);
        EXPECT_EQ(At(pixels, 4, 4), (Pixel{0, 0, 0, 255}));
        EXPECT_EQ(log.Count("Additional vertex streams hold"), c.warnings) << log.Text();
        EXPECT_EQ(gpu.DrainGLErrors(), 0u);

        // Every buffer a draw of the quad binds holds its four vertices.
        MeshBuffers buffers;
        ASSERT_TRUE(quad.GetMeshBuffers(buffers, (1u << kShaderChannelVertex) | (1u << kShaderChannelColor), &streams));
        for (int s = 0; s < buffers.vertexStreamCount; ++s)
        {
            ASSERT_NE(buffers.vertexStreams[s].buffer, nullptr);
            EXPECT_GE(buffers.vertexStreams[s].buffer->GetBufferSize(), 4u * buffers.vertexStreams[s].stride)
                << "stream " << s;
        }
        renderer.SetAdditionalVertexStreams(nullptr);
        DestroySingleObject(&streams);
    }
}
} // namespace meshrendererpixeltests
