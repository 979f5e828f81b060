// Script drawing read back on Mesa: blits into render textures, a mesh drawn at once with the
// pass of the last SetPass, a nine-patch screen rectangle, and a command buffer a camera runs
// at one of its events.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/GfxDevice/opengles/Tests/KeepPNG.h"
#include "Runtime/GfxDevice/opengles/Tests/RealGfxDeviceGLES.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderTextureMap.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/Testing/ManualClock.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Testing/ContentShaders.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/UIBatches.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/CameraRef.h"
#include "scripting-api/Canvas.h"
#include "scripting-api/CommandBuffer.h"
#include "scripting-api/Graphics.h"
#include "scripting-api/LODGroupRef.h"
#include "scripting-api/Material.h"
#include "scripting-api/Mesh.h"
#include "scripting-api/RectTransformUtility.h"
#include "scripting-api/RenderTexture.h"
#include "scripting-api/RendererFaceSupport.h"
#include "scripting-api/Shader.h"
#include "scripting-api/Texture2D.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/Tests/UITestHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace graphicspixeltests
{
using OrvaneEngine::Graphics;
using Pixel = RealGfxDeviceGLES::Pixel;
// Probe positions are written for a 64 pixel square: 16 and 48 are the middles of its halves.
constexpr int kSize = RealGfxDeviceGLES::kSize;
const Pixel kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255};

// Both stages live in the "vp" text, split by VERTEX and FRAGMENT, so "fp" holds just a version
// line. With culling and depth testing off, the winding and depth of a mesh don't matter. The
// level-of-detail test makes its red shader by replacing the name and the colour expression in
// this text, so those two strings must stay findable.
const char* const kFlatGreenShader = R"(Shader "Tests/FlatGreen" {
SubShader { Pass { Cull Off ZTest Always ZWrite Off
    Program "vp" { SubProgram "gles3 " { Bind "vertex" Vertex
"#version 300 es
uniform highp mat4 glstate_matrix_mvp;
#ifdef VERTEX
in highp vec4 _glesVertex;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
out lowp vec4 color;
void main() { color = vec4(0.0, 1.0, 0.0, 1.0); }
#endif
" } }
    Program "fp" { SubProgram "gles3 " { "#version 300 es" } }
} } })";

std::string Describe(const Pixel& p)
{
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," + std::to_string(p[3]);
}

// Allows a difference of 2 in each channel, alpha included, for rounding in the shader and the
// target: 253 matches 255, 252 does not.
bool Near(const Pixel& a, const Pixel& b)
{
    for (int i = 0; i < 4; ++i)
        if (std::abs(int(a[i]) - int(b[i])) > 2)
            return false;
    return true;
}

// One expected pixel. Coordinates count from the bottom left, as the rows read back do.
struct Probe
{
    const char* what;
    int x, y;
    Pixel expected;
};

