// The script camera over the engine camera: the lists and the main camera, conversions, the
// settings with checks of their own, command buffers at events, picks and cube renders.
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/CommandBuffer.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/NativeLayout.h"
#include "scripting-api/Ray.h"
#include "scripting-api/RenderTexture.h"
#include "scripting-api/Tests/RenderingScriptFixture.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace camerascripttests
{
using OrvaneEngine::CameraEvent;
using OrvaneEngine::CameraRef;
using OrvaneEngine::GameObjectRef;
using OrvaneEngine::Vector3;
using ScriptingApiTesting::ScriptExceptionRaisedBy;

class CameraScriptTest : public RenderingScriptTesting::RenderingScriptTest
{
};

TEST_F(CameraScriptTest, MainIsTheFirstEnabledTaggedCamera)
{
    const CameraRef untagged = MakeCamera("Untagged", -1.0f);
    const CameraRef first = MakeCamera("First", 0.0f, true);
    const CameraRef second = MakeCamera("Second", 1.0f, true);
    EXPECT_TRUE(CameraRef::get_main() == first);
    first.Native().SetEnabled(false);
    EXPECT_TRUE(CameraRef::get_main() == second);
    second.Native().SetEnabled(false);
    EXPECT_FALSE(CameraRef::get_main());
    EXPECT_TRUE(untagged);
}

// As a game script uses it: Camera.main is a handle of the script class "Camera", a behaviour
// whatever order the runtime's descriptors and the script API were registered in, and its
// faces reach the engine camera.
TEST_F(CameraScriptTest, MainIsACameraHandleAScriptCanCastFrom)
{
    MakeCamera("Eye", 0.0f, true);
    const CameraRef main = CameraRef::get_main();
    ASSERT_TRUE(main);
    MonoClass* cameraClass = OrvaneEngine::EngineClass("Camera");
    ASSERT_NE(cameraClass, nullptr);
    EXPECT_TRUE(mono_class_is_subclass_of(cameraClass, OrvaneEngine::EngineClass("Behaviour"), false));
    EXPECT_EQ(mono_object_get_class(main.GetWrapper()), cameraClass);
    const OrvaneEngine::Ray ray = main.ScreenPointToRay(Vector3(100.0f, 50.0f, 0.0f));
    EXPECT_NEAR(ray.get_direction().z, 1.0f, 1e-5f);
    EXPECT_NEAR(ray.get_direction().x, 0.0f, 1e-5f);
}

TEST_F(CameraScriptTest, TheListHoldsScreenCamerasThenTextureCamerasAndNullsTheTail)
{
    const CameraRef back = MakeCamera("Back", 2.0f);
    const CameraRef front = MakeCamera("Front", -1.0f);
    const CameraRef mirror = MakeCamera("Mirror", -5.0f);
    ScriptRef<OrvaneEngine::RenderTexture> target = Scripting::New<OrvaneEngine::RenderTexture>(64, 64, 0);
    mirror.set_targetTexture(target.Get());
    EXPECT_EQ(mirror.get_targetTexture(), target.Get());
    GetRenderManager().AddRemoveCamerasDelayed();

    std::vector<CameraRef> cameras(5, back);
    ASSERT_EQ(CameraRef::get_allCamerasCount(), 3);
    ASSERT_EQ(CameraRef::GetAllCameras(cameras), 3);
    const CameraRef expected[5] = {front, back, mirror, CameraRef(), CameraRef()};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_TRUE(cameras[i] == expected[i]) << "slot " << i;
    EXPECT_EQ(CameraRef::get_allCameras().size(), 3u);

    // Back to the screen: the camera joins the screen cameras.
    mirror.set_targetTexture(nullptr);
    GetRenderManager().AddRemoveCamerasDelayed();
    CameraRef::GetAllCameras(cameras);
    EXPECT_TRUE(cameras[0] == mirror);

    std::vector<CameraRef> shortList(2);
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { CameraRef::GetAllCameras(shortList); }),
              std::string("ArgumentException: ") + CameraRef::kArrayTooSmallMessage);
}

