#pragma once
// Shared by the depth, replacement and shadow-map tests: the shader fixture on Mesa's OpenGL
// ES device, the temporary-texture pool, a 64 x 64 screen, a current camera looking down -z
// from the origin, and renderers that own a quad of their own to draw.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/Testing/TestRenderer.h"
#include "Runtime/GfxDevice/opengles/Tests/RealGfxDeviceGLES.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderTextureMap.h"
#include "Runtime/Graphics/Testing/RecordingScreenManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Tests/ShaderTestFixture.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace scenepasstests
{
constexpr int kSize = RealGfxDeviceGLES::kSize;

// A pass of authored text: tags and state, then one program whose fragment body is given.
inline std::string Pass(const std::string& tagsAndState, const std::string& fragment = "color = vec4(1.0);")
{
    return "Pass { " + tagsAndState + R"(
    Program "vp" { SubProgram "gles3 " { Bind "vertex" Vertex
"#version 300 es
uniform highp mat4 glstate_matrix_mvp;
#ifdef VERTEX
in highp vec4 _glesVertex;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
out highp vec4 color;
void main() { )" +
           fragment +
           R"( }
#endif
" } }
    Program "fp" { SubProgram "gles3 " { "#version 300 es" } } }
)";
}

// The results' opaque objects drawn by the forward loop into the current target, with the
// shadow state of shadowCull.
inline void DrawOpaqueForward(RenderLoop& loop, Camera& camera, CullResults& results, ShadowCullData* shadowCull)
{
    loop.cullResults = &results;
    loop.shadowCullData = shadowCull;
    loop.shadowMapCache = camera.GetShadowMapCache();
    loop.PrepareFrame(false, false);
    BuildRenderObjectLists(loop, results);
    loop.queueStart = 0;
    loop.queueEnd = 2501;
    DoForwardShaderRenderLoop(loop, loop.opaqueObjects, true, false, results.activeLights, false, 0);
    loop.cullResults = nullptr;
    loop.shadowCullData = nullptr;
}

// A depth-only shadow caster pass.
inline std::string CasterPass()
{
    return Pass("Tags { \"LightMode\" = \"ShadowCaster\" } ZWrite On ZTest LEqual Cull Off");
}

// A quad of its own in the renderer's local xy plane (half size 1), drawn as a strip whose front
// faces a camera looking along +z.
class QuadRenderer : public TestRenderer
{
public:
    explicit QuadRenderer(GfxDevice& device) : m_Device(device)
    {
        const float corners[12] = {-1, -1, 0, -1, 1, 0, 1, -1, 0, 1, 1, 0};
        m_Buffer = device.CreateVertexBuffer();
        device.UpdateBuffer(m_Buffer, kGfxBufferModeImmutable, kGfxBufferLabelDefault, sizeof(corners), corners, 0);
        localBounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 0.01f));
    }
    ~QuadRenderer() override { m_Device.DeleteBuffer(m_Buffer); }

    void Render(int, const ChannelAssigns& channels) override
    {
        ++draws;
        DrawStrip(m_Buffer, 12, kShaderChannelNone, 0, channels);
    }

    int draws = 0;

protected:
    // The four corners of a buffer of interleaved floats as a strip: the position (3 floats),
    // then, unless `extra` is none, that channel's `components` floats.
    void DrawStrip(GfxBuffer* buffer, int stride, ShaderChannel extra, int components, const ChannelAssigns& channels)
    {
        VertexChannelsInfo layout;
        layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        if (extra != kShaderChannelNone)
            layout.channels[extra] = ChannelInfo{0, 12, kChannelFormatFloat, static_cast<uint8_t>(components)};
        VertexStreamSource stream;
        stream.buffer = buffer;
        stream.stride = stride;
        DrawBuffersRange range;
        range.topology = kPrimitiveTriangleStrip;
        range.vertexCount = 4;
        m_Device.DrawBuffers(nullptr, &stream, 1, &range, 1, m_Device.GetVertexDeclaration(layout), channels);
    }

