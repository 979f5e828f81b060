// The sky: the six-face and sphere draws of a sky material, the matrices it is drawn under, the
// sun values sky shaders see, the sphere's tessellation, the buffers' life cycle, the sky
// component's stored form, and on Mesa a six-coloured sky read back in six directions.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Camera/SkyboxMeshGenerator.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/Testing/RecordingScreenManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/Testing/RecordingModules.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Tests/ShaderTestFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace skyboxtests
{
// Copies the bytes so that floats can be compared exactly; unlike ==, this tells 0 from -0.
uint32_t Bits(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof(bits));
    return bits;
}

// Stricter than a tolerance: used where a matrix has to be put back or left alone and not merely
// computed to nearly the same value.
bool SameBits(const Matrix4x4f& a, const Matrix4x4f& b)
{
    for (int i = 0; i < 16; ++i)
        if (Bits(a.m_Data[i]) != Bits(b.m_Data[i]))
            return false;
    return true;
}

// A pass that draws one colour; lightMode empty for none.
std::string ColorPass(const std::string& lightMode, float r, float g, float b)
{
    // Without a mode the pass has no tag block at all, which is how a sky pass counts as unlit.
    const std::string tags = lightMode.empty() ? "" : "Tags { \"LightMode\" = \"" + lightMode + "\" } ";
    return "Pass { " + tags + "ZWrite Off Cull Off\n" + ShaderTesting::SolidColorProgram(r, g, b, 1.0f) + "}\n";
}

std::string ShaderWithPasses(const std::string& name, const std::vector<std::string>& modes)
{
    // One pass per entry in the given order, each a little redder than the last, so the length of
    // modes decides how many passes the sky material has.
    std::string text = "Shader \"" + name + "\" { SubShader { ";
    for (size_t i = 0; i < modes.size(); ++i)
        text += ColorPass(modes[i], 0.1f * float(i), 0.0f, 0.0f);
    return text + "} }";
}

// A VR device whose eyes' projections are not parallel.
class ConvergingVRDevice : public RecordingVRDevice
{
public:
    bool GetIsParallelProjection() override { return false; }
};

void RegisterSkyboxTestClasses()
{
    RegisterClass_Material();
}

class SkyboxTest : public ShaderTesting::ShaderTest
{
protected:
    void SetUp() override
    {
        // Has to be set before the base SetUp call, so that the material class is registered
        // together with the rest.
        extraRegistration = &RegisterSkyboxTestClasses;
        ShaderTest::SetUp();
        InitializeBuiltinShaderParamNames();
        screen.width = 64;
        screen.height = 64;
        SetScreenManager(&screen);
        SetGfxDevice(&device);
        device.SetRendererForTests(kGfxRendererOpenGLES3x);
        device.SetBackBufferSize(64, 64);
        Orvane::GameObject& go = CreateGameObject("cam", "Transform", "Camera", nullptr);
        camera = go.QueryComponent<Camera>();
        // Later numbers build on these: the sky's near plane is 0.3 / 100 = 0.003, and its cube is
        // scaled by 10 x 1000.
        camera->SetNear(0.3f);
        camera->SetFar(1000.0f);
        go.QueryComponent<Transform>()->SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    }
    void TearDown() override
    {
        // Comes first because the buffers were created on the recording device, which is still
        // installed at this point.
        SkyboxGenerator::ReleaseSkyboxVertexBuffers();
        // This and the next lines undo process-wide state that single tests set, so a failed
        // assertion in the middle of a test does not affect the following ones.
        SetIVRDevice(nullptr);
        SetManagerPtrInContext(ManagerContext::kRenderSettings, nullptr);
        Skybox::m_DisableSun = 0;
        SetGfxDevice(nullptr);
        SetScreenManager(nullptr);
        ShaderTest::TearDown();
    }