TEST_F(CameraScriptTest, ScreenPointsOfPointsOnTheCameraPlaneAndBehindIt)
{
    const CameraRef camera = MakeCamera("Eye");
    camera.set_nearClipPlane(0.5f);
    struct Case
    {
        Vector3 world;
        Vector3 screen;
    };
    // 200 x 100 pixels, 60 degrees vertically: 1 unit up at distance 1/tan(30) is the top edge.
    const float edge = 1.0f / std::tan(30.0f * 3.14159265f / 180.0f);
    const Case cases[] = {
        {Vector3(0, 0, 5), Vector3(100, 50, 5)},
        {Vector3(0, 1, edge), Vector3(100, 100, edge)},
        {Vector3(3, 2, 0), Vector3(0, 0, 0)},      // on the camera's plane: w = 0
        {Vector3(0, 0, -4), Vector3(100, 50, -4)}, // behind: negative z
    };
    for (const Case& c : cases)
    {
        const Vector3 screen = camera.WorldToScreenPoint(c.world);
        EXPECT_NEAR(screen.x, c.screen.x, 1e-3f) << c.world.x << "," << c.world.y << "," << c.world.z;
        EXPECT_NEAR(screen.y, c.screen.y, 1e-3f) << c.world.x << "," << c.world.y << "," << c.world.z;
        EXPECT_NEAR(screen.z, c.screen.z, 1e-3f) << c.world.x << "," << c.world.y << "," << c.world.z;
    }
    camera.set_pixelRect(OrvaneEngine::Rect(20, 10, 100, 50));
    const Vector3 corner = camera.ScreenToViewportPoint(Vector3(20, 10, 7));
    EXPECT_FLOAT_EQ(corner.x, 0.0f);
    EXPECT_FLOAT_EQ(corner.y, 0.0f);
    EXPECT_FLOAT_EQ(corner.z, 7.0f);
}

TEST_F(CameraScriptTest, LayerCullDistancesTakeExactlyThirtyTwoFloats)
{
    const CameraRef camera = MakeCamera("Eye");
    std::vector<float> distances(32);
    for (int i = 0; i < 32; ++i)
        distances[size_t(i)] = float(i) * 10.0f;
    camera.set_layerCullDistances(distances);
    EXPECT_EQ(camera.get_layerCullDistances(), distances);
    const std::string wrongLength =
        "OrvaneException:  Array needs to contain exactly 32 floats for layerCullDistances.";
    for (size_t size : {31u, 33u, 0u})
        EXPECT_EQ(ScriptExceptionRaisedBy([&] { camera.set_layerCullDistances(std::vector<float>(size, 1.0f)); }),
                  wrongLength)
            << size;
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { camera.set_layerCullDistances(std::nullopt); }),
              "NullReferenceException: (null)");
    EXPECT_EQ(camera.get_layerCullDistances(), distances);
}

TEST_F(CameraScriptTest, SettingsThatResolveOrResetReadWhatTheEngineUses)
{
    const CameraRef camera = MakeCamera("Eye");
    GetGraphicsCaps().renderingPath3Available = true;
    camera.set_renderingPath(3);
    EXPECT_EQ(camera.get_actualRenderingPath(), 3);
    camera.set_orthographic(true);
    EXPECT_EQ(camera.get_actualRenderingPath(), 1);
    camera.set_renderingPath(-1); // no player settings: forward
    EXPECT_EQ(camera.get_actualRenderingPath(), 1);

    camera.set_fieldOfView(35.0f);
    EXPECT_FLOAT_EQ(camera.get_fov(), 35.0f);
    camera.ResetFieldOfView();
    EXPECT_FLOAT_EQ(camera.get_fieldOfView(), 60.0f);

    camera.set_aspect(3.0f);
    m_Screen.width = 400;
    camera.Native().WindowSizeHasChanged();
    EXPECT_FLOAT_EQ(camera.get_aspect(), 3.0f);
    camera.ResetAspect();
    EXPECT_FLOAT_EQ(camera.get_aspect(), 4.0f);

    for (int value : {0, 1, 2})
    {
        camera.set_clearFlags(value + 1);
        camera.set_eventMask(~(1 << value));
        EXPECT_EQ(camera.get_clearFlags(), value + 1);
        EXPECT_EQ(camera.Native().GetEventMask(), ~(1 << value));
    }
    EXPECT_TRUE(camera.IsFiltered(GameObjectRef()));
}

