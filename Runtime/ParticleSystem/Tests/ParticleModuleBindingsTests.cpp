// The module accessors scripts call: bound under their names with the expected signatures,
// writing through to the modules (and keeping the system off the procedural path), refusing
// non-finite values, and doing nothing for a script object without a native system.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Runtime/ParticleSystem/Modules/ClampVelocityModule.h"
#include "Runtime/ParticleSystem/Modules/ExternalForcesModule.h"
#include "Runtime/ParticleSystem/Modules/ForceModule.h"
#include "Runtime/ParticleSystem/Modules/InheritVelocityModule.h"
#include "Runtime/ParticleSystem/Modules/SizeModule.h"
#include "Runtime/ParticleSystem/Modules/VelocityModule.h"
#include "Runtime/ParticleSystem/ParticleSystemModuleBindings.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Tests/ParticleSystemTimeFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace ParticleModuleBindingsTests
{
using SetFlagCall = void(ScriptingObjectPtr, bool);
using GetFlagCall = bool(ScriptingObjectPtr);
using CurveCall = void(ScriptingObjectPtr, MonoMinMaxCurve*);
using SetFloatCall = void(ScriptingObjectPtr, float);
using GetFloatCall = float(ScriptingObjectPtr);
using SetIntCall = void(ScriptingObjectPtr, int);
using GetIntCall = int(ScriptingObjectPtr);
using SetRangeCall = void(ScriptingObjectPtr, const Vector2f*);
using GetRangeCall = void(ScriptingObjectPtr, Vector2f*);

// Joins the parts into the key of the binding table, for example
// "OrvaneEngine.ParticleSystem/SizeBySpeedModule::GetSize".
std::string Name(const char* module, const char* member)
{
    return std::string("OrvaneEngine.ParticleSystem/") + module + "::" + member;
}

// Gives the bound function under the signature named by Type. The tests call the result at once
// without a null check, so the name has to be registered and Type has to match its binding.
template<class Type>
Type* Call(const char* module, const char* member)
{
    // The string made by Name lives to the end of this statement, long enough for the lookup to
    // read it.
    return LookupInternalCall<Type>(Name(module, member).c_str());
}

// Pairs one real system with two script objects: wrapper points at the system, detached is never
// given one.
class ParticleModuleBindingsTest : public ParticleSystemTimeFixture::TimedParticleTest
{
protected:
    void SetUp() override
    {
        TimedParticleTest::SetUp();
        // Comes before any lookup, since the tests find the accessors by name.
        RegisterParticleSystemModuleBindings();
        Orvane::GameObject& go = CreateGameObject("ps", "Transform", "ParticleSystem", nullptr);
        system = go.QueryComponent<ParticleSystem>();
        system->AwakeFromLoad(kDefaultAwakeFromLoad);
        // This pointer is how a bound function gets from the script object to the native system.
        wrapper.m_CachedPtr.store(system);
    }
    void TearDown() override
    {
        // Cleared before the base class tears down, so the script object does not keep a pointer
        // to a system that may be gone.
        wrapper.m_CachedPtr.store(nullptr);
        TimedParticleTest::TearDown();
    }
    // Borrowed from its game object; the fixture does not delete it.
    ParticleSystem* system = nullptr;
    OrvaneEngine::Object wrapper;
    // Left as constructed, it stands for a script object with no native system behind it.
    OrvaneEngine::Object detached;
};

TEST_F(ParticleModuleBindingsTest, EveryAccessorIsBoundWithItsSignature)
{
    // These modules all have the on/off pair, so a loop covers it; members that differ between
    // modules are in the table below.
    const char* const modules[] = {
        "VelocityOverLifetimeModule",      "ForceOverLifetimeModule", "ExternalForcesModule", "InheritVelocityModule",
        "LimitVelocityOverLifetimeModule", "SizeOverLifetimeModule",  "SizeBySpeedModule"};
    for (const char* module : modules)
    {
        EXPECT_TRUE(IsInternalCallBoundAs<SetFlagCall>(Name(module, "SetEnabled").c_str())) << module;
        EXPECT_TRUE(IsInternalCallBoundAs<GetFlagCall>(Name(module, "GetEnabled").c_str())) << module;
    }
    struct Bound
    {
        const char* module;
        const char* member;
        // A pointer to one instantiation of the check. It hides the signature type, so rows with
        // different signatures fit in one array.
        bool (*check)(const char*);
    };
    // The rows use each of the nine signatures at least once. Ranges go by pointer under
    // INTERNAL_CALL_ names, while curves go through MonoMinMaxCurve in both directions.
    const Bound bound[] = {
        {"VelocityOverLifetimeModule", "SetX", &IsInternalCallBoundAs<CurveCall>},
        {"VelocityOverLifetimeModule", "GetZ", &IsInternalCallBoundAs<CurveCall>},
        {"VelocityOverLifetimeModule", "SetWorldSpace", &IsInternalCallBoundAs<SetFlagCall>},
        {"ForceOverLifetimeModule", "GetY", &IsInternalCallBoundAs<CurveCall>},
        {"ForceOverLifetimeModule", "SetRandomized", &IsInternalCallBoundAs<SetFlagCall>},
        {"ForceOverLifetimeModule", "GetWorldSpace", &IsInternalCallBoundAs<GetFlagCall>},
        {"ExternalForcesModule", "SetMultiplier", &IsInternalCallBoundAs<SetFloatCall>},
        {"ExternalForcesModule", "GetMultiplier", &IsInternalCallBoundAs<GetFloatCall>},
        {"InheritVelocityModule", "SetMode", &IsInternalCallBoundAs<SetIntCall>},
        {"InheritVelocityModule", "GetMode", &IsInternalCallBoundAs<GetIntCall>},
        {"InheritVelocityModule", "SetCurve", &IsInternalCallBoundAs<CurveCall>},
        {"LimitVelocityOverLifetimeModule", "GetMagnitude", &IsInternalCallBoundAs<CurveCall>},
        {"LimitVelocityOverLifetimeModule", "SetDampen", &IsInternalCallBoundAs<SetFloatCall>},
        {"LimitVelocityOverLifetimeModule", "GetSeparateAxes", &IsInternalCallBoundAs<GetFlagCall>},
        {"LimitVelocityOverLifetimeModule", "SetWorldSpace", &IsInternalCallBoundAs<SetFlagCall>},
        {"SizeOverLifetimeModule", "SetSize", &IsInternalCallBoundAs<CurveCall>},
        {"SizeBySpeedModule", "GetSize", &IsInternalCallBoundAs<CurveCall>},
        {"SizeBySpeedModule", "INTERNAL_CALL_SetRange", &IsInternalCallBoundAs<SetRangeCall>},
        {"SizeBySpeedModule", "INTERNAL_CALL_GetRange", &IsInternalCallBoundAs<GetRangeCall>},
    };
    for (const Bound& b : bound)
        EXPECT_TRUE(b.check(Name(b.module, b.member).c_str())) << b.module << "::" << b.member;
}

TEST_F(ParticleModuleBindingsTest, SettersWriteTheModuleAndLeaveTheProceduralPath)
{
    // Lowered first, so that finding it raised further down proves the setter did it.
    system->GetState().invalidateProcedural = false;
    Call<SetFlagCall>("VelocityOverLifetimeModule", "SetEnabled")(&wrapper, true);
    EXPECT_TRUE(system->GetVelocityModule().GetEnabled());
    EXPECT_TRUE(Call<GetFlagCall>("VelocityOverLifetimeModule", "GetEnabled")(&wrapper));
    EXPECT_TRUE(system->GetState().invalidateProcedural);

    // In the constant state the value travels in maxConstant, which ends up as the scalar of the
    // module's curve.
    MonoMinMaxCurve constant;
    constant.minMaxState = kCurveStateConstant;
    constant.maxConstant = 2.5f;
    Call<CurveCall>("ForceOverLifetimeModule", "SetY")(&wrapper, &constant);
    EXPECT_EQ(system->GetForceModule().GetYCurve().GetScalar(), 2.5f);
    // A fresh record, so what is read back can only come from the getter.
    MonoMinMaxCurve read;
    Call<CurveCall>("ForceOverLifetimeModule", "GetY")(&wrapper, &read);
    EXPECT_EQ(read.minMaxState, kCurveStateConstant);
    EXPECT_EQ(read.maxConstant, 2.5f);

    Call<SetFlagCall>("ForceOverLifetimeModule", "SetRandomized")(&wrapper, true);
    EXPECT_TRUE(system->GetForceModule().GetRandomizePerFrame());
    // 7 is an arbitrary number that has to come back unchanged: the setter does not limit the
    // mode.
    Call<SetIntCall>("InheritVelocityModule", "SetMode")(&wrapper, 7);
    EXPECT_EQ(Call<GetIntCall>("InheritVelocityModule", "GetMode")(&wrapper), 7) << "any mode is kept";
    // Limit-velocity dampen is stored as given; the module clamps where it uses it.
    Call<SetFloatCall>("LimitVelocityOverLifetimeModule", "SetDampen")(&wrapper, 3.0f);
    EXPECT_EQ(system->GetClampVelocityModule().GetDampen(), 3.0f);
    // A range with its start above its end is also stored as given, without swapping.
    const Vector2f range(7.0f, 2.0f);
    Call<SetRangeCall>("SizeBySpeedModule", "INTERNAL_CALL_SetRange")(&wrapper, &range);
    Vector2f out(0.0f, 0.0f);
    Call<GetRangeCall>("SizeBySpeedModule", "INTERNAL_CALL_GetRange")(&wrapper, &out);
    EXPECT_EQ(out.x, 7.0f);
    EXPECT_EQ(out.y, 2.0f);
}

TEST_F(ParticleModuleBindingsTest, NonFiniteValuesAreRefusedWithALogLine)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A known value written directly to the module, to be found unchanged after the refused call.
    system->GetExternalForcesModule().SetMultiplier(1.5f);
    // Lowered after the direct write, so only the script calls below could raise it again.
    system->GetState().invalidateProcedural = false;
    CapturedLog log;
    Call<SetFloatCall>("ExternalForcesModule", "SetMultiplier")(&wrapper, nan);
    EXPECT_EQ(system->GetExternalForcesModule().GetMultiplier(), 1.5f);
    // Only x is bad. NaN compares unequal to everything, itself included, so a stored NaN would
    // fail the comparison that follows.
    const Vector2f range(nan, 1.0f);
    const Vector2f before = system->GetSizeBySpeedModule().GetRange();
    Call<SetRangeCall>("SizeBySpeedModule", "INTERNAL_CALL_SetRange")(&wrapper, &range);
    EXPECT_EQ(system->GetSizeBySpeedModule().GetRange().x, before.x);
    // For a curve the check has to look inside the record; here the constant is infinite and not
    // NaN.
    MonoMinMaxCurve bad;
    bad.minMaxState = kCurveStateConstant;
    bad.maxConstant = std::numeric_limits<float>::infinity();
    const float scalar = system->GetSizeModule().GetCurve().GetScalar();
    Call<CurveCall>("SizeOverLifetimeModule", "SetSize")(&wrapper, &bad);
    EXPECT_EQ(system->GetSizeModule().GetCurve().GetScalar(), scalar);
    EXPECT_FALSE(system->GetState().invalidateProcedural) << "refused writes change nothing";
    // A lower bound: three calls are refused, and two matching lines are enough to pass.
    EXPECT_GE(log.Count("not a finite number"), 2u);
}

