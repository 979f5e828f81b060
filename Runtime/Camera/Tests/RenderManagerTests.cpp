/*
 * Checks which cameras the render manager renders, and in what order, while cameras, renderers and
 * displays change under it. Probed cameras write the messages they get into one shared journal,
 * and a test reads it back to see what a frame did. A shared hook, called with the camera and the
 * message name, lets a test enable, disable or destroy things in the middle of a cull or render.
 * Later tests put renderers with will-render and visibility callbacks into the global renderer
 * scene. Journal, hook and scene outlast a single step, so a test clears what it does not want the
 * next step to see.
 */
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Testing/TestRenderer.h"
#include "Runtime/Camera/Tests/CameraTestFixture.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Testing/TestDisplayHost.h"
#include "Runtime/Misc/PlayerLoopCoreSteps.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <algorithm>
#include <vector>

namespace RenderManagerTests
{
namespace
{
using RenderManagerTest = CameraTest;

// The names of the cameras in a list, in its order.
std::vector<std::string> Names(const RenderManager::CameraList& list)
{
    std::vector<std::string> names;
    // An entry whose camera no longer resolves converts to null and is left out, so a test that
    // has to notice dead entries compares the list's size instead.
    for (const PPtr<Camera>& entry : list)
        if (Camera* camera = entry)
            names.emplace_back(camera->GetGameObject().GetName());
    return names;
}

// The cameras that rendered, in order, from the probes' journal.
std::vector<std::string> Rendered()
{
    std::vector<std::string> names;
    for (const std::string& entry : CameraMessageProbe::Journal())
    {
        // An entry is the camera's name, a space and the message: in "a OnPreRender" the match is
        // at 1 and the name is "a". A camera that was culled but not rendered has no such entry
        // and is not reported.
        const size_t at = entry.find(" OnPreRender");
        if (at != std::string::npos)
            names.push_back(entry.substr(0, at));
    }
    // Emptying the journal lets the next call report one render step alone, and lets a test that
    // reads the journal directly see just what came after.
    CameraMessageProbe::Journal().clear();
    return names;
}

using Names_ = std::vector<std::string>;

// Cameras sort by rising depth, and setting a camera's depth puts it behind the others of that
// depth. With c at -1 the order is c, a, b; setting a to 0 again gives c, b, a; moving b to 5
// gives c, a, b.
TEST_F(RenderManagerTest, EqualDepthsKeepTheirOrderAndAReaddedCameraGoesBehindItsDepth)
{
    Camera& a = MakeProbedCamera("a");
    Camera& b = MakeProbedCamera("b");
    Camera& c = MakeProbedCamera("c");
    c.SetDepth(-1.0f);
    EXPECT_EQ(Names(GetRenderManager().GetOnscreenCameras()), (Names_{"c", "a", "b"}));
    GetRenderManager().RenderCameras(0);
    EXPECT_EQ(Rendered(), (Names_{"c", "a", "b"}));
    // Adding twice re-sorts rather than duplicates.
    a.SetDepth(0.0f);
    EXPECT_EQ(Names(GetRenderManager().GetOnscreenCameras()), (Names_{"c", "b", "a"}));
    b.SetDepth(5.0f);
    GetRenderManager().RenderCameras(0);
    EXPECT_EQ(Rendered(), (Names_{"c", "a", "b"}));
}

TEST_F(RenderManagerTest, ACameraEnabledDuringTheRenderJoinsWhenTheCallEnds)
{
    Camera& a = MakeProbedCamera("a");
    Camera& late = MakeProbedCamera("late");
    late.SetDepth(-1.0f);
    late.SetEnabled(false);
    // The hook runs inside a's render, with RenderCameras still at work on its cameras. late has
    // the lower depth, so joining at once would put it in front of the camera being rendered.
    CameraMessageProbe::Hook() = [&late](Camera& camera, const std::string& message)
    {
        if (camera.GetGameObject().GetName() == std::string("a") && message == "OnPreRender")
            late.SetEnabled(true);
    };
    GetRenderManager().RenderCameras(0);
    EXPECT_EQ(Rendered(), (Names_{"a"}));
    EXPECT_EQ(Names(GetRenderManager().GetOnscreenCameras()), (Names_{"late", "a"}));
    // The hook is dropped before the second frame, in which late renders first because of its
    // depth of -1.
    CameraMessageProbe::Hook() = nullptr;
    GetRenderManager().RenderCameras(0);
    EXPECT_EQ(Rendered(), (Names_{"late", "a"}));
    (void)a;
}

TEST_F(RenderManagerTest, ACameraDisabledWhileCullingIsNotRenderedUnlessStandalone)
{
    Camera& shy = MakeProbedCamera("shy");
    CameraMessageProbe::Hook() = [](Camera& camera, const std::string& message)
    {
        if (message == "OnPreCull")
            camera.SetEnabled(false);
    };
    GetRenderManager().RenderCameras(0);
    // The camera is still enabled when its cull starts, so OnPreCull is logged. The missing
    // OnPreRender shows that the camera's state counts again between culling and rendering.
    EXPECT_EQ(CameraMessageProbe::Journal(), (Names_{"shy OnPreCull"}));
    EXPECT_TRUE(GetRenderManager().GetOnscreenCameras().empty()) << "removed when the call ended";
    CameraMessageProbe::Journal().clear();
    m_Device.ClearCalls();
    // The hook is still set and the camera is already disabled and off the list, yet a standalone
    // render goes through all three messages.
    shy.StandaloneRender(kRenderFlagSetRenderTarget, nullptr, "");
    EXPECT_EQ(CameraMessageProbe::Journal(), (Names_{"shy OnPreCull", "shy OnPreRender", "shy OnPostRender"}));
    const std::vector<std::string>& calls = m_Device.Calls();
    // rfind from position 0 is a prefix test, so a call that goes on after these characters counts
    // too. The calls were cleared above, which limits the count to the standalone render.
    EXPECT_EQ(
        std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("Clear 7", 0) == 0; }), 1);
}

