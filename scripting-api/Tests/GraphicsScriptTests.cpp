// Graphics from scripts without drawing: what DrawMesh queues, the checks of render target
// selections, and what a refused request leaves behind.
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderSurfaceBase.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Testing/ContentShaders.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/Material.h"
#include "scripting-api/MaterialPropertyBlock.h"
#include "scripting-api/Mesh.h"
#include "scripting-api/RenderTexture.h"
#include "scripting-api/Shader.h"
#include "scripting-api/Tests/RenderingScriptFixture.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace graphicsscripttests
{
// A material over a one-pass shader of its own (a script material always has an engine one).
ScriptRef<OrvaneEngine::Material> PlainMaterial()
{
    return Scripting::New<OrvaneEngine::Material>(std::string("Shader \"Tests/Plain\" { SubShader { Pass { } } }"));
}

using OrvaneEngine::Graphics;
using OrvaneEngine::RenderBuffer;
using OrvaneEngine::RenderBufferLoadAction;
using OrvaneEngine::RenderBufferStoreAction;
using OrvaneEngine::RenderTargetSetup;
using OrvaneEngine::RenderTexture;
using ScriptingApiTesting::ScriptExceptionRaisedBy;

// Nothing is rendered in these tests, so a queued draw stays where DrawMesh put it and can be
// inspected. The scene's queue is reached through a global getter and shared by the tests, which
// is why the fixture empties it after each one.
class GraphicsScriptTest : public RenderingScriptTesting::RenderingScriptTest
{
protected:
    // The size checks count from an empty queue (1, then 2, then 3), so leftovers from an earlier
    // test would break them. The queue is emptied first, and the base class then takes down its
    // own state.
    void TearDown() override
    {
        Orvane::GetRendererScene().GetIntermediateRenderers().Clear();
        RenderingScriptTest::TearDown();
    }
    // This is the queue for draws that name no camera. Draws given a camera are counted on that
    // camera's own queue instead, as the disabled camera test does.
    static IntermediateRenderers& Queued() { return Orvane::GetRendererScene().GetIntermediateRenderers(); }
    // Gives -1 both when the draw has no property sheet and when the sheet has no float of that
    // name, so a test should not use -1 as a real value.
    static float QueuedFloat(const IntermediateRenderer& renderer, const char* name)
    {
        const ShaderPropertySheet* sheet = renderer.GetPropertySheet();
        if (sheet == nullptr)
            return -1.0f;
        // Offset 0 is a valid position in the sheet; only a negative offset means the name was not
        // found.
        const int32_t offset = sheet->FindPropertyOffset(Prismel::FastPropertyName(name), ShaderPropertySheet::kFloat);
        return offset >= 0 ? sheet->GetFloatValue(offset) : -1.0f;
    }
};

TEST_F(GraphicsScriptTest, DrawMeshQueuesWithItsDefaultsAndACopyOfTheBlock)
{
    OrvaneEngine::Mesh mesh;
    mesh.set_vertices({OrvaneEngine::Vector3(0, 0, 0), OrvaneEngine::Vector3(2, 1, 0), OrvaneEngine::Vector3(0, 1, 3)});
    // Both submeshes use the same three vertices in opposite winding. The second one exists so
    // that submesh index 1 is valid for the later draw.
    mesh.set_subMeshCount(2);
    mesh.SetTriangles({0, 1, 2}, 0);
    mesh.SetTriangles({0, 2, 1}, 1);
    ScriptRef<OrvaneEngine::Material> material = PlainMaterial();
    OrvaneEngine::Matrix4x4 matrix = OrvaneEngine::Matrix4x4::get_identity();
    matrix.m03 = 5.0f;

    // Only the layer is passed, so the submesh, shadow, property block and probe anchor values
    // checked below are all the call's defaults.
    Graphics::DrawMesh(mesh, matrix, material.Get(), 7);
    ASSERT_EQ(Queued().size(), 1u);
    // The queue hands out the base type and the cast is unchecked. It relies on DrawMesh being the
    // only source of entries here, and on the size assertion above to keep the index in range.
    const auto& plain = static_cast<const MeshIntermediateRenderer&>(Queued()[0]);
    EXPECT_EQ(plain.GetLayer(), 7);
    EXPECT_EQ(plain.GetSubMeshIndex(), 0);
    EXPECT_EQ(plain.GetShadowCastingMode(), kShadowCastingOn);
    EXPECT_TRUE(plain.GetReceiveShadows());
    EXPECT_EQ(plain.GetMesh(), &mesh.Native());
    EXPECT_EQ(plain.GetMaterial(0), PPtr<Orvane::Material>(material->Native()));
    EXPECT_EQ(plain.GetCustomProperties(), nullptr);
    // Instance ID 0 stands for no object, so the draw has no probe anchor.
    EXPECT_EQ(plain.GetProbeAnchorReference().GetInstanceID(), 0);

    ScriptRef<OrvaneEngine::MaterialPropertyBlock> block = Scripting::New<OrvaneEngine::MaterialPropertyBlock>();
    block->SetFloat("_Glow", 0.25f);
    // The arguments after the material are layer 3, a null camera (so the draw goes to the scene's
    // queue), submesh 1, the block, then false for casting and false for receiving shadows. Each
    // one checked below differs from its default.
    Graphics::DrawMesh(mesh, OrvaneEngine::Vector3(1, 2, 3), OrvaneEngine::Quaternion::get_identity(), material.Get(),
                       3, OrvaneEngine::CameraRef(), 1, block.Get(), false, false);
    // The block is changed after the draw is queued. If the queue kept a reference to it, the
    // check below would read 0.75; reading 0.25 shows that the values were copied at the call.
    block->SetFloat("_Glow", 0.75f);
    ASSERT_EQ(Queued().size(), 2u);
    const auto& withBlock = static_cast<const MeshIntermediateRenderer&>(Queued()[1]);
    EXPECT_FLOAT_EQ(QueuedFloat(withBlock, "_Glow"), 0.25f);
    EXPECT_EQ(withBlock.GetShadowCastingMode(), kShadowCastingOff);
    EXPECT_FALSE(withBlock.GetReceiveShadows());
    EXPECT_EQ(withBlock.GetSubMeshIndex(), 1);

    // Nothing raises: a null mesh and material are queued as none, with zero bounds.
    Graphics::DrawMesh(OrvaneEngine::Mesh(nullptr), matrix, nullptr, 0);
    ASSERT_EQ(Queued().size(), 3u);
    EXPECT_EQ(static_cast<const MeshIntermediateRenderer&>(Queued()[2]).GetMesh(), nullptr);
}

// Draws queued for one camera last the frame whether or not the camera is enabled: a disabled
// camera is on no camera list, and a script drawing into it every frame must not grow its queue.
TEST_F(GraphicsScriptTest, DrawMeshIntoADisabledCameraLastsOneFrame)
{
    OrvaneEngine::Mesh mesh;
    mesh.set_vertices({OrvaneEngine::Vector3(0, 0, 0), OrvaneEngine::Vector3(1, 0, 0), OrvaneEngine::Vector3(0, 1, 0)});
    mesh.SetTriangles({0, 1, 2}, 0);
    ScriptRef<OrvaneEngine::Material> material = PlainMaterial();
    OrvaneEngine::CameraRef enabled = MakeCamera("enabled");
    OrvaneEngine::CameraRef disabled = MakeCamera("disabled");
    disabled.Native().SetEnabled(false);
    // Several frames are needed to see growth: if the disabled camera's queue were not cleared, it
    // would hold 4 entries in the second frame and 6 in the third instead of 2.
    for (int frame = 0; frame < 3; ++frame)
    {
        // The disabled camera is drawn into twice and the enabled one once, so the expected counts
        // differ and a draw landing in the wrong queue shows up.
        for (const OrvaneEngine::CameraRef* camera : {&enabled, &disabled, &disabled})
            Graphics::DrawMesh(mesh, OrvaneEngine::Matrix4x4::get_identity(), material.Get(), 0, *camera);
        EXPECT_EQ(enabled.Native().GetIntermediateRenderers().size(), 1u) << frame;
        EXPECT_EQ(disabled.Native().GetIntermediateRenderers().size(), 2u) << frame;
        RenderManager::RemoveAllIntermediateRenderers(); // the player loop's per-frame clear
        EXPECT_EQ(enabled.Native().GetIntermediateRenderers().size(), 0u) << frame;
        EXPECT_EQ(disabled.Native().GetIntermediateRenderers().size(), 0u) << frame;
    }
}

TEST_F(GraphicsScriptTest, DrawMeshNowNeedsASetPassFirst)
{
    OrvaneEngine::Mesh mesh;
    CapturedLog log;
    // This call has to come before the SetPass below, since it checks the case where no pass has
    // been set. It reports through the log and does not raise.
    Graphics::DrawMeshNow(mesh, OrvaneEngine::Matrix4x4::get_identity());
    EXPECT_NE(log.Text().find(Graphics::kNoSetPassMessage), std::string::npos);
    std::string error;
    Shader* shader = ContentShadersForTests::LoadContentShader("UI-Default", &error);
    ASSERT_NE(shader, nullptr) << error;
    ScriptRef<OrvaneEngine::Material> material =
        Scripting::New<OrvaneEngine::Material>(OrvaneEngine::Shader::Of(shader));
    // With a pass set, the null mesh is what is left for the next call to refuse, and that refusal
    // is an exception, not a log message.
    ASSERT_TRUE(material->SetPass(0));
    // The expected text is the exception type, a colon and a space, with an empty message after
    // it. The comparison is on the whole string, so any added message would fail it.
    EXPECT_EQ(
        ScriptExceptionRaisedBy([] { Graphics::DrawMeshNow(OrvaneEngine::Mesh(nullptr), OrvaneEngine::Matrix4x4()); }),
        "NullReferenceException: ");
}

TEST_F(GraphicsScriptTest, SetupChecksRefuseBadSelectionsAndLeaveTheTarget)
{
    // The texture has a depth buffer, so it can supply both halves of a valid selection. The
    // second texture is only there to be the current target, which makes an unwanted switch
    // visible.
    ScriptRef<RenderTexture> texture = Scripting::New<RenderTexture>(16, 16, 24);
    ScriptRef<RenderTexture> active = Scripting::New<RenderTexture>(16, 16, 0);
    const RenderBuffer color = texture->get_colorBuffer();
    const RenderBuffer depth = texture->get_depthBuffer();
    using L = RenderBufferLoadAction;
    using S = RenderBufferStoreAction;
    struct Case
    {
        const char* what;
        RenderTargetSetup setup;
        const char* message; // the start of the refusal; null when accepted
    };
    // Each refused row breaks one thing and keeps the rest valid, so the message can be tied to
    // that fault. The nine colours row, for example, also carries nine load and nine store
    // actions, so that the list lengths agree and the count is what gets refused.
    const Case cases[] = {
        {"no colours", RenderTargetSetup({}, depth, 0, -1, {}, {}, L::Load, S::Store),
         "ArgumentException: Invalid color buffer count"},
        {"loads short", RenderTargetSetup({color}, depth, 0, -1, {}, {S::Store}, L::Load, S::Store),
         "ArgumentException: Color LoadAction"},
        {"stores long", RenderTargetSetup({color}, depth, 0, -1, {L::Load}, {S::Store, S::Store}, L::Load, S::Store),
         "ArgumentException: Color StoreAction"},
        {"colour load 1", RenderTargetSetup({color}, depth, 0, -1, {L::Clear}, {S::Store}, L::Load, S::Store),
         "ArgumentException: Bad color load action 1"},
        {"colour store 2", RenderTargetSetup({color}, depth, 0, -1, {L::Load}, {static_cast<S>(2)}, L::Load, S::Store),
         "ArgumentException: Bad color store action 2"},
        {"depth load 1", RenderTargetSetup({color}, depth, 0, -1, {L::Load}, {S::Store}, L::Clear, S::Store),
         "ArgumentException: Bad depth load action 1"},
        {"face 6", RenderTargetSetup({color}, depth, 0, 6, {L::Load}, {S::Store}, L::Load, S::Store),
         "ArgumentException: Bad CubemapFace 6"},
        {"nine colours",
         RenderTargetSetup(std::vector<RenderBuffer>(9, color), depth, 0, -1, std::vector<L>(9), std::vector<S>(9),
                           L::Load, S::Store),
         "ArgumentException: More than 8 color buffers"},
        {"no depth surface",
         RenderTargetSetup({color}, RenderBuffer(), 0, -1, {L::Load}, {S::Store}, L::Load, S::Store),
         "ArgumentException: Graphics.SetRenderTarget called with bad depth RenderBuffer."},
        {"face -1, don't care",
         RenderTargetSetup({color}, depth, 0, -1, {L::DontCare}, {S::DontCare}, L::Load, S::Store), nullptr},
    };
    for (const Case& c : cases)
    {
        // Set again for every row, because an accepted setup leaves the other texture as the
        // target and the next row would then start from the wrong state.
        RenderTexture::set_active(active.Get());
        const std::string raised = ScriptExceptionRaisedBy([&] { Graphics::SetRenderTarget(c.setup); });
        if (c.message == nullptr)
        {
            // An empty string means that nothing was raised. The accepted row must also really
            // switch the target from one texture to the other.
            EXPECT_EQ(raised, "") << c.what;
            EXPECT_EQ(RenderTexture::get_active(), texture.Get()) << c.what;
            continue;
        }
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test: the result is 0 on a match and npos otherwise. The rest of the message is left
        // free.
        EXPECT_EQ(raised.rfind(c.message, 0), 0u) << c.what << ": " << raised;
        EXPECT_EQ(RenderTexture::get_active(), active.Get()) << c.what;
    }
    // The overload that takes a list of buffers without a setup has the same limit of eight.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { Graphics::SetRenderTarget(std::vector<RenderBuffer>(9, color), depth); })
                  .rfind("ArgumentException: More than 8 color buffers", 0),
              0u);
}

