#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Physics2D/Box2DCompat.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DState.h"
#include "Runtime/Physics2D/Tests/Physics2DFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace Physics2DSettingsTests
{
namespace
{
using Physics2DTesting::Physics2DTest;
} // namespace

TEST_F(Physics2DTest, ResetSettingsGiveTheTuningInRadians)
{
    EXPECT_EQ(g_Box2DTuning.maxRotation, 6.2831855f);
    EXPECT_EQ(g_Box2DTuning.maxRotationSquared, 39.47842f);
    EXPECT_EQ(g_Box2DTuning.angularSleepTolerance, 0.034906585f);
    EXPECT_EQ(g_Box2DTuning.maxTranslationSquared, 10000.0f);
    EXPECT_EQ(g_Box2DTuning.polygonRadius, 0.01f);
}

TEST_F(Physics2DTest, SettersClampTheirValues)
{
    struct Case
    {
        const char* what;
        std::function<void(Physics2DSettings&)> set;
        std::function<float(const Physics2DSettings&)> get;
        float expected;
    };
    using S = Physics2DSettings;
    const Case cases[] = {
        {"penetration 5", [](S& s) { s.SetMinPenetrationForPenalty(5.0f); },
         [](const S& s) { return s.GetMinPenetrationForPenalty(); }, 1.0f},
        {"penetration 0", [](S& s) { s.SetMinPenetrationForPenalty(0.0f); },
         [](const S& s) { return s.GetMinPenetrationForPenalty(); }, 0.0001f},
        {"velocity iterations 0", [](S& s) { s.SetVelocityIterations(0); },
         [](const S& s) { return float(s.GetVelocityIterations()); }, 1.0f},
        {"velocity iterations -3", [](S& s) { s.SetVelocityIterations(-3); },
         [](const S& s) { return float(s.GetVelocityIterations()); }, 1.0f},
        {"position iterations -3", [](S& s) { s.SetPositionIterations(-3); },
         [](const S& s) { return float(s.GetPositionIterations()); }, 1.0f},
        {"velocity iterations 2^31 - 1", [](S& s) { s.SetVelocityIterations(2147483647); },
         [](const S& s) { return float(s.GetVelocityIterations()); }, 1000.0f},
        {"position iterations 1001", [](S& s) { s.SetPositionIterations(1001); },
         [](const S& s) { return float(s.GetPositionIterations()); }, 1000.0f},
        {"time to sleep 2000000", [](S& s) { s.SetTuning(S::kTimeToSleep, 2000000.0f); },
         [](const S& s) { return s.GetTuning(S::kTimeToSleep); }, 1000000.0f},
        {"baumgarte NaN", [](S& s) { s.SetTuning(S::kBaumgarteScale, NAN); },
         [](const S& s) { return s.GetTuning(S::kBaumgarteScale); }, 0.0001f},
    };
    for (const Case& test : cases)
    {
        m_Settings->Reset();
        test.set(*m_Settings);
        EXPECT_EQ(test.get(*m_Settings), test.expected) << test.what;
    }
    m_Settings->SetMinPenetrationForPenalty(0.5f);
    EXPECT_EQ(g_Box2DTuning.polygonRadius, 0.5f);
    m_Settings->SetTuning(Physics2DSettings::kMaxRotationSpeed, 180.0f);
    EXPECT_FLOAT_EQ(g_Box2DTuning.maxRotation, 3.1415927f);
}

TEST_F(Physics2DTest, LayerCollisionMatrixStaysSymmetricAndRefusesBadLayers)
{
    CapturedLog log;
    const std::vector<unsigned int> before = m_Settings->GetLayerCollisionMatrix();
    GetPhysicsManager2D().IgnoreLayerCollision(3, 32, true);
    EXPECT_TRUE(log.Contains("Failed IgnoreLayerCollision : layer numbers must be between 0 and 31"));
    EXPECT_EQ(m_Settings->GetLayerCollisionMatrix(), before);
    EXPECT_FALSE(GetPhysicsManager2D().GetIgnoreLayerCollision(-1, 0));
    EXPECT_TRUE(log.Contains("Failed GetIgnoreLayerCollision : layer numbers must be between 0 and 31"));

    GetPhysicsManager2D().IgnoreLayerCollision(4, 9, true);
    EXPECT_TRUE(GetPhysicsManager2D().GetIgnoreLayerCollision(4, 9));
    EXPECT_TRUE(GetPhysicsManager2D().GetIgnoreLayerCollision(9, 4));
    EXPECT_FALSE(GetPhysicsManager2D().GetIgnoreLayerCollision(4, 5));
    GetPhysicsManager2D().IgnoreLayerCollision(4, 4, true);
    EXPECT_TRUE(GetPhysicsManager2D().GetIgnoreLayerCollision(4, 4));
    GetPhysicsManager2D().IgnoreLayerCollision(9, 4, false);
    EXPECT_FALSE(GetPhysicsManager2D().GetIgnoreLayerCollision(4, 9));
}

TEST_F(Physics2DTest, VersionOneQueryNamesAndTheOldCallbackNameLoad)
{
    struct Case
    {
        int version;
        const char* storedHitTriggers;
        const char* storedStopsCallbacks;
    };
    const Case cases[] = {{1, "m_RaycastsHitTriggers", "m_ChangeStopsCallbacks"},
                          {2, "m_QueriesHitTriggers", "m_DeleteStopsCallbacks"}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.version);
        m_Settings->Reset();
        m_Settings->SetQueriesHitTriggers(false);
        m_Settings->SetChangeStopsCallbacks(true);
        const dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(*m_Settings);
        TypeTree stored;
        ObjectTransferTesting::GenerateObjectTree(*m_Settings, stored);
        stored.GetNode(0).m_Version = test.version;
        stored.AssignNameString(ObjectTransferTesting::FindNode(stored.Root(), "m_QueriesHitTriggers"),
                                test.storedHitTriggers);
        stored.AssignNameString(ObjectTransferTesting::FindNode(stored.Root(), "m_ChangeStopsCallbacks"),
                                test.storedStopsCallbacks);
        m_Settings->Reset();
        ObjectTransferTesting::SafeReadObject(*m_Settings, stored, bytes);
        EXPECT_FALSE(m_Settings->GetQueriesHitTriggers());
        EXPECT_TRUE(m_Settings->GetChangeStopsCallbacks());
    }
}