TEST_F(RenderManagerTest, RemovingTheCurrentCameraMakesTheFirstOnscreenCameraCurrent)
{
    Camera& first = MakeCamera("first");
    Camera& second = MakeCamera("second");
    RenderManager& manager = GetRenderManager();
    // Disabling the current camera hands the role to the first camera left onscreen. Once first is
    // disabled too, nothing is left and the current camera is null rather than a disabled one.
    manager.SetCurrentCamera(&second);
    second.SetEnabled(false);
    EXPECT_EQ(manager.GetCurrentCamera(), &first);
    first.SetEnabled(false);
    EXPECT_EQ(manager.GetCurrentCamera(), nullptr);
}

TEST_F(RenderManagerTest, CamerasOfAnotherOrInactiveDisplayAreSkipped)
{
    Camera& main = MakeProbedCamera("main");
    Camera& other = MakeProbedCamera("other");
    other.SetTargetDisplay(1);
    GetRenderManager().RenderCameras(0);
    EXPECT_EQ(Rendered(), (Names_{"main"}));
    GetRenderManager().RenderCameras(1); // display 1 is not active on this host
    // The journal is read directly, since Rendered() would hide a camera that got OnPreCull alone.
    // The Rendered() call above emptied it, so nothing from display 0 can show up.
    EXPECT_EQ(CameraMessageProbe::Journal(), Names_{}) << "not even culled";
    (void)main;
}

TEST_F(RenderManagerTest, TheDisplayHostNamesTheDisplaysTheirActivityAndTheirSizes)
{
    TestDisplayHost host;
    host.displayCount = 3;
    // Display 2 gets no size of its own, which is why third is expected at the screen's width of
    // 1024 while second gets 320 by 240.
    host.displaySizes[1] = {320, 240};
    Camera& main = MakeProbedCamera("main");
    Camera& second = MakeProbedCamera("second");
    second.SetTargetDisplay(1);
    Camera& third = MakeProbedCamera("third");
    third.SetTargetDisplay(2);
    EXPECT_TRUE(third.GetEnabled()) << "the host has a third display";
    // Before a camera renders, its full viewport spans its display's rendering size, or the
    // screen's where the host has none.
    const Rectf rect = second.GetCameraRect();
    EXPECT_EQ(rect.width, 320.0f);
    EXPECT_EQ(rect.height, 240.0f);
    EXPECT_EQ(third.GetCameraRect().width, 1024.0f);
    GetRenderManager().RenderCameras(1);
    EXPECT_EQ(Rendered(), (Names_{"second"})) << "display 1 is active on the host";
    GetRenderManager().RenderCameras(2);
    EXPECT_EQ(CameraMessageProbe::Journal(), Names_{}) << "display 2 is not";
    (void)main;
}

