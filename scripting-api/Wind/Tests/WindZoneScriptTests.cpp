// The wind zone's face over the engine zone: a strength set from a script is the one the trees
// read, values that are not finite never reach them, and the mode takes any integer.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Terrain/WindZone.h"
#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/RendererFaceSupport.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"
#include "scripting-api/Wind/WindZone.h"

#include <gtest/gtest.h>

#include <limits>

namespace WindZoneScriptTests
{
class WindZoneScriptTest : public ScriptingApiTesting::ScriptingApiTest
{
};

TEST_F(WindZoneScriptTest, WindSetFromScriptIsWhatTreesRead)
{
    Orvane::GameObject& go = CreateGameObject("wind", "Transform", nullptr);
    AddComponents(go, "WindZone", nullptr);
    ::WindZone& native = *go.QueryComponent<::WindZone>();
    const auto zone = OrvaneEngine::FaceOf<OrvaneEngine::WindZoneRef>(&native);
    ASSERT_TRUE(zone);

    zone.set_windMain(2.5f);
    EXPECT_EQ(zone.get_windMain(), 2.5f);
    Vector4f wind;
    ASSERT_TRUE(native.ComputeWindVector(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), wind));
    EXPECT_FLOAT_EQ(wind.w, 2.5f);

    CapturedLog log;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    zone.set_windMain(nan);
    zone.set_windTurbulence(std::numeric_limits<float>::infinity());
    zone.set_radius(nan);
    EXPECT_EQ(log.Entries(), 3u);
    EXPECT_EQ(zone.get_windMain(), 2.5f);

    zone.set_mode(static_cast<OrvaneEngine::WindZoneMode>(1));
    EXPECT_EQ(zone.get_mode(), OrvaneEngine::WindZoneMode::Spherical);
    zone.set_mode(static_cast<OrvaneEngine::WindZoneMode>(-4));
    EXPECT_EQ(zone.get_mode(), OrvaneEngine::WindZoneMode::Directional);
    zone.set_windPulseFrequency(0.25f);
    EXPECT_EQ(native.GetWindPulseFrequency(), 0.25f);
}
// What a script calls: the registered natives take the zone's script object first and reach
// the same checked setters; on a destroyed zone they raise before any effect.
TEST_F(WindZoneScriptTest, TheRegisteredCallsReachTheZoneThroughItsScriptObject)
{
    using Handle = OrvaneEngine::Object*;
    auto* set = LookupInternalCall<void(Handle, float)>("OrvaneEngine.WindZone::set_windMain");
    auto* get = LookupInternalCall<float(Handle)>("OrvaneEngine.WindZone::get_windMain");
    ASSERT_NE(set, nullptr);
    ASSERT_NE(get, nullptr);
    Orvane::GameObject& go = CreateGameObject("wind", "Transform", nullptr);
    AddComponents(go, "WindZone", nullptr);
    ::WindZone& native = *go.QueryComponent<::WindZone>();
    const auto zone = OrvaneEngine::FaceOf<OrvaneEngine::WindZoneRef>(&native);
    set(zone.GetWrapper(), 1.75f);
    EXPECT_EQ(native.GetWindMain(), 1.75f);
    EXPECT_EQ(get(zone.GetWrapper()), 1.75f);
    CapturedLog log;
    set(zone.GetWrapper(), std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(log.Entries(), 1u);
    EXPECT_EQ(native.GetWindMain(), 1.75f);

    const ScriptRef<OrvaneEngine::Object> kept(zone.GetWrapper());
    DestroyObjectHighLevel(&go);
    EXPECT_NE(ScriptingApiTesting::ScriptExceptionRaisedBy([&] { set(kept.Get(), 2.0f); }), "");
}
} // namespace WindZoneScriptTests
