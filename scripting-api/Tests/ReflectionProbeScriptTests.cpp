// The script faces of reflection probes and skies: which properties go through the native
// setters (and so schedule a render), the probe's world box, the render IDs, and a destroyed
// probe raising the null-object exception.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/ReflectionProbes.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Shaders/Material.h"
#include "scripting-api/ReflectionProbe.h"
#include "scripting-api/RendererRef.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"

#include <gtest/gtest.h>

namespace reflectionprobescripttests
{
using ScriptingApiTesting::ScriptExceptionRaisedBy;

// Tests here build native objects in the scene, act through their script handles, and then check
// the native fields and the probe manager.
class ReflectionProbeScriptTest : public ScriptingApiTesting::ScriptingApiTest
{
protected:
    // Fetches the script wrapper belonging to the native object and puts the requested handle type
    // around it. Handle has to be constructible from a script object pointer.
    template<class Handle>
    static Handle HandleOf(Object& native)
    {
        return Handle(static_cast<OrvaneEngine::Object*>(Scripting::ScriptingWrapperFor(&native)));
    }
    ::ReflectionProbe& AddProbe()
    {
        Orvane::GameObject& go =
            CreateGameObjectWithHideFlags("probe", true, 0, "Transform", "ReflectionProbe", nullptr);
        // The tests depend on this position: the bounds are worked out from it, and the renderer
        // is placed on it.
        go.QueryComponent<Transform>()->SetPosition(Vector3f(1, 2, 3));
        return *go.QueryComponent<::ReflectionProbe>();
    }
};

TEST_F(ReflectionProbeScriptTest, ModesGoThroughTheSettersAndTheBoundsFollowTheGameObject)
{
    ::ReflectionProbe& native = AddProbe();
    const auto probe = HandleOf<OrvaneEngine::ReflectionProbeRef>(native);
    ReflectionProbes& manager = GetReflectionProbes();
    ASSERT_TRUE(manager.IsRegistered(native));
    EXPECT_TRUE(manager.GetImmediateJobs().empty()) << "a baked probe renders nothing";

    // Going realtime is what queues the first job, so the count of one below also shows that
    // nothing was queued earlier.
    probe.set_mode(kReflectionProbeModeRealtime);
    EXPECT_EQ(native.m_Mode, kReflectionProbeModeRealtime);
    ASSERT_EQ(manager.GetImmediateJobs().size(), 1u) << "the mode setter scheduled a full render";
    probe.set_type(kReflectionProbeTypeCard);
    EXPECT_EQ(native.m_Type, kReflectionProbeTypeCard);
    EXPECT_EQ(manager.GetImmediateJobs().size(), 1u) << "the type is written directly";

    probe.set_size(OrvaneEngine::Vector3(2, 4, -6));
    probe.set_center(OrvaneEngine::Vector3(0, 1, 0));
    const OrvaneEngine::Bounds bounds = probe.get_bounds();
    // The box centre is an offset from the game object: 2 + 1 = 3 in y.
    EXPECT_EQ(bounds.get_center().y, 3.0f);
    // The size of -6 in z is halved and made positive, giving 3.
    EXPECT_EQ(bounds.get_extents().z, 3.0f) << "extents are never negative";

    probe.set_timeSlicingMode(kReflectionProbeTimeSlicingAllFacesAtOnce);
    // The mode change above already scheduled a render. Clearing the flag lets the next call start
    // a fresh one instead of joining that one.
    native.m_RenderPending = false;
    const int id = probe.RenderProbe();
    EXPECT_EQ(probe.RenderProbe(), id) << "a pending render keeps its ID";
    EXPECT_FALSE(probe.IsFinishedRendering(id));
    EXPECT_EQ(manager.GetTimeSlicedJobs().size(), 3u);
}

TEST_F(ReflectionProbeScriptTest, ASkysMaterialAndADestroyedProbe)
{
    Orvane::GameObject& go = CreateGameObjectWithHideFlags("sky", true, 0, "Transform", "Skybox", nullptr);
    const auto sky = HandleOf<OrvaneEngine::SkyboxRef>(*go.QueryComponent<::Skybox>());
    EXPECT_EQ(sky.get_material(), nullptr);

    ::ReflectionProbe& native = AddProbe();
    const auto probe = HandleOf<OrvaneEngine::ReflectionProbeRef>(native);
    // The probe goes with its game object, so native dangles from here on and only the script
    // handle may be used.
    DestroyObjectHighLevel(native.GetGameObjectPtr());
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // exception text begins with that name.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { probe.set_intensity(2.0f); }).rfind("NullReferenceException", 0), 0u);
}
// A renderer inside one probe's box gets that probe at full weight through its script face; a
// renderer that uses no probes leaves the list as it was.
TEST_F(ReflectionProbeScriptTest, ARendererReportsTheProbesItBlends)
{
    ::ReflectionProbe& native = AddProbe();
    // Written straight to the field, past any setter, so the sample data is refreshed before a
    // renderer asks for its probes.
    native.m_BoxSize = Vector3f(10, 10, 10);
    GetReflectionProbes().UpdateSampleData();
    Orvane::GameObject& go =
        CreateGameObjectWithHideFlags("mesh", true, 0, "Transform", "MeshFilter", "MeshRenderer", nullptr);
    // The same place as the probe, well inside its box of 10 units a side.
    go.QueryComponent<Transform>()->SetPosition(Vector3f(1, 2, 3));
    const OrvaneEngine::RendererRef renderer = OrvaneEngine::RendererRef::From(go.QueryComponent<::Renderer>());

    std::vector<OrvaneEngine::ReflectionProbeBlendInfo> blend;
    renderer.set_reflectionProbeUsage(1);
    renderer.GetClosestReflectionProbes(blend);
    ASSERT_EQ(blend.size(), 1u);
    // Comparing wrappers shows that the entry refers to this very probe and not merely to an equal
    // one.
    EXPECT_EQ(blend[0].probe.GetWrapper(), Scripting::ScriptingWrapperFor(&native));
    EXPECT_EQ(blend[0].weight, 1.0f);

    renderer.set_reflectionProbeUsage(0);
    // Three blank entries tell an untouched list apart from one that was cleared, which would have
    // size 0, or appended to.
    blend.assign(3, OrvaneEngine::ReflectionProbeBlendInfo{});
    renderer.GetClosestReflectionProbes(blend);
    EXPECT_EQ(blend.size(), 3u);
}
} // namespace reflectionprobescripttests