TEST_F(RenderManagerTest, ACameraThatGainsATargetTextureMovesOffscreen)
{
    Camera& screen = MakeProbedCamera("screen");
    Camera& texture = MakeProbedCamera("texture");
    auto* target = ObjectTransferTesting::Produce<RenderTexture>();
    target->AwakeFromLoad(kDefaultAwakeFromLoad);
    // The camera changes lists as soon as the texture is set, with no render in between. Each list
    // has its own render call, and neither call below renders the other list's camera.
    texture.SetTargetTexture(target);
    RenderManager& manager = GetRenderManager();
    EXPECT_EQ(Names(manager.GetOnscreenCameras()), (Names_{"screen"}));
    EXPECT_EQ(Names(manager.GetOffscreenCameras()), (Names_{"texture"}));
    manager.RenderOffscreenCameras();
    EXPECT_EQ(Rendered(), (Names_{"texture"}));
    manager.RenderCameras(0);
    EXPECT_EQ(Rendered(), (Names_{"screen"}));
    texture.SetTargetTexture(nullptr);
    EXPECT_EQ(Names(manager.GetOnscreenCameras()), (Names_{"screen", "texture"}));
    (void)screen;
}

TEST_F(RenderManagerTest, ACameraDestroyedDuringTheRenderIsSkippedAndDropped)
{
    MakeProbedCamera("killer");
    Camera& victim = MakeProbedCamera("victim");
    victim.SetDepth(1.0f);
    Orvane::GameObject* victimObject = &victim.GetGameObject();
    // The pointer is captured by reference and set to null after use, so the object is destroyed
    // once and not compared again when dead. The last condition leaves the destroying to the other
    // camera; at depth 1 the victim is still waiting for its turn when it dies.
    CameraMessageProbe::Hook() = [&victimObject](Camera& camera, const std::string& message)
    {
        if (message == "OnPreRender" && victimObject != nullptr && &camera.GetGameObject() != victimObject)
        {
            DestroyObjectHighLevel(victimObject);
            victimObject = nullptr;
        }
    };
    GetRenderManager().RenderCameras(0);
    EXPECT_EQ(Rendered(), (Names_{"killer"}));
    // The size is compared because Names() skips dead entries and would hide one left behind.
    EXPECT_EQ(GetRenderManager().GetOnscreenCameras().size(), 1u);
}

