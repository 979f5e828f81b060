// The deferred paths on Mesa: one scene (grey quads at z = 5 facing the camera, a white
// directional light at 60 degrees and a red point light) drawn through the forward loop, the
// light pre-pass and deferred shading (its capability forced on) gives the same pixels, in LDR
// and in HDR. The light and reflection shaders are the ones the built-in resources ship; the
// scene's surface has every path's passes of the same single Lambert term: albedo 0.5, the
// normal facing the camera, a point light lighting fully within its range.
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/LightUtil.h"
#include "Runtime/Camera/PersistentShadowMaps.h"
#include "Runtime/Camera/ReflectionProbes.h"
#include "Runtime/Camera/RenderLoops/BuiltinLightMeshes.h"
#include "Runtime/Camera/RenderLoops/DeferredLightingUtils.h"
#include "Runtime/Camera/RenderLoops/DeferredObjectPass.h"
#include "Runtime/Camera/RenderLoops/DeferredShadingRenderLoop.h"
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/Tests/ScenePassFixture.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/GfxDevice/opengles/Tests/KeepPNG.h"
#include "Runtime/Graphics/CommandBuffer/RenderEventsContext.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace scenepasstests
{
namespace
{
using Pixel = RealGfxDeviceGLES::Pixel;
constexpr float kPlaneZ = 5.0f;

// A pass with the world position in the fragment stage (wpos) and the outputs given.
std::string GlslPass(const std::string& tagsAndState, const std::string& declarations, const std::string& outputs,
                     const std::string& body)
{
    return "Pass { " + tagsAndState + R"(
    Program "vp" { SubProgram "gles3 " { Bind "vertex" Vertex
"#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
)" + declarations +
           R"(
#ifdef VERTEX
in highp vec4 _glesVertex;
out highp vec3 wpos;
void main() { wpos = (_Object2World * _glesVertex).xyz; gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
in highp vec3 wpos;
)" + outputs +
           "void main() { " + body + R"( }
#endif
" } }
    Program "fp" { SubProgram "gles3 " { "#version 300 es" } } }
)";
}

const char* const kOneOutput = "out highp vec4 color;\n";

// The forward passes of the one Lambert term: the sun's N.L, a point light's N.L times its
// falloff.
std::string ForwardPasses()
{
    const std::string forwardLight = "uniform highp vec4 _WorldSpaceLightPos0;\nuniform highp vec4 _LightColor0;\n"
                                     "uniform highp mat4 _LightMatrix0;\nuniform highp sampler2D _LightTexture0;\n";
    const std::string base = "highp float ndotl = max(0.0, dot(vec3(0.0, 0.0, -1.0), "
                             "normalize(_WorldSpaceLightPos0.xyz)));"
                             "color = vec4(0.5 * _LightColor0.rgb * ndotl, 1.0);";
    // The light's coordinates are over its range: its attenuation texture at the squared distance.
    const std::string add = "highp vec3 lc = (_LightMatrix0 * vec4(wpos, 1.0)).xyz;"
                            "highp float ndotl = max(0.0, dot(vec3(0.0, 0.0, -1.0), "
                            "normalize(_WorldSpaceLightPos0.xyz - wpos)));"
                            "color = vec4(0.5 * _LightColor0.rgb * ndotl * texture(_LightTexture0, "
                            "vec2(dot(lc, lc))).a, 1.0);";
    return GlslPass("Tags { \"LightMode\" = \"ForwardBase\" } ZTest LEqual ZWrite On Cull Off", forwardLight,
                    kOneOutput, base) +
           GlslPass("Tags { \"LightMode\" = \"ForwardAdd\" } ZTest LEqual ZWrite Off Cull Off Blend One One",
                    forwardLight, kOneOutput, add);
}

// The scene's surface: every path's passes of the one Lambert term. The deferred pass writes
// the G-buffer the shipped light shaders read (albedo, specular colour, normal scaled into 0..1,
// no emission: 2^-0 in an LDR target, 0 in HDR); the pre-pass passes write the normal, then
// read the light buffer back (-log2 of it in LDR, as it is in HDR).
std::string SceneShader(bool hdr, float specular = 0.0f)
{
    const std::string gbufferOut = "layout(location = 0) out highp vec4 c0;\nlayout(location = 1) out highp vec4 c1;\n"
                                   "layout(location = 2) out highp vec4 c2;\nlayout(location = 3) out highp vec4 c3;\n";
    const std::string gbuffer = "c0 = vec4(0.5, 0.5, 0.5, 1.0); c1 = vec4(vec3(" + std::to_string(specular) +
                                "), 1.0); c2 = vec4(0.5, 0.5, 0.0, 1.0); c3 = vec4(" +
                                (hdr ? "0.0, 0.0, 0.0, 1.0" : "1.0") + ");";
    const std::string light = hdr ? "l" : "-log2(max(l, vec3(1.0 / 65536.0)))";
    const std::string final = "highp vec3 l = texture(_LightBuffer, gl_FragCoord.xy / "
                              "vec2(textureSize(_LightBuffer, 0))).rgb; color = vec4(0.5 * " +
                              light + ", 1.0);";
    const std::string name = std::string("Test/DeferredScene") + (hdr ? "HDR" : "LDR") + std::to_string(specular);
    return "Shader \"" + name + "\" {\nSubShader {\n" + ForwardPasses() +
           GlslPass("Tags { \"LightMode\" = \"PrePassBase\" } ZTest LEqual ZWrite On Cull Off", "", kOneOutput,
                    "color = vec4(0.5, 0.5, 0.0, 1.0);") +
           GlslPass("Tags { \"LightMode\" = \"PrePassFinal\" } ZTest LEqual ZWrite Off Cull Off",
                    "uniform highp sampler2D _LightBuffer;\n", kOneOutput, final) +
           GlslPass("Tags { \"LightMode\" = \"Deferred\" } ZTest LEqual ZWrite On Cull Off", "", gbufferOut, gbuffer) +
           "}\n}\n";
}

// The same surface without deferred passes: the deferred loops hand it back to forward.
std::string ForwardOnlyShader()
{
    return "Shader \"Test/ForwardOnly\" {\nSubShader {\n" + ForwardPasses() + "}\n}\n";
}

class DeferredPathsPixelTest : public ScenePassTest
{
protected:
    void SetUp() override
    {
        builtintex::CleanupBuiltinTextures();
        ScenePassTest::SetUp();
        if (!started)
            return;
        // The lights' attenuation texture among them.
        builtintex::GenerateBuiltinTextures();
        // Deferred shading is forced on, as no device of the player offers it: before the
        // shaders are made, so their deferred passes are kept.
        GetGraphicsCaps().renderingPath3Available = true;
        loop.reset(CreateRenderLoop(*camera));
        renderSettings = static_cast<RenderSettings*>(
            Object::Produce(RenderSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        renderSettings->Reset();
        renderSettings->SetAmbientMode(RenderSettings::kAmbientFlat);
        renderSettings->SetAmbientSkyColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
        SetManagerPtrInContext(ManagerContext::kRenderSettings, renderSettings);
        graphics = static_cast<GraphicsSettings*>(
            Object::Produce(GraphicsSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        graphics->GetBuiltinShaderSettings(GraphicsSettings::kDeferredShading).m_Shader =
            PPtr<Shader>(&ShippedShader("Internal-DeferredShading.shader"));
        graphics->GetBuiltinShaderSettings(GraphicsSettings::kLegacyDeferredLighting).m_Shader =
            PPtr<Shader>(&ShippedShader("Internal-PrePassLighting.shader"));
        BuiltinShaderSettings& reflections = graphics->GetBuiltinShaderSettings(GraphicsSettings::kDeferredReflections);
        reflections.m_Shader = PPtr<Shader>(&ShippedShader("Internal-DeferredReflections.shader"));
        reflections.m_Mode = 0;
        Register(ShippedShader("Internal-CombineDepthNormals.shader"), "Hidden/Internal-CombineDepthNormals");
        SetManagerPtrInContext(ManagerContext::kGraphicsSettings, graphics);
        for (int kind = 0; kind < kLightMeshCount; ++kind)
        {
            Mesh* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
            BuildBuiltinVolumeMesh(kBuiltinVolumeMeshNames[kind], *mesh);
            meshes.push_back(mesh);
            SetLightMeshForTests(kind, mesh);
        }
        camera->SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
        camera->SetClearFlags(kCameraClearSolidColor);
        scenes[0] = MakeMaterial(SceneShader(false));
        scenes[1] = MakeMaterial(SceneShader(true));
        forwardOnly = MakeMaterial(ForwardOnlyShader());
    }
    // A shader of content/shaders, as the built-in resources hold it.
    Shader& ShippedShader(const char* file) { return MakeShader(ShaderTesting::ReadBuiltinShaderSource(file)); }
    void TearDown() override
    {
        if (started)
        {
            ResetDeferredLightingUtilsForTests();
            ResetDeferredShadingMaterialsForTests();
            CleanupPrepassRenderLoop();
            ReflectionProbes::ResetForTests();
            GetGraphicsCaps().renderingPath3Available = false;
            ClearLights();
            camera->SetCurrentTargetTexture(nullptr);
            SetManagerPtrInContext(ManagerContext::kRenderSettings, nullptr);
            SetManagerPtrInContext(ManagerContext::kGraphicsSettings, nullptr);
            loop.reset();
            builtintex::CleanupBuiltinTextures();
        }
        ScenePassTest::TearDown();
    }

    struct SceneLight
    {
        SharedLightData* data;
        bool nearPlane = false;
        bool farPlane = false;
    };
    // A light of the scene, in the light manager too (its mask decides the lighting layers).
    SceneLight& AddLight(int type, const ColorRGBAf& color, const Vector3f& position, const Vector3f& forward,
                         float range, uint32_t cullingMask = ~0u)
    {
        SharedLightData* data = ORVANE_NEW(SharedLightData, kMemDefault)();
        data->m_Type = type;
        data->m_Color = color;
        data->m_Range = range;
        data->m_CullingMask = cullingMask;
        Matrix4x4f place;
        place.SetTranslate(position);
        data->SetLocalToWorld(place);
        data->m_WorldDirection = forward;
        data->Precalc();
        GetLightManager().AddLight(data);
        lights.push_back(SceneLight{data});
        return lights.back();
    }

    // A light of the scene turned so that its forward axis runs along `direction`, as the
    // shadow code reads it from the light's matrix.
    SharedLightData& AddOrientedLight(int type, const ColorRGBAf& color, const Vector3f& position,
                                      const Vector3f& direction, float range)
    {
        SceneLight& light = AddLight(type, color, position, direction, range);
        const Vector3f z = Normalize(direction);
        const Vector3f x = Normalize(Cross(std::fabs(z.y) > 0.9f ? Vector3f(1, 0, 0) : Vector3f(0, 1, 0), z));
        light.data->SetLocalToWorld(Matrix4x4f().SetPositionAndOrthoNormalBasis(position, x, Cross(z, x), z));
        light.data->m_WorldDirection = z;
        light.data->Precalc();
        return *light.data;
    }

    // The scene of the renderer scene and the light manager as the camera culls it, rendered
    // through the path into a target of the camera's size and read back. The camera's shadow
    // maps go back afterwards, so each path renders its own.
    std::vector<Pixel> RenderCulled(RenderingPath path)
    {
        camera->SetRenderingPath(path);
        CullResults results;
        camera->Cull(results);
        SyncFenceCullResults(results);
        // The forward loop sets the camera's target up again after the shadow maps: it draws
        // onto the screen, as the camera without a target texture does. The deferred loops
        // need a target texture of their own.
        const bool forward = path == kRenderPathForward;
        RenderTexture* target = forward ? nullptr
                                        : GetRenderBufferManager().GetTempBuffer(
                                              kSize, kSize, kDepthFormat24, kRTFormatARGB32, 0, kRTReadWriteDefault, 1);
        EXPECT_TRUE(forward || target != nullptr);
        if (!forward && target == nullptr)
            return {};
        if (target != nullptr)
            target->Create();
        RenderTexture::SetActive(target, 0, -1, 0);
        ShaderPassContext& context = GetDefaultPassContext();
        camera->SetupRender(context, 0);
        camera->SetCurrentTargetTexture(target);
        camera->SetUsingHDRForTests(hdr);
        // What the render set-up decides from the camera's HDR, set for the loop run on its own.
        if (hdr)
            context.keywords.Enable(keywords::Create("ORVANE_HDR_ON"));
        else
            context.keywords.Disable(keywords::Create("ORVANE_HDR_ON"));
        gpu.device->Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
        // No ambient left over from an earlier render: each path sets up its own.
        for (const char* name : {"orvane_AmbientSky", "orvane_AmbientEquator", "orvane_AmbientGround"})
            SetBuiltinVector(*gpu.device, name, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
        DoRenderLoop(*loop, path, results, camera->GetShadowMapCache(), false);
        RenderTexture::SetActive(target, 0, -1, 0);
        std::vector<Pixel> pixels = gpu.Read();
        CleanupAfterRenderLoop(*loop);
        ClearShadowMapCache(camera->GetShadowMapCache());
        context.keywords.Disable(keywords::Create("ORVANE_HDR_ON"));
        camera->SetCurrentTargetTexture(nullptr);
        camera->SetRenderingPath(kRenderPathUsePlayerSettings);
        RenderTexture::SetActive(nullptr, 0, -1, 0);
        if (target != nullptr)
            GetRenderBufferManager().ReleaseTempBuffer(target);
        EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u) << "every temporary target went back";
        return pixels;
    }

    void ClearLights()
    {
        for (SceneLight& light : lights)
        {
            GetLightManager().RemoveLight(light.data);
            light.data->Release(kMemDefault);
        }
        lights.clear();
    }

    // Renders the nodes with the lights through the path into a target of the camera's size,
    // then reads it back. The forward path gets the per-object lists light culling would make:
    // each light for every node whose layer its mask includes.
    // With depthNormals given, the loop's depth-normals texture is read back into it too (empty
    // when the loop made none).
    std::vector<Pixel> Render(RenderingPath path, float startDepth = 1.0f,
                              const ColorRGBAf& startColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f),
                              std::vector<Pixel>* depthNormals = nullptr)
    {
        CullResults results;
        results.perObjectLightOffsets.push_back(0);
        for (size_t l = 0; l < lights.size(); ++l)
        {
            ActiveLight& light = results.activeLights.lights.emplace_back();
            lights[l].data->AddRef();
            light.light = lights[l].data;
            light.renderMode =
                lights[l].data->m_Type == kLightDirectional ? kLightRenderModeAuto : kLightRenderModeImportant;
            light.screenRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
            light.isOnScreen = true;
            light.cullingMask = lights[l].data->m_CullingMask;
            light.intersectsNear = lights[l].nearPlane;
            light.intersectsFar = lights[l].farPlane;
        }
        results.activeLights.hasMainLight = !lights.empty() && lights[0].data->m_Type == kLightDirectional;
        for (const VisibleNode& node : nodes)
        {
            for (size_t l = 0; l < lights.size(); ++l)
                if ((lights[l].data->m_CullingMask & (1u << node.renderer->GetLayer())) != 0)
                    results.perObjectLights.push_back(
                        CulledLight{static_cast<uint32_t>(l), l == 0 ? 2000.0f : 1000.0f});
            results.perObjectLightOffsets.push_back(static_cast<uint32_t>(results.perObjectLights.size()));
            results.nodes.push_back(node);
        }
        results.shadowCullData = &shadowCull;

        RenderTexture* target = GetRenderBufferManager().GetTempBuffer(kSize, kSize, kDepthFormat24, kRTFormatARGB32, 0,
                                                                       kRTReadWriteDefault, 1);
        EXPECT_NE(target, nullptr);
        if (target == nullptr)
            return {};
        target->Create();
        RenderTexture::SetActive(target, 0, -1, 0);
        camera->SetupRender(GetDefaultPassContext(), 0);
        // What the render set-up decided, set again for the loop run on its own.
        camera->SetCurrentTargetTexture(target);
        camera->SetUsingHDRForTests(hdr);
        gpu.device->Clear(kGfxClearAll, startColor, startDepth, 0);
        DoRenderLoop(*loop, path, results, camera->GetShadowMapCache(), false);
        if (depthNormals != nullptr)
        {
            depthNormals->clear();
            if (RenderTexture* combined = GetRenderLoopTempBuffer(*loop, 4))
            {
                EXPECT_STREQ(combined->GetName(), "Camera DepthNormals");
                RenderTexture::SetActive(combined, 0, -1, 0);
                *depthNormals = gpu.Read();
            }
        }
        RenderTexture::SetActive(target, 0, -1, 0);
        std::vector<Pixel> pixels = gpu.Read();

        CleanupAfterRenderLoop(*loop);
        camera->SetCurrentTargetTexture(nullptr);
        RenderTexture::SetActive(nullptr, 0, -1, 0);
        GetRenderBufferManager().ReleaseTempBuffer(target);
        EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u) << "every temporary target went back";
        return pixels;
    }

    // World x of a pixel column on the plane (the camera at the origin looks along +z).
    float WorldX(int column) const
    {
        const float halfWidth = kPlaneZ * std::tan(30.0f * 3.14159265f / 180.0f) * camera->GetAspect();
        return ((static_cast<float>(column) + 0.5f) / kSize * 2.0f - 1.0f) * halfWidth;
    }
    float WorldY(int row) const
    {
        const float halfHeight = kPlaneZ * std::tan(30.0f * 3.14159265f / 180.0f);
        return ((static_cast<float>(row) + 0.5f) / kSize * 2.0f - 1.0f) * halfHeight;
    }

    struct LoopDeleter
    {
        void operator()(RenderLoop* l) const { DeleteRenderLoop(l); }
    };
    std::unique_ptr<RenderLoop, LoopDeleter> loop;
    ShadowCullData shadowCull;
    RenderSettings* renderSettings = nullptr;
    GraphicsSettings* graphics = nullptr;
    // The scene's surface for LDR and for HDR cameras.
    Orvane::Material* scenes[2] = {};
    Orvane::Material* forwardOnly = nullptr;
    std::vector<Mesh*> meshes;
    std::vector<SceneLight> lights;
    bool hdr = false;
};

constexpr int kExcludedLayer = 9;

// The forward path of the shipped lit surface against both deferred paths on a scene that can
// tell them apart: a sphere before a wall, under a sun that casts the sphere's shadow on the
// wall and a point light low on the sphere's right whose light falls off over its range, over
// a sky, equator and ground ambient. Everything goes through the engine's own road: the camera
// culls the scene (lights, shadow casters), each path renders it, and the deferred paths light
// it with the light shaders the built-in resources ship.
//
// Tolerance: each channel within 6 of the forward image (8-bit), on every pixel that is not
// at an edge of the forward image (a shadow edge or a silhouette, where the collected shadow
// mask and the map looked up directly may round either way). The LDR paths keep their light in
// 8 to 10 bits as 2^-light, the light pre-pass its normals in 8 bits; that is what the margin
// covers. The light shaders of flat discs without shadows differ by tens on hundreds of pixels.
TEST_F(DeferredPathsPixelTest, ForwardPrePassAndDeferredShadingAgreeOnTheLitSurface)
{
    constexpr int kTolerance = 6;
    Orvane::DestroyRendererSceneForTests();
    ResetShadowCollectMaterialForTests();
    Register(ShippedShader("Internal-PrePassCollectShadows.shader"), "Hidden/Internal-PrePassCollectShadows");
    GetGraphicsCaps().renderingPath2Available = true;
    StartQualitySettings();
    Level().shadows = 2;
    Level().shadowDistance = 20.0f;
    Level().shadowCascades = 1;
    Level().shadowProjection = 1;
    Level().pixelLightCount = 4;
    SetUseScreenSpaceShadows(false);
    renderSettings->SetAmbientMode(RenderSettings::kAmbientTrilight);
    renderSettings->SetAmbientSkyColor(ColorRGBAf(0.16f, 0.18f, 0.24f, 1.0f));
    renderSettings->SetAmbientEquatorColor(ColorRGBAf(0.10f, 0.10f, 0.10f, 1.0f));
    renderSettings->SetAmbientGroundColor(ColorRGBAf(0.08f, 0.05f, 0.03f, 1.0f));

    Orvane::Material* lit = Orvane::Material::CreateMaterial(ShippedShader("Sample-Lit.shader"), 0);
    auto sphere = std::make_unique<SphereRenderer>(*gpu.device);
    Matrix4x4f place;
    place.SetTranslate(Vector3f(-0.3f, 0.2f, 6.0f));
    Matrix4x4f scale;
    scale.SetScale(Vector3f(1.3f, 1.3f, 1.3f));
    sphere->Place(place * scale);
    auto wall = std::make_unique<LitQuadRenderer>(*gpu.device);
    place.SetTranslate(Vector3f(0.0f, 0.0f, 9.0f));
    scale.SetScale(Vector3f(7.0f, 7.0f, 1.0f));
    wall->Place(place * scale);
    wall->SetShadowCastingMode(kShadowCastingOff);
    for (QuadRenderer* renderer : {static_cast<QuadRenderer*>(sphere.get()), static_cast<QuadRenderer*>(wall.get())})
    {
        renderer->materials.push_back(PPtr<Orvane::Material>(lit));
        renderer->SetReceiveShadows(true);
        EXPECT_GE(Orvane::GetRendererScene().AddRenderer(renderer), 0);
    }
    SharedLightData& sun = AddOrientedLight(kLightDirectional, ColorRGBAf(0.6f, 0.6f, 0.55f, 1.0f), Vector3f(0, 0, 0),
                                            Vector3f(0.8f, -0.5f, 1.0f), 10.0f);
    sun.m_Shadows.m_Type = kShadowHard;
    sun.m_Shadows.m_Strength = 1.0f;
    sun.m_Shadows.m_Bias = 0.05f;
    sun.m_Shadows.m_NormalBias = 0.0f;
    AddOrientedLight(kLightPoint, ColorRGBAf(2.5f, 1.0f, 0.3f, 1.0f), Vector3f(1.2f, -1.0f, 4.4f),
                     Vector3f(0.0f, 0.0f, 1.0f), 4.0f);

    for (const bool useHDR : {false, true})
    {
        hdr = useHDR;
        const char* range = useHDR ? "hdr" : "ldr";
        SCOPED_TRACE(range);
        // The deferred paths first: nothing the forward path sets up is left for them.
        const std::vector<Pixel> prePass = RenderCulled(kRenderPathPrePass);
        const std::vector<Pixel> deferred = RenderCulled(kRenderPathDeferred);
        const std::vector<Pixel> forward = RenderCulled(kRenderPathForward);
        ASSERT_EQ(forward.size(), static_cast<size_t>(kSize * kSize));
        ASSERT_EQ(prePass.size(), forward.size());
        ASSERT_EQ(deferred.size(), forward.size());
        KeepPNG(forward, (std::string("lit-surface-forward-") + range + ".png").c_str());
        KeepPNG(prePass, (std::string("lit-surface-prepass-") + range + ".png").c_str());
        KeepPNG(deferred, (std::string("lit-surface-deferred-") + range + ".png").c_str());

        // What the forward image shows, so the comparison covers it: the sphere's shadow on the
        // wall (the ambient alone, dark), the pixels the lamp reddens.
        int shadowed = 0, lampLit = 0, edges = 0;
        std::vector<bool> edge(forward.size(), false);
        for (int row = 0; row < kSize; ++row)
            for (int col = 0; col < kSize; ++col)
            {
                const Pixel& f = RealGfxDeviceGLES::At(forward, col, row);
                shadowed += f[0] < 40 && f[1] < 40 && f[2] < 40 ? 1 : 0;
                lampLit += f[0] > f[1] + 40 ? 1 : 0;
                for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}})
                {
                    const int x = col + dx, y = row + dy;
                    if (x < 0 || y < 0 || x >= kSize || y >= kSize)
                        continue;
                    const Pixel& g = RealGfxDeviceGLES::At(forward, x, y);
                    for (int c = 0; c < 3; ++c)
                        if (std::abs(int(f[c]) - int(g[c])) > 24)
                            edge[static_cast<size_t>(row) * kSize + col] = true;
                }
                edges += edge[static_cast<size_t>(row) * kSize + col] ? 1 : 0;
            }
        EXPECT_GT(shadowed, 150) << "the sphere's shadow lies on the wall";
        EXPECT_GT(lampLit, 60) << "the lamp lights part of the sphere";
        EXPECT_LT(edges, kSize * kSize / 8);

        for (const auto& [name, image] : {std::pair{"pre-pass", &prePass}, std::pair{"deferred", &deferred}})
        {
            int worst = 0, outside = 0;
            std::string first;
            for (int row = 0; row < kSize; ++row)
                for (int col = 0; col < kSize; ++col)
                {
                    if (edge[static_cast<size_t>(row) * kSize + col])
                        continue;
                    const Pixel& f = RealGfxDeviceGLES::At(forward, col, row);
                    const Pixel& q = RealGfxDeviceGLES::At(*image, col, row);
                    int difference = 0;
                    for (int c = 0; c < 3; ++c)
                        difference = std::max(difference, std::abs(int(f[c]) - int(q[c])));
                    worst = std::max(worst, difference);
                    if (difference > kTolerance)
                    {
                        if (outside++ == 0)
                            first = std::to_string(col) + "," + std::to_string(row) + ": forward " +
                                    RealGfxDeviceGLES::Text(f) + ", " + name + " " + RealGfxDeviceGLES::Text(q);
                    }
                }
            EXPECT_EQ(outside, 0) << name << ": " << outside << " pixels beyond " << kTolerance << " (worst " << worst
                                  << "), the first at " << first;
        }
    }
    hdr = false;
    ClearLights();
    Orvane::DestroyRendererSceneForTests();
    ResetShadowCollectMaterialForTests();
    SetUseScreenSpaceShadows(false);
}