TEST_F(GraphicsScriptTest, ASetupTakesThePendingActionsOffTheColourBuffers)
{
    ScriptRef<RenderTexture> texture = Scripting::New<RenderTexture>(16, 16, 24);
    const RenderBuffer color = texture->get_colorBuffer();
    const RenderBuffer depth = texture->get_depthBuffer();
    // The actions are moved away from Load and Store, the values a colour buffer reports once its
    // actions have been taken, so that the reset can be seen afterwards.
    color.set_loadAction(RenderBufferLoadAction::DontCare);
    color.set_storeAction(RenderBufferStoreAction::DontCare);
    depth.set_loadAction(RenderBufferLoadAction::DontCare);
    // Building the setup is what takes the actions; no SetRenderTarget call is involved. The
    // buffers must therefore be read again only after this line.
    const RenderTargetSetup setup(color, depth);
    ASSERT_EQ(setup.colorLoad.size(), 1u);
    EXPECT_EQ(setup.colorLoad[0], RenderBufferLoadAction::DontCare);
    EXPECT_EQ(setup.colorStore[0], RenderBufferStoreAction::DontCare);
    EXPECT_EQ(setup.depthLoad, RenderBufferLoadAction::DontCare);
    EXPECT_EQ(setup.mipLevel, 0);
    EXPECT_EQ(setup.cubemapFace, -1);
    // The colour buffer's actions were taken; the depth buffer's were only read.
    EXPECT_EQ(color.get_loadAction(), RenderBufferLoadAction::Load);
    EXPECT_EQ(color.get_storeAction(), RenderBufferStoreAction::Store);
    EXPECT_EQ(depth.get_loadAction(), RenderBufferLoadAction::DontCare);
    // This constructor refuses nine buffers itself. The longer one, which is given explicit
    // actions, lets them through and leaves the refusal to SetRenderTarget, as the table of the
    // previous test relies on.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { RenderTargetSetup(std::vector<RenderBuffer>(9, color), depth); })
                  .rfind("ArgumentException: More than 8", 0),
              0u);
}

