// A screen-space camera canvas drawn by its camera's render loop on Mesa: the canvas lies at its
// plane distance before the camera, its renderers reach the loop as the camera's own and are
// drawn with the app's UI shader; a sprite's quarters land where the texture has them.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/Tests/ScenePassFixture.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/Testing/ContentShaders.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/UIBatches.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace scenepasstests
{
namespace
{
using Pixel = RealGfxDeviceGLES::Pixel;

// The canvas test makes its objects by class name, so the UI classes join the ones the scene pass
// fixture registers. The function is handed over as a pointer, not called here.
void RegisterCameraCanvasClasses()
{
    RegisterScenePassClasses();
    RegisterUIClasses();
}

std::string Text(const Pixel& p)
{
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," + std::to_string(p[3]);
}

class CameraCanvasPixelTest : public ScenePassTest
{
protected:
    // gtest constructs the fixture before it calls SetUp, so the wider registration is chosen by
    // the time the base SetUp runs.
    CameraCanvasPixelTest() { scenePassRegistration = &RegisterCameraCanvasClasses; }
    void SetUp() override
    {
        ScenePassTest::SetUp();
        // When the base fixture did not start there is no camera to set up; TearDown tests the
        // same flag and leaves the canvases and the manager context alone.
        if (!started)
            return;
        auto* tags =
            static_cast<TagManager*>(Object::Produce(kClassTagManager, 0, kMemBaseObject, kCreateObjectDefault));
        tags->Reset();
        SetManagerPtrInContext(ManagerContext::kTagManager, tags);
        // The canvas plane lies at distance 100, so a far plane of 200 keeps it well inside the
        // view.
        camera->SetFar(200.0f);
        camera->SetClearFlags(kCameraClearSolidColor);
        // Opaque black is also what the two probes outside the sprite expect, {0, 0, 0, 255}.
        camera->SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    }
    void TearDown() override
    {
        if (started)
        {
            // The canvases and the tag manager pointer go before the base TearDown, the reverse of
            // SetUp, where the base comes first.
            UI::ReleaseAllCanvasesForTests();
            SetManagerPtrInContext(ManagerContext::kTagManager, nullptr);
        }
        ScenePassTest::TearDown();
    }

    // Red, green (bottom row), blue, grey (top row), sampled by nearest texel.
    Texture2D* MakeFourColourTexture()
    {
        auto* texture =
            static_cast<Texture2D*>(Object::Produce(kClassTexture2D, 0, kMemBaseObject, kCreateObjectDefault));
        texture->InitTexture(2, 2, kTexFormatRGBA32);
        // Four bytes a texel, bottom row first. The fourth texel is 200 and not 255, so a quad
        // drawn white without its texture would not pass for it.
        const uint8_t pixels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 200, 200, 200, 255};
        EXPECT_TRUE(texture->SetPixelData(pixels, sizeof(pixels)));
        texture->SetFilterAndWrapMode(kTexFilterNearest, kTexWrapClamp);
        texture->UpdateImageDataDontTouchMipmap();
        return texture;
    }

    // A quad in canvas units with the sprite's outer UVs and white vertices.
    Mesh* MakeSpriteQuad(const Sprite& sprite, float x0, float y0, float x1, float y1)
    {
        // x and y hold the lower left corner of the sprite in the texture, z and w the upper right
        // one, as the uvs below pair them.
        const Vector4f uv = sprite.GetOuterUVs();
        auto* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->ResizeVertices(4, (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) |
                                    (1u << kShaderChannelTexCoord0));
        // Corners run bottom left, top left, top right, bottom right. The uvs below keep the same
        // order; a different one would turn or mirror the quarters on screen.
        const Vector3f positions[4] = {Vector3f(x0, y0, 0), Vector3f(x0, y1, 0), Vector3f(x1, y1, 0),
                                       Vector3f(x1, y0, 0)};
        const ColorRGBA32 white(255, 255, 255, 255);
        const ColorRGBA32 colors[4] = {white, white, white, white};
        const Vector2f uvs[4] = {Vector2f(uv.x, uv.y), Vector2f(uv.x, uv.w), Vector2f(uv.z, uv.w),
                                 Vector2f(uv.z, uv.y)};
        mesh->SetVertices(positions, 4);
        mesh->SetColors(colors, 4);
        mesh->SetUv(0, uvs, 4);
        mesh->SetSubMeshCount(1);
        // Two triangles, 0-1-2 and 2-3-0, share the diagonal from bottom left to top right, and
        // both wind the same way.
        const uint16_t indices[6] = {0, 1, 2, 2, 3, 0};
        mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles);
        mesh->RecalculateBounds();
        return mesh;
    }
};