// A camera's own handler destroys its game object at once; the frame goes on with the next
// camera and the dead one leaves the list. Renders of the other kinds are asked for the same.
TEST_F(RenderManagerTest, ACameraThatDestroysItselfInItsOwnCallbackEndsItsRenderThere)
{
    // A row holds the message at which self destroys itself, the kind of render and the journal
    // expected. Destroyed in OnPreRender, self leaves OnPreCull and OnPreRender but no
    // OnPostRender; in a frame the three messages of after follow, in a standalone render nothing
    // does.
    struct Case
    {
        const char* message;
        bool standalone;
        Names_ journal;
    };
    const Case cases[] = {
        {"OnPreCull", false, {"self OnPreCull", "after OnPreCull", "after OnPreRender", "after OnPostRender"}},
        {"OnPreRender",
         false,
         {"self OnPreCull", "self OnPreRender", "after OnPreCull", "after OnPreRender", "after OnPostRender"}},
        {"OnPostRender",
         false,
         {"self OnPreCull", "self OnPreRender", "self OnPostRender", "after OnPreCull", "after OnPreRender",
          "after OnPostRender"}},
        {"OnPreCull", true, {"self OnPreCull"}},
        {"OnPreRender", true, {"self OnPreCull", "self OnPreRender"}},
        {"OnPostRender", true, {"self OnPreCull", "self OnPreRender", "self OnPostRender"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.message) + (c.standalone ? " standalone" : " in the frame"));
        Camera& self = MakeProbedCamera("self");
        Camera& after = MakeProbedCamera("after");
        // Depth 1 puts after behind self, so its messages show that the frame went on past the
        // destroyed camera.
        after.SetDepth(1.0f);
        const std::string message = c.message;
        // The name is matched along with the message, since after gets the same messages and has
        // to survive them.
        CameraMessageProbe::Hook() = [message](Camera& camera, const std::string& name)
        {
            if (name == message && camera.GetGameObject().GetName() == std::string("self"))
                DestroyObjectHighLevel(&camera.GetGameObject());
        };
        CameraMessageProbe::Journal().clear();
        // Taken before the render, because a standalone render has to restore it; the pointer is
        // compared below, not followed.
        Camera* const currentBefore = GetRenderManager().GetCurrentCamera();
        if (c.standalone)
            self.StandaloneRender(kRenderFlagSetRenderTarget, nullptr, "");
        else
            GetRenderManager().RenderCameras(0);
        EXPECT_EQ(CameraMessageProbe::Journal(), c.journal);
        EXPECT_EQ(Names(GetRenderManager().GetOnscreenCameras()), (Names_{"after"}));
        // A scripted render puts back the current camera it found; the frame leaves its last.
        EXPECT_EQ(GetRenderManager().GetCurrentCamera(), c.standalone ? currentBefore : &after);
        // The rows share the hook and the onscreen list. Both the hook and after go here, so the
        // next row starts with just its own two cameras.
        CameraMessageProbe::Hook() = nullptr;
        DestroyObjectHighLevel(&after.GetGameObject());
    }
}

TEST_F(RenderManagerTest, ARenderableInTwoQueuesLeavesBothWithOneRemoval)
{
    struct Probe : Renderable
    {
        void RenderRenderable(const CullResults&, ShaderPassContext&) override {}
    } one, two;
    RenderManager& manager = GetRenderManager();
    // one sits at 3000 and at 2000, two at 3000 as well. The removal has to go on past its first
    // match and still leave the neighbour in the shared queue.
    manager.AddCameraRenderable(&one, 3000);
    manager.AddCameraRenderable(&two, 3000);
    manager.AddCameraRenderable(&one, 2000);
    manager.RemoveCameraRenderable(&one);
    // The halo manager is listed from the class initialisation on.
    std::vector<Renderable*> left;
    for (const auto& entry : manager.GetRenderables())
        if (entry.second != GetHaloManager())
            left.push_back(entry.second);
    // An assertion, because the next check reads element 0.
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0], &two);
}

TEST_F(RenderManagerTest, TheCameraClassInstallsThePlayersRenderSteps)
{
    PlayerLoopCoreSteps& steps = gPlayerLoopCoreSteps;
    // The steps are function pointers, so null has to end the test before the calls below go
    // through them.
    ASSERT_NE(steps.renderCameras, nullptr);
    ASSERT_NE(steps.displayCount, nullptr);
    EXPECT_EQ(steps.displayCount(), 1);
    EXPECT_TRUE(steps.displayActive(0));
    EXPECT_FALSE(steps.displayActive(1));
    MakeProbedCamera("main");
    steps.renderCameras(0);
    EXPECT_EQ(Rendered(), (Names_{"main"}));
    Camera& kept = MakeCamera("kept");
    AddMeshIntermediateRenderer(Matrix4x4f::identity, nullptr, PPtr<Orvane::Material>(), 0, 0, false, 0, &kept);
    // The step takes no camera, so it has to find kept by itself, although kept was made after the
    // render.
    steps.clearIntermediateRenderers();
    EXPECT_TRUE(kept.GetIntermediateRenderers().empty());
}
// Removes itself from the scene the first time it becomes visible.
struct SelfRemovingRenderer : TestRenderer
{
    void RendererBecameVisible() override
    {
        TestRenderer::RendererBecameVisible();
        // The call comes while the scene is being culled, so the scene puts the removal off.
        // Resetting the handle keeps a later call from removing the node a second time.
        if (handle >= 0)
            Orvane::GetRendererScene().RemoveRenderer(handle);
        handle = -1;
    }
    int handle = -1;
};