private:
    GfxDevice& m_Device;
    GfxBuffer* m_Buffer = nullptr;
};

// A quad as QuadRenderer's with a normal on each corner, facing the camera (along -z), for
// surfaces lit by their normals.
class LitQuadRenderer : public QuadRenderer
{
public:
    explicit LitQuadRenderer(GfxDevice& device) : QuadRenderer(device), m_Device(device)
    {
        const float corners[24] = {-1, -1, 0, 0, 0, -1, -1, 1, 0, 0, 0, -1, 1, -1, 0, 0, 0, -1, 1, 1, 0, 0, 0, -1};
        m_Vertices = device.CreateVertexBuffer();
        device.UpdateBuffer(m_Vertices, kGfxBufferModeImmutable, kGfxBufferLabelDefault, sizeof(corners), corners, 0);
    }
    ~LitQuadRenderer() override { m_Device.DeleteBuffer(m_Vertices); }

    void Render(int, const ChannelAssigns& channels) override
    {
        ++draws;
        DrawStrip(m_Vertices, 24, kShaderChannelNormal, 3, channels);
    }

private:
    GfxDevice& m_Device;
    GfxBuffer* m_Vertices = nullptr;
};

// A unit sphere of its own (positions equal normals), scaled by the node's placement.
class SphereRenderer : public QuadRenderer
{
public:
    static constexpr int kRings = 48;
    static constexpr int kSegments = 96;

    explicit SphereRenderer(GfxDevice& device) : QuadRenderer(device), m_Device(device)
    {
        std::vector<float> vertices;
        for (int r = 0; r <= kRings; ++r)
        {
            const float theta = 3.14159265f * static_cast<float>(r) / kRings;
            for (int s = 0; s <= kSegments; ++s)
            {
                const float phi = 2.0f * 3.14159265f * static_cast<float>(s) / kSegments;
                const float p[3] = {std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
                vertices.insert(vertices.end(), {p[0], p[1], p[2], p[0], p[1], p[2]});
            }
        }
        std::vector<uint16_t> indices;
        const int row = kSegments + 1;
        for (int r = 0; r < kRings; ++r)
            for (int s = 0; s < kSegments; ++s)
            {
                const uint16_t a = static_cast<uint16_t>(r * row + s), b = static_cast<uint16_t>(a + row);
                indices.insert(indices.end(), {a, static_cast<uint16_t>(a + 1), b, static_cast<uint16_t>(a + 1),
                                               static_cast<uint16_t>(b + 1), b});
            }
        m_IndexCount = static_cast<uint32_t>(indices.size());
        m_Vertices = device.CreateVertexBuffer();
        device.UpdateBuffer(m_Vertices, kGfxBufferModeImmutable, kGfxBufferLabelDefault,
                            vertices.size() * sizeof(float), vertices.data(), 0);
        m_Indices = device.CreateIndexBuffer();
        device.UpdateBuffer(m_Indices, kGfxBufferModeImmutable, kGfxBufferLabelDefault,
                            indices.size() * sizeof(uint16_t), indices.data(), 0);
        localBounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f));
    }
    ~SphereRenderer() override
    {
        m_Device.DeleteBuffer(m_Vertices);
        m_Device.DeleteBuffer(m_Indices);
    }

    void Render(int, const ChannelAssigns& channels) override
    {
        VertexChannelsInfo layout;
        layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        layout.channels[kShaderChannelNormal] = ChannelInfo{0, 12, kChannelFormatFloat, 3};
        VertexStreamSource stream;
        stream.buffer = m_Vertices;
        stream.stride = 24;
        DrawBuffersRange range;
        range.topology = kPrimitiveTriangles;
        range.indexCount = m_IndexCount;
        range.vertexCount = (kRings + 1) * (kSegments + 1);
        m_Device.DrawBuffers(m_Indices, &stream, 1, &range, 1, m_Device.GetVertexDeclaration(layout), channels);
    }

