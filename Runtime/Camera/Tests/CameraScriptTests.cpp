// Cameras and scripted behaviours: the render messages reach scripts on the camera's object,
// and behaviours with OnRenderObject run after each camera's scene, in the order they were
// enabled, while they stay enabled.
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/Tests/BehaviourScriptFixture.h"

#include <gtest/gtest.h>

namespace
{
using namespace BehaviourScriptTesting;
using Strings = std::vector<std::string>;

struct RenderObjectProbe : LifeProbe
{
    void OnRenderObject() { Record("OnRenderObject"); }
};

class CameraScriptTest : public BehaviourScriptTest
{
protected:
    void SetUp() override
    {
        BehaviourScriptTest::SetUp();
        SetGfxDevice(&m_Device);
        m_RenderObjectProbe = ManagedClassBuilder(m_TestImage, "Tests", "RenderObjectProbe")
                                  .Parent(ClassNamed("OrvaneEngine", "MonoBehaviour"))
                                  .CppType<RenderObjectProbe>()
                                  .Method<&RenderObjectProbe::OnRenderObject>("OnRenderObject")
                                  .Method<&RenderObjectProbe::OnPreRender>("OnPreRender");
    }
    void TearDown() override
    {
        BehaviourScriptTest::TearDown();
        SetGfxDevice(nullptr);
    }
    Camera& MakeCamera(const char* name)
    {
        Orvane::GameObject& go = CreateGameObject(name, "Transform", "Camera", nullptr);
        return *static_cast<Camera*>(go.QueryComponentExactTypeImplementation(Camera::kClassID));
    }
    static Strings Only(const std::string& event)
    {
        Strings found;
        for (const std::string& e : Events())
            if (e.find(event) != std::string::npos)
                found.push_back(e);
        return found;
    }

    RecordingGfxDevice m_Device;
    MonoClass* m_RenderObjectProbe = nullptr;
};

TEST_F(CameraScriptTest, OnRenderObjectRunsAfterEachCameraInEnableOrderUntilDisabled)
{
    MakeCamera("eye");
    MakeCamera("second eye");
    MonoBehaviour& a = Attach(MakeObject("a"), m_RenderObjectProbe);
    MonoBehaviour& b = Attach(MakeObject("b"), m_RenderObjectProbe);
    Events().clear();
    GetRenderManager().RenderCameras(0);
    EXPECT_EQ(Only("OnRenderObject"),
              (Strings{"a:OnRenderObject", "b:OnRenderObject", "a:OnRenderObject", "b:OnRenderObject"}));

    // a switches b off during its own call: b is not called after its removal, and a stays.
    Script<RenderObjectProbe>(a).hooks["OnRenderObject"] = [&b](LifeProbe&) { b.SetEnabled(false); };
    Events().clear();
    GetRenderManager().RenderCameras(0);
    EXPECT_EQ(Only("OnRenderObject"), (Strings{"a:OnRenderObject", "a:OnRenderObject"}));
}

TEST_F(CameraScriptTest, AScriptOnTheCameraHearsItsPreRenderAndCanStopThePostLayers)
{
    Camera& camera = MakeCamera("eye");
    MonoBehaviour& onCamera = Attach(camera.GetGameObject(), m_RenderObjectProbe);
    Events().clear();
    GetRenderManager().RenderCameras(0);
    EXPECT_EQ(EventsWithout("nothing"), (Strings{"eye:OnPreRender", "eye:OnRenderObject"}));

    Script<RenderObjectProbe>(onCamera).hooks["OnPreRender"] = [&camera](LifeProbe&) { camera.SetEnabled(false); };
    Events().clear();
    GetRenderManager().RenderCameras(0);
    EXPECT_EQ(EventsWithout("nothing"), (Strings{"eye:OnPreRender"})) << "disabled: no OnRenderObject";
}
} // namespace
