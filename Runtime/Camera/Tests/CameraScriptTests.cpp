// Cameras and scripted behaviours: the render messages reach scripts on the camera's object,
// and behaviours with OnRenderObject run after each camera's scene, in the order they were
// enabled, while they stay enabled.
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/Tests/BehaviourScriptFixture.h"
#include "Runtime/Shaders/GraphicsCaps.h"

#include <gtest/gtest.h>

namespace
{
using namespace BehaviourScriptTesting;
using Strings = std::vector<std::string>;

// Records each OnRenderObject call in the shared journal as "name:OnRenderObject". Record also
// runs the hook stored under the same text, which is how a test makes a script act in the middle
// of a render. The managed class built in SetUp creates this struct as its native side, and the
// OnPreRender bound there is inherited from LifeProbe.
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
        // The device is a fixture member, so it outlives the test body and the base teardown, both
        // of which may still use the installed device.
        SetGfxDevice(&m_Device);
        // Only the two methods bound here can be called on the script. That is why the journals
        // expected below hold no Start entry for this class, although the filter classes further
        // down do bind one.
        m_RenderObjectProbe = ManagedClassBuilder(m_TestImage, "Tests", "RenderObjectProbe")
                                  .Parent(ClassNamed("OrvaneEngine", "MonoBehaviour"))
                                  .CppType<RenderObjectProbe>()
                                  .Method<&RenderObjectProbe::OnRenderObject>("OnRenderObject")
                                  .Method<&RenderObjectProbe::OnPreRender>("OnPreRender");
    }
    // The base teardown runs while the recording device is still installed. The device is then
    // uninstalled before the member itself is destroyed, so the global never points at a dead
    // object.
    void TearDown() override
    {
        BehaviourScriptTest::TearDown();
        SetGfxDevice(nullptr);
    }
    Camera& MakeCamera(const char* name)
    {
        Orvane::GameObject& go = CreateGameObject(name, "Transform", "Camera", nullptr);
        // The result is dereferenced unchecked, which relies on "Camera" being in the component
        // list above. The cast is exact because the lookup asks for that very class.
        return *static_cast<Camera*>(go.QueryComponentExactTypeImplementation(Camera::kClassID));
    }
    // Matches by substring and keeps order and duplicates. A method name therefore selects that
    // event from every object, while a prefix such as "eye:" selects every event of one object.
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

// Neither behaviour sits on a camera's object, yet both are called for both cameras: two cameras
// times two behaviours gives four entries, grouped by camera and, within a camera, in the order of
// attaching.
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
    // One entry per camera, both from a. In the first camera's pass b is removed before its turn
    // comes, and it stays away for the second camera, where the hook runs again on an already
    // disabled b.
    EXPECT_EQ(Only("OnRenderObject"), (Strings{"a:OnRenderObject", "a:OnRenderObject"}));
}

TEST_F(CameraScriptTest, AScriptOnTheCameraHearsItsPreRenderAndCanStopThePostLayers)
{
    Camera& camera = MakeCamera("eye");
    // Here the script shares the camera's game object, which is what lets it hear OnPreRender as
    // well as OnRenderObject.
    MonoBehaviour& onCamera = Attach(camera.GetGameObject(), m_RenderObjectProbe);
    Events().clear();
    GetRenderManager().RenderCameras(0);
    EXPECT_EQ(EventsWithout("nothing"), (Strings{"eye:OnPreRender", "eye:OnRenderObject"}));

    // The camera goes off during its own pre-render message. That message is already in the
    // journal by then, so it remains the single entry, and the later OnRenderObject step is
    // skipped.
    Script<RenderObjectProbe>(onCamera).hooks["OnPreRender"] = [&camera](LifeProbe&) { camera.SetEnabled(false); };
    Events().clear();
    GetRenderManager().RenderCameras(0);
    EXPECT_EQ(EventsWithout("nothing"), (Strings{"eye:OnPreRender"})) << "disabled: no OnRenderObject";
}

// A script whose OnRenderImage records the two textures it was handed, after the lazy Start.
MonoObject* RecordRenderImage(MonoMethod*, MonoObject* self, void** args)
{
    // The text recorded here is also the key of the hook to run, so a hook for this method has to
    // name both arguments, as in "OnRenderImage source screen". A null target means the screen.
    // The cast holds only for classes built with LifeProbe as their native type.
    static_cast<LifeProbe*>(self)->Record(std::string("OnRenderImage ") + (args[0] == nullptr ? "null" : "source") +
                                          " " + (args[1] == nullptr ? "screen" : "texture"));
    return nullptr;
}