// Sets up a real GL ES 3 device with the engine globals that script drawing needs, and gives the
// tests helpers for materials, textures, quads and reading pixels back. Tests are skipped where
// the host has no such context.
class GraphicsPixelTest : public UITesting::UIHostTest
{
protected:
    void SetUp() override
    {
        UIHostTest::SetUp();
        if (!gpu.Start(kGfxLevelES3))
            GTEST_SKIP() << "no OpenGL ES 3 context on the host";
        // Set before the assertion below, because TearDown runs even when SetUp stops early and
        // uses this flag to decide what there is to clean up.
        started = true;
        SetScreen(kSize, kSize);
        ContentShadersForTests::InitializeRegistries();
        RenderTextureMap::Initialize();
        // Cleaned up first so that the manager created next starts fresh, whatever ran earlier in
        // the process.
        RenderBufferManager::CleanupRenderBufferManager();
        RenderBufferManager::InitRenderBufferManager();
        // With all three matrices at identity, mesh positions are clip-space positions. The
        // immediate mesh test places its quad on that basis.
        gpu.device->SetWorldMatrix(Matrix4x4f::identity);
        gpu.device->SetViewMatrix(Matrix4x4f::identity);
        gpu.device->SetProjectionMatrix(Matrix4x4f::identity);
        // The engine's copy material (blits, cube faces) finds its shader by name.
        copyShader = ContentShadersForTests::LoadContentShader("Internal-BlitCopy");
        ASSERT_NE(copyShader, nullptr);
        mapper = static_cast<ScriptMapper*>(
            Object::Produce(ScriptMapper::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
        // The name looked up at run time differs from the name of the content file, so it is
        // registered explicitly.
        mapper->AddShader(copyShader, "Hidden/BlitCopy");
    }
    void TearDown() override
    {
        if (started)
        {
            // The context lets go of the mapper before it is destroyed, so a lookup can't reach a
            // dead object.
            SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
            if (mapper != nullptr)
                DestroySingleObject(mapper);
            ::RenderTexture::SetActive(nullptr, 0, -1, 0);
            // The screen has become the target again just above, so the render textures released
            // from here on are not being drawn into.
            OrvaneEngine::CameraRef::ResetForTests();
            Graphics::ResetForTests();
            GetRenderBufferManager().Cleanup();
            RenderBufferManager::CleanupRenderBufferManager();
            ImageFilters::CleanupImageFilterGlobals();
        }
        UIHostTest::TearDown();
        Shader::ResetForTests();
        // Kept until the base class has torn down its objects and the shaders are reset.
        if (started)
            RenderTextureMap::Cleanup();
        // Comes last, since the steps above may still release GPU objects. It also runs after a
        // Start that returned false.
        gpu.Stop();
    }

    ScriptRef<OrvaneEngine::Material> MaterialWith(Shader* shader)
    {
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function
        // returning void. The helpers below report their errors the same way.
        EXPECT_NE(shader, nullptr);
        return Scripting::New<OrvaneEngine::Material>(OrvaneEngine::Shader::Of(shader));
    }
    ScriptRef<OrvaneEngine::Material> ContentMaterial(const char* file)
    {
        std::string error;
        Shader* shader = ContentShadersForTests::LoadContentShader(file, &error);
        EXPECT_NE(shader, nullptr) << error;
        return MaterialWith(shader);
    }
    ScriptRef<OrvaneEngine::Material> FlatGreen()
    {
        std::string error;
        Shader* shader = ContentShadersForTests::LoadShaderText(kFlatGreenShader, &error);
        EXPECT_NE(shader, nullptr) << error;
        return MaterialWith(shader);
    }
    // A camera on the object clearing to blue, looking along +z.
    OrvaneEngine::CameraRef MakeBlueCamera(Orvane::GameObject& eye, float nearPlane, float farPlane)
    {
        auto* native = static_cast<::Camera*>(AddComponent(eye, "Camera"));
        // An empty reference is returned on failure; callers test it with ASSERT_TRUE before using
        // the camera.
        if (native == nullptr)
            return OrvaneEngine::CameraRef();
        const OrvaneEngine::CameraRef camera = OrvaneEngine::CameraRef::From(native);
        camera.set_clearFlags(kCameraClearSolidColor);
        camera.set_backgroundColor(OrvaneEngine::Color(0, 0, 1, 1));
        camera.set_nearClipPlane(nearPlane);
        camera.set_farClipPlane(farPlane);
        camera.ResetAspect();
        return camera;
    }
    // Nearest texels, no mips, clamped; rows bottom first.
    ScriptRef<OrvaneEngine::Texture2D> TextureOf(int width, int height, const std::vector<Pixel>& texels)
    {
        ScriptRef<OrvaneEngine::Texture2D> texture =
            Scripting::New<OrvaneEngine::Texture2D>(width, height, OrvaneEngine::kTextureFormatRGBA32, false);
        std::vector<OrvaneEngine::Color32> colors;
        for (const Pixel& p : texels)
            colors.emplace_back(p[0], p[1], p[2], p[3]);
        texture->SetPixels32(colors);
        // Nearest filtering keeps probed colours equal to texel colours, with no blending at the
        // borders between them.
        texture->Native()->SetFilterAndWrapMode(kTexFilterNearest, kTexWrapClamp);
        texture->Apply();
        return texture;
    }
    // Red, green (bottom row), blue, white (top row).
    ScriptRef<OrvaneEngine::Texture2D> FourColours() { return TextureOf(2, 2, {kRed, kGreen, kBlue, kWhite}); }

    // A quad over x in [x0, x1], y in [y0, y1] at depth z.
    static OrvaneEngine::Mesh Quad(float x0, float x1, float y0, float y1, float z)
    {
        OrvaneEngine::Mesh mesh;
        // Corners go bottom left, bottom right, top right, top left; the two triangles share the
        // diagonal from the first to the third.
        mesh.set_vertices({OrvaneEngine::Vector3(x0, y0, z), OrvaneEngine::Vector3(x1, y0, z),
                           OrvaneEngine::Vector3(x1, y1, z), OrvaneEngine::Vector3(x0, y1, z)});
        mesh.SetTriangles({0, 1, 2, 0, 2, 3}, 0);
        return mesh;
    }

    // Switches to the screen before reading. A test that wants the pixels of the current render
    // texture calls gpu.Read() directly instead.
    std::vector<Pixel> ReadScreen()
    {
        ::RenderTexture::SetActive(nullptr, 0, -1, 0);
        return gpu.Read();
    }
    void ClearScreen(const ColorRGBAf& color)
    {
        ::RenderTexture::SetActive(nullptr, 0, -1, 0);
        // The viewport is put back as well, since drawing into a smaller texture may have left
        // another one behind.
        gpu.device->SetViewport(RectInt(0, 0, kSize, kSize));
        gpu.device->Clear(kGfxClearAll, color, 1.0f, 0);
    }
    static void ExpectProbes(const std::vector<Pixel>& pixels, const std::vector<Probe>& probes, const char* context)
    {
        // Guards the indexing below. The assertion leaves just this helper, so the calling test
        // carries on.
        ASSERT_EQ(pixels.size(), size_t(kSize) * kSize) << context;
        for (const Probe& p : probes)
        {
            // Rows are stored bottom first: (48, 16) is element 16 * 64 + 48 = 1072.
            const Pixel& got = pixels[size_t(p.y) * kSize + p.x];
            EXPECT_TRUE(Near(got, p.expected)) << context << ", " << p.what << " (" << p.x << "," << p.y
                                               << "): " << Describe(got) << " wanted " << Describe(p.expected);
        }
    }
    // The picture FourColours gives when stretched over the whole target: each texel covers 32 x
    // 32 pixels and is probed at its middle.
    static std::vector<Probe> Quadrants()
    {
        return {{"bottom left", 16, 16, kRed},
                {"bottom right", 48, 16, kGreen},
                {"top left", 16, 48, kBlue},
                {"top right", 48, 48, kWhite}};
    }

    RealGfxDeviceGLES gpu;
    // True once the device has started; false means that the test was skipped and the engine
    // globals were not set up.
    bool started = false;
    Shader* copyShader = nullptr;
    // Created in SetUp and destroyed in TearDown; the manager context just points to it in
    // between.
    ScriptMapper* mapper = nullptr;
};

TEST_F(GraphicsPixelTest, BlitCopiesAFourColourTextureIntoARenderTexturesQuadrants)
{
    ScriptRef<OrvaneEngine::Texture2D> source = FourColours();
    ScriptRef<OrvaneEngine::Material> copy = MaterialWith(copyShader);

    // Through a material: the destination becomes the target.
    ScriptRef<OrvaneEngine::RenderTexture> through = Scripting::New<OrvaneEngine::RenderTexture>(kSize, kSize, 0);
    // Also makes the screen the current target, so the check after the blit shows that Blit itself
    // switched to the destination.
    ClearScreen(ColorRGBAf(0, 0, 0, 1));
    Graphics::Blit(source.Get(), through.Get(), copy.Get());
    EXPECT_EQ(OrvaneEngine::RenderTexture::get_active(), through.Get());
    ExpectProbes(gpu.Read(), Quadrants(), "blit through a material");

    // Without one: the engine's copy material.
    ScriptRef<OrvaneEngine::RenderTexture> plain = Scripting::New<OrvaneEngine::RenderTexture>(kSize, kSize, 0);
    Graphics::Blit(source.Get(), plain.Get());
    // Selected by hand, so the check doesn't depend on which target a blit without a material
    // leaves active.
    OrvaneEngine::RenderTexture::set_active(plain.Get());
    ExpectProbes(gpu.Read(), Quadrants(), "plain blit");

    // Material only: into the current target, which stays.
    ScriptRef<OrvaneEngine::RenderTexture> current = Scripting::New<OrvaneEngine::RenderTexture>(kSize, kSize, 0);
    // The blit below names no destination, so this target has to be chosen first.
    OrvaneEngine::RenderTexture::set_active(current.Get());
    Graphics::Blit(source.Get(), copy.Get());
    EXPECT_EQ(OrvaneEngine::RenderTexture::get_active(), current.Get());
    ExpectProbes(gpu.Read(), Quadrants(), "blit into the current target");
    EXPECT_EQ(gpu.DrainGLErrors(), 0u);
}

TEST_F(GraphicsPixelTest, DrawMeshNowDrawsWithTheLastPassAndPutsTheMatricesBack)
{
    ScriptRef<OrvaneEngine::Material> green = FlatGreen();
    // The left half of clip space, placed by its matrix.
    const OrvaneEngine::Mesh mesh = Quad(-2, -1, -1, 1, 0);
    OrvaneEngine::Matrix4x4 place = OrvaneEngine::Matrix4x4::get_identity();
    // Moves the quad from x -2..-1 to -1..0. Without this matrix it would lie wholly outside the
    // view, so green on the left proves the matrix was applied.
    place.m03 = 1.0f;

    Matrix4x4f world;
    // An offset that could not be mistaken for identity. It would push the quad out of view if the
    // draw used it, and it shows below whether the old world matrix came back.
    world.SetTranslate(Vector3f(7, 8, 9));
    ClearScreen(ColorRGBAf(0, 0, 1, 1));
    gpu.device->SetWorldMatrix(world);
    {
        CapturedLog log;
        Graphics::DrawMeshNow(mesh, place);
        // No pass has been set yet, so the call must log its message and draw nothing.
        EXPECT_NE(log.Text().find(Graphics::kNoSetPassMessage), std::string::npos);
    }
    ExpectProbes(ReadScreen(), {{"nothing drawn", 16, 32, kBlue}}, "before SetPass");

    // This call makes pass 0 current; DrawMeshNow itself takes no material.
    ASSERT_TRUE(green->SetPass(0));
    Graphics::DrawMeshNow(mesh, place);
    ExpectProbes(ReadScreen(), {{"left", 16, 32, kGreen}, {"right", 48, 32, kBlue}}, "after SetPass");
    // Compared exactly, element by element, because the matrices should be put back rather than
    // recomputed. The view matrix is still the identity from SetUp.
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(gpu.device->GetWorldMatrix().m_Data[i], world.m_Data[i]) << i;
        EXPECT_EQ(gpu.device->GetViewMatrix().m_Data[i], Matrix4x4f::identity.m_Data[i]) << i;
    }
    EXPECT_EQ(gpu.DrainGLErrors(), 0u);
}

TEST_F(GraphicsPixelTest, ANinePatchKeepsItsBordersUnscaled)
{
    // 8 x 8 texels: a red border two texels wide around a blue centre.
    std::vector<Pixel> texels;
    // Texels 0, 1, 6 and 7 on either axis are red; 2 to 5 on both are blue.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            texels.push_back(x < 2 || x > 5 || y < 2 || y > 5 ? kRed : kBlue);
    ScriptRef<OrvaneEngine::Texture2D> texture = TextureOf(8, 8, texels);
    ScriptRef<OrvaneEngine::Material> gui = ContentMaterial("Internal-GUITexture");
    // GUI pixels: y runs down from the top of the 64 x 64 screen.
    Matrix4x4f pixels;
    // Bottom is 64 and top is 0, which turns y downwards.
    pixels.SetOrtho(0.0f, float(kSize), float(kSize), 0.0f, -1.0f, 100.0f);
    gpu.device->SetProjectionMatrix(pixels);

    struct Case
    {
        int border;
        int redColumns; // from the rectangle's left edge at x 8
    };
    // With border 2 the red edge keeps its two pixels and only the centre stretches. With border 0
    // the whole texture is scaled by 48 / 8 = 6, so two red texels become 12 pixels.
    for (const Case& c : {Case{2, 2}, Case{0, 12}})
    {
        ClearScreen(ColorRGBAf(0, 0, 0, 1));
        Graphics::DrawTexture(OrvaneEngine::Rect(8, 8, 48, 48), texture.Get(), c.border, c.border, c.border, c.border,
                              gui.Get());
        const std::vector<Pixel> read = ReadScreen();
        const std::string context = "border " + std::to_string(c.border);
        // The rectangle covers pixels 8 to 55 on both axes. It is centred on the screen, so the
        // same numbers hold whether y is counted from the top or the bottom. For border 2 the last
        // red column is 9 and the first blue one 10; for border 0 they are 19 and 20.
        ExpectProbes(read,
                     {{"left edge", 8, 32, kRed},
                      {"last border column", 8 + c.redColumns - 1, 32, kRed},
                      {"first centre column", 8 + c.redColumns, 32, kBlue},
                      {"right edge", 55, 32, kRed},
                      {"first centre column from the right", 55 - c.redColumns, 32, kBlue},
                      {"bottom edge", 32, 8, kRed},
                      {"first centre row", 32, 8 + c.redColumns, kBlue},
                      {"corner", 9, 9, kRed},
                      {"outside", 4, 32, Pixel{0, 0, 0, 255}}},
                     context.c_str());
    }
    EXPECT_EQ(gpu.DrainGLErrors(), 0u);
}

// The short forms tint with grey (128, 128, 128, 128), which the GUI shader's doubling turns into
// the texture's own colour; a colour given tints with that colour.
TEST_F(GraphicsPixelTest, DrawTextureTintsWithMidGreyUnlessGivenAColour)
{
    ScriptRef<OrvaneEngine::Texture2D> texture = TextureOf(1, 1, {Pixel{100, 160, 200, 255}});
    ScriptRef<OrvaneEngine::Material> gui = ContentMaterial("Internal-GUITexture");
    Matrix4x4f pixels;
    pixels.SetOrtho(0.0f, float(kSize), float(kSize), 0.0f, -1.0f, 100.0f);
    gpu.device->SetProjectionMatrix(pixels);

    ClearScreen(ColorRGBAf(0, 0, 0, 1));
    // Fills the left half. The grey doubles to 256 / 255, an error of under one step that Near
    // tolerates.
    Graphics::DrawTexture(OrvaneEngine::Rect(0, 0, 32, 64), texture.Get(), gui.Get());
    // Fills the right half. The colour doubles to 0.5, so 100, 160, 200 become 50, 80, 100, and
    // alpha 0.5 doubles to 1, which keeps the result opaque.
    Graphics::DrawTexture(OrvaneEngine::Rect(32, 0, 32, 64), texture.Get(), OrvaneEngine::Rect(0, 0, 1, 1), 0, 0, 0, 0,
                          OrvaneEngine::Color(0.25f, 0.25f, 0.25f, 0.5f), gui.Get());
    ExpectProbes(ReadScreen(),
                 {{"grey tint: the texture as it is", 16, 32, Pixel{100, 160, 200, 255}},
                  {"a quarter, doubled: half the texture", 48, 32, Pixel{50, 80, 100, 255}}},
                 "tints");
    EXPECT_EQ(gpu.DrainGLErrors(), 0u);
}

TEST_F(GraphicsPixelTest, ACommandBufferAtACameraEventDrawsOverItsClearColour)
{
    Orvane::GameObject& eye = MakeObject("Eye");
    const OrvaneEngine::CameraRef camera = MakeBlueCamera(eye, 1.0f, 50.0f);
    ASSERT_TRUE(camera);

    ScriptRef<OrvaneEngine::Material> green = FlatGreen();
    // Five units in front of the camera, from far left to its centre line.
    const OrvaneEngine::Mesh mesh = Quad(-10, 0, -10, 10, 5);
    ScriptRef<OrvaneEngine::Rendering::CommandBuffer> buffer = Scripting::New<OrvaneEngine::Rendering::CommandBuffer>();
    buffer->set_name("Left half");
    buffer->DrawMesh(mesh, OrvaneEngine::Matrix4x4::get_identity(), green.Get(), 0, 0);
    // The buffer runs after the camera has cleared and drawn, so its green must lie over the blue.
    camera.AddCommandBuffer(OrvaneEngine::CameraEvent::AfterEverything, buffer.Get());
    // The script drops its object: the camera's reference keeps the commands.
    buffer->Release();

    // White is neither the camera's clear colour nor the mesh's, so blue on the right can only
    // come from the camera's own clear.
    ClearScreen(ColorRGBAf(1, 1, 1, 1));
    camera.Render();
    ExpectProbes(ReadScreen(), {{"left", 16, 32, kGreen}, {"right", 48, 32, kBlue}}, "first render");

    // A command naming a render texture destroyed since is skipped, with its log, instead of
    // drawing into the screen in its place.
    ScriptRef<OrvaneEngine::RenderTexture> gone = Scripting::New<OrvaneEngine::RenderTexture>(16, 16, 0);
    ScriptRef<OrvaneEngine::Rendering::CommandBuffer> stale = Scripting::New<OrvaneEngine::Rendering::CommandBuffer>();
    // If this switch failed silently, the red clear after it would still land on the screen; the
    // log checked below is what tells the two apart.
    stale->SetRenderTarget(gone.Get());
    stale->ClearRenderTarget(false, true, OrvaneEngine::Color(1, 0, 0, 1));
    camera.AddCommandBuffer(OrvaneEngine::CameraEvent::AfterEverything, stale.Get());
    // Read while the native texture still exists, since the message names it by this number.
    const int goneID = gone->NativeRT().GetInstanceID();
    // Destroys only the native texture; the script object and the recorded command remain.
    DestroySingleObject(&gone->NativeRT());
    // Forgets messages logged before, so that the one expected here is logged again and captured.
    RenderingCommandBuffer::ResetLoggedMessagesForTests();
    CapturedLog log;
    // Both buffers run, in the order they were added: the green half is drawn first, then the red
    // clear covers the whole screen.
    camera.Render();
    EXPECT_NE(log.Text().find("CommandBuffer: render texture " + std::to_string(goneID) + " not found"),
              std::string::npos)
        << log.Text();
    // The commands after it still run, on the camera's own target.
    ExpectProbes(ReadScreen(), {{"left", 16, 32, kRed}, {"right", 48, 32, kRed}}, "second render");
    camera.RemoveAllCommandBuffers();
    EXPECT_EQ(gpu.DrainGLErrors(), 0u);
}
// File scope, because the plug-in callback is a plain function that receives just an event number
// and has no other way to reach the test.
int s_FacesRendered = 0;
void CountFace(int)
{
    ++s_FacesRendered;
}

// Each face a cube render draws ends with the camera's last event: a plug-in event there counts
// the faces.
TEST_F(GraphicsPixelTest, ACubeRenderDrawsEachFaceOfItsMaskAndPutsTheCameraBack)
{
    Orvane::GameObject& eye = MakeObject("Eye");
    auto* native = static_cast<::Camera*>(AddComponent(eye, "Camera"));
    ASSERT_NE(native, nullptr);
    const OrvaneEngine::CameraRef camera = OrvaneEngine::CameraRef::From(native);
    // A cube face needs 90 degrees, so a different angle shows at the end whether the camera's own
    // value was restored.
    camera.set_fieldOfView(40.0f);
    ScriptRef<OrvaneEngine::Rendering::CommandBuffer> counter =
        Scripting::New<OrvaneEngine::Rendering::CommandBuffer>();
    // The function's address is passed as an integer. The event number 1 reaches CountFace, which
    // ignores it.
    counter->IssuePluginEvent(reinterpret_cast<intptr_t>(&CountFace), 1);
    camera.AddCommandBuffer(OrvaneEngine::CameraEvent::AfterEverything, counter.Get());

    ScriptRef<OrvaneEngine::RenderTexture> cube = Scripting::New<OrvaneEngine::RenderTexture>(16, 16, 16);
    // Set before the texture is first rendered into, so that it is a cube by the time the camera
    // uses it.
    cube->set_isCubemap(true);
    struct Case
    {
        int mask; // -1: the default
        int faces;
    };
    // Each set bit asks for one face: 0b000101 has two, 0b100000 has one. The call without a mask
    // draws all six.
    for (const Case& c : {Case{-1, 6}, Case{0b000101, 2}, Case{0b100000, 1}})
    {
        // Reset for each case, otherwise the counts would add up to 6, 8 and 9.
        s_FacesRendered = 0;
        CapturedLog log;
        const bool rendered =
            c.mask < 0 ? camera.RenderToCubemap(cube.Get()) : camera.RenderToCubemap(cube.Get(), c.mask);
        EXPECT_TRUE(rendered) << c.mask;
        EXPECT_EQ(s_FacesRendered, c.faces) << c.mask;
        // A warning from the cube path would fail the test even if the face count were right.
        EXPECT_TRUE(log.Text().empty()) << log.Text();
    }
    // The camera is as it was.
    EXPECT_FLOAT_EQ(camera.get_fieldOfView(), 40.0f);
    EXPECT_EQ(camera.get_targetTexture(), nullptr);
    camera.RemoveAllCommandBuffers();
    EXPECT_EQ(gpu.DrainGLErrors(), 0u);
}

// A screen-space camera canvas: the rectangle test through the camera's ray agrees with where
// the camera drew the image, pixel for pixel away from its edges.
TEST_F(GraphicsPixelTest, ACameraCanvasRectangleContainsThePointsWhereItsImageIsDrawn)
{
    std::string error;
    Shader* ui = ContentShadersForTests::LoadContentShader("UI-Default", &error);
    ASSERT_NE(ui, nullptr) << error;
    // The canvas material is shared and needs a shader from the content files before anything is
    // drawn with it.
    OrvaneEngine::Canvas::GetDefaultCanvasMaterial()->Native()->SetShader(ui);

    Orvane::GameObject& eye = MakeObject("Eye");
    auto* native = static_cast<::Camera*>(AddComponent(eye, "Camera"));
    ASSERT_NE(native, nullptr);
    const OrvaneEngine::CameraRef camera = OrvaneEngine::CameraRef::From(native);
    camera.set_clearFlags(kCameraClearSolidColor);
    camera.set_backgroundColor(OrvaneEngine::Color(0, 0, 0, 1));
    camera.set_nearClipPlane(1.0f);
    // The clip range of 1 to 200 must contain the canvas plane, which is placed at 100 below.
    camera.set_farClipPlane(200.0f);
    camera.ResetAspect();

    // The indentation makes Img a child of Canvas.
    Build("Canvas: Canvas\n  Img: CanvasRenderer Image size=20x12\n");
    OrvaneEngine::Canvas& canvas = Get<OrvaneEngine::Canvas>("Canvas");
    canvas.set_renderMode(OrvaneEngine::Canvas::ScreenSpaceCamera);
    canvas.set_worldCamera(camera);
    canvas.set_planeDistance(100.0f);
    Rect("Img").set_anchoredPosition(OrvaneEngine::Vector2(9, -7));
    Get<OrvaneEngine::UI::Image>("Img").set_color(OrvaneEngine::Color(1, 0, 0, 1));

    // The order matters from here to the render: lay out the elements, size the canvas rectangles,
    // align them with the camera, build the batches, wait for them and then emit their geometry,
    // which the camera draws.
    Frame();
    UI::CanvasManager& manager = UI::GetCanvasManager();
    manager.UpdateCanvasRectTransforms();
    manager.AlignCanvasRectTransformsWithCamera();
    manager.WillRenderCanvases();
    for (UI::Canvas* c : manager.GetCanvases())
        UI::WaitOnBatchGeneration(c->GetBatches());
    manager.EmitScreenSpaceCameraGeometry();
    // White here and black in the camera, so a black pixel proves that the camera cleared the
    // screen.
    ClearScreen(ColorRGBAf(1, 1, 1, 1));
    camera.Render();
    const std::vector<Pixel> pixels = ReadScreen();
    // The lambda below indexes without a check, so the size has to be right first.
    ASSERT_EQ(pixels.size(), size_t(kSize) * kSize);
    auto at = [&](int x, int y) { return pixels[size_t(y) * kSize + x]; };

    // Counts of the pixels really compared. They keep the test from passing when the image was not
    // drawn or nearly everything was skipped as an edge.
    int inside = 0, outside = 0;
    const OrvaneEngine::RectTransformRef rect = Rect("Img");
    // Leaves out the outermost rows and columns, so the 3 x 3 neighbourhood read below stays
    // inside the picture.
    for (int y = 1; y < kSize - 1; ++y)
        for (int x = 1; x < kSize - 1; ++x)
        {
            const bool red = Near(at(x, y), kRed);
            // Pixels on the image's edge are left to the rasterizer's rules.
            bool edge = false;
            // A pixel is an edge when any neighbour, diagonals included, differs from it in being
            // red.
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    edge = edge || Near(at(x + dx, y + dy), kRed) != red;
            if (edge)
                continue;
            if (!red)
                EXPECT_TRUE(Near(at(x, y), Pixel{0, 0, 0, 255})) << x << "," << y << ": " << Describe(at(x, y));
            // The middle of the pixel, which is where the rasterizer samples it.
            const OrvaneEngine::Vector2 point(float(x) + 0.5f, float(y) + 0.5f);
            // The camera turns the screen point into a ray that is tested against the rectangle's
            // plane.
            const bool contains =
                OrvaneEngine::RectTransformUtility::RectangleContainsScreenPoint(rect, point, camera.GetWrapper());
            EXPECT_EQ(contains, red) << "pixel " << x << "," << y;
            (red ? inside : outside) += 1;
        }
    // The image is 20 x 12 pixels, centred 9 right of and 7 below the screen's centre.
    EXPECT_GT(inside, 100);
    // An image of 20 x 12 loses its outer ring and leaves about 18 x 10 = 180 pixels inside. Of
    // the 62 x 62 scanned, some 3500 remain outside, so both limits have room to spare.
    EXPECT_GT(outside, 2000);
    EXPECT_TRUE(Near(at(32 + 9, 32 - 7), kRed));
    EXPECT_EQ(gpu.DrainGLErrors(), 0u);
}
// A graphic rebuilt while its canvas renderer still holds the mesh data it was given: the
// refill goes into other data (the one-pass fill of an unchanged layout), and the next draw
// shows the new geometry and colour, none of the old.
TEST_F(GraphicsPixelTest, AnImageRebuiltWhileDrawnDrawsItsNewGeometryAndColour)
{
    std::string error;
    Shader* ui = ContentShadersForTests::LoadContentShader("UI-Default", &error);
    ASSERT_NE(ui, nullptr) << error;
    // Same setup as the canvas test before: a camera clearing to black and a canvas plane well
    // inside its clip range.
    OrvaneEngine::Canvas::GetDefaultCanvasMaterial()->Native()->SetShader(ui);

    Orvane::GameObject& eye = MakeObject("Eye");
    auto* native = static_cast<::Camera*>(AddComponent(eye, "Camera"));
    ASSERT_NE(native, nullptr);
    const OrvaneEngine::CameraRef camera = OrvaneEngine::CameraRef::From(native);
    camera.set_clearFlags(kCameraClearSolidColor);
    camera.set_backgroundColor(OrvaneEngine::Color(0, 0, 0, 1));
    camera.set_nearClipPlane(1.0f);
    camera.set_farClipPlane(200.0f);
    camera.ResetAspect();

    Build("Canvas: Canvas\n  Img: CanvasRenderer Image size=20x12\n");
    OrvaneEngine::Canvas& canvas = Get<OrvaneEngine::Canvas>("Canvas");
    canvas.set_renderMode(OrvaneEngine::Canvas::ScreenSpaceCamera);
    canvas.set_worldCamera(camera);
    canvas.set_planeDistance(100.0f);
    // Runs one whole frame, from layout to pixels, so that a change made to the image reaches the
    // screen the way it would in a running scene.
    const auto draw = [&]()
    {
        Frame();
        UI::CanvasManager& manager = UI::GetCanvasManager();
        manager.UpdateCanvasRectTransforms();
        manager.AlignCanvasRectTransformsWithCamera();
        manager.WillRenderCanvases();
        for (UI::Canvas* c : manager.GetCanvases())
            UI::WaitOnBatchGeneration(c->GetBatches());
        manager.EmitScreenSpaceCameraGeometry();
        ClearScreen(ColorRGBAf(1, 1, 1, 1));
        camera.Render();
        return ReadScreen();
    };
    // One change to the image and what should be seen after it.
    struct Step
    {
        const char* what;
        OrvaneEngine::Vector2 at;
        OrvaneEngine::Color color;
        Pixel expected;
        const char* png;
    };
    // The second and third draws refill the mesh the renderer holds from the draw before.
    const Step steps[] = {
        {"first fill", OrvaneEngine::Vector2(9, -7), OrvaneEngine::Color(1, 0, 0, 1), kRed, "ui-refill-first.png"},
        {"refilled", OrvaneEngine::Vector2(-9, 7), OrvaneEngine::Color(0, 1, 0, 1), kGreen, "ui-refill-second.png"},
        {"refilled again", OrvaneEngine::Vector2(9, 7), OrvaneEngine::Color(0, 0, 1, 1), kBlue, "ui-refill-third.png"},
    };
    // Centres of the earlier steps, each of which must have gone black again.
    std::vector<OrvaneEngine::Vector2> before;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        // Position and colour change but the size does not, so the image keeps its vertex count
        // and its layout.
        Rect("Img").set_anchoredPosition(step.at);
        Get<OrvaneEngine::UI::Image>("Img").set_color(step.color);
        const std::vector<Pixel> pixels = draw();
        KeepPNG(pixels, step.png);
        // The image's centre is at.x right of and at.y above the screen's centre (y grows up).
        const int x = kSize / 2 + int(step.at.x), y = kSize / 2 + int(step.at.y);
        // The image reaches 10 pixels to either side of its centre, so 14 to the right is clear of
        // it and, at most 55, still on the screen.
        std::vector<Probe> probes = {{"the image", x, y, step.expected},
                                     {"beside it", x + 14, y, Pixel{0, 0, 0, 255}}};
        // The steps are far enough apart that no old centre lies under the new image: the third
        // covers x 31 to 50 and y 33 to 44, which leaves out both (41, 25) and (23, 39).
        for (const OrvaneEngine::Vector2& old : before)
            probes.push_back({"where it was", kSize / 2 + int(old.x), kSize / 2 + int(old.y), Pixel{0, 0, 0, 255}});
        ExpectProbes(pixels, probes, step.what);
        before.push_back(step.at);
    }
    EXPECT_EQ(gpu.DrainGLErrors(), 0u);
}