// Destroys a game object at once from its will-render call.
struct DestroyingRenderer : TestRenderer
{
    void SendWillRenderObjectMessage() override
    {
        ++messages;
        if (victim != nullptr)
            DestroyObjectHighLevel(victim);
        // With the pointer cleared the destruction happens once, while the count goes on with
        // further calls.
        victim = nullptr;
    }
    Orvane::GameObject* victim = nullptr;
    int messages = 0;
};

TEST_F(RenderManagerTest, ACameraDestroyedByAWillRenderCallbackWhileCullingIsNotRendered)
{
    // A scene destroyed before and after the test keeps renderers of other tests out of the cull
    // and the counts.
    Orvane::DestroyRendererSceneForTests();
    Camera& self = MakeProbedCamera("self");
    Camera& after = MakeProbedCamera("after");
    after.SetDepth(1.0f);
    Orvane::RendererScene& scene = Orvane::GetRendererScene();
    DestroyingRenderer renderer;
    renderer.victim = &self.GetGameObject();
    renderer.Place(Matrix4x4f().SetTranslate(Vector3f(0.0f, 0.0f, 10.0f)));
    const int handle = scene.AddRenderer(&renderer);
    // The flag marks the node for a will-render call during the cull, the moment at which this
    // test needs the camera to die.
    scene.GetNode(handle).needsCullCallback = true;
    CameraMessageProbe::Journal().clear();
    GetRenderManager().RenderCameras(0);
    EXPECT_EQ(renderer.messages, 2) << "once in each camera's cull";
    // self dies in the middle of its cull, after OnPreCull and before OnPreRender, so its messages
    // stop there. after is then culled and rendered in full.
    EXPECT_EQ(CameraMessageProbe::Journal(),
              (Names_{"self OnPreCull", "after OnPreCull", "after OnPreRender", "after OnPostRender"}));
    EXPECT_EQ(Names(GetRenderManager().GetOnscreenCameras()), (Names_{"after"}));
    scene.RemoveRenderer(handle);
    Orvane::DestroyRendererSceneForTests();
}

// Counts its will-render calls; the first one removes the victim from the scene and deletes it,
// as a script destroying that renderer's object does.
struct WillRenderCounter : TestRenderer
{
    void SendWillRenderObjectMessage() override
    {
        ++messages;
        if (victim == nullptr)
            return;
        // The node leaves the scene before the object is deleted; the other way round the scene
        // would still point to freed memory. A null victim turns later calls into plain counting.
        Orvane::GetRendererScene().RemoveRenderer(victimHandle);
        delete victim;
        victim = nullptr;
    }
    TestRenderer* victim = nullptr;
    int victimHandle = -1;
    int messages = 0;
};