TEST_F(CameraScriptTest, TheObliqueMatrixPutsTheClipPlaneOnTheNearPlane)
{
    const CameraRef camera = MakeCamera("Eye");
    // Camera space looks down -z: a plane through (0, 0, -3) tilted about x.
    const OrvaneEngine::Vector4 plane(0.0f, 0.6f, -0.8f, -2.4f);
    const Matrix4x4f oblique = OrvaneEngine::ToNative(camera.CalculateObliqueMatrix(plane));
    for (const Vector3f& p : {Vector3f(0, 0, -3), Vector3f(1, 0.8f, -2.4f), Vector3f(-2, -1.6f, -4.2f)})
    {
        ASSERT_NEAR(plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w, 0.0f, 1e-5f);
        const Vector4f clip = oblique.MultiplyVector4(Vector4f(p.x, p.y, p.z, 1.0f));
        EXPECT_NEAR(clip.z / clip.w, -1.0f, 1e-4f) << p.x << "," << p.y << "," << p.z;
    }
    // Rows other than the third are the projection's.
    const Matrix4x4f& projection = camera.Native().GetProjectionMatrix();
    for (int column = 0; column < 4; ++column)
        for (int row : {0, 1, 3})
            EXPECT_EQ(oblique.Get(row, column), projection.Get(row, column));
}

TEST_F(CameraScriptTest, ACameraEventOutsideItsRangeIsRefusedByEveryListMember)
{
    const CameraRef camera = MakeCamera("Eye");
    ScriptRef<OrvaneEngine::Rendering::CommandBuffer> buffer = Scripting::New<OrvaneEngine::Rendering::CommandBuffer>();
    const std::string refused = "ArgumentException: Invalid CameraEvent value ";
    for (int value : {-1, 23, 1000})
    {
        const auto event = static_cast<CameraEvent>(value);
        for (const auto& call :
             std::vector<std::function<void()>>{[&] { camera.AddCommandBuffer(event, buffer.Get()); },
                                                [&] { camera.RemoveCommandBuffer(event, buffer.Get()); },
                                                [&] { camera.RemoveCommandBuffers(event); },
                                                [&] { camera.GetCommandBuffers(event); }})
            EXPECT_EQ(ScriptExceptionRaisedBy(call).rfind(refused, 0), 0u) << value;
    }
    EXPECT_EQ(camera.get_commandBufferCount(), 0);
}