TEST_F(Physics2DTest, OnlyNonZeroGravityWakesDynamicBodiesThatFeelIt)
{
    Rigidbody2D& feels = MakeBody("feels", 0.0f, 0.0f);
    Rigidbody2D& floats = MakeBody("floats", 2.0f, 0.0f);
    floats.SetGravityScale(0.0f);
    Rigidbody2D& kinematic = MakeBody("kinematic", 4.0f, 0.0f);
    kinematic.SetIsKinematic(true);
    for (Rigidbody2D* body : {&feels, &floats, &kinematic})
        body->SetSleeping(true);
    m_Settings->SetGravity(Vector2f(0.0f, 0.0f));
    EXPECT_TRUE(feels.IsSleeping());
    m_Settings->SetGravity(Vector2f(0.0f, -9.81f));
    EXPECT_FALSE(feels.IsSleeping());
    EXPECT_TRUE(floats.IsSleeping());
    EXPECT_TRUE(kinematic.IsSleeping());
    EXPECT_FLOAT_EQ(GetPhysicsWorld2D().GetGravity().y, -9.81f);
}

TEST_F(Physics2DTest, ConsistencyClampsLoadedValuesAndSizesTheMatrix)
{
    m_Settings->SetTuning(Physics2DSettings::kTimeToSleep, 3.0f);
    const dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(*m_Settings);
    ObjectTransferTesting::ReadObject<false>(*m_Settings, bytes);
    m_Settings->CheckConsistency();
    EXPECT_EQ(m_Settings->GetLayerCollisionMatrix().size(), 32u);
    EXPECT_EQ(m_Settings->GetTuning(Physics2DSettings::kTimeToSleep), 3.0f);
}
} // namespace Physics2DSettingsTests