TEST_F(ParticleModuleBindingsTest, AScriptObjectWithoutASystemDoesNothing)
{
    Call<SetFlagCall>("SizeOverLifetimeModule", "SetEnabled")(&detached, true);
    // A null script object is accepted just like one without a system.
    Call<SetFlagCall>("SizeOverLifetimeModule", "SetEnabled")(nullptr, true);
    EXPECT_FALSE(system->GetSizeModule().GetEnabled());
    // A value other than 0 on the real system, so the 0 from the detached object cannot have been
    // read from it.
    system->GetExternalForcesModule().SetMultiplier(4.0f);
    EXPECT_EQ(Call<GetFloatCall>("ExternalForcesModule", "GetMultiplier")(&detached), 0.0f);
    EXPECT_EQ(Call<GetFloatCall>("ExternalForcesModule", "GetMultiplier")(&wrapper), 4.0f);
    EXPECT_FALSE(Call<GetFlagCall>("LimitVelocityOverLifetimeModule", "GetSeparateAxes")(&detached));
    // Getters that fill a record differ without a system: the curve getter leaves the record as it
    // was, so the marker 99 survives, while the range getter further down writes zeros over 5 and
    // 6.
    MonoMinMaxCurve untouched;
    untouched.minMaxState = 99;
    Call<CurveCall>("VelocityOverLifetimeModule", "GetX")(&detached, &untouched);
    EXPECT_EQ(untouched.minMaxState, 99);
    Vector2f range(5.0f, 6.0f);
    Call<GetRangeCall>("SizeBySpeedModule", "INTERNAL_CALL_GetRange")(&detached, &range);
    EXPECT_EQ(range.x, 0.0f);
    EXPECT_EQ(range.y, 0.0f);
}
} // namespace ParticleModuleBindingsTests