// Replaces three of the engine's core scripting classes with ones from the test image, then builds
// three filter scripts that differ only in the attribute on OnRenderImage.
class CameraImageFilterScriptTest : public CameraScriptTest
{
protected:
    void SetUp() override
    {
        CameraScriptTest::SetUp();
        CoreScriptingClasses& core = GetCoreScriptingClasses();
        m_Saved = core;
        MonoClass* engineObject = ClassNamed("OrvaneEngine", "Object");
        // These replacements must come before the FilterClass calls, which read renderTexture for
        // the parameter types and use the two attribute classes.
        core.renderTexture = ManagedClassBuilder(m_TestImage, "Tests", "RenderTexture").Parent(engineObject);
        core.imageEffectOpaque = ManagedClassBuilder(m_TestImage, "Tests", "ImageEffectOpaque");
        core.imageEffectTransformsToLDR = ManagedClassBuilder(m_TestImage, "Tests", "ImageEffectTransformsToLDR");
        m_Final = FilterClass("FinalFilter", {});
        m_Opaque = FilterClass("OpaqueFilter", {MonoCustomAttribute(core.imageEffectOpaque)});
        m_ToLDR = FilterClass("LowRangeFilter", {MonoCustomAttribute(core.imageEffectTransformsToLDR)});
    }
    // Only the three replaced fields are put back, after the base teardown, so whatever that
    // teardown did to the other core classes is kept.
    void TearDown() override
    {
        CameraScriptTest::TearDown();
        CoreScriptingClasses& core = GetCoreScriptingClasses();
        core.renderTexture = m_Saved.renderTexture;
        core.imageEffectOpaque = m_Saved.imageEffectOpaque;
        core.imageEffectTransformsToLDR = m_Saved.imageEffectTransformsToLDR;
    }
    // Start is bound through the template, but OnRenderImage needs a hand-filled spec: it carries
    // two texture parameters, its own invoker and the attributes that decide which filter list the
    // script joins.
    MonoClass* FilterClass(const char* name, std::vector<MonoCustomAttribute> attributes)
    {
        ManagedClassBuilder builder =
            ManagedClassBuilder(m_TestImage, "Tests", name).Parent(ClassNamed("OrvaneEngine", "MonoBehaviour"));
        builder.CppType<LifeProbe>().Method<&LifeProbe::Start>("Start");
        MonoClass* texture = GetCoreScriptingClasses().renderTexture;
        ManagedClassBuilder::MethodSpec spec{"OnRenderImage"};
        spec.params = {texture, texture};
        spec.invoker = &RecordRenderImage;
        spec.attributes = std::move(attributes);
        builder.AddMethod(spec);
        return builder;
    }
    // Returns the render loop's own object, so a reference taken once shows later enabling and
    // disabling without being fetched again.
    static ImageFilters& FiltersOf(Camera& camera) { return GetRenderLoopImageFilters(*camera.GetRenderLoop()); }

    CoreScriptingClasses m_Saved;
    MonoClass* m_Final = nullptr;
    MonoClass* m_Opaque = nullptr;
    MonoClass* m_ToLDR = nullptr;
};