TEST_F(RenderManagerTest, ARendererDestroyedByAnotherOnesWillRenderCallIsMarkedDeadWhereItWasCulled)
{
    Orvane::DestroyRendererSceneForTests();
    Camera& camera = MakeProbedCamera("main");
    Orvane::RendererScene& scene = Orvane::GetRendererScene();
    WillRenderCounter killer;
    WillRenderCounter kept;
    // Made with new because the killer's callback deletes it during the cull; the test must not
    // delete it or read it after that.
    auto* victim = new WillRenderCounter();
    killer.Place(Matrix4x4f().SetTranslate(Vector3f(0.0f, 0.0f, 10.0f)));
    victim->Place(Matrix4x4f().SetTranslate(Vector3f(0.0f, 0.0f, 11.0f)));
    kept.Place(Matrix4x4f().SetTranslate(Vector3f(0.0f, 0.0f, 12.0f)));
    // The victim's call would come after the killer's, and the kept one's after both.
    std::vector<int> handles;
    for (BaseRenderer* renderer : std::initializer_list<BaseRenderer*>{&killer, victim, &kept})
    {
        handles.push_back(scene.AddRenderer(renderer));
        scene.GetNode(handles.back()).needsCullCallback = true;
    }
    killer.victim = victim;
    // handles follows the order of adding, killer, victim, kept, so index 1 is the victim's.
    killer.victimHandle = handles[1];
    {
        CullResults results;
        camera.Cull(results);
        ASSERT_TRUE(results.isValid);
        EXPECT_EQ(killer.messages, 1);
        EXPECT_EQ(kept.messages, 1);
        // The indices into the visible nodes stay as culled: the dead renderer's node is kept, empty.
        ASSERT_EQ(results.nodes.size(), 3u);
        EXPECT_EQ(results.nodes[0].renderer, &killer);
        EXPECT_EQ(results.nodes[1].renderer, nullptr);
        EXPECT_EQ(results.nodes[2].renderer, &kept);
        // A centre at z = 12 shows that the third node still carries the kept renderer's own data
        // and that nothing moved up into the victim's place.
        EXPECT_FLOAT_EQ(results.nodes[2].transformInfo.worldAABB.GetCenter().z, 12.0f);
        CameraMessageProbe::Journal().clear();
        // The results go in with the empty node among them, and the render has to get past it to
        // OnPostRender.
        camera.Render(results, GetDefaultPassContext(), kRenderFlagSetRenderTarget);
        EXPECT_EQ(CameraMessageProbe::Journal(), (Names_{"main OnPreRender", "main OnPostRender"}));
    }
    // The whole frame, with the removal carried out at the camera's end.
    GetRenderManager().RenderCameras(0);
    EXPECT_EQ(killer.messages, 2);
    EXPECT_EQ(kept.messages, 2);
    // Three renderers were added and one removed, which leaves 2. The counters above stand at 2 as
    // well: one call from the direct cull, one from the frame.
    EXPECT_EQ(scene.GetNodeCount(), 2);
    Orvane::DestroyRendererSceneForTests();
}

TEST_F(RenderManagerTest, CameraRendersDriveTheRendererScenesRemovalsAndVisibilityCalls)
{
    Orvane::DestroyRendererSceneForTests();
    PlayerLoopCoreSteps& steps = gPlayerLoopCoreSteps;
    ASSERT_NE(steps.notifyInvisibleRenderers, nullptr);
    MakeCamera("main");
    Orvane::RendererScene& scene = Orvane::GetRendererScene();
    TestRenderer seen;
    seen.Place(Matrix4x4f().SetTranslate(Vector3f(0.0f, 0.0f, 10.0f)));
    const int seenHandle = scene.AddRenderer(&seen);
    SelfRemovingRenderer leaving;
    leaving.Place(Matrix4x4f().SetTranslate(Vector3f(0.0f, 0.0f, 12.0f)));
    // The handle has to be stored before the first render, since the callback uses it to take the
    // renderer out of the scene.
    leaving.handle = scene.AddRenderer(&leaving);

    steps.renderCameras(0);
    EXPECT_EQ(seen.becameVisible, 1);
    EXPECT_EQ(leaving.becameVisible, 1);
    EXPECT_EQ(scene.GetNodeCount(), 1) << "the removal deferred while culling happened after the camera";
    steps.notifyInvisibleRenderers();

    // Out of view in the next frame: became-invisible at that frame's notification.
    seen.Place(Matrix4x4f().SetTranslate(Vector3f(0.0f, 0.0f, -10.0f)));
    // Moving the renderer changes its own transform; the scene is told separately that the bounds
    // are out of date, so that the next cull tests it at z = -10.
    scene.SetDirtyBounds(seenHandle);
    steps.renderCameras(0);
    // The render that misses the renderer leaves the count at 0, and the notification step raises
    // it to 1. That step therefore has to run after the frame's renders.
    EXPECT_EQ(seen.becameInvisible, 0);
    steps.notifyInvisibleRenderers();
    EXPECT_EQ(seen.becameInvisible, 1);
    EXPECT_EQ(seen.becameVisible, 1);
    scene.RemoveRenderer(seenHandle);
    Orvane::DestroyRendererSceneForTests();
}
} // namespace
} // namespace RenderManagerTests