// The light volumes on flat quads, case by case: a lamp's volume marked in the stencil, one
// holding the camera (drawn from inside), a layer the lamp excludes, a surface without
// deferred passes. Away from the lamp each pixel is the sun's share alone, 0.5 albedo x 0.6 x
// N.L of 0.5; within its reach both deferred paths give what the forward path gives, within 3.
TEST_F(DeferredPathsPixelTest, TheLightVolumeCasesAgreeWithTheForwardPath)
{
    const float s60 = 0.8660254f;
    struct Case
    {
        const char* name;
        bool sun;
        bool lamp;
        Vector3f lampPosition;
        float range;
        bool nearPlane; // the lamp's volume holds the camera
        // The right half of the view is a second quad on a layer the lamp excludes.
        bool excludedHalf;
        // The surface has no deferred passes at all.
        bool forwardOnlySurface = false;
    };
    const Case cases[] = {
        {"sun and lamp", true, true, Vector3f(-1.0f, 0.0f, kPlaneZ - 0.5f), 1.5f, false, false},
        {"no lights: the light buffer holds no light", false, false, Vector3f(), 1.0f, false, false},
        {"the camera inside the lamp's volume", false, true, Vector3f(0.0f, 0.0f, 1.0f), 6.0f, true, false},
        {"a layer the lamp excludes stays unlit by it", true, true, Vector3f(0.0f, 0.0f, kPlaneZ - 0.5f), 1.5f, false,
         true},
        {"a surface without deferred passes is drawn forward", true, true, Vector3f(1.0f, 0.0f, kPlaneZ - 0.5f), 1.5f,
         false, false, true},
    };
    for (const bool useHDR : {false, true})
        for (const Case& c : cases)
        {
            hdr = useHDR;
            Orvane::Material* scene = scenes[useHDR ? 1 : 0];
            nodes.clear();
            renderers.clear();
            ClearLights();
            if (c.excludedHalf)
            {
                AddNode({scene}, kPlaneZ, -10.0f, 0.0f, 10.0f);
                AddNode({scene}, kPlaneZ, 10.0f, 0.0f, 10.0f);
                renderers[1]->layer = kExcludedLayer;
                nodes[1].renderer = renderers[1].get();
            }
            else
            {
                AddNode({c.forwardOnlySurface ? forwardOnly : scene}, kPlaneZ, 0.0f, 0.0f, 20.0f);
            }
            if (c.sun)
                AddLight(kLightDirectional, ColorRGBAf(0.6f, 0.6f, 0.6f, 1.0f), Vector3f(0, 0, 0),
                         Vector3f(s60, 0.0f, 0.5f), 10.0f);
            if (c.lamp)
            {
                SceneLight& lamp = AddLight(kLightPoint, ColorRGBAf(1.6f, 0.8f, 0.0f, 1.0f), c.lampPosition,
                                            Vector3f(0, 0, 1), c.range, c.excludedHalf ? ~(1u << kExcludedLayer) : ~0u);
                lamp.nearPlane = c.nearPlane;
            }
            const std::vector<Pixel> forward = Render(kRenderPathForward);
            SCOPED_TRACE(std::string(c.name) + (useHDR ? " (HDR)" : " (LDR)"));
            const std::vector<Pixel> prePass = Render(kRenderPathPrePass);
            const std::vector<Pixel> deferred = Render(kRenderPathDeferred);
            ASSERT_EQ(forward.size(), static_cast<size_t>(kSize * kSize)) << c.name;
            ASSERT_EQ(prePass.size(), forward.size()) << c.name;
            ASSERT_EQ(deferred.size(), forward.size()) << c.name;

            const float sun = c.sun ? 0.5f * 0.6f * 0.5f : 0.0f;
            const uint8_t sunLevel = static_cast<uint8_t>(sun * 255.0f + 0.5f);
            const Pixel sunOnly{sunLevel, sunLevel, sunLevel, 255};
            int compared = 0, lampLit = 0;
            for (int row = 0; row < kSize; ++row)
                for (int col = 0; col < kSize; ++col)
                {
                    const float x = WorldX(col), y = WorldY(row);
                    const Vector3f d(x - c.lampPosition.x, y - c.lampPosition.y, kPlaneZ - c.lampPosition.z);
                    const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
                    // Pixels at the rim (and at the seam of two quads) may round either way.
                    if ((c.lamp && std::fabs(distance - c.range) < 0.1f) || (c.excludedHalf && std::fabs(x) < 0.1f))
                        continue;
                    const bool excluded = c.excludedHalf && x > 0.0f;
                    const bool inLamp = c.lamp && distance < c.range && !excluded;
                    ++compared;
                    const Pixel f = RealGfxDeviceGLES::At(forward, col, row);
                    const Pixel p = RealGfxDeviceGLES::At(prePass, col, row);
                    const Pixel q = RealGfxDeviceGLES::At(deferred, col, row);
                    if (!inLamp)
                    {
                        ASSERT_TRUE(RealGfxDeviceGLES::Near(f, sunOnly, 2))
                            << c.name << " at " << col << "," << row << ": forward " << RealGfxDeviceGLES::Text(f);
                        ASSERT_TRUE(RealGfxDeviceGLES::Near(p, sunOnly, 2))
                            << c.name << " at " << col << "," << row << ": pre-pass " << RealGfxDeviceGLES::Text(p);
                        ASSERT_TRUE(RealGfxDeviceGLES::Near(q, sunOnly, 2))
                            << c.name << " at " << col << "," << row << ": deferred " << RealGfxDeviceGLES::Text(q);
                        continue;
                    }
                    lampLit += f[0] > sunLevel + 6 ? 1 : 0;
                    ASSERT_TRUE(RealGfxDeviceGLES::Near(p, f, 3))
                        << c.name << " at " << col << "," << row << ": forward " << RealGfxDeviceGLES::Text(f)
                        << ", pre-pass " << RealGfxDeviceGLES::Text(p);
                    ASSERT_TRUE(RealGfxDeviceGLES::Near(q, f, 3))
                        << c.name << " at " << col << "," << row << ": forward " << RealGfxDeviceGLES::Text(f)
                        << ", deferred " << RealGfxDeviceGLES::Text(q);
                }
            EXPECT_GT(compared, kSize * kSize / 2) << c.name;
            if (c.lamp)
            {
                EXPECT_GT(lampLit, 100) << c.name << ": the lamp lights a good part of the view";
            }
        }
    hdr = false;
}
// A spot light straight at the quad from 2 in front of it, its cookie a disc of 0.4 of the
// cookie's width about its centre: both deferred paths light the disc the cone projects (radius
// 0.8 x 2 / cot 30 degrees on the quad) and nothing around it; at the centre 0.5 albedo x its
// colour x the attenuation at (2 / range)^2, N.L being 1.
TEST_F(DeferredPathsPixelTest, ASpotLightsTheDiscItsCookieCutsFromItsCone)
{
    auto* cookie = static_cast<Texture2D*>(Object::Produce(kClassTexture2D, 0, kMemBaseObject, kCreateObjectDefault));
    constexpr int kCookieSize = 16;
    ASSERT_TRUE(cookie->InitTexture(kCookieSize, kCookieSize, kTexFormatRGBA32));
    std::vector<uint8_t> texels(kCookieSize * kCookieSize * 4, 255);
    for (int y = 0; y < kCookieSize; ++y)
        for (int x = 0; x < kCookieSize; ++x)
        {
            const float u = (x + 0.5f) / kCookieSize - 0.5f, v = (y + 0.5f) / kCookieSize - 0.5f;
            texels[(y * kCookieSize + x) * 4 + 3] = u * u + v * v < 0.4f * 0.4f ? 255 : 0;
        }
    ASSERT_TRUE(cookie->SetPixelData(texels.data(), texels.size()));
    cookie->SetFilterAndWrapMode(kTexFilterNearest, kTexWrapClamp);
    cookie->UpdateImageDataDontTouchMipmap();
    const float range = 5.0f, distance = 2.0f;
    const float cotHalf = 1.0f / std::tan(30.0f * 3.14159265f / 180.0f);
    const float disc = 0.8f * distance / cotHalf;
    const float atten = LightAttenuateNormalized((distance / range) * (distance / range));
    for (const bool useHDR : {false, true})
    {
        hdr = useHDR;
        nodes.clear();
        renderers.clear();
        ClearLights();
        AddNode({scenes[useHDR ? 1 : 0]}, kPlaneZ, 0.0f, 0.0f, 20.0f);
        SceneLight& spot = AddLight(kLightSpot, ColorRGBAf(1.6f, 0.8f, 0.0f, 1.0f),
                                    Vector3f(0.0f, 0.0f, kPlaneZ - distance), Vector3f(0, 0, 1), range);
        spot.data->m_SpotAngle = 60.0f;
        spot.data->m_Cookie = PPtr<Texture>(cookie);
        spot.data->Precalc();
        ASSERT_TRUE(spot.data->m_HasCookie);
        for (const RenderingPath path : {kRenderPathPrePass, kRenderPathDeferred})
        {
            const char* name = path == kRenderPathPrePass ? "pre-pass" : "deferred";
            SCOPED_TRACE(std::string(name) + (useHDR ? " (HDR)" : " (LDR)"));
            const std::vector<Pixel> pixels = Render(path);
            ASSERT_EQ(pixels.size(), static_cast<size_t>(kSize * kSize));
            KeepPNG(pixels, (std::string("spot-") + name + (useHDR ? "-hdr" : "-ldr") + ".png").c_str());
            int lit = 0;
            for (int row = 0; row < kSize; ++row)
                for (int col = 0; col < kSize; ++col)
                {
                    const float r = std::hypot(WorldX(col), WorldY(row));
                    const Pixel got = RealGfxDeviceGLES::At(pixels, col, row);
                    if (r > disc + 0.15f)
                        ASSERT_TRUE(RealGfxDeviceGLES::Near(got, Pixel{0, 0, 0, 255}, 1))
                            << "outside the cone at " << col << "," << row << ": " << RealGfxDeviceGLES::Text(got);
                    else if (r < disc - 0.15f)
                    {
                        ASSERT_GT(got[0], 10) << "inside the cone at " << col << "," << row;
                        ++lit;
                    }
                }
            EXPECT_GT(lit, 100);
            const Pixel centre = RealGfxDeviceGLES::At(pixels, kSize / 2, kSize / 2);
            const Pixel want{static_cast<uint8_t>(0.5f * 1.6f * atten * 255.0f + 0.5f),
                             static_cast<uint8_t>(0.5f * 0.8f * atten * 255.0f + 0.5f), 0, 255};
            EXPECT_TRUE(RealGfxDeviceGLES::Near(centre, want, 3))
                << RealGfxDeviceGLES::Text(centre) << " for " << RealGfxDeviceGLES::Text(want);
        }
    }
    hdr = false;
    ClearLights();
}

