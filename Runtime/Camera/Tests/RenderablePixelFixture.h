#pragma once
// Shared by the pixel tests of the camera renderables and the legacy GUI: the shader fixture
// with materials, Mesa's GLES device on a 64 x 64 screen, an orthographic camera at the origin
// looking along +z two units high, scene quads, solid textures and read-back.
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
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Tests/ShaderTestFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class RenderablePixelTest : public ShaderTesting::ShaderTest
{
protected:
    using Pixel = RealGfxDeviceGLES::Pixel;
    static constexpr int kSize = RealGfxDeviceGLES::kSize;

    RenderablePixelTest() { extraRegistration = &RegisterClass_Material; }
    void SetUp() override
    {
        ShaderTest::SetUp();
        Orvane::DestroyRendererSceneForTests();
        LoopTesting::Journal().clear();
        if (!StartPixelDevice(gpu, screen))
            GTEST_SKIP() << "no OpenGL ES 3 context";
        m_Started = true;
        SetScreenManager(&screen);
    }
    void TearDown() override
    {
        if (m_Started)
        {
            RenderTexture::SetActive(nullptr, 0, -1, 0);
            for (auto it = handles.rbegin(); it != handles.rend(); ++it)
                Orvane::GetRendererScene().RemoveRenderer(*it);
            handles.clear();
            quads.clear();
            // Textures go while the device that holds their GL objects exists.
            dynamic_array<Object*> textures(kMemTempAlloc);
            Object::FindObjectsOfType(kClassTexture, textures, false);
            for (Object* texture : textures)
                DestroySingleObject(texture);
        }
        SetScreenManager(nullptr);
        Orvane::DestroyRendererSceneForTests();
        ShaderTest::TearDown();
        if (m_Started)
            StopPixelDevice(gpu);
        LoopTesting::Journal().clear();
    }

    Camera& MakeCamera() { return MakeOrthographicCamera(); }

public:
    // Mesa's device on a kSize square screen with the render-texture map beside it; false where
    // the host has no OpenGL ES 3 context. Shared with fixtures of other object models.
    static bool StartPixelDevice(RealGfxDeviceGLES& device, RecordingScreenManager& square)
    {
        if (!device.Start(kGfxLevelES3))
            return false;
        RenderTextureMap::Initialize();
        square.width = kSize;
        square.height = kSize;
        return true;
    }
    static void StopPixelDevice(RealGfxDeviceGLES& device)
    {
        device.Stop();
        RenderTextureMap::Cleanup();
    }
    // The fixture's camera, for fixtures of other object models that draw on the same device.
    static Camera& MakeOrthographicCamera()
    {
        Orvane::GameObject& go = CreateGameObject("cam", "Transform", "Camera", nullptr);
        Camera& camera = *go.QueryComponent<Camera>();
        camera.SetClearFlags(kCameraClearSolidColor);
        camera.SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
        camera.SetOrthographic(true);
        camera.SetOrthographicSize(1.0f);
        camera.SetNear(0.1f);
        camera.SetFar(100.0f);
        return camera;
    }

protected:
    Orvane::Material& MakeMaterial(const std::string& text, const ColorRGBAf& color = ColorRGBAf(1, 1, 1, 1))
    {
        Orvane::Material* material = Orvane::Material::CreateMaterial(MakeShader(text), 0);
        material->SetColor(Prismel::FastPropertyName("_Color"), color);
        return *material;
    }
    // A scene quad in the z = depth plane, drawn by culling cameras.
    LoopTesting::QuadRenderer& AddQuad(const char* name, std::vector<Orvane::Material*> materials, float depth,
                                       const ColorRGBAf& color)
    {
        quads.push_back(std::make_unique<LoopTesting::QuadRenderer>(name));
        LoopTesting::QuadRenderer& quad = *quads.back();
        for (Orvane::Material* m : materials)
            quad.materials.push_back(m);
        quad.SetQuad(-1, -1, 1, 1, depth, color);
        handles.push_back(Orvane::GetRendererScene().AddRenderer(&quad));
        return quad;
    }
    // A mesh of one orange quad over the middle half of the view, in the z = 0 plane of its space.
    static Mesh& MakeOrangeQuadMesh()
    {
        Mesh& mesh = *static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        const Vector3f p[4] = {Vector3f(-0.5f, -0.5f, 0), Vector3f(0.5f, -0.5f, 0), Vector3f(0.5f, 0.5f, 0),
                               Vector3f(-0.5f, 0.5f, 0)};
        const ColorRGBA32 orange(255, 128, 0, 255);
        const ColorRGBA32 c[4] = {orange, orange, orange, orange};
        mesh.SetVertices(p, 4);
        mesh.SetColors(c, 4);
        const uint16_t t[6] = {0, 1, 2, 0, 2, 3};
        mesh.SetIndices(t, 6, 0, kPrimitiveTriangles);
        mesh.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return mesh;
    }
    // A game object five units ahead drawing the mesh through a mesh filter and a mesh renderer
    // with a vertex-colour material.
    MeshRenderer& AddVertexColorMeshRenderer(Mesh& mesh)
    {
        Orvane::GameObject& go = CreateGameObject("quad", "Transform", "MeshFilter", "MeshRenderer", nullptr);
        go.GetComponentTransform().SetPosition(Vector3f(0, 0, 5));
        static_cast<MeshFilter*>(go.QueryComponentExactTypeImplementation(MeshFilter::kClassID))->SetSharedMesh(&mesh);
        auto& renderer = *static_cast<MeshRenderer*>(go.QueryComponentExactTypeImplementation(MeshRenderer::kClassID));
        Shader& shader =
            MakeShader(LoopTesting::VertexColorShader("T/VertexColor", "", "ZTest LEqual ZWrite On Cull Off"));
        renderer.SetMaterial(Orvane::Material::CreateMaterial(shader, 0), 0);
        return renderer;
    }
    // An RGBA32 texture of the pixels, nearest-sampled, rows from the bottom.
    Texture2D& MakeTexture(int width, int height, const std::vector<ColorRGBA32>& pixels)
    {
        auto* texture = static_cast<Texture2D*>(Object::Produce(kClassTexture2D, 0, kMemTexture, kCreateObjectDefault));
        EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1, -1));
        texture->SetFilterMode(kTexFilterNearest);
        texture->SetPixels32(0, pixels.data(), static_cast<int>(pixels.size()));
        texture->Apply(false, false);
        return *texture;
    }
    std::vector<Pixel> RenderAndRead()
    {
        GetRenderManager().RenderCameras(0);
        RenderTexture::SetActive(nullptr, 0, -1, 0);
        return gpu.Read();
    }
    static Pixel At(const std::vector<Pixel>& pixels, int x, int y) { return RealGfxDeviceGLES::At(pixels, x, y); }
    static bool Near(const Pixel& a, const Pixel& b, int tolerance = 2)
    {
        return RealGfxDeviceGLES::Near(a, b, tolerance);
    }
    static std::string Text(const Pixel& p) { return RealGfxDeviceGLES::Text(p); }

    RealGfxDeviceGLES gpu;
    RecordingScreenManager screen;
    std::vector<std::unique_ptr<LoopTesting::QuadRenderer>> quads;
    std::vector<int> handles;
    bool m_Started = false;
};