// The test runs the canvas steps of a frame by hand, renders the camera, and compares single
// pixels with the texels exactly, without a tolerance.
TEST_F(CameraCanvasPixelTest, ASpritesQuartersLandWhereItsTextureHasThem)
{
    std::string error;
    Shader* ui = ContentShadersForTests::LoadContentShader("UI-Default", &error);
    ASSERT_NE(ui, nullptr) << error;

    auto* sprite = static_cast<Sprite*>(Object::Produce(Sprite::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    Texture2D* texture = MakeFourColourTexture();
    // The rectangle takes in the whole 2 x 2 texture, so each quarter of the quad shows one texel.
    ASSERT_TRUE(sprite->Initialize(texture, Rectf(0, 0, 2, 2), Vector2f(0.5f, 0.5f), 100.0f, 0, kSpriteMeshTypeFullRect,
                                   Vector4f(0, 0, 0, 0), false));

    Orvane::GameObject& canvasObject = CreateGameObject("canvas", "RectTransform", "Canvas", nullptr);
    auto& canvas = *static_cast<UI::Canvas*>(canvasObject.QueryComponentExactTypeImplementation(UI::Canvas::kClassID));
    canvas.SetRenderMode(UI::Canvas::kRenderCamera);
    canvas.SetCamera(camera);
    canvas.SetPlaneDistance(100.0f);

    // 32 x 32 canvas units about the centre: one unit is one pixel of the 64 x 64 screen, so
    // each texel covers a 16 x 16 square from (16, 16).
    Orvane::GameObject& imageObject = CreateGameObject("image", "RectTransform", "CanvasRenderer", nullptr);
    imageObject.GetComponentTransform().SetParent(&canvasObject.GetComponentTransform(),
                                                  Transform::kLocalPositionStays);
    auto& image = *static_cast<UI::CanvasRenderer*>(
        imageObject.QueryComponentExactTypeImplementation(UI::CanvasRenderer::kClassID));
    // The screen's centre is at 32, so -16 to 16 in canvas units becomes 16 to 48 in pixels, with
    // the texels meeting at 32.
    image.SetMesh(MakeSpriteQuad(*sprite, -16, -16, 16, 16));
    // The material slot has to exist before SetMaterial fills index 0.
    image.SetMaterialCount(1);
    image.SetMaterial(Orvane::Material::CreateMaterial(*ui, 0), 0);
    image.SetTexture(sprite->GetRenderData().texture);

    UI::CanvasManager& manager = UI::GetCanvasManager();
    // The order matters: the canvas gets its rectangle, is aligned with the camera, and then
    // starts its batches. The loop waits for each canvas's batches, so the geometry emitted for
    // the camera is complete before the cameras render.
    manager.UpdateCanvasRectTransforms();
    manager.AlignCanvasRectTransformsWithCamera();
    manager.WillRenderCanvases();
    for (UI::Canvas* c : manager.GetCanvases())
        UI::WaitOnBatchGeneration(c->GetBatches());
    manager.EmitScreenSpaceCameraGeometry();
    GetRenderManager().RenderCameras(0);
    // Rendering may leave another target active; the read is to take the screen.
    RenderTexture::SetActive(nullptr, 0, -1, 0);
    const std::vector<Pixel> pixels = gpu.Read();
    // A fatal check, since the lookup below indexes without a bounds test: the farthest probe,
    // (56, 56), is element 56 * 64 + 56 = 3640 of 4096.
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kSize * kSize));
    auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * kSize + x]; };

    struct Probe
    {
        const char* where;
        int x, y;
        Pixel expected;
    };
    // On either axis 20 and 23 fall in the first texel (16 to 31), 40 and 43 in the second (32 to
    // 47), and 8 and 56 outside both. The texel centres are at 24 and 40.
    const Probe probes[] = {
        {"bottom left", 20, 20, {255, 0, 0, 255}},
        {"bottom right", 43, 20, {0, 255, 0, 255}},
        {"top left", 20, 43, {0, 0, 255, 255}},
        {"top right", 43, 43, {200, 200, 200, 255}},
        {"centre texel of the top right", 40, 40, {200, 200, 200, 255}},
        {"centre texel of the bottom left", 23, 23, {255, 0, 0, 255}},
        {"outside the sprite", 8, 8, {0, 0, 0, 255}},
        {"outside the sprite", 56, 56, {0, 0, 0, 255}},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(at(p.x, p.y), p.expected) << p.where << " (" << p.x << ", " << p.y << "): " << Text(at(p.x, p.y));
    // The canvas reached the loop as the camera's renderers: one draw, counted.
    const RenderLoop* loop = camera->GetRenderLoop();
    ASSERT_NE(loop, nullptr);
    // The sum accepts the draw whether the loop counted it as single or as part of a multiple
    // draw, but not twice.
    EXPECT_EQ(loop->stats.singleDraws + loop->stats.multipleDraws, 1);
}
} // namespace
} // namespace scenepasstests