TEST_F(CameraImageFilterScriptTest, ABehaviourWithOnRenderImageOnACameraIsItsFilterWhileEnabled)
{
    Camera& camera = MakeCamera("eye");
    Orvane::GameObject& elsewhere = MakeObject("elsewhere");
    MonoBehaviour& final = Attach(camera.GetGameObject(), m_Final);
    MonoBehaviour& opaque = Attach(camera.GetGameObject(), m_Opaque);
    MonoBehaviour& toLDR = Attach(camera.GetGameObject(), m_ToLDR);
    Attach(elsewhere, m_Final); // no camera there: no filter anywhere
    const ImageFilters& filters = FiltersOf(camera);
    ASSERT_EQ(filters.GetFinalFilters().size(), 2u);
    ASSERT_EQ(filters.GetAfterOpaqueFilters().size(), 1u);
    // Used only until the behaviours are disabled further down, since that changes the list this
    // entry belongs to.
    const ImageFilters::ImageFilter& first = filters.GetFinalFilters()[0];
    EXPECT_EQ(first.component, &final);
    EXPECT_EQ(first.renderFunc, &MonoBehaviour::RenderImageFilter);
    EXPECT_FALSE(first.transformsToLDR);
    EXPECT_EQ(filters.GetFinalFilters()[1].component, &toLDR);
    EXPECT_TRUE(filters.GetFinalFilters()[1].transformsToLDR);
    EXPECT_EQ(filters.GetAfterOpaqueFilters()[0].component, &opaque);

    // The camera's callback: the lazy start first, then the method with both textures.
    Events().clear();
    // Called twice to show that Start runs once, ahead of the first image only. Two null textures
    // are recorded as "null screen".
    first.renderFunc(first.component, nullptr, nullptr);
    first.renderFunc(first.component, nullptr, nullptr);
    EXPECT_EQ(Only("eye:"), (Strings{"eye:Start", "eye:OnRenderImage null screen", "eye:OnRenderImage null screen"}));

    opaque.SetEnabled(false);
    final.SetEnabled(false);
    EXPECT_TRUE(filters.GetAfterOpaqueFilters().empty());
    ASSERT_EQ(filters.GetFinalFilters().size(), 1u);
    EXPECT_EQ(filters.GetFinalFilters()[0].component, &toLDR);
    // final is enabled last but returns to index 0, ahead of toLDR, because it was attached to the
    // object first.
    final.SetEnabled(true);
    ASSERT_EQ(filters.GetFinalFilters().size(), 2u);
    EXPECT_EQ(filters.GetFinalFilters()[0].component, &final) << "back in component order";
}

TEST_F(CameraImageFilterScriptTest, AFilterThatRemovesALaterFiltersBehaviourHandsItsImageOnToTheRest)
{
    // The chain's textures are screen-sized temporaries.
    const GraphicsCaps savedCaps = GetGraphicsCaps();
    GetGraphicsCaps().hasRenderToTexture = true;
    GetGraphicsCaps().npotRT = 1;
    GetGraphicsCaps().maxTextureSize = 1024;
    GetGraphicsCaps().maxRenderTextureSize = 1024;
    RenderBufferManager::InitRenderBufferManager();
    enum Removal
    {
        kNone,
        kDestroyed,
        kDisabled,
    };
    for (const Removal removal : {kNone, kDestroyed, kDisabled})
    {
        SCOPED_TRACE(removal);
        Camera& camera = MakeCamera("eye");
        MonoBehaviour& first = Attach(camera.GetGameObject(), m_Final);
        MonoBehaviour& second = Attach(camera.GetGameObject(), m_Final);
        Attach(camera.GetGameObject(), m_Final);
        ASSERT_EQ(FiltersOf(camera).GetFinalFilters().size(), 3u);
        // Makes the removal happen once per case. It is also checked after the render, so a hook
        // that never fired cannot pass for a chain that coped with the removal.
        bool removed = false;
        auto removeSecond = [&second, &removed, removal](LifeProbe&)
        {
            if (removed || removal == kNone)
                return;
            removed = true;
            if (removal == kDestroyed)
                DestroyObjectHighLevel(&second);
            else
                second.SetEnabled(false);
        };
        // Hooks are found by the exact recorded text, so the same one is stored under all four
        // source and target combinations and fires whichever pair the first filter is handed.
        for (const char* source : {"null", "source"})
            for (const char* target : {"screen", "texture"})
                Script<LifeProbe>(first).hooks[std::string("OnRenderImage ") + source + " " + target] = removeSecond;
        Events().clear();
        GetRenderManager().RenderCameras(0);
        EXPECT_EQ(removed, removal != kNone);
        // The first filter into a temporary, the second (while there) on into another, the third
        // from the last one written into the screen.
        if (removal == kNone)
        {
            EXPECT_EQ(Only("OnRenderImage"),
                      (Strings{"eye:OnRenderImage source texture", "eye:OnRenderImage source texture",
                               "eye:OnRenderImage source screen"}));
        }
        else
        {
            // With the second filter gone two calls remain. The third still gets a source, the
            // texture the first one wrote, and still ends on the screen.
            EXPECT_EQ(Only("OnRenderImage"),
                      (Strings{"eye:OnRenderImage source texture", "eye:OnRenderImage source screen"}));
        }
        EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u) << "the chain's textures went back to the pool";
        // Takes the remaining filters along with the camera, so the next case starts with a single
        // camera and three fresh filters.
        DestroyObjectHighLevel(&camera.GetGameObject());
    }
    GetRenderBufferManager().Cleanup();
    RenderBufferManager::CleanupRenderBufferManager();
    GetGraphicsCaps() = savedCaps;
}
} // namespace