TEST_F(CameraScriptTest, AttachedBuffersAreSharedAndOutliveTheScriptObjects)
{
    const CameraRef camera = MakeCamera("Eye");
    ScriptRef<OrvaneEngine::Rendering::CommandBuffer> buffer = Scripting::New<OrvaneEngine::Rendering::CommandBuffer>();
    RenderingCommandBuffer* engine = buffer->NativePtr();
    camera.AddCommandBuffer(CameraEvent::AfterSkybox, buffer.Get());
    camera.AddCommandBuffer(CameraEvent::AfterSkybox, buffer.Get());
    camera.AddCommandBuffer(CameraEvent::AfterEverything, buffer.Get());
    EXPECT_EQ(camera.get_commandBufferCount(), 3);
    EXPECT_EQ(engine->GetRefCount(), 4);

    auto listed = camera.GetCommandBuffers(CameraEvent::AfterSkybox);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_NE(listed[0].Get(), buffer.Get());
    EXPECT_NE(listed[0].Get(), listed[1].Get());
    EXPECT_EQ(listed[0]->NativePtr(), engine);
    listed[0]->Release();
    EXPECT_EQ(camera.GetCommandBuffers(CameraEvent::AfterSkybox).size(), 2u);

    buffer->Release();
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { buffer->Clear(); }), "NullReferenceException: GetRef");
    camera.RemoveCommandBuffer(CameraEvent::AfterSkybox, listed[1].Get());
    EXPECT_EQ(camera.get_commandBufferCount(), 1);
    camera.RemoveAllCommandBuffers();
    EXPECT_EQ(camera.get_commandBufferCount(), 0);
    EXPECT_EQ(engine->GetRefCount(), 1); // the last listed script object's

    CapturedLog log;
    camera.AddCommandBuffer(CameraEvent::AfterSkybox, nullptr);
    EXPECT_NE(log.Text().find("A null command buffer was passed to Camera.AddCommandBuffer"), std::string::npos);
    EXPECT_EQ(camera.get_commandBufferCount(), 0);
}

// What the fake physics scene was asked, and its answer.
struct PickJournal
{
    int calls = 0;
    int mask = 0;
    int query = -1;
    OrvaneEngine::Ray ray;
    GameObjectRef answer;
};
PickJournal s_Picks;

GameObjectRef RecordPick(const OrvaneEngine::Ray& ray, float, int mask, int query)
{
    ++s_Picks.calls;
    s_Picks.mask = mask;
    s_Picks.query = query;
    s_Picks.ray = ray;
    return s_Picks.answer;
}

TEST_F(CameraScriptTest, PicksUseTheCameraMasksAndNeverLayerTwo)
{
    const CameraRef camera = MakeCamera("Eye");
    s_Picks = PickJournal();
    s_Picks.answer = GameObjectRef(
        static_cast<OrvaneEngine::Object*>(Scripting::ScriptingWrapperFor(&camera.Native().GetGameObject())));
    const OrvaneEngine::Ray forward(Vector3(0, 0, 0), Vector3(0, 0, 2));

    // No physics module: nothing is hit and nothing is asked.
    EXPECT_FALSE(camera.RaycastTry(forward, 10.0f, -1));
    EXPECT_EQ(s_Picks.calls, 0);

    CameraRef::SetRaycasters(&RecordPick, &RecordPick);
    camera.set_cullingMask(0x0F0F);
    camera.set_eventMask(0x00FF);
    struct Case
    {
        int layerMaskArgument;
    };
    for (const Case c : {Case{-1}, Case{0}, Case{1 << 2}})
    {
        s_Picks.calls = 0;
        EXPECT_TRUE(camera.RaycastTry(forward, 10.0f, c.layerMaskArgument,
                                      OrvaneEngine::QueryTriggerInteraction::Collide) == s_Picks.answer);
        EXPECT_EQ(s_Picks.mask, 0x000B) << c.layerMaskArgument;
        EXPECT_EQ(s_Picks.query, 2);
        EXPECT_TRUE(camera.RaycastTry2D(forward, 10.0f, c.layerMaskArgument) == s_Picks.answer);
        EXPECT_EQ(s_Picks.mask, 0x000B) << c.layerMaskArgument;
        EXPECT_EQ(s_Picks.calls, 2);
    }
    EXPECT_FLOAT_EQ(s_Picks.ray.get_direction().z, 1.0f); // normalized

    s_Picks.calls = 0;
    EXPECT_FALSE(camera.RaycastTry(forward, 1e-8f, -1));
    EXPECT_FALSE(camera.RaycastTry(OrvaneEngine::Ray(Vector3(0, 0, 0), Vector3(0, 0, 0)), 10.0f, -1));
    EXPECT_EQ(s_Picks.calls, 0);
    s_Picks = PickJournal();
}