    Orvane::Material& MakeSkyMaterial(const std::vector<std::string>& modes)
    {
        // Parsed on the null renderer, where every program counts as usable; drawn on one
        // that draws.
        device.SetRendererForTests(kGfxRendererNull);
        Shader& shader = MakeShader(ShaderWithPasses("T/Sky", modes));
        device.SetRendererForTests(kGfxRendererOpenGLES3x);
        return *Orvane::Material::CreateMaterial(shader, 0);
    }
    Vector4f Builtin(const char* name) const
    {
        int index = -1;
        EXPECT_TRUE(IsVectorBuiltinParam(name, &index));
        return device.GetBuiltinParamValues().GetVectorParam(index);
    }
    // Installs new render settings as the current manager; TearDown takes them out again, so a
    // test without this call runs with none.
    RenderSettings& MakeRenderSettings()
    {
        auto* settings = ObjectTransferTesting::Produce<RenderSettings>();
        settings->Reset();
        SetManagerPtrInContext(ManagerContext::kRenderSettings, settings);
        return *settings;
    }

    RecordingGfxDevice device;
    RecordingScreenManager screen;
    Camera* camera = nullptr;
};

TEST_F(SkyboxTest, MaterialsAreDrawnFaceByFaceOrAsTheSphereByTheirPasses)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> modes;
        // Per draw: the first vertex and the count.
        std::vector<std::pair<uint32_t, uint32_t>> draws;
        // Tells the two vertex layouts apart: 24 bytes for the cube's 36 vertices, 28 for the
        // sphere's position, direction and colour (12 + 12 + 4).
        uint32_t stride;
    };
    const std::vector<std::pair<uint32_t, uint32_t>> faces = {{0, 6}, {6, 6}, {12, 6}, {18, 6}, {24, 6}, {30, 6}};
    // Six passes alone are not enough for the face draws: a lit pass among them switches to the
    // sphere. There the caster is skipped, so the second row expects 6 - 1 = 5 draws.
    const Case cases[] = {
        {"six unlit passes: one face each, +z -z +x -x +y -y", {"", "", "", "", "", ""}, faces, 24},
        {"six passes, one lit: the sphere for the others but the caster",
         {"", "ShadowCaster", "ForwardBase", "", "Vertex", ""},
         {{0, 5040}, {0, 5040}, {0, 5040}, {0, 5040}, {0, 5040}},
         28},
        {"five passes: the sphere", {"", "", "", "", ""}, std::vector<std::pair<uint32_t, uint32_t>>(5, {0, 5040}), 28},
        {"a forward-add pass is skipped on the sphere", {"ForwardAdd", ""}, {{0, 5040}}, 28},
    };
    for (const Case& c : cases)
    {
        Orvane::Material& material = MakeSkyMaterial(c.modes);
        // Drops what earlier cases recorded, so the draw count belongs to this material alone.
        device.ClearDraws();
        Skybox::RenderSkybox(&material, *camera);
        const std::vector<RecordedDraw>& draws = device.Draws();
        ASSERT_EQ(draws.size(), c.draws.size()) << c.what;
        for (size_t i = 0; i < draws.size(); ++i)
        {
            EXPECT_EQ(draws[i].range.firstVertex, c.draws[i].first) << c.what << " draw " << i;
            EXPECT_EQ(draws[i].range.vertexCount, c.draws[i].second) << c.what << " draw " << i;
            EXPECT_EQ(draws[i].stride, c.stride) << c.what;
            // Both shapes are plain triangle lists without indices, which is why the sphere's
            // count is 5040 vertices and each face takes 6.
            EXPECT_EQ(draws[i].indexBuffer, nullptr) << c.what;
            EXPECT_EQ(draws[i].range.topology, kPrimitiveTriangles) << c.what;
        }
    }
    // A missing material is accepted and draws nothing.
    device.ClearDraws();
    Skybox::RenderSkybox(nullptr, *camera);
    EXPECT_TRUE(device.Draws().empty());
}

