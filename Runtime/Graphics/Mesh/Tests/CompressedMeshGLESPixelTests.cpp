// A packed mesh drawn for real: a fan of coloured triangles is written packed at level 1, read
// back through the streamed reader, and drawn on Mesa beside its source; the two pictures agree
// to one step per channel.
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/Tests/LoopTestFixture.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GfxDevice/opengles/Tests/RealGfxDeviceGLES.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderTextureMap.h"
#include "Runtime/Graphics/Testing/RecordingScreenManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Tests/ShaderTestFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace compressedmeshpixeltests
{
using Pixel = RealGfxDeviceGLES::Pixel;
constexpr int kSize = RealGfxDeviceGLES::kSize;

// Fixture that owns a real GL device and a fake screen for one test. Setup and teardown depend on
// the started flag, because gtest still calls TearDown when SetUp skips.
class CompressedMeshPixels : public ShaderTesting::ShaderTest
{
protected:
    // Set in the constructor, which gtest runs before SetUp, so the pointer is in place when
    // ShaderTest::SetUp starts.
    CompressedMeshPixels() { extraRegistration = &RegisterClass_Material; }
    void SetUp() override
    {
        ShaderTest::SetUp();
        Orvane::DestroyRendererSceneForTests();
        if (!gpu.Start(kGfxLevelES3))
            GTEST_SKIP() << "no OpenGL ES 3 context";
        // The skip above returns from SetUp, so this flag is true only when the device started and
        // the lines below it ran.
        started = true;
        RenderTextureMap::Initialize();
        screen.width = kSize;
        screen.height = kSize;
        // The manager is a member of the fixture, so TearDown has to unhook it before the fixture
        // is destroyed.
        SetScreenManager(&screen);
    }
    void TearDown() override
    {
        if (started)
            RenderTexture::SetActive(nullptr, 0, -1, 0);
        SetScreenManager(nullptr);
        Orvane::DestroyRendererSceneForTests();
        ShaderTest::TearDown();
        // Stopped after the base teardown, so the device is still there while the scene and the
        // test's objects go away.
        gpu.Stop();
        if (started)
            RenderTextureMap::Cleanup();
    }

    RealGfxDeviceGLES gpu;
    RecordingScreenManager screen;
    bool started = false;
};

// Nine vertices: a centre and eight around it at uneven radii, each its own colour.
Mesh& Fan()
{
    Mesh& mesh = *static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    std::vector<Vector3f> p = {Vector3f(0.05f, -0.03f, 0)};
    std::vector<ColorRGBA32> c = {ColorRGBA32(255, 255, 255, 255)};
    for (int i = 0; i < 8; ++i)
    {
        // 0.785398 is a quarter of pi, so eight steps make one full turn.
        const float angle = float(i) * 0.785398f;
        // The radii cycle through 0.6, 0.67 and 0.74, so the outline has no simple symmetry that
        // could hide swapped vertices.
        const float radius = 0.6f + 0.07f * float(i % 3);
        p.push_back(Vector3f(radius * std::cos(angle), radius * std::sin(angle), 0));
        // The factors keep the bytes in range for i up to 7: red ends at 252, green at 45, and
        // blue wraps by the modulo, 679 to 167.
        c.push_back(ColorRGBA32(uint8_t(i * 36), uint8_t(255 - i * 30), uint8_t((i * 97) % 256), 255));
    }
    // Black here and white at the centre make red, green and blue each span the full 0 to 255.
    c[1] = ColorRGBA32(0, 0, 0, 255);
    mesh.SetVertices(p.data(), 9);
    mesh.SetColors(c.data(), 9);
    std::vector<uint16_t> t;
    for (uint16_t i = 0; i < 8; ++i)
    {
        t.push_back(0);
        t.push_back(uint16_t(1 + i));
        // The modulo closes the fan: for i = 7 the triangle is 0, 8, 1.
        t.push_back(uint16_t(1 + (i + 1) % 8));
    }
    mesh.SetIndices(t.data(), uint32_t(t.size()), 0, kPrimitiveTriangles);
    mesh.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return mesh;
}

// The mesh written packed at the level and read back, as a bundle brings it.
Mesh& ThroughPackedForm(Mesh& source, uint8_t level)
{
    source.SetMeshCompression(level);
    dynamic_array<uint8_t> bytes;
    MemoryCacheWriter writeCacher(bytes);
    StreamedBinaryWrite<false> writer;
    CachedWriter& writeCache = writer.Init(0, BuildTargetSelection::NoTarget());
    writeCache.InitWrite(writeCacher);
    source.VirtualRedirectTransfer(writer);
    // Has to come before the bytes are read back, since the reader below takes its end from
    // bytes.size().
    writeCache.CompleteWriting();

    Mesh& read = *static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    MemoryCacheReader readCacher(bytes);
    StreamedBinaryRead<false> reader(0);
    CachedReader& readCache = reader.GetCachedReader();
    readCache.InitRead(readCacher, 0, bytes.size());
    read.VirtualRedirectTransfer(reader);
    readCache.End();
    // Uses the load-from-disk mode, unlike Fan, which awakens its mesh as one created from code.
    read.AwakeFromLoad(kDidLoadFromDisk);
    return read;
}

// Both meshes go through the same camera, object and material, and only the shared mesh is
// swapped, so a differing pixel can only come from the mesh data.
TEST_F(CompressedMeshPixels, APackedMeshDrawsItsSourcesPixels)
{
    Orvane::GameObject& cameraObject = CreateGameObject("cam", "Transform", "Camera", nullptr);
    Camera& camera = *static_cast<Camera*>(cameraObject.QueryComponentExactTypeImplementation(Camera::kClassID));
    camera.SetClearFlags(kCameraClearSolidColor);
    // Half blue reads back as 128, the value the coverage count below takes as background.
    camera.SetBackgroundColor(ColorRGBAf(0, 0, 0.5f, 1));
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(1.0f);
    camera.SetNear(0.1f);
    camera.SetFar(100.0f);

    Mesh& source = Fan();
    Mesh& packed = ThroughPackedForm(source, 1);
    ASSERT_EQ(packed.GetVertexCount(), 9u);

    Orvane::GameObject& go = CreateGameObject("fan", "Transform", "MeshFilter", "MeshRenderer", nullptr);
    go.GetComponentTransform().SetPosition(Vector3f(0, 0, 5));
    auto& filter = *static_cast<MeshFilter*>(go.QueryComponentExactTypeImplementation(MeshFilter::kClassID));
    auto& renderer = *static_cast<MeshRenderer*>(go.QueryComponentExactTypeImplementation(MeshRenderer::kClassID));
    Shader& shader = MakeShader(LoopTesting::VertexColorShader("T/VertexColor", "", "ZTest LEqual ZWrite On Cull Off"));
    renderer.SetMaterial(Orvane::Material::CreateMaterial(shader, 0), 0);

    // Draws one mesh and returns the pixels. The renderers are updated after the swap and before
    // the cameras render, and the default target is made active again before the read.
    const auto draw = [&](Mesh& mesh)
    {
        filter.SetSharedMesh(&mesh);
        Renderer::UpdateAllRenderersInternal(true);
        GetRenderManager().RenderCameras(0);
        RenderTexture::SetActive(nullptr, 0, -1, 0);
        return gpu.Read();
    };
    const std::vector<Pixel> expected = draw(source);
    const std::vector<Pixel> actual = draw(packed);
    ASSERT_EQ(expected.size(), size_t(kSize) * kSize);
    // Guards the loop below, which indexes both pictures with one counter.
    ASSERT_EQ(actual.size(), expected.size());
    size_t covered = 0, differing = 0;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const Pixel& a = expected[i];
        const Pixel& b = actual[i];
        // Anything other than (0, 0, 128) counts as fan, so even its black corner is counted.
        covered += (a[0] != 0 || a[1] != 0 || a[2] != 128) ? 1 : 0;
        bool close = true;
        for (int k = 0; k < 4; ++k)
            close = close && std::abs(int(a[k]) - int(b[k])) <= 1;
        // Counted instead of checked per pixel, so a bad picture gives one failure and not
        // thousands.
        differing += close ? 0 : 1;
    }
    // The fan encloses about 1.23 square units; in a view 2 units wide and high that is some 31
    // percent. Without this check two empty pictures would agree and pass.
    EXPECT_GT(covered, expected.size() / 4) << "the fan covers a good part of the view";
    EXPECT_EQ(differing, 0u);
    EXPECT_EQ(gpu.DrainGLErrors(), 0u);
}
} // namespace compressedmeshpixeltests