TEST_F(CameraScriptTest, LoggedRefusalsLeaveTheCameraAsItWas)
{
    const CameraRef camera = MakeCamera("Eye");
    camera.set_depth(4.0f);
    struct Case
    {
        const char* message;
        std::function<void()> call;
    };
    ScriptRef<OrvaneEngine::RenderTexture> flat = Scripting::New<OrvaneEngine::RenderTexture>(16, 16, 0);
    const Case cases[] = {
        {"Camera to copy from must not be null", [&] { camera.CopyFrom(CameraRef()); }},
        {"Invalid color buffer count for SetTargetBuffers",
         [&] { camera.SetTargetBuffers(std::vector<OrvaneEngine::RenderBuffer>(), OrvaneEngine::RenderBuffer()); }},
        {"Invalid color buffer count for SetTargetBuffers",
         [&] { camera.SetTargetBuffers(std::vector<OrvaneEngine::RenderBuffer>(9), OrvaneEngine::RenderBuffer()); }},
        {"Cubemap must not be null", [&] { EXPECT_FALSE(camera.RenderToCubemap(nullptr)); }},
        {"Render texture must be a cubemap", [&] { EXPECT_FALSE(camera.RenderToCubemap(flat.Get(), 63)); }},
    };
    for (const Case& c : cases)
    {
        CapturedLog log;
        c.call();
        EXPECT_NE(log.Text().find(c.message), std::string::npos) << log.Text();
        EXPECT_FLOAT_EQ(camera.get_depth(), 4.0f);
        EXPECT_EQ(camera.get_targetTexture(), nullptr);
    }
}

TEST_F(CameraScriptTest, ADestroyedCameraRaisesOnEveryInstanceMember)
{
    const CameraRef camera = MakeCamera("Eye");
    DestroyObjectHighLevel(&camera.Native().GetGameObject());
    const std::string raised = "NullReferenceException: ";
    for (const auto& call :
         std::vector<std::function<void()>>{
             [&] { camera.get_fieldOfView(); }, [&] { camera.WorldToScreenPoint(Vector3(0, 0, 1)); },
             [&] { camera.get_commandBufferCount(); }, [&] { camera.RaycastTry(OrvaneEngine::Ray(), 1.0f, -1); }})
        EXPECT_EQ(ScriptExceptionRaisedBy(call), raised);
}
TEST_F(CameraScriptTest, SetupCurrentMakesTheCameraCurrentAndNullGivesTheScreenBack)
{
    const CameraRef camera = MakeCamera("Eye");
    ScriptRef<OrvaneEngine::RenderTexture> target = Scripting::New<OrvaneEngine::RenderTexture>(32, 32, 0);
    camera.set_targetTexture(target.Get());
    EXPECT_FALSE(CameraRef::get_current());
    CameraRef::SetupCurrent(camera);
    EXPECT_TRUE(CameraRef::get_current() == camera);
    EXPECT_EQ(OrvaneEngine::RenderTexture::get_active(), target.Get());
    CameraRef::SetupCurrent(CameraRef());
    EXPECT_FALSE(CameraRef::get_current());
    EXPECT_EQ(OrvaneEngine::RenderTexture::get_active(), nullptr);
}

// The engine raises the three callbacks through the camera class's methods, found by name.
TEST_F(CameraScriptTest, TheEngineFiresTheCallbacksByTheirNames)
{
    const CameraRef camera = MakeCamera("Eye");
    std::vector<std::string> heard;
    CameraRef::onPreCull = [&](const CameraRef& c) { heard.push_back(c == camera ? "cull" : "cull of another"); };
    CameraRef::onPostRender = [&](const CameraRef& c) { heard.push_back(c == camera ? "post" : "post of another"); };
    for (const char* method : {"FireOnPreCull", "FireOnPreRender", "FireOnPostRender"})
        EXPECT_EQ(Scripting::CallStaticMethodWithObject("Camera", method, camera.GetWrapper()),
                  Scripting::InvokeResult::kInvoked)
            << method;
    EXPECT_EQ(heard, (std::vector<std::string>{"cull", "post"}));
}
} // namespace camerascripttests