TEST_F(SkyboxTest, TheProjectionHasAnInfiniteFarPlaneFromAHundredthOfTheNearPlane)
{
    Orvane::Material& material = MakeSkyMaterial({"", "", "", "", "", ""});
    // Captured before the draw, since the sky replaces the projection and has to restore it for
    // whatever is drawn next.
    const Matrix4x4f before = device.GetProjectionMatrix();
    Skybox::RenderSkybox(&material, *camera);
    ASSERT_FALSE(device.Draws().empty());
    const RecordedDraw& draw = device.Draws().front();
    // With the far plane at infinity this term tends to -1 and the offset to -2 x near; both stop
    // about 1e-6 short. Very distant sky therefore ends at a depth of about 0.999999 and is not
    // clipped at the far plane.
    EXPECT_EQ(Bits(draw.projection.Get(2, 2)), 0xBF7FFFEFu);
    EXPECT_EQ(Bits(draw.projection.Get(3, 2)), Bits(-1.0f));
    EXPECT_EQ(Bits(draw.projection.Get(2, 3)), Bits(-1.999999f * 0.003f));
    Matrix4x4f perspective;
    // The horizontal and vertical scales must still be those of the camera's own sky projection;
    // only the depth terms are replaced.
    camera->GetSkyboxProjectionMatrix(0.003f, perspective);
    EXPECT_EQ(draw.projection.Get(0, 0), perspective.Get(0, 0));
    EXPECT_EQ(draw.projection.Get(1, 1), perspective.Get(1, 1));
    // The cube is ten far planes across around the camera.
    EXPECT_EQ(draw.world.Get(0, 0), 10000.0f);
    EXPECT_EQ(draw.world.GetPosition(), Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(SameBits(device.GetProjectionMatrix(), before)) << "the matrices are put back";

    camera->SetOrthographic(true);
    device.ClearDraws();
    Skybox::RenderSkybox(&material, *camera);
    ASSERT_FALSE(device.Draws().empty());
    const Matrix4x4f& ortho = device.Draws().front().projection;
    // Only the depth terms are written over the identity, so x keeps a scale of 1 while the offset
    // is the same as for the perspective camera.
    EXPECT_EQ(ortho.Get(0, 0), 1.0f) << "orthographic cameras start from the identity";
    EXPECT_EQ(Bits(ortho.Get(2, 3)), Bits(-1.999999f * 0.003f));
}

TEST_F(SkyboxTest, AStereoCameraWithConvergingEyesKeepsItsProjectionAndScalesTheCubeInsideTheFarPlane)
{
    ConvergingVRDevice vr;
    SetIVRDevice(&vr);
    // A precondition: without stereo the camera would take the ordinary path and replace the
    // projection.
    ASSERT_TRUE(camera->GetStereoEnabled());
    Orvane::Material& material = MakeSkyMaterial({"", "", "", "", "", ""});
    Matrix4x4f eye;
    eye.SetPerspective(90.0f, 1.0f, 0.5f, 50.0f);
    // The eye's projection is set on the device beforehand, because in this mode the sky is drawn
    // with whatever the device holds.
    device.SetProjectionMatrix(eye);
    Skybox::RenderSkybox(&material, *camera);
    ASSERT_FALSE(device.Draws().empty());
    const RecordedDraw& draw = device.Draws().front();
    // The scale is 0.99 x 1000 / sqrt(3) = 571.58, so a point at (s, s, s) is 990 from the camera,
    // just inside its far plane. The eye's own far plane of 50 plays no part.
    EXPECT_NEAR(draw.world.Get(0, 0), 571.58f, 0.01f);
    EXPECT_TRUE(SameBits(draw.projection, eye));
}

TEST_F(SkyboxTest, TheSunIsTheRenderSettingsSunAndGoesDarkDuringAProbeRender)
{
    struct Case
    {
        const char* what;
        bool sun;
        // A counter, not a flag: nested probe renders raise it above one, and the sun stays dark
        // for any of the values above zero used here.
        int disableSun;
        Vector4f position;
        // Only the colour goes dark in a probe render; the direction is still the sun's, so a sky
        // shader keeps its orientation.
        bool black;
    };
    // The light looks down +x: the vector points back along -x.
    const Case cases[] = {
        {"no sun", false, 0, Vector4f(0, 0, -1, 0), true},
        {"a sun", true, 0, Vector4f(-1, 0, 0, 0), false},
        {"a sun during a probe render", true, 1, Vector4f(-1, 0, 0, 0), true},
        {"a sun during nested probe renders", true, 2, Vector4f(-1, 0, 0, 0), true},
    };
    RenderSettings& settings = MakeRenderSettings();
    Orvane::GameObject& go = CreateGameObject("sun", "Transform", "Light", nullptr);
    Light& light = *go.QueryComponent<Light>();
    light.SetType(kLightDirectional);
    light.SetColor(ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f));
    light.SetIntensity(1.0f);
    Quaternionf rotation;
    ASSERT_TRUE(LookRotationToQuaternion(Vector3f(1, 0, 0), Vector3f(0, 1, 0), &rotation));
    go.QueryComponent<Transform>()->SetRotation(rotation);
    // Called once the type, colour, intensity and rotation are set, since the cases below only
    // switch the object on and off.
    light.Precalc();
    for (const Case& c : cases)
    {
        // Activated for each case first, so a case does not inherit the inactive state the "no
        // sun" row leaves behind.
        go.Activate();
        if (!c.sun)
            go.Deactivate(Orvane::kNormalDeactivate);
        // The settings were not told which light to use: they find the active directional light
        // themselves, and with it deactivated there is no sun.
        ASSERT_EQ(settings.GetSun() != nullptr, c.sun) << c.what;
        Skybox::m_DisableSun = c.disableSun;
        Skybox::SetupSun(*camera, device);
        const Vector4f p = Builtin("_WorldSpaceLightPos0");
        EXPECT_NEAR(p.x, c.position.x, 1e-5f) << c.what;
        EXPECT_NEAR(p.y, c.position.y, 1e-5f) << c.what;
        EXPECT_NEAR(p.z, c.position.z, 1e-5f) << c.what;
        // A w of 0 marks a direction and not a position.
        EXPECT_EQ(p.w, 0.0f) << c.what;
        const Vector4f color = Builtin("_LightColor0");
        if (c.black)
            EXPECT_EQ(color, Vector4f(0, 0, 0, 0)) << c.what;
        else
        {
            EXPECT_NEAR(color.x, 1.0f, 1e-5f) << c.what;
            EXPECT_NEAR(color.y, 0.5f, 1e-5f) << c.what;
        }
    }
}

