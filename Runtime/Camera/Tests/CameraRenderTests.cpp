/*
 * Renders cameras on a device that records its calls as text, then checks those calls, the
 * messages sent, the shader values published and the state left behind. Probed cameras write their
 * messages to a shared journal and hand them to a shared hook, which lets a test step into a
 * running render to nest another one, disable the camera or destroy it. Plug-in events in command
 * buffers give a second way in at numbered points of the render. The journal, the hook, the call
 * list, the graphics caps and the managers outlive a single render, so where a test counts or
 * changes them, the order of clearing, rendering and restoring matters.
 */
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Tests/CameraTestFixture.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Graphics/CommandBuffer/RenderEventsContext.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/ActiveColorSpace.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <algorithm>

namespace
{
using CameraRenderTest = CameraTest;
using Strings = std::vector<std::string>;

// The device calls that start with the prefix.
Strings CallsStartingWith(const RecordingGfxDevice& device, const std::string& prefix)
{
    // Keeps the order of the calls and copies them, so a result stays valid after the device's
    // list is cleared. The match is at position 0 only; callers pass "Clear " with its space so
    // that longer call names do not count.
    Strings found;
    for (const std::string& call : device.Calls())
        if (call.rfind(prefix, 0) == 0)
            found.push_back(call);
    return found;
}

TEST_F(CameraRenderTest, RenderingACameraFromInsideItsOwnRenderIsRefusedWithAWarning)
{
    Camera& camera = MakeProbedCamera("cam");
    CapturedLog log;
    int nested = 0;
    CameraMessageProbe::Hook() = [&nested](Camera& c, const std::string& message)
    {
        // The counter goes up only for OnPreRender, because the first condition ends the test for
        // other messages. It lets one nested attempt through, so the hook could not recurse
        // without end if the nested render were to send messages as well.
        if (message != "OnPreRender" || nested++ > 0)
            return;
        // The nested attempt gets its own results and leaves those of the outer render alone.
        CullResults again;
        c.Cull(again);
        c.Render(again, GetDefaultPassContext(), kRenderFlagSetRenderTarget);
    };
    GetRenderManager().RenderCameras(0);
    EXPECT_EQ(log.Count("Attempting to render from a camera that is currently rendering."), 1u);
    // The first render went on to its end.
    EXPECT_EQ(std::count(CameraMessageProbe::Journal().begin(), CameraMessageProbe::Journal().end(),
                         std::string("cam OnPostRender")),
              1);
    EXPECT_FALSE(camera.IsCurrentlyRendering());
}

TEST_F(CameraRenderTest, ACameraDisabledByItsPreRenderStillClearsButRunsNoPostLayers)
{
    Camera& camera = MakeProbedCamera("cam");
    camera.SetClearFlags(kCameraClearSolidColor);
    // Gives the camera a renderer that lives for one frame. It has no mesh because only its
    // removal is checked.
    AddMeshIntermediateRenderer(Matrix4x4f::identity, nullptr, PPtr<Orvane::Material>(), 0, 0, false, 0, &camera);
    CameraMessageProbe::Hook() = [](Camera& c, const std::string& message)
    {
        // By this message the culling is over and the render has begun, so disabling the camera
        // cannot simply skip it.
        if (message == "OnPreRender")
            c.SetEnabled(false);
    };
    m_Device.ClearCalls();
    GetRenderManager().RenderCameras(0);
    EXPECT_EQ(CallsStartingWith(m_Device, "Clear ").size(), 1u) << "the render loop ran";
    // The post-render message is still sent to the disabled camera, so scripts see a matching
    // pair.
    EXPECT_EQ(CameraMessageProbe::Journal(), (Strings{"cam OnPreCull", "cam OnPreRender", "cam OnPostRender"}));
    EXPECT_TRUE(camera.GetIntermediateRenderers().empty()) << "one-frame renderers end with the render";
}

TEST_F(CameraRenderTest, TheLastEventsCommandBuffersRunAfterTheSceneUnlessThePreRenderDisabledTheCamera)
{
    Camera& camera = MakeProbedCamera("cam");
    RenderingCommandBuffer* buffer = RenderingCommandBuffer::Create();
    // Clearing depth alone makes the buffer recognisable in the log: it appears as "Clear 2",
    // while the camera's own clear is "Clear 7".
    buffer->AddClearRenderTarget(kGfxClearDepth, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    camera.GetRenderEvents().AddCommandBuffer(20, buffer);
    m_Device.ClearCalls();
    GetRenderManager().RenderCameras(0);
    Strings clears = CallsStartingWith(m_Device, "Clear ");
    ASSERT_EQ(clears.size(), 2u);
    EXPECT_EQ(clears[0].rfind("Clear 7 ", 0), 0u) << "the camera's own clear first";
    EXPECT_EQ(clears[1].rfind("Clear 2 ", 0), 0u) << "then event 20";

    CameraMessageProbe::Hook() = [](Camera& c, const std::string& message)
    {
        // The buffer stays attached, so its missing clear in the second render can only come from
        // the camera being disabled here.
        if (message == "OnPreRender")
            c.SetEnabled(false);
    };
    m_Device.ClearCalls();
    GetRenderManager().RenderCameras(0);
    clears = CallsStartingWith(m_Device, "Clear ");
    ASSERT_EQ(clears.size(), 1u) << "disabled: the scene still clears, the post layers and event 20 do not run";
    EXPECT_EQ(clears[0].rfind("Clear 7 ", 0), 0u);
    // Rendered stand-alone, a disabled camera runs them.
    CameraMessageProbe::Hook() = nullptr;
    m_Device.ClearCalls();
    // The camera is still disabled from the render before; nothing has enabled it again. The count
    // of 2 is the scene's clear plus the one of event 20.
    camera.StandaloneRender(kRenderFlagSetRenderTarget, nullptr, "");
    EXPECT_EQ(CallsStartingWith(m_Device, "Clear ").size(), 2u);
    // The camera gives up its reference first, then the test releases the one it got from Create.
    camera.GetRenderEvents().RemoveAllCommandBuffers();
    buffer->Release(RenderingCommandBuffer::kMemLabel);
}

TEST_F(CameraRenderTest, ARenderWithAReplacementShaderSendsNoRenderMessages)
{
    Camera& camera = MakeProbedCamera("cam");
    auto* shader = ObjectTransferTesting::Produce<Shader>();
    camera.StandaloneRender(kRenderFlagSetRenderTarget, shader, "RenderType");
    // Culling comes before the replacement shader matters, so its message is the only one left of
    // the three.
    EXPECT_EQ(CameraMessageProbe::Journal(), (Strings{"cam OnPreCull"}));
    CameraMessageProbe::Journal().clear();
    camera.StandaloneRender(kRenderFlagSetRenderTarget, nullptr, "");
    EXPECT_EQ(CameraMessageProbe::Journal(), (Strings{"cam OnPreCull", "cam OnPreRender", "cam OnPostRender"}));
}

TEST_F(CameraRenderTest, AStandaloneRenderPutsBackTheViewportTargetMatricesAndCurrentCamera)
{
    Camera& camera = MakeCamera("cam");
    camera.SetNormalizedViewportRect(Rectf(0.5f, 0.0f, 0.5f, 0.5f));
    // The state set from here on differs from what the camera would set itself, and each matrix is
    // different from the others, so a value that was not restored, or was restored into the wrong
    // slot, shows up.
    Matrix4x4f world, view, projection;
    world.SetTranslate(Vector3f(1.0f, 0.0f, 0.0f));
    view.SetTranslate(Vector3f(0.0f, 2.0f, 0.0f));
    projection.SetScale(Vector3f(3.0f, 3.0f, 3.0f));
    m_Device.SetWorldMatrix(world);
    m_Device.SetViewMatrix(view);
    m_Device.SetProjectionMatrix(projection);
    m_Device.SetViewport(RectInt(1, 2, 30, 40));
    m_Device.SetSRGBWrite(false);
    GetRenderManager().SetCurrentCamera(nullptr);
    // Must follow the set-up: otherwise the first viewport in the log would be the test's own and
    // not the render's.
    m_Device.ClearCalls();

    camera.StandaloneRender(kRenderFlagSetRenderTarget, nullptr, "");

    const Strings viewports = CallsStartingWith(m_Device, "SetViewport");
    // Fatal, because front() on an empty list is undefined.
    ASSERT_FALSE(viewports.empty());
    // The rectangle in pixels is 0.5 * 1024 = 512 across and 0.5 * 768 = 384 up, starting at x =
    // 512. This proves that the render did change the viewport which is found restored below.
    EXPECT_NE(viewports.front().find("512 0 512 384"), std::string::npos) << viewports.front();
    EXPECT_EQ(m_Device.GetViewport(), RectInt(1, 2, 30, 40));
    EXPECT_TRUE(SameMatrix(m_Device.GetWorldMatrix(), world));
    EXPECT_TRUE(SameMatrix(m_Device.GetViewMatrix(), view));
    EXPECT_TRUE(SameMatrix(m_Device.GetProjectionMatrix(), projection));
    EXPECT_FALSE(m_Device.GetSRGBWrite());
    EXPECT_EQ(GetRenderManager().GetCurrentCamera(), nullptr);
    EXPECT_EQ(RenderTexture::GetActive(0), nullptr);

    // With flag 8 the camera's own set-up stays.
    camera.StandaloneRender(kRenderFlagSetRenderTarget | kRenderFlagDontRestoreRenderState, nullptr, "");
    // Without the restore, the viewport and the current camera are the ones the render left, which
    // also confirms that the checks above tested a real restore.
    EXPECT_EQ(m_Device.GetViewport(), RectInt(512, 0, 512, 384));
    EXPECT_EQ(GetRenderManager().GetCurrentCamera(), &camera);
}

TEST_F(CameraRenderTest, EachClearFlagClearsItsBuffersInsideTheCameraRectangle)
{
    struct Case
    {
        // A plain int, so that the table can also hold 9, which is written as a number and is
        // expected to clear like the first two modes.
        int flags;
        const char* expected; // null: no clear at all
    };
    // The numbers are bit masks: 6 is 7 without its lowest bit, so the depth mode clears less than
    // the skybox and solid colour modes do.
    const Case cases[] = {
        {kCameraClearSkybox, "Clear 7"},
        {kCameraClearSolidColor, "Clear 7"},
        {kCameraClearDepth, "Clear 6"},
        {kCameraClearNothing, nullptr},
        {9, "Clear 7"},
    };
    Camera& camera = MakeCamera("cam");
    camera.SetNormalizedViewportRect(Rectf(0.25f, 0.25f, 0.5f, 0.5f));
    for (const Case& c : cases)
    {
        camera.SetClearFlags(c.flags);
        m_Device.ClearCalls();
        GetRenderManager().RenderCameras(0);
        const Strings clears = CallsStartingWith(m_Device, "Clear ");
        if (c.expected == nullptr)
        {
            EXPECT_TRUE(clears.empty()) << c.flags;
            // Without a clear there is no scissor rectangle to check for this case.
            continue;
        }
        ASSERT_EQ(clears.size(), 1u) << c.flags;
        EXPECT_EQ(clears[0].rfind(c.expected, 0), 0u) << clears[0];
        const Strings scissors = CallsStartingWith(m_Device, "SetScissorRect");
        ASSERT_EQ(scissors.size(), 1u) << c.flags;
        // The clear is confined by a scissor rectangle in pixels: 0.25 of 1024 and 768 gives the
        // corner (256, 192), and half of each gives 512 by 384.
        EXPECT_NE(scissors[0].find("256 192 512 384"), std::string::npos) << scissors[0];
    }
}

TEST_F(CameraRenderTest, TheRenderPublishesTheCameraGlobals)
{
    Camera& camera = MakeCamera("cam");
    camera.SetNear(0.5f);
    camera.SetFar(100.0f);
    TransformOf(camera).SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    GetRenderManager().RenderCameras(0);
    const BuiltinShaderParamValues& values = m_Device.GetBuiltinParamValues();
    int index = -1;
    ASSERT_TRUE(IsVectorBuiltinParam("_WorldSpaceCameraPos", &index));
    EXPECT_EQ(values.GetVectorParam(index), Vector4f(1.0f, 2.0f, 3.0f, 0.0f));
    ASSERT_TRUE(IsVectorBuiltinParam("_ProjectionParams", &index));
    // Near and far stand in y and z, and w is 1 / far = 1 / 100.
    EXPECT_EQ(values.GetVectorParam(index), Vector4f(1.0f, 0.5f, 100.0f, 0.01f));
    ASSERT_TRUE(IsVectorBuiltinParam("_ScreenParams", &index));
    // The last two components are 1 plus the size of one pixel, 1 / width and 1 / height.
    EXPECT_EQ(values.GetVectorParam(index), Vector4f(1024.0f, 768.0f, 1.0f + 1.0f / 1024.0f, 1.0f + 1.0f / 768.0f));
    ASSERT_TRUE(IsVectorBuiltinParam("_ZBufferParams", &index));
    // With far / near = 100 / 0.5 = 200, x is 1 - 200 and y is 200; z and w are these divided by
    // far. Then 1 / (z * d + w) turns a stored depth d into a distance: d = 0 gives 1 / 2 = 0.5,
    // the near plane, and d = 1 gives 1 / 0.01 = 100, the far plane.
    const Vector4f z = values.GetVectorParam(index);
    EXPECT_FLOAT_EQ(z.x, -199.0f);
    EXPECT_FLOAT_EQ(z.y, 200.0f);
    EXPECT_FLOAT_EQ(z.z, -1.99f);
    EXPECT_FLOAT_EQ(z.w, 2.0f);
    const ShaderPassContext& context = GetDefaultPassContext();
    // The keywords are a pair of outcomes of the same render: the camera asked for no HDR, so that
    // one is off, while the gamma one is on.
    EXPECT_FALSE(context.keywords.IsEnabled(keywords::Create("ORVANE_HDR_ON")));
    EXPECT_TRUE(context.keywords.IsEnabled(keywords::Create("ORVANE_COLORSPACE_GAMMA")));
}
TEST_F(CameraRenderTest, TheRenderFacesBillboardsToTheCamera)
{
    Camera& camera = MakeCamera("cam");
    TransformOf(camera).SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    GetRenderManager().RenderCameras(0);
    const BuiltinShaderParamValues& values = m_Device.GetBuiltinParamValues();
    int index = -1;
    // Looking along +z: the billboards' tangent is +x and their yaw 3 pi / 2.
    ASSERT_TRUE(IsVectorBuiltinParam("orvane_BillboardTangent", &index));
    EXPECT_EQ(values.GetVectorParam(index), Vector4f(1.0f, 0.0f, 0.0f, 0.0f));
    ASSERT_TRUE(IsVectorBuiltinParam("orvane_BillboardCameraParams", &index));
    // One vector carries two things, the camera's position in xyz and the yaw in w. They are
    // compared apart because the position is exact and the angle, about 4.712, is rounded.
    const Vector4f params = values.GetVectorParam(index);
    EXPECT_EQ(Vector3f(params.x, params.y, params.z), Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_NEAR(params.w, 1.5f * 3.14159265f, 1e-5f);
    EXPECT_FALSE(GetDefaultPassContext().keywords.IsEnabled(keywords::Create("BILLBOARD_FACE_CAMERA_POS")))
        << "no quality level asks for it";
}

// The current quality level's anti-aliasing decides HDR, the screen as the compositing target
// and the first HDR warning; without multisampled render textures only HDR and the warning
// follow it.
TEST_F(CameraRenderTest, TheQualityLevelsAntiAliasingDecidesHDRAndCompositing)
{
    // A copy, since GetGraphicsCaps gives access to the shared caps that the test goes on to edit.
    // The last line writes the copy back.
    const GraphicsCaps savedCaps = GetGraphicsCaps();
    // Support for the format is granted up front, so that the HDR answer depends on the
    // anti-aliasing of each case and not on a missing format.
    GetGraphicsCaps().supportsRenderTextureFormat[m_Device.GetDefaultHDRRTFormat()] = true;
    auto* quality = static_cast<QualitySettings*>(
        Object::Produce(QualitySettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    quality->Reset();
    // Puts the new settings where the camera looks up the current quality level; edits made
    // through the pointer in the loop are then seen by the camera.
    SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);
    Camera& camera = MakeCamera("cam");
    camera.SetHDR(true);
    camera.SetRenderingPath(kRenderPathForward);
    camera.SetClearFlags(kCameraClearSkybox);
    const std::string msaaWarning = "HDR and MultisampleAntiAliasing (in Forward Rendering Path) is not supported.";
    struct Case
    {
        int antiAliasing;
        bool multisampledTextures;
        bool hdr;
        bool screenComposites;
        bool warned;
    };
    // The two rows with 4 samples show the split: HDR is off and the warning is given in both, but
    // the screen is the compositing target only when multisampled textures exist. With 0 samples
    // HDR stays on either way.
    const Case cases[] = {
        {0, true, true, false, false},  {2, true, false, true, true},   {4, true, false, true, true},
        {4, false, false, false, true}, {0, false, true, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "anti-aliasing " << c.antiAliasing << ", multisampled textures "
                                        << c.multisampledTextures);
        // Changes the current level in place. The answers below are expected to follow at once,
        // with no render or other update between.
        quality->GetQualitySettingsForEditing()[static_cast<size_t>(quality->GetCurrentIndex())].antiAliasing =
            c.antiAliasing;
        GetGraphicsCaps().hasMultiSample = c.multisampledTextures;
        EXPECT_EQ(camera.CalculateUsingHDR(), c.hdr);
        EXPECT_FALSE(camera.CalculateNeedsToRenderIntoRT());
        EXPECT_EQ(camera.GetUsesScreenForCompositing(false), c.screenComposites);
        const std::vector<std::string> warnings = camera.GetHDRWarnings();
        // Searches by prefix through the whole list, so further warnings and a longer text after
        // the sentence do not matter.
        const bool warned = std::any_of(warnings.begin(), warnings.end(),
                                        [&](const std::string& w) { return w.rfind(msaaWarning, 0) == 0; });
        EXPECT_EQ(warned, c.warned);
    }
    // The context must forget the settings before they are destroyed, or it would keep a pointer
    // to a dead object.
    SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
    DestroySingleObject(quality);
    GetGraphicsCaps() = savedCaps;
}

// The render publishes the reflection matrix (the camera's world-to-camera mirrored in y) and
// leaves the device's faces unmirrored, whatever a draw inside it set.
TEST_F(CameraRenderTest, TheRenderPublishesTheReflectionMatrixAndEndsWithFacesUnmirrored)
{
    Camera& camera = MakeProbedCamera("cam");
    TransformOf(camera).SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    // The change is made in the middle of the render, so a reset done only at the start would not
    // pass.
    CameraMessageProbe::Hook() = [this](Camera&, const std::string& message)
    {
        if (message == "OnPreRender")
            m_Device.SetBackfaceMode(true);
    };
    GetRenderManager().RenderCameras(0);
    EXPECT_FALSE(m_Device.GetBackfaceMode());

    int index = -1;
    ASSERT_TRUE(IsMatrixBuiltinParam("_WorldToCamera", &index));
    Matrix4x4f mirror;
    mirror.SetScale(Vector3f(1.0f, -1.0f, 1.0f));
    // With the mirror on the right, a world point has its y negated before the view is applied.
    // That flips the second column only: for this camera the entry (1, 1) goes from 1 to -1, while
    // the translation of -2 for y stays.
    const Matrix4x4f expected = m_Device.GetBuiltinParamValues().GetMatrixParam(index) * mirror;
    const ShaderPropertySheet& properties = GetDefaultPassContext().properties;
    const int32_t offset =
        properties.FindPropertyOffset(Prismel::FastPropertyName("_Reflection"), ShaderPropertySheet::kMatrix);
    // Fatal, because a negative offset means the property was not found and the next check reads
    // at that offset.
    ASSERT_GE(offset, 0);
    EXPECT_TRUE(SameMatrix(properties.GetMatrixValue(offset), expected));
    // Checks the expected matrix itself, so that the comparison above cannot pass with two
    // unmirrored matrices.
    EXPECT_EQ(expected.Get(1, 1), -1.0f) << "an unturned camera: y mirrored";
}

// A scripted render inside another camera's render publishes its own depth texture and gives
// it back; the enclosing camera's two depth textures are in place again afterwards.
TEST_F(CameraRenderTest, AStandaloneRenderPutsBackTheDepthTexturesItFound)
{
    const GraphicsCaps savedCaps = GetGraphicsCaps();
    // Together these caps let the camera create a depth texture; the assertion on the created
    // count below would fail without one.
    GetGraphicsCaps().hasRenderToTexture = true;
    GetGraphicsCaps().supportsRenderTextureFormat[kRTFormatDepth] = true;
    // The depth texture has the 1024 x 768 screen's size.
    GetGraphicsCaps().npotRT = 1;
    GetGraphicsCaps().maxTextureSize = 1024;
    GetGraphicsCaps().maxRenderTextureSize = 1024;
    RenderBufferManager::InitRenderBufferManager();
    ShaderPassContext& context = GetDefaultPassContext();
    const Prismel::FastPropertyName depth("_CameraDepthTexture"), depthNormals("_CameraDepthNormalsTexture");
    // Two distinct ids are published before the render as the enclosing camera's textures. Being
    // different, they also reveal a mix-up of the two properties.
    context.properties.SetTextureWithNoAuxiliaryProperties(depth, TextureID(4242), kTexDim2D);
    context.properties.SetTextureWithNoAuxiliaryProperties(depthNormals, TextureID(4343), kTexDim2D);
    Camera& camera = MakeCamera("scripted");
    // Asks for the depth texture, so the render replaces the first id; the second must come
    // through untouched or restored.
    camera.SetDepthTextureMode(1);

    camera.StandaloneRender(kRenderFlagSetRenderTarget, nullptr, "");

    // Returns a default id when the property is absent, so that a render which removed it fails
    // the comparison instead of reading at a negative offset.
    const auto textureOf = [&context](Prismel::FastPropertyName name)
    {
        const int32_t offset = context.properties.FindPropertyOffset(name, ShaderPropertySheet::kTexture);
        return offset >= 0 ? context.properties.GetTextureProperty(offset).texEnv.m_TextureID : TextureID();
    };
    EXPECT_EQ(textureOf(depth), TextureID(4242));
    EXPECT_EQ(textureOf(depthNormals), TextureID(4343));
    // Guards the checks above: had the camera made no depth texture, the two ids would have stayed
    // in place by themselves.
    EXPECT_GT(GetRenderBufferManager().GetCreatedCount(), 0) << "the scripted camera made its own depth texture";
    // Nothing is still taken, so the temporary texture went back to the manager when the render
    // ended.
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u);
    GetRenderBufferManager().Cleanup();
    RenderBufferManager::CleanupRenderBufferManager();
    GetGraphicsCaps() = savedCaps;
}

// A plug-in event that destroys the camera it runs for (once), and one that only records.
Camera* s_PluginVictim = nullptr;
// The ids in the order in which the events ran. Both functions below append here, which makes the
// order across several buffers and cameras visible.
std::vector<int> s_PluginEvents;
// Records its id before doing anything else. The camera to destroy comes from s_PluginVictim,
// since a plug-in event receives only a number.
void DestroyCameraPluginEvent(int eventID)
{
    s_PluginEvents.push_back(eventID);
    if (Camera* camera = s_PluginVictim)
    {
        // Cleared before the destruction, so a later event records its id but does not follow a
        // pointer to a dead camera.
        s_PluginVictim = nullptr;
        // The whole game object is destroyed, and the camera with it, while the render is still on
        // the call stack.
        DestroyObjectHighLevel(&camera->GetGameObject());
    }
}
void RecordPluginEvent(int eventID)
{
    s_PluginEvents.push_back(eventID);
}

// For each event a fresh pair of cameras is rendered: the first is destroyed by its own command
// buffer, the second shows that the frame goes on. The test then compares the events that ran, the
// messages sent and the reference counts of the two buffers.
TEST_F(CameraRenderTest, ACommandBufferThatDestroysItsCameraEndsThatCamerasRenderAndTheFrameGoesOn)
{
    // The events a forward camera reaches on this device, from its opaque objects to its end.
    for (const int event : {10, 11, 12, 13, 16, 17, 18, 19, 20})
    {
        SCOPED_TRACE(event);
        Camera& self = MakeProbedCamera("self");
        Camera& after = MakeProbedCamera("after");
        // Depth 1 makes this camera render after the first one, so its work can only happen once
        // the destroyed camera's render has ended.
        after.SetDepth(1.0f);
        // The destroying buffer runs its own later command and the event's next buffer never.
        RenderingCommandBuffer* destroying = RenderingCommandBuffer::Create();
        destroying->AddIssuePluginEvent(&DestroyCameraPluginEvent, 1);
        destroying->AddIssuePluginEvent(&RecordPluginEvent, 2);
        RenderingCommandBuffer* next = RenderingCommandBuffer::Create();
        next->AddIssuePluginEvent(&RecordPluginEvent, 3);
        self.GetRenderEvents().AddCommandBuffer(event, destroying);
        // Attached second to the same event, so it comes up right after the camera has gone.
        self.GetRenderEvents().AddCommandBuffer(event, next);
        // The one after the camera still runs for the camera rendered next.
        after.GetRenderEvents().AddCommandBuffer(20, next);
        s_PluginVictim = &self;
        s_PluginEvents.clear();
        CameraMessageProbe::Journal().clear();
        GetRenderManager().RenderCameras(0);
        // 1 destroys the camera, 2 is the rest of that buffer, and 3 is the next buffer run by the
        // second camera at its event 20. Had the destroyed camera gone on to its next buffer,
        // there would be another 3.
        EXPECT_EQ(s_PluginEvents, (std::vector<int>{1, 2, 3}));
        const Strings journal = CameraMessageProbe::Journal();
        // Events 18 to 20 come after the camera's post-render message.
        EXPECT_EQ(std::count(journal.begin(), journal.end(), std::string("self OnPostRender")), event >= 18 ? 1 : 0);
        EXPECT_EQ(std::count(journal.begin(), journal.end(), std::string("after OnPostRender")), 1);
        EXPECT_EQ(GetRenderManager().GetOnscreenCameras().size(), 1u);
        // The destroyed camera let go of both; the last camera still holds one.
        EXPECT_EQ(destroying->GetRefCount(), 1);
        // One reference is the test's own from Create, the other belongs to the second camera.
        EXPECT_EQ(next->GetRefCount(), 2);
        // Each pass ends with no buffer attached and no camera left, so the next event starts from
        // the same state and the count of onscreen cameras stays meaningful.
        after.GetRenderEvents().RemoveAllCommandBuffers();
        destroying->Release(RenderingCommandBuffer::kMemLabel);
        next->Release(RenderingCommandBuffer::kMemLabel);
        DestroyObjectHighLevel(&after.GetGameObject());
    }
}

void CountJobRun(void* data)
{
    // A plain increment is enough: one job writes the counter, and it is read after the render has
    // waited for that job.
    ++*static_cast<int*>(data);
}

// Runs the same cull and render four times, with the camera surviving or dying at one of three
// points, and checks that the render has waited for the job tied to its results. The results live
// in the caller's scope, so a job left running could write to memory that is gone.
TEST_F(CameraRenderTest, ARenderLeavesNoCullJobRunningWhereverItsCameraWasDestroyed)
{
    // Must exist before the cull and the scheduling below, and is taken down only after the loop,
    // when the jobs have finished.
    CreateJobSystem(2);
    // "" keeps the camera; a message name destroys it there; "event 20" from a command buffer.
    for (const std::string killer : {"", "OnPreRender", "OnPostRender", "event 20"})
    {
        SCOPED_TRACE(killer);
        Camera& camera = MakeProbedCamera("cam");
        // Created in each pass but attached only for "event 20"; its release at the end of the
        // loop is then the same for the four cases.
        RenderingCommandBuffer* buffer = RenderingCommandBuffer::Create();
        buffer->AddIssuePluginEvent(&DestroyCameraPluginEvent, 20);
        if (killer == "event 20")
        {
            camera.GetRenderEvents().AddCommandBuffer(20, buffer);
            s_PluginVictim = &camera;
        }
        // Copies the name into the hook. No message equals "" or "event 20", so in those two cases
        // the hook does nothing.
        CameraMessageProbe::Hook() = [killer](Camera& c, const std::string& message)
        {
            if (message == killer)
                DestroyObjectHighLevel(&c.GetGameObject());
        };
        // Taken while the camera is alive. The plain reference may dangle after the render, but
        // this one can still be asked whether the object exists.
        const PPtr<Camera> reference(&camera);
        {
            CullResults results;
            camera.Cull(results);
            // Fatal, since a render of invalid results would not test the waiting.
            ASSERT_TRUE(results.isValid);
            // A job still writing the results, as the per-object light culling is.
            int runs = 0;
            // The job is tied to a fence inside the results and writes to a local variable, so
            // both must outlast it. Only the render's own wait ensures that here, as the test
            // itself never waits.
            ScheduleJobInternal(results.perObjectLightsFence, &CountJobRun, &runs);
            // Called directly with the test's own results, because the fence has to be inspected
            // after the call. The camera may be destroyed when it returns, so the code below does
            // not use it again.
            camera.Render(results, GetDefaultPassContext(), kRenderFlagSetRenderTarget);
            EXPECT_FALSE(results.perObjectLightsFence.IsSet()) << "waited for before the render returned";
            // A cleared fence alone could also mean a job that was dropped; the count of 1 shows
            // that it ran to its end.
            EXPECT_EQ(runs, 1);
        }
        CameraMessageProbe::Hook() = nullptr;
        s_PluginVictim = nullptr;
        Camera* alive = reference;
        // The camera must be gone exactly when something was set to destroy it: alive for "", null
        // for the other three.
        EXPECT_EQ(alive == nullptr, !killer.empty());
        if (alive != nullptr)
            DestroyObjectHighLevel(&alive->GetGameObject());
        // Comes after the camera is gone in each of the cases, so this is the test's own reference
        // and no camera still needs the buffer.
        buffer->Release(RenderingCommandBuffer::kMemLabel);
    }
    DestroyJobSystem();
}
} // namespace