// A level-of-detail group set up from a script: its fine level (red) draws while the group is
// more than half the view high, its coarse level (green) down to a tenth, and nothing below that.
TEST_F(GraphicsPixelTest, ALODGroupSetFromAScriptDrawsTheLevelOfItsScreenHeight)
{
    ManualClock clock(10.0);
    // The manager may already exist in this process; it is cleaned up at the end only if this test
    // created it.
    const bool ownsLODManager = GetLODGroupManagerPtr() == nullptr;
    if (ownsLODManager)
        InitializeLODGroupManager();
    Orvane::GameObject& eye = MakeObject("Eye");
    const OrvaneEngine::CameraRef camera = MakeBlueCamera(eye, 0.1f, 100.0f);
    ASSERT_TRUE(camera);
    camera.set_fieldOfView(60.0f);

    std::string redText = kFlatGreenShader;
    // 15 is the length of the old name, and 24 below that of the old colour expression. If the
    // text were not found, replace would throw, so a change to the shader can't go unnoticed.
    redText.replace(redText.find("Tests/FlatGreen"), 15, "Tests/FlatRed");
    redText.replace(redText.find("vec4(0.0, 1.0, 0.0, 1.0)"), 24, "vec4(1.0, 0.0, 0.0, 1.0)");
    std::string error;
    ScriptRef<OrvaneEngine::Material> red =
        MaterialWith(ContentShadersForTests::LoadShaderText(redText.c_str(), &error));
    ScriptRef<OrvaneEngine::Material> green = FlatGreen();
    // Two squares two units across, five units in front of the camera, one per level.
    OrvaneEngine::Mesh mesh = Quad(-1, 1, -1, 1, 5);
    std::vector<OrvaneEngine::RendererRef> levels;
    // The order of the materials fixes the levels: levels[0] is red and fine, levels[1] is green
    // and coarse.
    for (OrvaneEngine::Material* material : {red.Get(), green.Get()})
    {
        // The null pointer ends the list of component names.
        Orvane::GameObject& go = CreateGameObject("level", "Transform", "MeshFilter", "MeshRenderer", nullptr);
        // Both filters refer to the one local mesh, so the level objects are destroyed at the end
        // of the test, before it goes away.
        go.QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<::Mesh>(&mesh.Native()));
        levels.push_back(OrvaneEngine::RendererRef::From(go.QueryComponent<::Renderer>()));
        levels.back().set_sharedMaterial(material);
    }
    Orvane::GameObject& root = CreateGameObject("group", "Transform", "LODGroup", nullptr);
    const auto group = OrvaneEngine::FaceOf<OrvaneEngine::LODGroupRef>(root.QueryComponent<::LODGroup>());
    // Each number is the smallest share of the view height at which its level still draws, so they
    // go from large to small.
    group.SetLODs({OrvaneEngine::LOD(0.5f, {levels[0]}), OrvaneEngine::LOD(0.1f, {levels[1]})});
    // The bounds of the levels: size 2 around the squares' centre.
    EXPECT_EQ(group.get_size(), 2.0f);
    // Distance is measured to this point, not to the group object at the origin: a camera at z 3
    // is 2 away, one at -20 is 25 away.
    EXPECT_EQ(group.get_localReferencePoint().z, 5.0f);
    // Brings the new renderers up to date before the first camera render uses them.
    Renderer::UpdateAllRenderersInternal(true);

    // Screen height = size / (distance * 2 tan 30 degrees): 0.87 at distance 2, 0.35 at 5, 0.07 at 25.
    const struct Case
    {
        // The heights select the cases: 0.87 is above 0.5, 0.35 lies between 0.5 and 0.1, and 0.07
        // is below both.
        const char* what;
        float cameraZ;
        Pixel centre;
        const char* png;
    } cases[] = {{"near: the fine level", 3.0f, kRed, "lod-fine.png"},
                 {"farther: the coarse level", 0.0f, kGreen, "lod-coarse.png"},
                 {"beyond the last level: culled", -20.0f, kBlue, "lod-culled.png"}};
    for (const Case& c : cases)
    {
        // Moves time on between renders, so each case is a later moment to the level-of-detail
        // code.
        clock.Advance(0.1);
        eye.GetComponentTransform().SetPosition(Vector3f(0, 0, c.cameraZ));
        ClearScreen(ColorRGBAf(1, 1, 1, 1));
        camera.Render();
        const std::vector<Pixel> pixels = ReadScreen();
        KeepPNG(pixels, c.png);
        // The centre pixel is enough. Even at 0.07 of the view a drawn square would be about 4
        // pixels high and cover it, so blue means culled and not merely too small.
        ExpectProbes(pixels, {{c.what, kSize / 2, kSize / 2, c.centre}}, c.what);
    }
    EXPECT_EQ(gpu.DrainGLErrors(), 0u);
    // The group goes before the renderers it refers to, and the manager goes last.
    DestroyObjectHighLevel(&root);
    for (const OrvaneEngine::RendererRef& level : levels)
        DestroyObjectHighLevel(level.Native().GetGameObjectPtr());
    if (ownsLODManager)
        CleanupLODGroupManager();
}
} // namespace graphicspixeltests