TEST_F(SkyboxTest, TheSphereHas5040UnitVerticesAndIsBuiltAgainAfterARelease)
{
    std::vector<CubemapSkyboxVertex> vertices;
    SkyboxGenerator::BuildCubemapSkyboxVertices(vertices);
    // 5040 vertices are 1680 separate triangles of three, with no vertices shared.
    ASSERT_EQ(vertices.size(), 5040u);
    for (const CubemapSkyboxVertex& v : vertices)
    {
        ASSERT_NEAR(Magnitude(v.position), 1.0f, 1e-5f);
        // On a unit sphere the position is also the direction, so it can serve as the cube texture
        // coordinate without being normalised.
        ASSERT_EQ(v.uvw, v.position);
        ASSERT_EQ(v.color, 0xFFFFFFFFu);
    }
    // Every triangle still faces outwards: the winding was kept through every split.
    for (size_t i = 0; i < vertices.size(); i += 3)
    {
        const Vector3f n =
            Cross(vertices[i + 1].position - vertices[i].position, vertices[i + 2].position - vertices[i].position);
        // The cross product points towards the centre, so its dot product with the position is
        // negative; a single flipped triangle would turn it positive.
        ASSERT_LT(Dot(n, vertices[i].position), 0.0f) << "triangle " << i / 3;
    }

    GfxBuffer* first = SkyboxGenerator::GetCubemapSkyboxVB();
    EXPECT_EQ(SkyboxGenerator::GetCubemapSkyboxVertexCount(), 5040);
    // The second request returns the existing buffer, so callers may ask for it on each draw.
    EXPECT_EQ(SkyboxGenerator::GetCubemapSkyboxVB(), first) << "built once";
    GfxBuffer* cube = SkyboxGenerator::GetSixFaceSkyboxVB();
    ASSERT_FALSE(device.bufferUpdates.empty());
    // 36 vertices of 24 bytes make 864.
    EXPECT_EQ(device.bufferUpdates.back().size, 864u);
    // The numbers are read while the buffers exist; after the release the pointers must no longer
    // be used.
    const int cubeNumber = RecordingGfxDevice::BufferNumber(cube);
    const int sphereNumber = RecordingGfxDevice::BufferNumber(first);
    SkyboxGenerator::ReleaseSkyboxVertexBuffers();
    ASSERT_EQ(device.deletedBuffers.size(), 2u);
    EXPECT_EQ(device.deletedBuffers[0], cubeNumber);
    EXPECT_EQ(device.deletedBuffers[1], sphereNumber);
    GfxBuffer* again = SkyboxGenerator::GetCubemapSkyboxVB();
    // Compares numbers and not pointers, because a new buffer may be given the address of the
    // deleted one.
    EXPECT_NE(RecordingGfxDevice::BufferNumber(again), sphereNumber);
    EXPECT_EQ(SkyboxGenerator::GetCubemapSkyboxVertexCount(), 5040);
    // The whole sphere is uploaded again, 5040 x 28 = 141120 bytes.
    EXPECT_EQ(device.bufferUpdates.back().size, 5040u * 28u);
}