private:
    GfxDevice& m_Device;
    GfxBuffer* m_Vertices = nullptr;
    GfxBuffer* m_Indices = nullptr;
    uint32_t m_IndexCount = 0;
};

inline void RegisterScenePassClasses()
{
    RegisterClass_Material();
}

class ScenePassTest : public ShaderTesting::ShaderTest
{
protected:
    void SetUp() override
    {
        extraRegistration = scenePassRegistration;
        ShaderTest::SetUp();
        if (!gpu.Start(kGfxLevelES3))
            GTEST_SKIP() << "no OpenGL ES 3 context on the host";
        started = true;
        RenderTextureMap::Initialize();
        RenderBufferManager::CleanupRenderBufferManager();
        RenderBufferManager::InitRenderBufferManager();
        screen.width = kSize;
        screen.height = kSize;
        SetScreenManager(&screen);
        Orvane::GameObject& go = CreateGameObject("camera", "Transform", "Camera", nullptr);
        camera = static_cast<Camera*>(go.QueryComponentExactTypeImplementation(Camera::kClassID));
        camera->SetNear(1.0f);
        camera->SetFar(20.0f);
        GetRenderManager().SetCurrentCamera(camera);
    }
    void TearDown() override
    {
        if (quality != nullptr)
            SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
        if (started)
        {
            GetRenderManager().SetCurrentCamera(nullptr);
            camera->CleanupDepthTextures();
            renderers.clear();
            RenderTexture::SetActive(nullptr, 0, -1, 0);
            GetRenderBufferManager().Cleanup();
            RenderBufferManager::CleanupRenderBufferManager();
        }
        ShaderTest::TearDown();
        SetScreenManager(nullptr);
        if (started)
            RenderTextureMap::Cleanup();
        gpu.Stop();
    }

    // Quality settings of their own for the test, at their current level.
    void StartQualitySettings()
    {
        quality = static_cast<QualitySettings*>(
            Object::Produce(QualitySettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);
    }
    QualitySettings::QualitySetting& Level()
    {
        return quality->GetQualitySettingsForEditing()[quality->GetCurrentIndex()];
    }

    Orvane::Material* MakeMaterial(const std::string& text)
    {
        return Orvane::Material::CreateMaterial(MakeShader(text), 0);
    }

    // A visible node of a new quad renderer (or one derived from it) with these material
    // slots, centred at (x, y, z) and scaled by `half` in x and y.
    template<class Renderer = QuadRenderer>
    VisibleNode& AddNode(const std::vector<Orvane::Material*>& slots, float z = -5.0f, float x = 0.0f, float y = 0.0f,
                         float half = 1.0f)
    {
        renderers.push_back(std::make_unique<Renderer>(*gpu.device));
        QuadRenderer& renderer = *renderers.back();
        for (Orvane::Material* material : slots)
            renderer.materials.push_back(PPtr<Orvane::Material>(material));
        Matrix4x4f place;
        place.SetTranslate(Vector3f(x, y, z));
        Matrix4x4f scale;
        scale.SetScale(Vector3f(half, half, 1.0f));
        renderer.Place(place * scale);
        renderer.UpdateTransformInfoIfDirty();
        VisibleNode& node = nodes.emplace_back();
        node.transformInfo = renderer.GetTransformInfo();
        node.renderer = &renderer;
        return node;
    }

    // The classes the object model starts with; a derived fixture may name more (set in its
    // constructor).
    void (*scenePassRegistration)() = &RegisterScenePassClasses;
    RealGfxDeviceGLES gpu;
    RecordingScreenManager screen;
    Camera* camera = nullptr;
    QualitySettings* quality = nullptr;
    std::vector<std::unique_ptr<QuadRenderer>> renderers;
    dynamic_array<VisibleNode> nodes{kMemTempAlloc};
    bool started = false;
};
} // namespace scenepasstests
