// Realtime reflection probes on Mesa: a probe in a room of six coloured walls captures each
// wall on the cube face looking at it, and a mirror drawn by the forward loop samples that
// capture through the built-in probe texture.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/ReflectionProbes.h"
#include "Runtime/Camera/RenderLoops/Tests/LoopTestFixture.h"
#include "Runtime/Camera/Tests/RenderablePixelFixture.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Tests/ShaderTestFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace probepixeltests
{
using Pixel = RealGfxDeviceGLES::Pixel;

// Walls in the cube's face order +x, -x, +y, -y, +z, -z.
const Vector3f kWallDirections[6] = {Vector3f(1, 0, 0),  Vector3f(-1, 0, 0), Vector3f(0, 1, 0),
                                     Vector3f(0, -1, 0), Vector3f(0, 0, 1),  Vector3f(0, 0, -1)};
// Same order as the directions, so one face number gives wall, colour and cube face. All six
// differ and use only full or empty channels, so a swapped face cannot pass.
const ColorRGBAf kWallColors[6] = {ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 1, 0, 1), ColorRGBAf(0, 0, 1, 1),
                                   ColorRGBAf(1, 1, 0, 1), ColorRGBAf(0, 1, 1, 1), ColorRGBAf(1, 0, 1, 1)};

// Truncates instead of rounding, which is exact for the wall colours, as their channels are 0 or
// 1.
Pixel ToPixel(const ColorRGBAf& c)
{
    return Pixel{uint8_t(c.r * 255), uint8_t(c.g * 255), uint8_t(c.b * 255), uint8_t(c.a * 255)};
}

// A quad that takes part in reflection probes (plain test quads do not).
class MirrorQuad : public LoopTesting::QuadRenderer
{
public:
    MirrorQuad() : QuadRenderer("mirror") { m_ReflectionProbeUsage = 1; }
};

// A base pass that shows the probe texture looking towards +x on the right half of the screen
// and towards -x on the left.
std::string MirrorShader()
{
    // The direction is fixed for each half of the screen and does not depend on the view, so each
    // half shows the middle of one cube face in a single flat colour. A position with x exactly 0
    // counts as left.
    return "Shader \"T/Mirror\" { SubShader { " +
           LoopTesting::WorldPositionPass(
               "Tags { \"LightMode\" = \"ForwardBase\" } ZTest LEqual Cull Off",
               "uniform lowp samplerCube orvane_SpecCube0;",
               "color = texture(orvane_SpecCube0, vec3(wpos.x > 0.0 ? 1.0 : -1.0, 0.0, 0.0));") +
           "} }";
}