TEST_F(SkyboxTest, AHorizonPassSplitsTrianglesAtTheThresholdAndKeepsThoseAboveIt)
{
    auto vertex = [](float x, float y, float z)
    {
        CubemapSkyboxVertex v;
        v.position = Vector3f(x, y, z);
        v.uvw = v.position;
        v.color = 0xFFFFFFFFu;
        return v;
    };
    struct Case
    {
        const char* what;
        float y;
        // Three vertices mean the triangle was passed through; nine mean that it was replaced by
        // three triangles.
        size_t vertices;
    };
    // The threshold itself still splits. 0.5 is exact in binary, so the first row tests true
    // equality and not a rounded neighbour.
    const Case cases[] = {
        {"all at the threshold: split", 0.5f, 9},
        {"just above: kept", 0.50001f, 3},
        {"below: split", 0.1f, 9},
    };
    for (const Case& c : cases)
    {
        // Two vertices lie at y and the third is mirrored to -y, so the triangle crosses the
        // horizon.
        const std::vector<CubemapSkyboxVertex> in = {vertex(0.0f, c.y, 1.0f), vertex(1.0f, c.y, 0.0f),
                                                     vertex(0.0f, -c.y, -1.0f)};
        std::vector<CubemapSkyboxVertex> out;
        SkyboxGenerator::RefineSkyboxHorizon(in, 0.5f, out);
        EXPECT_EQ(out.size(), c.vertices) << c.what;
    }
}

TEST_F(SkyboxTest, TheComponentsMaterialOverridesTheScenesWhileEnabled)
{
    RenderSettings& settings = MakeRenderSettings();
    Orvane::Material& scene = MakeSkyMaterial({""});
    Orvane::Material& own = MakeSkyMaterial({""});
    settings.SetSkyboxMaterial(&scene);
    EXPECT_EQ(GetCameraSkyboxMaterial(*camera), &scene);
    Skybox& skybox = *static_cast<Skybox*>(AddComponent(*camera->GetGameObjectPtr(), "Skybox"));
    // A component alone is not enough: as long as it has no material, the scene's sky is still
    // used.
    EXPECT_EQ(GetCameraSkyboxMaterial(*camera), &scene) << "a sky without material";
    skybox.SetMaterial(&own);
    EXPECT_EQ(GetCameraSkyboxMaterial(*camera), &own);
    skybox.SetEnabled(false);
    // Disabling does not clear the component's material; it only falls back to the scene's, so
    // enabling it again brings the own sky back.
    EXPECT_EQ(GetCameraSkyboxMaterial(*camera), &scene);

    // The camera's skybox step draws the chosen sky, between its two command-buffer events.
    skybox.SetEnabled(true);
    camera->SetClearFlags(kCameraClearSkybox);
    device.ClearDraws();
    camera->RenderSkybox();
    // The chosen material has one pass, so the sky is one sphere draw.
    EXPECT_EQ(device.Draws().size(), 1u);
    // The camera step depends on the clear flags: with a solid colour it draws nothing, although
    // the component and its material are still there.
    camera->SetClearFlags(kCameraClearSolidColor);
    device.ClearDraws();
    camera->RenderSkybox();
    EXPECT_TRUE(device.Draws().empty());
}