TEST_F(GraphicsScriptTest, ANullTextureMakesTheScreenTheTarget)
{
    ScriptRef<RenderTexture> texture = Scripting::New<RenderTexture>(16, 16, 24);
    // A texture is made the target first, so that the null call below has something to change.
    Graphics::SetRenderTarget(texture.Get());
    EXPECT_EQ(RenderTexture::get_active(), texture.Get());
    EXPECT_EQ(Graphics::get_activeColorBuffer().Resolve(), texture->NativeRT().GetColorSurface());
    // The cast gives the null a type, which selects the overload that takes a texture.
    Graphics::SetRenderTarget(static_cast<RenderTexture*>(nullptr));
    EXPECT_EQ(RenderTexture::get_active(), nullptr);
    // For the screen the buffer carries ID 0, as no render texture stands behind it.
    EXPECT_EQ(Graphics::get_activeColorBuffer().m_RenderTextureInstanceID, 0);
}

TEST_F(GraphicsScriptTest, BlitsThroughANullMaterialRaise)
{
    ScriptRef<RenderTexture> texture = Scripting::New<RenderTexture>(16, 16, 0);
    // The multi-tap call gets an empty offset list, which counts as present, so the null material
    // is its only fault.
    for (const auto& call :
         std::vector<std::function<void()>>{
             [&] { Graphics::Blit(texture.Get(), texture.Get(), nullptr); },
             [&] { Graphics::Blit(texture.Get(), static_cast<OrvaneEngine::Material*>(nullptr), 0); },
             [&]
             { Graphics::BlitMultiTap(texture.Get(), texture.Get(), nullptr, std::vector<OrvaneEngine::Vector2>()); }})
        EXPECT_EQ(ScriptExceptionRaisedBy(call), "ArgumentException: material is null");
    // A real material is needed here to get past the material check. The missing list is written
    // as nullopt, which differs from the empty one used above.
    ScriptRef<OrvaneEngine::Material> material = PlainMaterial();
    EXPECT_EQ(ScriptExceptionRaisedBy(
                  [&] { Graphics::BlitMultiTap(texture.Get(), texture.Get(), material.Get(), std::nullopt); }),
              "ArgumentException: offsets is null");
}
// The vertex lights of the following immediate draws: the listed lights in order, at most
// eight, with null entries, destroyed lights and objects that are no lights left out.
TEST_F(GraphicsScriptTest, SetupVertexLightsTakesTheListedLightsInOrderAndNothingElse)
{
    // The names have to be set up before the lookups by name further down.
    InitializeBuiltinShaderParamNames();
    std::vector<::Light*> lights;
    std::vector<OrvaneEngine::ObjectRefBase> handles;
    // Ten lights are two more than the limit. Each has its own red and blue: light 0 has red 0.05
    // and blue 1.0, light 9 has red 0.5 and blue 0.55. A light in the wrong slot therefore shows
    // in either channel. Green is the same for all.
    for (int i = 0; i < 10; ++i)
    {
        Orvane::GameObject& go = MakeObject(("light" + std::to_string(i)).c_str());
        auto* light = static_cast<::Light*>(AddComponent(go, "Light"));
        ASSERT_NE(light, nullptr);
        light->SetType(kLightPoint);
        light->SetIntensity(1.0f);
        light->SetColor(
            ColorRGBAf(0.05f * static_cast<float>(i + 1), 0.5f, 1.0f - 0.05f * static_cast<float>(i), 1.0f));
        lights.push_back(light);
        // Both lists are filled in step, so index i means the same light in each: the handles go
        // into the call and the native lights give the expected colours.
        handles.emplace_back(static_cast<OrvaneEngine::Object*>(Scripting::ScriptingWrapperFor(light)));
        ASSERT_TRUE(handles.back()) << i;
    }
    const OrvaneEngine::CameraRef camera = MakeCamera("not a light");
    Orvane::GameObject& doomed = MakeObject("destroyed light");
    // The handle is taken while the light is alive. Destroying its object then makes the handle
    // test as false, which is asserted before the handle is put in a list.
    OrvaneEngine::ObjectRefBase destroyed(
        static_cast<OrvaneEngine::Object*>(Scripting::ScriptingWrapperFor(AddComponent(doomed, "Light"))));
    DestroyObjectHighLevel(&doomed);
    ASSERT_FALSE(destroyed);

    struct Case
    {
        const char* what;
        std::vector<OrvaneEngine::ObjectRefBase> list;
        std::vector<int> want; // indices into lights
    };
    // In the first row the null takes up no slot: slot 0 gets light 2, slot 1 gets light 0, the
    // count is 2 and slots 2 to 7 are zero. The eight-light row comes right before the empty one,
    // so the empty list has to clear slots that were in use.
    const Case cases[] = {
        {"in order, the null entry left out", {handles[2], nullptr, handles[0]}, {2, 0}},
        {"a camera and a destroyed light are none", {camera, handles[5], destroyed}, {5}},
        {"ten lights: the first eight", handles, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"an empty list", {}, {}},
    };
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    // Looks a shader vector up by name and reads its current value from the device. An unknown
    // name fails the test and yields -1 in each component, which matches none of the expected
    // counts.
    auto vector = [&](const std::string& name)
    {
        int index = -1;
        EXPECT_TRUE(IsVectorBuiltinParam(name.c_str(), &index)) << name;
        return index >= 0 ? values.GetVectorParam(index) : Vector4f(-1, -1, -1, -1);
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Graphics::SetupVertexLights(c.list);
        // The x component holds the number of lights that were accepted, not the length of the
        // list passed in.
        EXPECT_EQ(vector("orvane_VertexLightParams").x, static_cast<float>(c.want.size()));
        // All eight slots are read for each row, so colours left over from the row before would be
        // caught.
        for (int slot = 0; slot < 8; ++slot)
        {
            const Vector4f got = vector("orvane_LightColor" + std::to_string(slot));
            // The expected colour comes from the light's own vertex light data and not from the
            // value given to SetColor, so the test does not depend on how the light turns its
            // colour and intensity into that data.
            const ColorRGBAf want =
                slot < static_cast<int>(c.want.size())
                    ? lights[static_cast<size_t>(c.want[static_cast<size_t>(slot)])]->GetLightData().m_VertexLight.color
                    : ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
            EXPECT_NEAR(got.x, want.r, 1e-5f) << "slot " << slot;
            EXPECT_NEAR(got.z, want.b, 1e-5f) << "slot " << slot;
        }
    }
}
} // namespace graphicsscripttests