class ProbePixels : public RenderablePixelTest
{
protected:
    void SetUp() override
    {
        RenderablePixelTest::SetUp();
        // When the base fixture has not started, nothing below is created; TearDown tests the same
        // flag before it releases anything.
        if (!m_Started)
            return;
        // Cleaned up and created anew, so no render buffers carry over from an earlier test.
        RenderBufferManager::CleanupRenderBufferManager();
        RenderBufferManager::InitRenderBufferManager();
        quality = static_cast<QualitySettings*>(
            Object::Produce(QualitySettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);
        quality->SetRealtimeReflectionProbes(true);
        // The faces reach the cube by blits; blur and present use the cube shaders.
        for (const char* file : {"Internal-BlitCopy.shader", "Internal-CubeBlend.shader", "Internal-CubeCopy.shader",
                                 "Internal-CubeBlur.shader"})
        {
            std::string text = ShaderTesting::ReadBuiltinShaderSource(file);
            // The search string is 8 characters long, so start is the first character of the
            // shader's name, which runs to the next quote. In Shader "A/B" that is position 8 and
            // the name is A/B. The shader is registered under this name.
            const size_t start = text.find("Shader \"") + 8;
            Register(MakeShader(text), text.substr(start, text.find('"', start) - start));
        }
    }
    void TearDown() override
    {
        if (m_Started)
        {
            // The order matters: the scene was given the address of each mirror, so the handles
            // are removed before the mirrors are freed. The active render texture is likewise
            // unbound before the buffers are cleaned up, and the base fixture goes last.
            ReflectionProbes::ResetForTests();
            for (int handle : mirrorHandles)
                Orvane::GetRendererScene().RemoveRenderer(handle);
            mirrors.clear();
            SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
            RenderTexture::SetActive(nullptr, 0, -1, 0);
            GetRenderBufferManager().Cleanup();
            RenderBufferManager::CleanupRenderBufferManager();
            ImageFilters::CleanupImageFilterGlobals();
        }
        RenderablePixelTest::TearDown();
    }

    // Six walls three units away, on layer 0, placed before the scene first sees them.
    void BuildRoom()
    {
        for (int face = 0; face < 6; ++face)
        {
            Orvane::Material& material = MakeMaterial(
                LoopTesting::UnlitColorShader("T/Wall" + std::to_string(face), "", "ZTest LEqual Cull Off"),
                kWallColors[face]);
            quads.push_back(std::make_unique<LoopTesting::QuadRenderer>("wall"));
            LoopTesting::QuadRenderer& wall = *quads.back();
            wall.materials.push_back(&material);
            wall.SetQuad(-1, -1, 1, 1, 3.0f, kWallColors[face]);
            const Vector3f z = kWallDirections[face];
            // The up vector must not be parallel to the wall's direction, or the cross product
            // would be zero; the two y walls therefore use z. For face 0, z is (1, 0, 0), x
            // becomes (0, 0, -1) and the third axis (0, 1, 0), which puts the quad's centre at (3,
            // 0, 0).
            const Vector3f up = face == 2 || face == 3 ? Vector3f(0, 0, 1) : Vector3f(0, 1, 0);
            const Vector3f x = Cross(up, z);
            wall.matrix.SetBasis(x, Cross(z, x), z);
            wall.localBounds = AABB(Vector3f(0, 0, 3), Vector3f(1, 1, 0.01f));
            handles.push_back(Orvane::GetRendererScene().AddRenderer(&wall));
        }
    }
    ReflectionProbe& MakeRoomProbe()
    {
        Orvane::GameObject& go = CreateGameObject("probe", "Transform", nullptr);
        auto* probe = static_cast<ReflectionProbe*>(AddComponent(go, "ReflectionProbe"));
        // Switched off while the fields are written, so that enabling it meets the finished
        // settings. No test asks for a render by hand; the first Update after this makes the
        // capture.
        probe->SetEnabled(false);
        probe->m_Mode = kReflectionProbeModeRealtime;
        probe->m_RefreshMode = kReflectionProbeRefreshViaScripting;
        probe->m_Resolution = 16;
        probe->m_HDR = false;
        probe->m_ClearFlags = kCameraClearSolidColor;
        probe->m_BackGroundColor = ColorRGBAf(0, 0, 0, 0);
        // Layer 0 only: the walls are captured, while a mirror on layer 1 stays out of its own
        // reflection.
        probe->m_CullingMask = BitField(1u);
        probe->m_BoxSize = Vector3f(10, 10, 10);
        probe->SetEnabled(true);
        return *probe;
    }
    std::vector<Pixel> ReadFace(RenderTexture& texture, int face)
    {
        // Binds the face and leaves it bound, so a caller has to reset the active texture when it
        // is done reading.
        RenderTexture::SetActive(&texture, 0, face, 0);
        return gpu.Read(texture.GetWidth(), texture.GetHeight());
    }

    QualitySettings* quality = nullptr;
    // Held by pointer so that a mirror keeps its address when the list grows, since the scene is
    // given that address.
    std::vector<std::unique_ptr<MirrorQuad>> mirrors;
    std::vector<int> mirrorHandles;
};

TEST_F(ProbePixels, ARealtimeProbeCapturesEachWallOnTheFaceLookingAtIt)
{
    BuildRoom();
    ReflectionProbe& probe = MakeRoomProbe();
    GetReflectionProbes().Update();
    ASSERT_TRUE(probe.m_HasRealtimeTexture);
    RenderTexture* result = probe.m_RealtimeTexture;
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(GetReflectionProbes().GetLookupData().cubes[0].texture, result->GetTextureID());
    for (int face = 0; face < 6; ++face)
    {
        const std::vector<Pixel> pixels = ReadFace(*result, face);
        ASSERT_EQ(pixels.size(), 256u);
        // Pixel (8, 8) of 16 by 16. A wall reaches 1 unit to each side at a distance of 3, so it
        // fills the middle third of the face, about pixels 5 to 10. The corner pixel looks past it
        // and shows the black background, with an alpha of 255.
        const Pixel centre = pixels[8 * 16 + 8];
        EXPECT_TRUE(Near(centre, ToPixel(kWallColors[face]), 3)) << "face " << face << ": " << Text(centre);
        EXPECT_TRUE(Near(pixels[0], Pixel{0, 0, 0, 255}, 3)) << "face " << face << " corner: " << Text(pixels[0]);
    }
    RenderTexture::SetActive(nullptr, 0, -1, 0);
}

TEST_F(ProbePixels, AMirrorInsideTheProbeShowsTheWallsItFaces)
{
    BuildRoom();
    MakeRoomProbe();
    Orvane::Material& mirror = MakeMaterial(MirrorShader());
    mirrors.push_back(std::make_unique<MirrorQuad>());
    MirrorQuad& quad = *mirrors.back();
    quad.materials.push_back(&mirror);
    quad.layer = 1;
    quad.SetQuad(-1, -1, 1, 1, 1.0f, ColorRGBAf(1, 1, 1, 1));
    quad.localBounds = AABB(Vector3f(0, 0, 1), Vector3f(1, 1, 0.01f));
    mirrorHandles.push_back(Orvane::GetRendererScene().AddRenderer(&quad));
    Camera& camera = MakeCamera();
    // The camera sees layer 1 alone, so no wall is drawn directly and any wall colour on screen
    // must have come through the probe's cube.
    camera.SetCullingMask(1 << 1);

    // The capture has to exist before the frame is drawn, because the mirror samples it in that
    // frame.
    GetReflectionProbes().Update();
    const std::vector<Pixel> pixels = RenderAndRead();
    ASSERT_EQ(pixels.size(), size_t(kSize * kSize));
    // Three quarters across has a positive world x and so looks towards +x; one quarter across
    // looks towards -x.
    const Pixel right = At(pixels, kSize * 3 / 4, kSize / 2);
    const Pixel left = At(pixels, kSize / 4, kSize / 2);
    EXPECT_TRUE(Near(right, ToPixel(kWallColors[0]), 3)) << "towards the red wall: " << Text(right);
    EXPECT_TRUE(Near(left, ToPixel(kWallColors[1]), 3)) << "towards the green wall: " << Text(left);
}
} // namespace probepixeltests