TEST_F(SkyboxTest, TheStoredFormIsTheBehaviourThenTheMaterial)
{
    Skybox& skybox = *static_cast<Skybox*>(AddComponent(*camera->GetGameObjectPtr(), "Skybox"));
    Orvane::Material& own = MakeSkyMaterial({""});
    skybox.SetMaterial(&own);
    // The material is stored as a reference, so the object read back must point to the very same
    // material and not to an equal one.
    ObjectTransferTesting::ExpectRoundTripsAllWays<Skybox>(
        skybox, [] { return ObjectTransferTesting::Produce<Skybox>(); },
        [&](Skybox& read) { EXPECT_EQ(read.GetMaterial(), &own); });
    TypeTree tree;
    ObjectTransferTesting::GenerateObjectTree(skybox, tree);
    EXPECT_STREQ(tree.Root().Type(), "Skybox");
    // The node is looked up by its stored name, which existing data depends on; renaming the field
    // would lose the reference on loading.
    const TypeTreeIterator node = ObjectTransferTesting::FindNode(tree.Root(), "m_CustomSkybox");
    EXPECT_STREQ(node.Type(), "PPtr<Material>");
    // Masks a single bit, so other flags on the node may change without failing the test.
    EXPECT_EQ(node.GetNode().m_MetaFlag & 0x800u, 0x800u);
}

// A script's clear with the camera's sky: whatever the camera's clear flags, the sky is drawn from
// the camera's view; depth and stencil are cleared first only when asked; without a camera or a
// sky material nothing happens at all.
TEST_F(SkyboxTest, ClearingWithTheSkyDrawsTheCamerasSkyFromItsViewAndClearsDepthOnlyWhenAsked)
{
    // Matched against the recorded calls as whole text, so a clear with different arguments does
    // not count.
    const std::string depthClear = "Clear 6 0 0 0 0 1 0";
    // Set to a solid colour on purpose: the camera's own sky step would draw nothing, but this
    // function draws the sky anyway.
    camera->SetClearFlags(kCameraClearSolidColor);
    struct Case
    {
        bool clearDepth;
        size_t depthClears;
    } cases[] = {{true, 1}, {false, 0}};
    Orvane::Material& own = MakeSkyMaterial({""});
    Skybox& skybox = *static_cast<Skybox*>(AddComponent(*camera->GetGameObjectPtr(), "Skybox"));

    device.ClearCalls();
    device.ClearDraws();
    // The component has no material yet and no render settings are installed, so there is no sky
    // from either source. The second call has no camera.
    ClearWithSkybox(true, camera);
    ClearWithSkybox(true, nullptr);
    EXPECT_TRUE(device.Draws().empty()) << "no sky material";
    EXPECT_TRUE(device.Calls().empty()) << "nothing cleared without a sky";

    skybox.SetMaterial(&own);
    for (const Case& c : cases)
    {
        device.ClearCalls();
        device.ClearDraws();
        // Overwrites the view left by the previous case, so the check below can only pass if the
        // call sets the camera's view itself.
        device.SetViewMatrix(Matrix4x4f::identity);
        ClearWithSkybox(c.clearDepth, camera);
        // The number of matching clears is 1 when depth was asked for and 0 otherwise, while the
        // sky is drawn once in both cases.
        EXPECT_EQ(std::count(device.Calls().begin(), device.Calls().end(), depthClear), c.depthClears) << c.clearDepth;
        ASSERT_EQ(device.Draws().size(), 1u) << c.clearDepth;
        EXPECT_TRUE(SameBits(device.GetViewMatrix(), camera->GetWorldToCameraMatrix()))
            << "the sky is seen from the camera";
        EXPECT_EQ(device.Draws().front().world.GetPosition(), Vector3f(1.0f, 2.0f, 3.0f));
    }
}
} // namespace skyboxtests