// A spot light's shadow map on both deferred paths: a small caster between the spot and the
// quad (both in the lit sample's surface, culled by the camera) throws its shadow twice its size
// onto the quad, off to the side where the caster itself does not hide it; the mirror place on
// the other side stays lit.
TEST_F(DeferredPathsPixelTest, ASpotsShadowMapDarkensWhereItsCasterHidesIt)
{
    Orvane::DestroyRendererSceneForTests();
    GetGraphicsCaps().renderingPath2Available = true;
    StartQualitySettings();
    Level().shadows = 2;
    Level().shadowDistance = 20.0f;
    Level().pixelLightCount = 4;
    // No ambient: the shadow is black.
    renderSettings->SetAmbientEquatorColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    renderSettings->SetAmbientGroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    auto* white = static_cast<Texture2D*>(Object::Produce(kClassTexture2D, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_TRUE(white->InitTexture(4, 4, kTexFormatRGBA32));
    const std::vector<uint8_t> texels(4 * 4 * 4, 255);
    ASSERT_TRUE(white->SetPixelData(texels.data(), texels.size()));
    white->SetFilterAndWrapMode(kTexFilterNearest, kTexWrapClamp);
    white->UpdateImageDataDontTouchMipmap();

    Orvane::Material* lit = Orvane::Material::CreateMaterial(ShippedShader("Sample-Lit.shader"), 0);
    std::vector<std::unique_ptr<LitQuadRenderer>> quads;
    for (const auto& [centre, half] :
         {std::pair{Vector3f(0.0f, 0.0f, kPlaneZ), 10.0f}, std::pair{Vector3f(0.4f, 0.0f, kPlaneZ - 1.0f), 0.25f}})
    {
        quads.push_back(std::make_unique<LitQuadRenderer>(*gpu.device));
        Matrix4x4f place;
        place.SetTranslate(centre);
        Matrix4x4f scale;
        scale.SetScale(Vector3f(half, half, 1.0f));
        quads.back()->Place(place * scale);
        quads.back()->materials.push_back(PPtr<Orvane::Material>(lit));
        quads.back()->SetReceiveShadows(true);
        EXPECT_GE(Orvane::GetRendererScene().AddRenderer(quads.back().get()), 0);
    }
    quads[0]->SetShadowCastingMode(kShadowCastingOff);
    SharedLightData& spot = AddOrientedLight(kLightSpot, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f),
                                             Vector3f(0.0f, 0.0f, kPlaneZ - 2.0f), Vector3f(0.0f, 0.0f, 1.0f), 8.0f);
    spot.m_SpotAngle = 90.0f;
    spot.m_Cookie = PPtr<Texture>(white);
    spot.m_Shadows.m_Type = kShadowHard;
    spot.m_Shadows.m_Strength = 1.0f;
    spot.Precalc();

    for (const bool useHDR : {false, true})
        for (const RenderingPath path : {kRenderPathPrePass, kRenderPathDeferred})
        {
            hdr = useHDR;
            const char* name = path == kRenderPathPrePass ? "pre-pass" : "deferred";
            SCOPED_TRACE(std::string(name) + (useHDR ? " (HDR)" : " (LDR)"));
            const std::vector<Pixel> pixels = RenderCulled(path);
            ASSERT_EQ(pixels.size(), static_cast<size_t>(kSize * kSize));
            KeepPNG(pixels, (std::string("spot-shadow-") + name + (useHDR ? "-hdr" : "-ldr") + ".png").c_str());
            // The caster's shadow spans x 0.3 to 1.3 and y -0.5 to 0.5 on the quad; the caster
            // itself hides x up to 0.81 of it.
            int shadowed = 0, litMirror = 0;
            for (int row = 0; row < kSize; ++row)
                for (int col = 0; col < kSize; ++col)
                {
                    const float x = WorldX(col), y = WorldY(row);
                    if (std::fabs(y) > 0.35f || std::fabs(x) < 0.95f || std::fabs(x) > 1.15f)
                        continue;
                    const Pixel got = RealGfxDeviceGLES::At(pixels, col, row);
                    if (x > 0.0f)
                    {
                        ASSERT_LT(got[0], 8) << "in the caster's shadow at " << col << "," << row;
                        ++shadowed;
                    }
                    else
                    {
                        ASSERT_GT(got[0], 40) << "lit at " << col << "," << row;
                        ++litMirror;
                    }
                }
            EXPECT_GT(shadowed, 10);
            EXPECT_EQ(shadowed, litMirror);
        }
    hdr = false;
    ClearLights();
    Orvane::DestroyRendererSceneForTests();
}

// A cube of one colour on every face.
Cubemap& SolidCube(const Pixel& color)
{
    auto* cube = static_cast<Cubemap*>(Object::Produce(Cubemap::kClassID, 0, kMemTexture, kCreateObjectDefault));
    EXPECT_TRUE(cube->InitTexture(4, 4, kTexFormatRGBA32, 0, 6));
    cube->SetFilterMode(kTexFilterNearest);
    for (int face = 0; face < 6; ++face)
    {
        ImageReference image;
        EXPECT_TRUE(cube->GetWriteImageReference(&image, face, 0));
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                std::memcpy(image.GetRowPtr(y) + x * 4, color.data(), 4);
    }
    cube->UploadTexture(true);
    return *cube;
}

// The reflections of a fully specular quad, without lights: inside the probe's box the quad
// reads the probe's colour through the reflections pass, beyond the box and its blend distance
// the default reflection's. A small probe in front of the camera is stencil-marked; a large one
// holds the camera and is drawn with front faces culled. LDR multiplies the reflections into
// the emission target, HDR adds them to the camera's target.
TEST_F(DeferredPathsPixelTest, AProbeLitQuadReadsTheProbesColourThroughTheDeferredReflections)
{
    const Pixel probeColor{51, 153, 102, 255}, defaultColor{204, 26, 77, 255};
    Cubemap& probeCube = SolidCube(probeColor);
    GetReflectionProbes().SetDefaultTexture(PPtr<Texture>(&SolidCube(defaultColor)), 1.0f);
    graphics->GetBuiltinShaderSettings(GraphicsSettings::kDeferredReflections).m_Mode = 1;
    Orvane::Material* mirrors[2] = {MakeMaterial(SceneShader(false, 1.0f)), MakeMaterial(SceneShader(true, 1.0f))};
    struct Case
    {
        const char* name;
        float boxSize;
        float blendDistance;
    };
    const Case cases[] = {{"a probe in front of the camera", 2.0f, 0.5f}, {"a probe holding the camera", 20.0f, 0.0f}};
    for (const Case& c : cases)
        for (const bool useHDR : {false, true})
        {
            SCOPED_TRACE(std::string(c.name) + (useHDR ? " (HDR)" : " (LDR)"));
            hdr = useHDR;
            nodes.clear();
            renderers.clear();
            AddNode({mirrors[useHDR ? 1 : 0]}, kPlaneZ, 0.0f, 0.0f, 20.0f);
            ClearLights();
            Orvane::GameObject& go = CreateGameObject("probe", "Transform", nullptr);
            go.GetComponentTransform().SetPosition(Vector3f(0.0f, 0.0f, kPlaneZ));
            auto* probe = static_cast<ReflectionProbe*>(AddComponent(go, "ReflectionProbe"));
            ASSERT_NE(probe, nullptr);
            probe->SetEnabled(false);
            probe->m_Mode = kReflectionProbeModeCustom;
            probe->SetCustomBakedTexture(PPtr<Texture>(&probeCube));
            probe->m_BoxSize = Vector3f(c.boxSize, c.boxSize, c.boxSize);
            probe->m_BlendDistance = c.blendDistance;
            probe->SetEnabled(true);
            const std::vector<Pixel> pixels = Render(kRenderPathDeferred);
            DestroyObjectHighLevel(&go);
            ASSERT_EQ(pixels.size(), static_cast<size_t>(kSize * kSize));
            int inside = 0, outside = 0;
            for (int row = 0; row < kSize; ++row)
                for (int col = 0; col < kSize; ++col)
                {
                    const float reach = std::max(std::fabs(WorldX(col)), std::fabs(WorldY(row)));
                    const float half = 0.5f * c.boxSize;
                    const bool in = reach < half - 0.1f;
                    if (!in && reach < half + c.blendDistance + 0.1f)
                        continue;
                    const Pixel want = in ? probeColor : defaultColor;
                    const Pixel got = RealGfxDeviceGLES::At(pixels, col, row);
                    ASSERT_TRUE(RealGfxDeviceGLES::Near(got, want, 2))
                        << "at " << col << "," << row << (in ? " inside" : " outside") << ": "
                        << RealGfxDeviceGLES::Text(got);
                    ++(in ? inside : outside);
                }
            EXPECT_GT(inside, 100);
            if (c.boxSize < 4.0f)
            {
                EXPECT_GT(outside, 100);
            }
        }
    hdr = false;
}
// A camera that does not clear keeps the target's depth and colour under deferred shading: the
// G-buffer is cleared in colour only, and in HDR the target itself is not discarded. With a target whose depth starts
// at the near plane the quad never passes the depth test, so nothing is drawn or lit and the target keeps its colour; a
// camera clearing to a solid colour clears depth too and the quad is lit.
TEST_F(DeferredPathsPixelTest, ACameraThatDoesNotClearKeepsTheDepthUnderTheGBuffer)
{
    const ColorRGBAf start(0.2f, 0.4f, 0.6f, 1.0f);
    const Pixel startPixel{51, 102, 153, 255};
    AddLight(kLightDirectional, ColorRGBAf(0.6f, 0.6f, 0.6f, 1.0f), Vector3f(0, 0, 0), Vector3f(0, 0, 1), 10.0f);
    struct Case
    {
        int clearFlags;
        bool hdr;
        Pixel want;
    };
    const Case cases[] = {
        {kCameraClearNothing, false, startPixel},
        {kCameraClearNothing, true, startPixel},
        {kCameraClearSolidColor, false, Pixel{77, 77, 77, 255}},
        {kCameraClearSolidColor, true, Pixel{77, 77, 77, 255}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string("clear flags ") + std::to_string(c.clearFlags) + (c.hdr ? " (HDR)" : " (LDR)"));
        nodes.clear();
        renderers.clear();
        AddNode({scenes[c.hdr ? 1 : 0]}, kPlaneZ, 0.0f, 0.0f, 20.0f);
        camera->SetClearFlags(c.clearFlags);
        hdr = c.hdr;
        const std::vector<Pixel> pixels = Render(kRenderPathDeferred, 0.0f, start);
        ASSERT_EQ(pixels.size(), static_cast<size_t>(kSize * kSize));
        for (const auto& [col, row] : {std::pair{kSize / 2, kSize / 2}, std::pair{3, 5}, std::pair{kSize - 2, 1}})
        {
            const Pixel got = RealGfxDeviceGLES::At(pixels, col, row);
            EXPECT_TRUE(RealGfxDeviceGLES::Near(got, c.want, 2))
                << "at " << col << "," << row << ": " << RealGfxDeviceGLES::Text(got);
        }
    }
    camera->SetClearFlags(kCameraClearSolidColor);
    hdr = false;
}

// Objects without a deferred subshader go to the forward list, and those among them that
// receive shadows within the shadow distance still widen the receiver box the lights' shadow
// maps are fitted to; those that do not receive, or lie beyond the distance, leave it empty.
TEST_F(DeferredPathsPixelTest, ForwardObjectsThatReceiveShadowsStillWidenTheReceiverBox)
{
    struct Case
    {
        const char* what;
        bool deferredSurface;
        bool receives;
        float shadowDistance;
        size_t forward;
        bool receivers;
    };
    const Case cases[] = {
        {"a forward-only receiver", false, true, 50.0f, 1, true},
        {"a forward-only object that receives no shadows", false, false, 50.0f, 1, false},
        {"a forward-only receiver beyond the shadow distance", false, true, 2.0f, 1, false},
        {"a deferred receiver", true, true, 50.0f, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        nodes.clear();
        renderers.clear();
        AddNode({c.deferredSurface ? scenes[0] : forwardOnly}, kPlaneZ, 1.0f, -0.5f, 2.0f);
        renderers[0]->SetReceiveShadows(c.receives);
        CullResults results;
        for (const VisibleNode& node : nodes)
            results.nodes.push_back(node);
        shadowCull.shadowDistance = c.shadowDistance;
        results.shadowCullData = &shadowCull;
        loop->cullResults = &results;
        loop->shadowCullData = &shadowCull;
        loop->queueStart = kQueueIndexMin;
        loop->queueEnd = kGeometryQueueIndexMax + 1;
        loop->PrepareFrame(false, false);
        BuildRenderObjectLists(*loop, results);
        ASSERT_EQ(loop->opaqueObjects.size(), 1u);
        dynamic_array<RenderObjectData> forward(kMemTempAlloc);
        DeferredObjectPassSettings settings;
        settings.pathIndex = kPathIndexDeferred;
        settings.lightMode = Prismel::kPassDeferred;
        bool receivers = false;
        MinMaxAABB box;
        RenderDeferredObjectPass(*loop, loop->opaqueObjects, settings, LightingLayers(0), &forward, receivers, box);
        EXPECT_EQ(forward.size(), c.forward);
        EXPECT_EQ(receivers, c.receivers);
        EXPECT_EQ(box.IsValid(), c.receivers);
        if (c.receivers)
        {
            // The quad spans x 1 +- 2 and y -0.5 +- 2 at z 5.
            EXPECT_NEAR(box.GetMin().x, -1.0f, 1e-4f);
            EXPECT_NEAR(box.GetMax().x, 3.0f, 1e-4f);
            EXPECT_NEAR(box.GetMin().y, -2.5f, 1e-4f);
            EXPECT_NEAR(box.GetMax().y, 1.5f, 1e-4f);
        }
        loop->cullResults = nullptr;
        loop->shadowCullData = nullptr;
        CleanupAfterRenderLoop(*loop);
    }
    shadowCull.shadowDistance = 0.0f;
}
// The events a render fired, in order.
std::vector<std::pair<int, int>> s_Events;
void RecordEvent(int event)
{
    s_Events.emplace_back(event, 0);
}

TEST_F(DeferredPathsPixelTest, DeferredShadingFiresItsEventsInOrderInLDRAndHDR)
{
    AddLight(kLightDirectional, ColorRGBAf(0.6f, 0.6f, 0.6f, 1.0f), Vector3f(0, 0, 0), Vector3f(0, 0, 1), 10.0f);
    std::vector<RenderingCommandBuffer*> buffers;
    for (int event : {4, 5, 6, 7, 8, 9, 21, 22})
    {
        RenderingCommandBuffer* buffer = RenderingCommandBuffer::Create();
        buffer->AddIssuePluginEvent(&RecordEvent, event);
        camera->GetRenderEvents().AddCommandBuffer(event, buffer);
        buffers.push_back(buffer);
    }
    for (const bool useHDR : {false, true})
    {
        s_Events.clear();
        hdr = useHDR;
        nodes.clear();
        renderers.clear();
        AddNode({scenes[useHDR ? 1 : 0]}, kPlaneZ, 0.0f, 0.0f, 20.0f);
        const std::vector<Pixel> pixels = Render(kRenderPathDeferred);
        std::vector<int> order;
        for (const auto& e : s_Events)
            order.push_back(e.first);
        // Reflections are off in these settings: no events 21 and 22.
        EXPECT_EQ(order, (std::vector<int>{4, 5, 6, 7, 8, 9})) << "hdr " << hdr;
        // 0.5 x 0.6 of light: decoded by the final pass in LDR, added into the camera's target
        // itself in HDR, where no final pass runs.
        const Pixel centre = RealGfxDeviceGLES::At(pixels, kSize / 2, kSize / 2);
        EXPECT_TRUE(RealGfxDeviceGLES::Near(centre, Pixel{77, 77, 77, 255}, 2))
            << "hdr " << useHDR << ": " << RealGfxDeviceGLES::Text(centre);
    }
    hdr = false;
    camera->SetUsingHDRForTests(false);
    camera->GetRenderEvents().RemoveAllCommandBuffers();
    for (RenderingCommandBuffer* buffer : buffers)
        buffer->Release(RenderingCommandBuffer::kMemLabel);
}

// A light baked in part (lightmapped, not baked only) is drawn in two passes: objects without a
// lightmap get all of it once, lightmapped objects a realtime share that fades out over the
// last fifth of the shadow distance, where their lightmap takes over. The left quad has no
// lightmap, the right one has; both lie at depth 5.
TEST_F(DeferredPathsPixelTest, APartlyBakedLightLightsEachObjectOnceAndFadesOnLightmappedOnes)
{
    StartQualitySettings();
    Level().shadowProjection = 0; // the fade runs along the view depth
    struct Case
    {
        const char* name;
        float shadowDistance;
        uint8_t lightmapped; // 0.5 x 0.6 of light, times the realtime share
    };
    // The share is 1 - clamp(depth / (0.2 d) - 4): 1 for d = 100, 0.5 for d = 5 / 0.9, 0 for d = 4.
    const Case cases[] = {
        {"well within the shadow distance", 100.0f, 77},
        {"halfway through the fade", kPlaneZ / 0.9f, 38},
        {"beyond the shadow distance", 4.0f, 0},
    };
    int caseIndex = 0;
    for (const bool useHDR : {false, true})
        for (const Case& c : cases)
        {
            hdr = useHDR;
            Level().shadowDistance = c.shadowDistance;
            Orvane::Material* scene = scenes[useHDR ? 1 : 0];
            nodes.clear();
            renderers.clear();
            ClearLights();
            AddNode({scene}, kPlaneZ, -10.0f, 0.0f, 10.0f);
            AddNode({scene}, kPlaneZ, 10.0f, 0.0f, 10.0f);
            renderers[1]->SetLightmapIndexIntNoDirty(0, kStaticLightmap);
            SceneLight& sun = AddLight(kLightDirectional, ColorRGBAf(0.6f, 0.6f, 0.6f, 1.0f), Vector3f(0, 0, 0),
                                       Vector3f(0, 0, 1), 10.0f);
            sun.data->m_ActuallyLightmapped = true;
            sun.data->m_Lightmapping = 2;
            ASSERT_EQ(LightBakeCategory(*sun.data), 2);
            SCOPED_TRACE(std::string(c.name) + (useHDR ? " (HDR)" : " (LDR)"));
            for (const RenderingPath path : {kRenderPathPrePass, kRenderPathDeferred})
            {
                const std::vector<Pixel> pixels = Render(path);
                ASSERT_EQ(pixels.size(), static_cast<size_t>(kSize * kSize));
                KeepPNG(pixels, ("partly-baked-light-" + std::to_string(caseIndex++) + ".png").c_str());
                const char* name = path == kRenderPathPrePass ? "pre-pass" : "deferred";
                const Pixel left = RealGfxDeviceGLES::At(pixels, kSize / 4, kSize / 2);
                const Pixel right = RealGfxDeviceGLES::At(pixels, 3 * kSize / 4, kSize / 2);
                EXPECT_TRUE(RealGfxDeviceGLES::Near(left, Pixel{77, 77, 77, 255}, 2))
                    << name << ": no lightmap, lit once: " << RealGfxDeviceGLES::Text(left);
                EXPECT_TRUE(RealGfxDeviceGLES::Near(right, Pixel{c.lightmapped, c.lightmapped, c.lightmapped, 255}, 2))
                    << name << ": lightmapped: " << RealGfxDeviceGLES::Text(right);
            }
        }
    hdr = false;
}

// A surface whose normal leans 0.6 towards world +x, for the depth-normals texture.
std::string LeaningSurfaceShader()
{
    const std::string gbufferOut = "layout(location = 0) out highp vec4 c0;\nlayout(location = 1) out highp vec4 c1;\n"
                                   "layout(location = 2) out highp vec4 c2;\nlayout(location = 3) out highp vec4 c3;\n";
    const std::string normal = "vec4(vec3(0.6, 0.0, -0.8) * 0.5 + 0.5, 1.0)";
    return "Shader \"Test/LeaningSurface\" {\nSubShader {\n" + ForwardPasses() +
           GlslPass("Tags { \"LightMode\" = \"PrePassBase\" } ZTest LEqual ZWrite On Cull Off", "", kOneOutput,
                    "color = " + normal + ";") +
           GlslPass("Tags { \"LightMode\" = \"PrePassFinal\" } ZTest LEqual ZWrite Off Cull Off", "", kOneOutput,
                    "color = vec4(1.0);") +
           GlslPass("Tags { \"LightMode\" = \"Deferred\" } ZTest LEqual ZWrite On Cull Off", "", gbufferOut,
                    "c0 = vec4(1.0); c1 = vec4(0.0); c2 = " + normal + "; c3 = vec4(1.0);") +
           "}\n}\n";
}

// The camera's depth-normals texture from either deferred path: the view-space normal's x and y
// in red and green, the depth over the far plane in blue and alpha, and the clear value where
// nothing was drawn. The camera is rolled a quarter turn about its view axis, so the normal's
// lean towards world +x is one along view -y: a copy of the world normal would show in red.
TEST_F(DeferredPathsPixelTest, TheDepthNormalsTextureHoldsEachPixelsViewNormalAndDepth)
{
    camera->SetDepthTextureMode(2);
    camera->GetGameObject().GetComponentTransform().SetRotation(
        AxisAngleToQuaternion(Vector3f(0.0f, 0.0f, 1.0f), 3.14159265f / 2.0f));
    Orvane::Material* leaning = MakeMaterial(LeaningSurfaceShader());
    // World x < 0, which the rolled camera sees in the top half of the view.
    AddNode({leaning}, kPlaneZ, -10.0f, 0.0f, 10.0f);
    for (const RenderingPath path : {kRenderPathPrePass, kRenderPathDeferred})
    {
        const char* name = path == kRenderPathPrePass ? "pre-pass" : "deferred";
        std::vector<Pixel> depthNormals;
        Render(path, 1.0f, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), &depthNormals);
        ASSERT_EQ(depthNormals.size(), static_cast<size_t>(kSize * kSize)) << name;
        KeepPNG(depthNormals, (std::string("depth-normals-") + name + ".png").c_str());
        const Pixel surface = RealGfxDeviceGLES::At(depthNormals, kSize / 2, 3 * kSize / 4);
        const Pixel empty = RealGfxDeviceGLES::At(depthNormals, kSize / 2, kSize / 4);
        // x: 0 into 0..1 is 0.5; y: -0.6 is 0.2.
        EXPECT_NEAR(surface[0], 128, 1) << name << ": " << RealGfxDeviceGLES::Text(surface);
        EXPECT_NEAR(surface[1], 51, 2) << name << ": " << RealGfxDeviceGLES::Text(surface);
        // The far plane is 20.
        const float depth = surface[2] / 255.0f + surface[3] / (255.0f * 255.0f);
        EXPECT_NEAR(depth, kPlaneZ / 20.0f, 1.5f / 255.0f) << name << ": " << RealGfxDeviceGLES::Text(surface);
        EXPECT_TRUE(RealGfxDeviceGLES::Near(empty, Pixel{128, 128, 255, 255}, 1))
            << name << ": " << RealGfxDeviceGLES::Text(empty);
    }
    camera->SetDepthTextureMode(0);
}
} // namespace
} // namespace scenepasstests
